// The journal counts only whole and as written; anything else in its place
// is reported and never acted on.
#include "PresetsFixture.h"

namespace {

using JournalTest = PresetsTest;

TEST_F(JournalTest, OnlyAWholeJournalOfOursCounts) {
    // The length 3 is given because the bytes contain a NUL, at which a plain literal would end.
    // Scheme 2 has no bytes at all, which must come back as an empty optional and not as an empty
    // file.
    const std::string strGood =
        presets::journalText({{0, std::string("\x01\x00\xff", 3)}, {2, {}}});
    std::vector<presets::SavedFile> vecFiles;
    ASSERT_TRUE(presets::parseJournal(strGood, vecFiles));
    ASSERT_EQ(2u, vecFiles.size());
    EXPECT_EQ(std::string("\x01\x00\xff", 3), *vecFiles[0].bytes);
    EXPECT_FALSE(vecFiles[1].bytes);
    const std::string strHead = "sensorctl import journal 1\n";
    // The good text is followed by one stray byte in one case. Others lack the end line, or break
    // a single scheme line: three hex digits where 2 bytes need four, a count of 3 for 2 bytes, a
    // digit that is not hex, a scheme number of 300 or -1, or an extra word.
    for (const std::string& strBad :
         {std::string(), strHead, strHead + "scheme 0 absent\n", strGood + "x",
          strHead + "scheme 0 2 0a0\nend\n", strHead + "scheme 0 3 0a0b\nend\n",
          strHead + "scheme 0 2 0g0b\nend\n", strHead + "scheme 300 absent\nend\n",
          strHead + "scheme 0 absent more\nend\n", strHead + "scheme -1 absent\nend\n",
          std::string("sensorctl import journal 2\nend\n")}) {
        EXPECT_FALSE(presets::parseJournal(strBad, vecFiles)) << strBad;
    }
}

TEST_F(JournalTest, AJournalNotOursIsLeftAloneWithTheFiles) {
    tuneSchemes();
    stop();
    // The end line is missing. Taken as whole, this journal would claim that scheme 0 had no file
    // before the import.
    root->write(presets::kJournalPath, "sensorctl import journal 1\nscheme 0 absent\n");
    const Files mapBefore = everything();
    std::string strNote;
    EXPECT_EQ(presets::Recovery::NotOurs, presets::recoverImport(strNote));
    EXPECT_NE(std::string::npos, strNote.find("left alone")) << strNote;
    EXPECT_TRUE(mapBefore == everything());
}

}  // namespace
