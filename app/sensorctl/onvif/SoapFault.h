// A SOAP fault with its ONVIF codes, carried as a value from whichever layer
// refuses a request up to the one answer the service sends.
#ifndef ONVIF_SOAPFAULT_H
#define ONVIF_SOAPFAULT_H

#include <string>

namespace onvif {

struct SoapFault {
    std::string code;     // "env:Sender" or "env:Receiver"
    std::string subcode;  // "ter:NotAuthorized", "ter:InvalidArgVal", ...
    std::string detail;   // a second subcode, may be empty ("ter:SettingsInvalid")
    std::string reason;   // for a person
    int status = 400;     // HTTP status: 400 for the sender's faults, 500 for ours
    bool upgrade = false;  // a VersionMismatch names the envelope this service speaks
};

inline SoapFault senderFault(const std::string& p_strSub, const std::string& p_strDetail,
                             const std::string& p_strReason) {
    return {"env:Sender", p_strSub, p_strDetail, p_strReason, 400};
}

inline SoapFault receiverFault(const std::string& p_strSub, const std::string& p_strDetail,
                               const std::string& p_strReason) {
    return {"env:Receiver", p_strSub, p_strDetail, p_strReason, 500};
}

}  // namespace onvif

#endif
