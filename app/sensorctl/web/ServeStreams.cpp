/*
 * Serves the camera's frames as RTSP streams in a build with SENSORCTL_RTSP, and offers the same
 * methods without a server in other builds. In both, start loads the settings first. A running
 * server then fills m_strBase and is tied to the settings by a callback to setStream; otherwise
 * m_strBase stays empty and announce prints nothing. So announce has to come after start.
 */
#include "ServeStreams.h"

#include <stdio.h>

#ifdef SENSORCTL_RTSP
#include "RtspServe.h"

struct ServeStreams::Impl {
    media::ServedStreams streams;
};

ServeStreams::ServeStreams() : m_pImpl(new Impl) {}

bool ServeStreams::start(const std::string& p_strRoot, sensorctl::media::FrameSource& p_objFrames,
                         const std::string& p_strAddress, int p_nPort, bool p_bOnvif) {
    loadSettings(p_strRoot);
    // A video management system that adds the camera by ONVIF plays its stream next.
    if (p_nPort < 0 && p_bOnvif) p_nPort = media::RtspOptions::kDefaultPort;
    // A port of -1 with ONVIF has become the default above and goes on; -1 without it returns true
    // here, because serving no streams is not a failure.
    if (p_nPort < 0) return true;
    media::RtspOptions stOptions;
    stOptions.address = p_strAddress;
    stOptions.port = p_nPort;
    std::string strError;
    if (!media::serveStreams(p_strRoot, p_objFrames, m_objSettings.streams(), stOptions,
                             m_pImpl->streams, strError)) {
        fprintf(stderr, "sensorctl serve: %s\n", strError.c_str());
        return false;
    }
    media::RtspServer& objServer = *m_pImpl->streams.server;
    m_strBase = media::rtspBase(p_strAddress, objServer.port());
    // The callback refers to the server inside m_pImpl. That member is declared before
    // m_objSettings and so is destroyed after it, which keeps the reference valid as long as the
    // settings exist.
    m_objSettings.served(objServer.port(), [&objServer](const media::RtspStream& p_stStream,
                                                        std::string& p_strError) {
        return objServer.setStream(p_stStream, p_strError);
    });
    return true;
}

#else
struct ServeStreams::Impl {};

ServeStreams::ServeStreams() = default;

bool ServeStreams::start(const std::string& p_strRoot, sensorctl::media::FrameSource&,
                         const std::string&, int p_nPort, bool) {
    loadSettings(p_strRoot);
    m_objSettings.unserved("this sensorctl is built without streams");
    // The same command line serves on every build; this one has no streams to serve.
    if (p_nPort >= 0)
        fprintf(stderr,
                "sensorctl serve: this sensorctl is built without streams, so --rtsp-port is "
                "ignored\n");
    return true;
}
#endif

// Defined here, where Impl is complete, because unique_ptr needs the whole type to delete it.
ServeStreams::~ServeStreams() = default;

void ServeStreams::loadSettings(const std::string& p_strRoot) {
    std::string strError;
    if (!m_objSettings.load(p_strRoot, strError))
        fprintf(stderr, "sensorctl serve: %s; the streams start with their defaults\n",
                strError.c_str());
}

void ServeStreams::announce(std::ostream& p_out) const {
    if (m_strBase.empty()) return;
    p_out << m_strBase << std::endl;
    fprintf(stderr, "sensorctl serve: the streams are at %smain and %ssub\n", m_strBase.c_str(),
            m_strBase.c_str());
}
