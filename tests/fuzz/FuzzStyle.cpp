// A UI style from outside: the parse helper, the factory defaults and the
// dynamic style, with the ISP's own (empty) dynamic list and with a
// configured one whose commands the corpus styles use.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "SensorFile.h"
#include "isp_sim.h"

namespace {

const u32 kFactoryRoom = 100;

void configureDynamicParams() {
    isp_sim::setDynamicParams({
        {3, 50, {0, 2}},
        {2384, 1, {0, 1}},
        {7, -1, {}},
    });
}

void runStyle(const char* p_szText) {
    std::vector<KeyVal> vecPairs(kFactoryRoom);
    u32 nPairs = 0;
    getFctData(p_szText, vecPairs.data(), &nPairs, kFactoryRoom);
    fuzz_require(nPairs <= kFactoryRoom, "factory pairs stay within the array");
    std::string strDna;
    getDnaStyle(p_szText, strDna);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pData, size_t p_nSize) {
    fuzz_setup();
    const std::vector<char> vecText = fuzz_text(p_pData, p_nSize);
    isp_sim::reset();
    runStyle(vecText.data());
    configureDynamicParams();
    runStyle(vecText.data());
    return 0;
}
