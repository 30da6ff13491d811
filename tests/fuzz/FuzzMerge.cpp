// The diversity merge with text from outside on either side: the input as the
// diversity document over a fixed style, then as the style under fixed rules.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "FuzzSupport.h"
#include "SensorFile.h"
#include "sensor.h"

namespace {

const char* const kStyle =
    "<Style><Tab key=\"image\"><Item id=\"3\" value=\"50\"/></Tab>"
    "<Tab key=\"exposure\"><Item id=\"4\" value=\"1\"/></Tab></Style>";

const char* const kDiversity =
    "<Rule sensor=\"imx307,imx335\"><Modify tab_key=\"image\"><Tab key=\"image\"/></Modify>"
    "<AddAfter tab_key=\"exposure\"><Tab key=\"extra\"/></AddAfter></Rule>"
    "<Rule lens=\"1,2\"><Delete tab_key=\"extra\"/><Modify tab_key=\"none\"/></Rule>";

const char* const kDetail = "(max_scheme=4)(sensor=imx307)(lens=2)(empty=)";

ModuleConfig moduleConfig() {
    ModuleConfig stConfig;
    memset(&stConfig, 0, sizeof(stConfig));
    strcpy(stConfig.szDetail, kDetail);
    return stConfig;
}

// The merge replaces the style's heap buffer, so the text starts in one of
// its own.
void merge(const ModuleConfig& p_stConfig, const char* p_szStyle, const char* p_szDiversity) {
    char* szStyle = strdup(p_szStyle);
    fuzz_require(szStyle != nullptr, "style copied");
    mergeStyle(&p_stConfig, &szStyle, p_szDiversity);
    fuzz_require(szStyle != nullptr, "the merge leaves a style text");
    free(szStyle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pData, size_t p_nSize) {
    fuzz_setup();
    static const ModuleConfig stConfig = moduleConfig();
    const std::vector<char> vecText = fuzz_text(p_pData, p_nSize);
    merge(stConfig, kStyle, vecText.data());
    merge(stConfig, vecText.data(), kDiversity);
    return 0;
}
