// The module's detail text from outside, read by both field readers.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "FuzzSupport.h"
#include "SensorFile.h"

namespace {

const char* const kNames[] = {"max_scheme", "sensor", "lens", "=", ""};

// Both readers find the same field, and the number is the text's value; the
// text always ends within its buffer.
void checkField(const char* p_szDetail, const char* p_szName) {
    std::vector<char> vecVal(SENSOR_FIELD_VALUE_LEN, '\0');
    const int nStr =
        getDetailFieldToStr(p_szDetail, p_szName, vecVal.data(), static_cast<u32>(vecVal.size()));
    u32 nVal = 0xdeadbeef;
    const int nU32 = getDetailFieldTou32(p_szDetail, p_szName, &nVal);
    fuzz_require(nStr == nU32, "both readers find the same field");
    if (nStr != 0) {
        fuzz_require(nVal == 0xdeadbeef, "a missing field leaves the number");
        return;
    }
    fuzz_require(memchr(vecVal.data(), '\0', vecVal.size()) != nullptr, "the value is terminated");
    fuzz_require(nVal == static_cast<u32>(strtol(vecVal.data(), nullptr, 10)),
                 "the number is the value's text");
    char cOne = 'x';
    fuzz_require(getDetailFieldToStr(p_szDetail, p_szName, &cOne, 1) == 0 && cOne == '\0',
                 "a one-byte buffer gets the terminator only");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pData, size_t p_nSize) {
    fuzz_setup();
    const std::vector<char> vecText = fuzz_text(p_pData, p_nSize);
    for (const char* szName : kNames) checkField(vecText.data(), szName);
    return 0;
}
