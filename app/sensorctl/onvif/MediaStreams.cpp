/*
 * Keeps the list of camera streams in memory and in a JSON file, and passes each change on to
 * whatever serves them. The list starts as the defaults, and load() replaces it only when the
 * whole file passes every check. set() goes check, file, memory, then the callback given to
 * served(). load() has to come before set(), because it alone fills in the path set() writes to.
 */
#include "MediaStreams.h"

#include <nlohmann/json.hpp>

#include "EncoderOptions.h"
#include "RootFile.h"

namespace onvif {

namespace {

nlohmann::json toJson(const media::RtspStream& p_stStream) {
    return {{"name", p_stStream.name},
            {"width", p_stStream.width},
            {"height", p_stStream.height},
            {"fps", p_stStream.fps},
            {"bitrate_kbps", p_stStream.bitrateKbps},
            {"gop", p_stStream.gop},
            {"profile", p_stStream.profile}};
}

// The stream a record of the file holds; false for one that is not as this program writes it.
bool fromJson(const nlohmann::json& p_objRecord, media::RtspStream& p_stStream) {
    // Exactly seven members, and the loops below ask for seven names, so a record with an extra or
    // misspelled key fails too.
    if (!p_objRecord.is_object() || p_objRecord.size() != 7) return false;
    for (const char* szNumber : {"width", "height", "fps", "bitrate_kbps", "gop"}) {
        const auto it = p_objRecord.find(szNumber);
        // A number written as 25.0 is a float to the parser and fails here; 25 passes. The checks
        // come before any get(), which throws on a wrong type.
        if (it == p_objRecord.end() || !it->is_number_integer()) return false;
    }
    for (const char* szText : {"name", "profile"}) {
        const auto it = p_objRecord.find(szText);
        if (it == p_objRecord.end() || !it->is_string()) return false;
    }
    p_stStream = {p_objRecord["name"].get<std::string>(),   p_objRecord["width"].get<int>(),
                  p_objRecord["height"].get<int>(),         p_objRecord["fps"].get<int>(),
                  p_objRecord["bitrate_kbps"].get<int>(),   p_objRecord["gop"].get<int>(),
                  p_objRecord["profile"].get<std::string>()};
    return true;
}

}  // namespace

MediaStreams::MediaStreams() : m_vecStreams(media::defaultStreams()) {}

bool MediaStreams::load(const std::string& p_strRoot, std::string& p_strError) {
    m_strPath = p_strRoot + "/onvif_streams.json";
    // Back to the defaults first, so a second load() that fails does not keep what an earlier one
    // read.
    m_vecStreams = media::defaultStreams();
    std::string strText;
    const FileRead eRead = readRootFile(m_strPath, false, strText, p_strError);
    if (eRead == FileRead::Missing) return true;
    if (eRead == FileRead::Failed) return false;
    // With exceptions off, bad JSON gives a discarded value, which is not an object and so ends in
    // the general error below.
    const nlohmann::json doc = nlohmann::json::parse(strText, nullptr, false);
    const auto it = doc.is_object() ? doc.find("streams") : doc.end();
    std::vector<media::RtspStream> vecRead = m_vecStreams;
    bool bOk = it != doc.end() && it->is_array() && it->size() == vecRead.size();
    for (size_t i = 0; bOk && i < vecRead.size(); ++i) {
        media::RtspStream stStream;
        // Streams must stand in the order of the defaults, under the same names; the same records
        // swapped round are refused.
        bOk = fromJson((*it)[i], stStream) && stStream.name == vecRead[i].name;
        const std::string strWhy = bOk ? outsideOptions(stStream) : "";
        if (!strWhy.empty()) {
            p_strError = m_strPath + ", the " + stStream.name + " stream: " + strWhy;
            return false;
        }
        vecRead[i] = stStream;
    }
    if (!bOk) {
        p_strError = m_strPath + " is not the stream settings this program writes";
        return false;
    }
    m_vecStreams = vecRead;
    return true;
}

const media::RtspStream* MediaStreams::stream(const std::string& p_strName) const {
    // The pointer goes into m_vecStreams, which load() and set() assign over, so it should not be
    // kept across either.
    for (const media::RtspStream& stStream : m_vecStreams)
        if (stStream.name == p_strName) return &stStream;
    return nullptr;
}

void MediaStreams::served(int p_nPort, Apply p_fnApply) {
    m_nPort = p_nPort;
    m_fnApply = std::move(p_fnApply);
}

bool MediaStreams::set(const media::RtspStream& p_stStream, std::string& p_strError) {
    // What the stream would refuse is refused before anything is kept.
    p_strError = media::checkStream(p_stStream);
    if (!p_strError.empty()) return false;
    // The change is made on a copy, so a failed write leaves the list in use as it was.
    std::vector<media::RtspStream> vecNew = m_vecStreams;
    for (media::RtspStream& stStream : vecNew)
        if (stStream.name == p_stStream.name) stStream = p_stStream;
    nlohmann::json objStreams = nlohmann::json::array();
    for (const media::RtspStream& stStream : vecNew) objStreams.push_back(toJson(stStream));
    if (!writeRootFile(m_strPath, nlohmann::json{{"streams", objStreams}}.dump(2) + "\n",
                       p_strError))
        return false;
    m_vecStreams = vecNew;
    // With no callback the change is only stored. When the callback refuses, the new settings are
    // already in the file and in memory, and stay there.
    return !m_fnApply || m_fnApply(p_stStream, p_strError);
}

}  // namespace onvif
