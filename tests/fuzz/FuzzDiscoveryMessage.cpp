// What anyone on the link may send the discovery target: the reader of Probe
// and Resolve datagrams, and the matching and answer built from what it read.
#include <string>

#include "DiscoveryMessage.h"
#include "FuzzSupport.h"
#include "SoapRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pData, size_t p_nSize) {
    const std::string strDatagram(reinterpret_cast<const char*>(p_pData), p_nSize);
    onvif::DiscoveryRequest stRequest;
    if (!onvif::readDiscoveryRequest(strDatagram, stRequest)) return 0;
    fuzz_require(p_nSize <= onvif::kMaxDatagramBytes, "an accepted datagram is within the bound");
    fuzz_require(!stRequest.messageId.empty(), "an accepted request has a MessageID to relate to");
    onvif::DiscoveryIdentity stIdentity;
    stIdentity.endpoint = "urn:uuid:00000000-0000-4000-8000-000000000000";
    stIdentity.scopes = {"onvif://www.onvif.org/type/video_encoder",
                         "onvif://www.onvif.org/name/camera"};
    stIdentity.xaddrs = {"http://192.0.2.1:80/onvif/device_service"};
    onvif::AppSequence stSequence;
    if (onvif::matches(stRequest, stIdentity)) {
        // The answer carries the request's MessageID: it must still read as XML.
        const std::string strAnswer = onvif::matchText(stRequest, stIdentity, stSequence);
        onvif::SoapRequest stBack;
        onvif::SoapFault stFault;
        fuzz_require(onvif::readSoapRequest(strAnswer, stBack, stFault),
                     "the answer is one well-formed envelope");
    }
    return 0;
}
