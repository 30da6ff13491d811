// What a SetVideoEncoderConfiguration asks of a stream.
#ifndef ONVIF_ENCODERREQUEST_H
#define ONVIF_ENCODERREQUEST_H

#include <optional>
#include <pugixml.hpp>

#include "RtspStreams.h"
#include "SoapFault.h"

namespace onvif {

// The stream p_config asks for: what it gives over what p_stNow has, as clients send back
// what they read with a few changes, or only the changes; a fault ter:ConfigModify for
// anything outside the stream's options. Name, multicast settings and session timeout are
// not the client's to change: no group is served, and the session timeout is the RTSP
// server's, which clients may be told.
std::optional<SoapFault> readEncoderRequest(pugi::xml_node p_config, media::RtspStream& p_stNow);

}  // namespace onvif

#endif
