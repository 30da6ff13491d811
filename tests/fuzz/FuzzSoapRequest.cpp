// What an ONVIF client sends: the SOAP request reader and the UsernameToken
// check of `sensorctl serve --onvif`.
#include <string>

#include "FuzzSupport.h"
#include "SoapRequest.h"
#include "WsSecurity.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pData, size_t p_nSize) {
    const std::string strBody(reinterpret_cast<const char*>(p_pData), p_nSize);
    onvif::SoapRequest stRequest;
    onvif::SoapFault stFault;
    if (!onvif::readSoapRequest(strBody, stRequest, stFault)) {
        fuzz_require(!stFault.code.empty() && !stFault.reason.empty(),
                     "a refused request has a fault code and a reason");
        return 0;
    }
    fuzz_require(p_nSize <= onvif::kMaxRequestBytes, "an accepted request is within the bound");
    fuzz_require(!stRequest.operation.empty() && stRequest.body,
                 "an accepted request names its operation");
    // The clock stands on the token's own time, so that a digest is what decides.
    int64_t nNow = 1704067200;
    if (stRequest.token)
        if (std::optional<int64_t> optCreated = onvif::parseDateTime(stRequest.token->created))
            nNow = *optCreated;
    onvif::TokenChecker objChecker;
    const std::optional<onvif::SoapFault> optFirst =
        objChecker.check(stRequest.token, {{"admin", "secret"}}, nNow);
    if (!optFirst)
        fuzz_require((bool)objChecker.check(stRequest.token, {{"admin", "secret"}}, nNow),
                     "a nonce is accepted once");
    return 0;
}
