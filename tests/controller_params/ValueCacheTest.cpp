// The value cache: writing and reading one key of one row.
#include <gtest/gtest.h>

#include <string>

#include "ParamsFixture.h"

namespace {

// Key 34 sits at place 5 of every row; the rows are 0, 1 and the factory row 2.
constexpr int kPlaceOf34 = 5;
constexpr u32 kFactoryRow = ParamsTest::kSchemeSum;

// `result` is the key's place in the row when the write succeeds, -1 when the row lacks the key
// and -2 when the row itself is refused.
struct WriteCase {
    u32 row;
    u32 key;
    bool factoryAllowed;
    int result;
};

std::ostream& operator<<(std::ostream& os, const WriteCase& c) {
    return os << "row " << c.row << " key " << c.key << " permission " << c.factoryAllowed;
}

class CacheWriteTest : public ParamsTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(CacheWriteTest, WritesOnlyAnAllowedRowThatHoldsTheKey) {
    const WriteCase& c = GetParam();
    EXPECT_EQ(ctrl.setKeyValToCache(c.row, c.key, 77, c.factoryAllowed), c.result) << c;
    // All three rows are checked for key 34, so a write that lands in the wrong row, or happens
    // despite a refusal, shows up as 77 where 50 belongs.
    for (u32 i = 0; i <= kSchemeSum; ++i) {
        u32 nExpected = (c.result >= 0 && i == c.row) ? 77u : 50u;
        EXPECT_EQ(stored(i, 34), nExpected) << c << ", row " << i;
    }
}

// The permission opens row 2 only: row 3 and 0xFFFFFFFF, which is -1 as an unsigned row, stay
// refused with it. A missing key gives -1 only once the row has been accepted.
INSTANTIATE_TEST_SUITE_P(
    Rows, CacheWriteTest,
    ::testing::Values(WriteCase{0, 34, false, kPlaceOf34}, WriteCase{1, 34, false, kPlaceOf34},
                      WriteCase{kFactoryRow, 34, false, -2},
                      WriteCase{kFactoryRow, 34, true, kPlaceOf34},
                      WriteCase{kFactoryRow + 1, 34, true, -2},
                      WriteCase{0xFFFFFFFFu, 34, false, -2}, WriteCase{0xFFFFFFFFu, 34, true, -2},
                      WriteCase{0, 9999, false, -1}, WriteCase{kFactoryRow, 9999, true, -1}));

struct ReadCase {
    u32 row;
    u32 key;
    int result;
    const char* report;  // "" when silent
};

std::ostream& operator<<(std::ostream& os, const ReadCase& c) {
    return os << "row " << (int)c.row << " key " << c.key;
}

class CacheReadTest : public ParamsTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(CacheReadTest, ReadsAnyRowUpToTheFactoryRow) {
    const ReadCase& c = GetParam();
    root->setDebugSign("7\n");
    // Written with permission so that the factory row holds 33 too. For a bad row or key this
    // write fails, and the 12345 below must then survive the read.
    ctrl.setKeyValToCache(c.row, c.key, 33, true);
    u32 nValue = 12345;
    int nRet = 0;
    std::string strOut = stdoutOf([&] { nRet = ctrl.getKeyValFromCache(c.row, c.key, nValue); });
    EXPECT_EQ(nRet, c.result) << c;
    EXPECT_EQ(nValue, c.result >= 0 ? 33u : 12345u) << c << ": a failed read leaves the value";
    // An invalid row is reported in full between colour resets; a key that is merely missing gives
    // the same -1 without a word.
    EXPECT_EQ(strOut, *c.report ? std::string("\33[0m\33[0m") + c.report + "\33[0m" : "") << c;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CacheReadTest,
    ::testing::Values(ReadCase{0, 34, kPlaceOf34, ""}, ReadCase{kFactoryRow, 34, kPlaceOf34, ""},
                      ReadCase{0, 9999, -1, ""},
                      ReadCase{kFactoryRow + 1, 34, -1, "can not find val, invalid sheme(3) \n"},
                      ReadCase{0xFFFFFFFFu, 34, -1, "can not find val, invalid sheme(-1) \n"}));

// Rows can be absent in two ways, a count of 0 or a null table with a count left over. Both must
// end in "not found" before a row is touched.
TEST_F(ParamsTest, CacheWithoutRowsFindsNothing) {
    peer.keyValSum() = 0;
    u32 nValue = 9;
    EXPECT_EQ(ctrl.setKeyValToCache(0, 34, 1, false), -1);
    EXPECT_EQ(ctrl.getKeyValFromCache(0, 34, nValue), -1);
    peer.keyValSum() = 5;
    peer.rows() = nullptr;
    EXPECT_EQ(ctrl.setKeyValToCache(0, 34, 1, true), -1);
    EXPECT_EQ(ctrl.getKeyValFromCache(0, 34, nValue), -1);
    EXPECT_FALSE(ctrl.isKeyValNewest(KeyVal{34, 9}));
    EXPECT_EQ(nValue, 9u);
}

TEST_F(ParamsTest, NoSchemesLeavesOnlyTheFactoryRow) {
    // The factory row's index equals the number of schemes, so with none of them row 0 becomes the
    // factory row: refused with -2 without permission, written at place 5 with it.
    g_stSysConf.nSchemeSum = 0;
    EXPECT_EQ(ctrl.setKeyValToCache(0, 34, 1, false), -2);
    EXPECT_EQ(ctrl.setKeyValToCache(0, 34, 1, true), kPlaceOf34);
    u32 nValue = 0;
    EXPECT_EQ(ctrl.getKeyValFromCache(0, 34, nValue), kPlaceOf34);
    EXPECT_EQ(nValue, 1u);
}

}  // namespace
