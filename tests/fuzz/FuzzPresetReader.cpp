// The import's readers: a preset file as the host reads it, and the journal
// that a start finds in the root.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Presets.h"

namespace presets = sensorctl::presets;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pData, size_t p_nSize) {
    const std::string strText(reinterpret_cast<const char*>(p_pData), p_nSize);
    presets::Preset stPreset;
    sensorctl::Reason stWhy;
    if (presets::readPreset(strText, stPreset, stWhy)) {
        // Whatever was read writes out as a preset that reads back the same.
        const std::string strWritten = presets::writePreset(stPreset);
        presets::Preset stAgain;
        fuzz_require(presets::readPreset(strWritten, stAgain, stWhy), "a written preset reads");
        fuzz_require(presets::writePreset(stAgain) == strWritten,
                     "a written preset reads back the same");
    } else {
        fuzz_require(!stWhy.text.empty() && !stWhy.code.empty(), "a refusal gives its reason");
    }
    std::vector<presets::SavedFile> vecFiles;
    if (presets::parseJournal(strText, vecFiles)) {
        std::vector<presets::SavedFile> vecAgain;
        fuzz_require(presets::parseJournal(presets::journalText(vecFiles), vecAgain) &&
                         presets::journalText(vecAgain) == presets::journalText(vecFiles),
                     "a written journal reads back the same");
    }
    return 0;
}
