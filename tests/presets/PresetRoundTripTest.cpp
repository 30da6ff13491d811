// A tuned camera exported and imported into a fresh one: the same scheme
// files byte for byte, no difference left, and every export in the schema.
#include <algorithm>

#include "PresetsFixture.h"
#include "SchemaCheck.h"
#include "SchemeWindow.h"

namespace {

using PresetRoundTripTest = PresetsTest;

// The tuned files are kept as a byte snapshot, the exported text is imported into a camera with a
// new root, and the snapshot is compared with what the import left there. Bytes, diff and exported
// text are checked separately, so a failure shows which of them differs.
TEST_F(PresetRoundTripTest, AFreshCameraGetsTheSameSchemeFilesByteForByte) {
    tuneSchemes();
    const presets::Preset stPreset = exported();
    const std::string strText = presets::writePreset(stPreset);
    EXPECT_TRUE(matchesSchema(strText, scratch("a.json")));
    EXPECT_TRUE(stPreset.unsaved.empty()) << "every scheme was flushed";
    ASSERT_EQ(4u, stPreset.schemes.size());
    EXPECT_TRUE(stPreset.schemes[1].enabled);
    // tuneSchemes sends (8001,8) for scheme 1 and nothing for the minute, so hour 8 must come out
    // as 08:00.
    EXPECT_EQ("08:00", sensorctl::hhmm(stPreset.schemes[1].window.startHour,
                                       stPreset.schemes[1].window.startMinute));
    // Taken before freshCamera, which drops the root these files live in.
    const Files mapTuned = flash();

    freshCamera();
    // Without this the later match would prove nothing, since an untouched fresh camera could
    // already hold the same bytes.
    ASSERT_NE(mapTuned, flash());
    presets::Preset stRead;
    sensorctl::Reason stWhy;
    ASSERT_TRUE(presets::readPreset(strText, stRead, stWhy)) << stWhy.text;
    const presets::ImportResult stResult = presets::importPreset(*ctrl, style(), stRead, {});
    ASSERT_TRUE(stResult.ok) << stResult.why.text;
    EXPECT_TRUE(stResult.skipped.empty());
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3}), stResult.written);
    EXPECT_EQ(mapTuned, flash());

    presets::DiffOptions stDiff;
    stDiff.source = presets::DiffSource::File;
    stDiff.preset = &stRead;
    stDiff.all = true;
    const presets::DiffResult stNone = presets::diffPreset(*ctrl, style(), stDiff);
    ASSERT_TRUE(stNone.ok) << stNone.why.text;
    // The message is evaluated only when the check fails, so front() is not reached on an empty
    // list.
    EXPECT_TRUE(stNone.lines.empty()) << stNone.lines.front();
    // Starts at -1 so that a call that leaves it unset cannot pass for scheme 0.
    int nScheme = -1;
    ctrl->getParamScheme(nScheme);
    EXPECT_EQ(0, nScheme) << "the scheme in force is put back";
    EXPECT_EQ(strText, presets::writePreset(exported())) << "the import exports as it came";
}

// The unsaved changes are exported and named; --saved takes flash instead;
// diff names each key with both values and the choice names.
TEST_F(PresetRoundTripTest, UnsavedChangesAreMarkedAndDiffShowsThem) {
    tuneSchemes();
    // tuneSchemes left scheme 2 on flash with 34 at 40 + 2 = 42 and 2384 at 2. The pairs below are
    // not flushed, so memory holds 90 and 0 while flash keeps 42 and 2.
    ctrl->setParamScheme(2);
    ASSERT_EQ(0, ctrl->setParameters("(34,90)(2384,0)", true));
    presets::Preset stMemory = exported();
    EXPECT_EQ(std::vector<uint32_t>{2}, stMemory.unsaved);
    presets::Preset stSaved;
    std::string strWhy;
    ASSERT_TRUE(presets::exportPreset(*ctrl, style(), {true}, stSaved, strWhy)) << strWhy;
    EXPECT_TRUE(matchesSchema(presets::writePreset(stSaved), scratch("saved.json")));
    EXPECT_EQ(90u, stMemory.schemes[2].values[0].value);
    EXPECT_EQ(42u, stSaved.schemes[2].values[0].value);

    presets::DiffOptions stFlash;
    stFlash.source = presets::DiffSource::Flash;
    const presets::DiffResult stResult = presets::diffPreset(*ctrl, style(), stFlash);
    ASSERT_TRUE(stResult.ok) << stResult.why.text;
    // The whole list is compared: 2353 is 58 on both sides and must not appear.
    EXPECT_EQ(
        (std::vector<std::string>{"scheme 2 brightness (34): camera 90, flash 42",
                                  "scheme 2 mirror (2384): camera 0 (off), flash 2 (vertical)"}),
        stResult.lines);
    presets::DiffOptions stFactory;
    stFactory.all = true;
    const std::vector<std::string> vecFactory =
        presets::diffPreset(*ctrl, style(), stFactory).lines;
    // Just these two lines are looked for, as the list may hold other differences too. 18 is the
    // end hour given to scheme 1, and 57 is 60 - 3 for scheme 3.
    for (const char* szLine : {"scheme 1 end_hour (8003): camera 18, factory 24",
                               "scheme 3 contrast (2353): camera 57, factory 50"})
        EXPECT_NE(vecFactory.end(), std::find(vecFactory.begin(), vecFactory.end(), szLine))
            << szLine;
}

TEST_F(PresetRoundTripTest, TheSamplePresetIsInTheSchemaAndImports) {
    presets::Preset stPreset;
    std::string strText, strWhy;
    ASSERT_TRUE(presets::readPresetText(PRESET_SAMPLE, strText, strWhy)) << strWhy;
    sensorctl::Reason stWhy;
    ASSERT_TRUE(presets::readPreset(strText, stPreset, stWhy)) << stWhy.text;
    const presets::ImportResult stResult = presets::importPreset(*ctrl, style(), stPreset, {});
    ASSERT_TRUE(stResult.ok) << stResult.why.text;
    EXPECT_TRUE(matchesSchema(strText, scratch("sample.json")));
}

// A file edited only in a choice's name: diff sees what import would change.
TEST_F(PresetRoundTripTest, DiffReadsAChoiceAsImportAppliesIt) {
    tuneSchemes();
    presets::Preset stPreset = exported();
    // The name changes and the number stays 0, as tuned for scheme 0. The expected 3 (both)
    // therefore shows that the name decides over the number.
    for (presets::PresetValue& stValue : stPreset.schemes[0].values)
        if (2384 == stValue.id) stValue.choice = "both";
    presets::DiffOptions stDiff;
    stDiff.source = presets::DiffSource::File;
    stDiff.preset = &stPreset;
    EXPECT_EQ(std::vector<std::string>{"scheme 0 mirror (2384): camera 0 (off), file 3 (both)"},
              presets::diffPreset(*ctrl, style(), stDiff).lines);
    const presets::ImportResult stImport =
        presets::importPreset(*ctrl, style(), stPreset, {true, false, {}});
    EXPECT_EQ(std::vector<std::string>{"scheme 0 mirror (2384): 0 (off) -> 3 (both)"},
              stImport.changes);
    // stDiff.preset points at stPreset, so this edit reaches the next diff without setting it
    // again. An unknown name must fail the diff, with scheme, key and word in the reason.
    for (presets::PresetValue& stValue : stPreset.schemes[0].values)
        if (2384 == stValue.id) stValue.choice = "sideways";
    const presets::DiffResult stBad = presets::diffPreset(*ctrl, style(), stDiff);
    EXPECT_FALSE(stBad.ok);
    EXPECT_NE(std::string::npos, stBad.why.text.find("scheme 0 mirror (2384): \"sideways\""))
        << stBad.why.text;
}

}  // namespace
