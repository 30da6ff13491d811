// Applying lists of pairs: what reaches the ISP, what is cached, and the reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ParamsFixture.h"

namespace {

using ParamApplyTest = ParamsTest;

const char kRed[] = "\33[0m\33[31m";
const char kGreen[] = "\33[0m\33[32m";
const char kEnd[] = "\33[0m";

// The count decides before the pointer does: with 0 pairs even a null list succeeds, while a null
// list with a count of 3 gives -1 in NullListIsRefusedWithACheck. The pair (34,51) differs from
// the stored 50, so an entry read by mistake would show both as an ISP call and in the row.
TEST_F(ParamApplyTest, EmptyListAppliesNothing) {
    KeyVal stPair{34, 51};
    EXPECT_EQ(ctrl.setParameters(&stPair, 0, true), SNS_SUCCESS);
    EXPECT_EQ(ctrl.setParameters(nullptr, 0, true), SNS_SUCCESS);
    EXPECT_TRUE(isp_sim::calls().empty());
    EXPECT_EQ(stored(0, 34), 50u);
}

TEST_F(ParamApplyTest, AppliesInOrderAndCachesIntoTheCurrentScheme) {
    // All rows start out alike, so scheme 1 is put in force to tell its writes from those of
    // scheme 0. Each value in the list differs from its row (34: 50 to 51, 2337: 60 to 61, 17: 0
    // to 1, 2497: 25 to 30), otherwise the pair would be skipped as newest.
    peer.curScheme() = 1;
    std::vector<KeyVal> list = {{34, 51}, {2337, 61}, {17, 1}, {2497, 30}};
    EXPECT_EQ(ctrl.setParameters(list.data(), (u32)list.size(), true), SNS_SUCCESS);
    // The iris step and the frame rate go out under their own commands, not their keys.
    EXPECT_EQ(describeCalls(isp_sim::calls()),
              "(isp 34/0 51)(isp 2337/0 61)(isp 83/0 1)(isp 2464/0 30)");
    // The cache is keyed by the pair's own key, so 17 and 2497 are found here although the ISP was
    // told 83 and 2464.
    EXPECT_EQ(stored(1, 34), 51u);
    EXPECT_EQ(stored(1, 2337), 61u);
    EXPECT_EQ(stored(1, 17), 1u);
    EXPECT_EQ(stored(1, 2497), 30u);
    EXPECT_EQ(stored(0, 34), 50u) << "other schemes keep their values";
}

TEST_F(ParamApplyTest, NewestPairIsSkippedOnlyWithTheCacheFlag) {
    root->setDebugSign("7\n");
    // Row 0 already holds 50 for key 34, so that pair is dropped, while 61 differs from the stored
    // 60 for 2337 and goes out. A skipped pair does not end the list or change the result.
    std::vector<KeyVal> list = {{34, 50}, {2337, 61}};
    std::string strOut =
        stdoutOf([&] { EXPECT_EQ(ctrl.setParameters(list.data(), 2, true), SNS_SUCCESS); });
    EXPECT_EQ(describeCalls(isp_sim::calls()), "(isp 2337/0 61)");
    EXPECT_TRUE(contains(strOut,
                         "ignore, (34,50) is newest, m_nFlags.switching_flag(0), "
                         "m_nLastScheme(-1), m_nCurScheme(0)!!!\n"))
        << strOut;

    // The first pass cached 61, so the second sends 62 to have a value the row does not hold. With
    // the flag off, (34,50) is sent although it equals the row, and 2337 stays at 61: the flag
    // governs both the skipping and the storing.
    isp_sim::clearCalls();
    list[1].value = 62;
    EXPECT_EQ(ctrl.setParameters(list.data(), 2, false), SNS_SUCCESS);
    EXPECT_EQ(describeCalls(isp_sim::calls()), "(isp 34/0 50)(isp 2337/0 62)");
    EXPECT_EQ(stored(0, 2337), 61u) << "without the flag nothing is cached";
}

// `skipped` is checked twice, as the answer of isKeyValNewest and as the absence of an ISP call
// from setParameters, so the two must agree.
struct NewestCase {
    bool switching;
    u32 value;
    bool skipped;
};

std::ostream& operator<<(std::ostream& os, const NewestCase& c) {
    return os << "switching " << c.switching << " value " << c.value;
}

class NewestReferenceTest : public ParamsTest, public ::testing::WithParamInterface<NewestCase> {};

// Scheme 0 (current) holds 50, scheme 1 (the previous one) 70.
TEST_P(NewestReferenceTest, ComparesWithThePreviousSchemeDuringASwitch) {
    const NewestCase& c = GetParam();
    // Row 1 gets 70 so that the two possible reference rows differ. The previous scheme is set in
    // all cases, which leaves switching_flag alone to choose the row: with it 70 is skipped and 50
    // sent, without it the other way round.
    store(1, 34, 70);
    peer.lastScheme() = 1;
    if (c.switching) peer.setFlags(ISensorController::switching_flag);
    KeyVal stPair{34, c.value};
    EXPECT_EQ(ctrl.isKeyValNewest(stPair), c.skipped) << c;
    EXPECT_EQ(ctrl.setParameters(&stPair, 1, true), SNS_SUCCESS) << c;
    EXPECT_EQ(isp_sim::calls().empty(), c.skipped) << c << " " << describeCalls(isp_sim::calls());
}

INSTANTIATE_TEST_SUITE_P(Flags, NewestReferenceTest,
                         ::testing::Values(NewestCase{false, 50, true},
                                           NewestCase{false, 70, false}, NewestCase{true, 70, true},
                                           NewestCase{true, 50, false}));

TEST_F(ParamApplyTest, SchemeKeysAreStoredWithoutAHandler) {
    root->setDebugSign("7\n");
    // Both values differ from the row (0 and 59), so it is not the newest check that keeps them
    // from the ISP. Keys like these end up in the cache only, and no "set" line is printed for
    // them.
    std::vector<KeyVal> list = {{8001, 7}, {8004, 30}};
    std::string strOut =
        stdoutOf([&] { EXPECT_EQ(ctrl.setParameters(list.data(), 2, true), SNS_SUCCESS); });
    EXPECT_TRUE(isp_sim::calls().empty()) << describeCalls(isp_sim::calls());
    EXPECT_EQ(stored(0, 8001), 7u);
    EXPECT_EQ(stored(0, 8004), 30u);
    EXPECT_FALSE(contains(strOut, "====================== set")) << strOut;
}

TEST_F(ParamApplyTest, KeyMissingFromTheMapGoesOutAsItsOwnCommand) {
    root->setDebugSign("7\n");
    // 83 is the command key 17 goes out under, but it is no key of the map. The failed lookup is
    // reported, then the key itself serves as the command, and the list still succeeds although
    // the cache write fails as well.
    KeyVal stPair{83, 5};
    std::string strOut =
        stdoutOf([&] { EXPECT_EQ(ctrl.setParameters(&stPair, 1, true), SNS_SUCCESS); });
    EXPECT_EQ(describeCalls(isp_sim::calls()), "(isp 83/0 5)");

    const std::string kPieces[] = {
        "[sensor assert] file:ISensorController.cpp fun:setParameters line:",
        "-1 != findFromKeyCmdMap(m_pKeyCmdMap, p_pKeyval[i].key, stKeyCmdTmp)   ~~~Assertion "
        "failed.\n",
        std::string(kRed) + "p_pKeyval[0].key(83)" + kEnd,
        std::string(kGreen) + "not find (83) \n" + kEnd,
        std::string(kRed) +
            "====================== set unknow key (83,5) func:ISensorController::doIaCmd "
            "ia_cmd:83 =====================\n" +
            kEnd,
        // 83 is in no row either, so the cache write fails too.
        "SET_KEY_VAL FAILED, m_nCurScheme(0), p_pKeyval[0].key(83), p_pKeyval[0].value(5),  "
        "maybe jixin\n",
    };
    // Each search starts where the last match ended, so the pieces must come in this order while
    // other text, such as the line number after "line:", may stand between them.
    size_t nAt = 0;
    for (const std::string& strPiece : kPieces) {
        size_t nFound = strOut.find(strPiece, nAt);
        ASSERT_NE(nFound, std::string::npos) << "missing in order: " << strPiece << "\n" << strOut;
        nAt = nFound + strPiece.size();
    }
}

// No debug sign is set here, so the default level applies: the failed check is still printed, the
// coloured detail is not, and the command goes out all the same.
TEST_F(ParamApplyTest, KeyMissingFromTheMapPrintsOnlyTheCheckAtLevelOne) {
    KeyVal stPair{83, 5};
    std::string strOut =
        stdoutOf([&] { EXPECT_EQ(ctrl.setParameters(&stPair, 1, true), SNS_SUCCESS); });
    EXPECT_TRUE(contains(strOut, "~~~Assertion failed.\n")) << strOut;
    EXPECT_FALSE(contains(strOut, "not find (83)")) << strOut;
    EXPECT_EQ(describeCalls(isp_sim::calls()), "(isp 83/0 5)");
}

TEST_F(ParamApplyTest, KeyMissingFromTheMapAbortsWithTheAbortSwitch) {
    // The second line of the debug sign turns a failed check into an abort. EXPECT_DEATH runs the
    // call in a child process and matches its error output, so the pattern escapes the parentheses
    // and the star of the signature.
    root->setDebugSign("1\n1\n");
    KeyVal stPair{83, 5};
    EXPECT_DEATH(ctrl.setParameters(&stPair, 1, true),
                 "int ISensorController::setParameters\\(KeyVal\\*, u32, bool\\).*bRet");
}

TEST_F(ParamApplyTest, QuietAtTheDefaultLevel) {
    // Both values differ from the row (50 and 60), so two pairs really are applied, and applied
    // without a word.
    std::vector<KeyVal> list = {{34, 51}, {2337, 50}};
    std::string strOut =
        stdoutOf([&] { EXPECT_EQ(ctrl.setParameters(list.data(), 2, true), SNS_SUCCESS); });
    EXPECT_EQ(strOut, "");
}

TEST_F(ParamApplyTest, ReportsEachAppliedPairInRed) {
    root->setDebugSign("7\n");
    KeyVal stPair{2384, 1};
    std::string strOut =
        stdoutOf([&] { EXPECT_EQ(ctrl.setParameters(&stPair, 1, true), SNS_SUCCESS); });
    EXPECT_TRUE(contains(strOut, std::string(kRed) +
                                     "====================== set KEY_MIRROR (2384,1) "
                                     "func:&ISensorController::doMirror ia_cmd:2384 "
                                     "=====================\n" +
                                     kEnd))
        << strOut;
}

struct FailureCase {
    int code;
    bool reported;
};

std::ostream& operator<<(std::ostream& os, const FailureCase& c) { return os << "code " << c.code; }

class HandlerFailureTest : public ParamsTest, public ::testing::WithParamInterface<FailureCase> {};

// The result is minus the key, not the handler's code, so a caller learns which pair stopped the
// list. Pair 1 is applied and stays cached, pair 2 reaches the ISP but is not stored, and pair 3
// is never tried; nothing is rolled back.
TEST_P(HandlerFailureTest, StopsTheListWithMinusTheKey) {
    const FailureCase& c = GetParam();
    root->setDebugSign("7\n");
    isp_sim::failCommand(2337, IA_CMD_OPT_SET, c.code);
    std::vector<KeyVal> list = {{34, 51}, {2337, 61}, {2321, 5}};
    int nRet = 0;
    std::string strOut = stdoutOf([&] { nRet = ctrl.setParameters(list.data(), 3, true); });

    EXPECT_EQ(nRet, -2337) << c;
    EXPECT_EQ(describeCalls(isp_sim::calls()), "(isp 34/0 51)(isp 2337/0 61)") << c;
    EXPECT_EQ(stored(0, 34), 51u) << c << ": the earlier pair stays cached";
    EXPECT_EQ(stored(0, 2337), 60u) << c;
    EXPECT_EQ(stored(0, 2321), 4u) << c;
    const std::string strReport =
        "set KEY_SATURATION (2337,61) func:&ISensorController::doIaCmd ia_cmd:2337 ~~~failed "
        "ia_ret=" +
        std::to_string(c.code) + "\n";
    EXPECT_EQ(contains(strOut, strReport), c.reported) << c << "\n" << strOut;
    EXPECT_EQ(contains(strOut, "[sensor err]"), c.reported) << c;
}

// Only the report depends on the code: -1, -4 and -5 are printed, -2 and 7 pass silently. Stopping
// and the returned -2337 are the same for all five.
INSTANTIATE_TEST_SUITE_P(Codes, HandlerFailureTest,
                         ::testing::Values(FailureCase{-1, true}, FailureCase{-4, true},
                                           FailureCase{-5, true}, FailureCase{-2, false},
                                           FailureCase{7, false}));

TEST_F(ParamApplyTest, FactoryRowInForceIsNeverWritten) {
    root->setDebugSign("7\n");
    // The factory row lies right behind the schemes, so index 2 puts it in force. The ISP still
    // gets 51, but setKeyValToCache refuses the row with -2, and unlike the -1 for a missing key
    // that brings no SET_KEY_VAL FAILED line.
    peer.curScheme() = (int)kSchemeSum;
    std::vector<KeyVal> list = {{34, 51}, {8001, 9}};
    std::string strOut =
        stdoutOf([&] { EXPECT_EQ(ctrl.setParameters(list.data(), 2, true), SNS_SUCCESS); });
    EXPECT_EQ(describeCalls(isp_sim::calls()), "(isp 34/0 51)");
    EXPECT_EQ(stored(kSchemeSum, 34), 50u);
    EXPECT_EQ(stored(kSchemeSum, 8001), 0u);
    EXPECT_FALSE(contains(strOut, "SET_KEY_VAL FAILED")) << "a refused row is silent\n" << strOut;
}

TEST_F(ParamApplyTest, NoSchemeInForceSkipsNothingAndCachesNothing) {
    root->setDebugSign("7\n");
    // With -1 in force there is no row to compare with, so (34,50) goes out although each row
    // holds just that value. The failed read reports the row number and the list still succeeds.
    peer.curScheme() = -1;
    KeyVal stPair{34, 50};
    std::string strOut =
        stdoutOf([&] { EXPECT_EQ(ctrl.setParameters(&stPair, 1, true), SNS_SUCCESS); });
    EXPECT_EQ(describeCalls(isp_sim::calls()), "(isp 34/0 50)");
    EXPECT_TRUE(contains(strOut, "can not find val, invalid sheme(-1) \n")) << strOut;
    for (u32 i = 0; i <= kSchemeSum; ++i) EXPECT_EQ(stored(i, 34), 50u) << "row " << i;
}

TEST_F(ParamApplyTest, NullListIsRefusedWithACheck) {
    // The count must not be 0 here, since an empty list is accepted with a null pointer. The check
    // comes before any pair is looked at, so nothing reaches the ISP.
    std::string strOut = stdoutOf([&] { EXPECT_EQ(ctrl.setParameters(nullptr, 3, true), -1); });
    EXPECT_TRUE(contains(strOut, "NULL != p_pKeyval   ~~~Assertion failed.\n")) << strOut;
    EXPECT_TRUE(isp_sim::calls().empty());
}

}  // namespace
