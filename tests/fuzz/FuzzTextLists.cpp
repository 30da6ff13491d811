// The host's parameter texts: a pair list read into a small array, and an id
// list split by the controller.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ISensorController.h"
#include "SensorKeyVal.h"

namespace {

const u32 kRoom = 8;

// Whatever was read, writing it out and reading that back gives the same
// records.
void checkPairList(const char* p_szText) {
    std::vector<KeyVal> vecPairs(kRoom);
    u32 nNum = 0;
    keyval_str2st(p_szText, vecPairs.data(), &nNum, kRoom);
    fuzz_require(nNum <= kRoom, "pairs stay within the array");
    std::string strWritten;
    keyval_st2str(strWritten, vecPairs.data(), nNum);
    std::vector<KeyVal> vecAgain(kRoom);
    u32 nAgain = 0;
    keyval_str2st(strWritten.c_str(), vecAgain.data(), &nAgain, kRoom);
    fuzz_require(nAgain == nNum, "a written pair list reads back whole");
    for (u32 i = 0; i < nNum; ++i)
        fuzz_require(vecAgain[i].key == vecPairs[i].key && vecAgain[i].value == vecPairs[i].value,
                     "a written pair reads back the same");
}

// A true split gives the text between the parentheses, cut at each ",";
// a false one leaves the parts as they were.
void checkIdList(ISensorController& p_objController, const std::string& p_strIds) {
    std::vector<std::string> vecParts{"untouched"};
    if (!p_objController.parseSensorParameter(p_strIds, vecParts)) {
        fuzz_require(vecParts.size() == 1 && vecParts[0] == "untouched",
                     "a refused id list leaves the parts");
        return;
    }
    fuzz_require(!vecParts.empty(), "an accepted id list has parts");
    std::string strJoined;
    for (size_t i = 0; i < vecParts.size(); ++i) strJoined += (i ? "," : "") + vecParts[i];
    fuzz_require("(" + strJoined + ")" == p_strIds, "the parts make up the id list");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pData, size_t p_nSize) {
    fuzz_setup();
    static ISensorController objController;
    const std::vector<char> vecText = fuzz_text(p_pData, p_nSize);
    checkPairList(vecText.data());
    // The host hands an id list over as a string, zero bytes and all.
    checkIdList(objController, std::string(reinterpret_cast<const char*>(p_pData), p_nSize));
    return 0;
}
