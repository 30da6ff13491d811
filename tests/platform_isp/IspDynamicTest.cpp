// Dynamic parameters: the command list, the ranges by place and value correction.
#include <string.h>

#include <optional>
#include <vector>

#include "IspTest.h"

namespace {

using Words = std::vector<uint32_t>;

// Four bytes of 0xAB, the byte that Guarded writes with memset, read as one word.
const uint32_t kPattern = 0xABABABAB;

// A record with room behind it, so that a write past its end shows.
template <typename Record>
struct Guarded {
    // Fills the record as well, so that words a call leaves alone can be told from words it sets
    // to zero.
    Guarded() {
        memset(&record, 0xAB, sizeof(record));
        memset(after, 0xAB, sizeof(after));
    }
    Record record;
    // Lies behind the record, so the first 32 bytes of an overrun land here.
    uint32_t after[8];
    bool afterUntouched() const {
        for (uint32_t word : after)
            if (word != kPattern) return false;
        return true;
    }
};

// Gives consecutive commands: paramsFrom(100, 3) yields 100, 101 and 102, each with default 0 and
// the valid indexes 0 and 1.
std::vector<isp_sim::DynamicParam> paramsFrom(uint32_t p_nFirstCmd, size_t p_nCount) {
    std::vector<isp_sim::DynamicParam> params;
    for (size_t i = 0; i < p_nCount; ++i) params.push_back({p_nFirstCmd + (uint32_t)i, 0, {0, 1}});
    return params;
}

class IspDynamicTest : public IspTest {};

// Reported count and listed entries are separate. With 20 commands configured the count says 20
// but only 16 are listed, and a raw count replaces the reported number alone. A reader must
// therefore not trust cmd_cnt as the bound of cmd_list.
struct ListRow {
    size_t configured;
    std::optional<int32_t> rawCount;
    int32_t expectedCount;
    size_t expectedListed;
};
const ListRow kListRows[] = {
    {0, std::nullopt, 0, 0},
    {3, std::nullopt, 3, 3},
    {16, std::nullopt, 16, 16},
    {20, std::nullopt, 20, 16},
    {2, 40, 40, 2},
    {2, -3, -3, 2},
    {20, 0, 0, 16},
};

TEST_F(IspDynamicTest, CommandListHoldsAtMost16WhateverTheCount) {
    for (const ListRow& row : kListRows) {
        isp_sim::reset();
        isp_sim::setDynamicParams(paramsFrom(100, row.configured));
        if (row.rawCount) isp_sim::setDynamicCmdCount(*row.rawCount);
        Guarded<ia_dynamic_params_cmds_st> list;
        EXPECT_EQ(call(IA_CMD_DYNAMIC_PARAMS_CMDS_GET, IA_CMD_OPT_GET, &list.record), 0);
        const char* raw = row.rawCount ? " raw count" : "";
        EXPECT_EQ(list.record.cmd_cnt, row.expectedCount) << row.configured << raw;
        for (size_t i = 0; i < IA_DNA_CMD_MAX; ++i) {
            // Entries past the listed ones must be zero, not the fill pattern, so the call has to
            // clear them.
            uint32_t expected = i < row.expectedListed ? 100 + (uint32_t)i : 0;
            EXPECT_EQ(list.record.cmd_list[i], expected) << row.configured << raw << " entry " << i;
        }
        EXPECT_TRUE(list.afterUntouched()) << row.configured << raw;
        EXPECT_EQ(isp_sim::calls().at(0).words, Words{}) << "a list query logs no words";
    }
}

TEST_F(IspDynamicTest, ListKeepsTheConfiguredOrder) {
    isp_sim::setDynamicParams({{2321, 1, {1, 5}}, {34, 0, {0, 8}}, {768, 2, {0, 1, 2}}});
    ia_dynamic_params_cmds_st list{};
    EXPECT_EQ(call(IA_CMD_DYNAMIC_PARAMS_CMDS_GET, IA_CMD_OPT_GET, &list), 0);
    EXPECT_EQ(list.cmd_cnt, 3);
    // Neither sorted by number nor regrouped: 2321 stays ahead of 34.
    EXPECT_EQ(Words(list.cmd_list, list.cmd_list + 3), (Words{2321, 34, 768}));
}

// The same split as in ListRow, with 64 places: 70 indexes are reported as 70 but only 64 are
// written, and a raw count of 100 over 3 indexes still writes 3.
struct RangeRow {
    size_t configured;
    std::optional<int32_t> rawCount;
    int32_t expectedCount;
    size_t expectedWritten;
};
const RangeRow kRangeRows[] = {
    {0, std::nullopt, 0, 0},    {3, std::nullopt, 3, 3}, {64, std::nullopt, 64, 64},
    {70, std::nullopt, 70, 64}, {3, 100, 100, 3},        {3, -1, -1, 3},
};

// The module reads the range record by place: word 1 default, word 4 count,
// words 5 on the indexes.
TEST_F(IspDynamicTest, RangeFillsItsWordsAndAtMost64Indexes) {
    for (const RangeRow& row : kRangeRows) {
        isp_sim::reset();
        std::vector<int32_t> indexes;
        // Gives -5, -2, 1, 4 and so on. All differ, so an index in the wrong place shows, and the
        // default of -4 set below is none of them.
        for (size_t i = 0; i < row.configured; ++i) indexes.push_back(3 * (int32_t)i - 5);
        isp_sim::setDynamicParams({{2321, -4, indexes}});
        if (row.rawCount) isp_sim::setValidIndexCount(2321, *row.rawCount);
        Guarded<ia_dynamic_params_attr_st> attr;
        EXPECT_EQ(call(2321, IA_CMD_OPT_GET_PARAM_RNAGE, &attr.record), 0) << row.configured;
        const int32_t* words = (const int32_t*)&attr.record;
        const char* raw = row.rawCount ? " raw count" : "";
        EXPECT_EQ(words[1], -4) << row.configured << raw;
        EXPECT_EQ(words[4], row.expectedCount) << row.configured << raw;
        for (size_t i = 0; i < row.expectedWritten; ++i)
            EXPECT_EQ(words[5 + i], indexes[i]) << row.configured << raw << " index " << i;
        EXPECT_TRUE(attr.afterUntouched()) << row.configured << raw;
        EXPECT_EQ(isp_sim::calls().at(0).words, Words{}) << "a range query logs no words";
    }
}

TEST_F(IspDynamicTest, RangeOfACommandThatIsNotDynamicFails) {
    isp_sim::setDynamicParams({{2321, 1, {1, 5}}});
    Guarded<ia_dynamic_params_attr_st> attr;
    EXPECT_EQ(call(34, IA_CMD_OPT_GET_PARAM_RNAGE, &attr.record), -1);
    const uint32_t* words = (const uint32_t*)&attr.record;
    // A refused query must leave the whole record alone, so each word still has to hold the
    // pattern.
    for (size_t i = 0; i < sizeof(attr.record) / 4; ++i)
        ASSERT_EQ(words[i], kPattern) << "word " << i << " written on failure";
}

// The valid indexes may come in any order; expected is the one nearest to the value, and the lower
// one when two are equally near.
struct CorrectRow {
    std::vector<int32_t> valid;
    int32_t value;
    int32_t expected;
};
// Among 0, 2 and 5, the value 3 is 1 away from 2 and 2 away from 5, so it becomes 2, while 4
// becomes 5. The value 1 ties between 0 and 2 and becomes 0, also when the list runs 5, 2, 0, so
// the place in the list does not decide. From INT32_MIN even the distance to 0 does not fit in 32
// signed bits, so it needs a wider type.
const CorrectRow kCorrectRows[] = {
    {{0, 2, 5}, 2, 2},      {{0, 2, 5}, 3, 2},      {{0, 2, 5}, 4, 5},   {{0, 2, 5}, 1, 0},
    {{5, 2, 0}, 1, 0},      {{2, 0}, 1, 0},         {{0, 2, 5}, 100, 5}, {{0, 2, 5}, -1, 0},
    {{-3, 4}, -2, -3},      {{10}, 0, 10},          {{1, 5}, 4, 5},      {{0, 8}, 7, 8},
    {{0, 8}, INT32_MAX, 8}, {{0, 8}, INT32_MIN, 0},
};

TEST_F(IspDynamicTest, CorrectionMovesToTheNearestValidIndexTiesLow) {
    for (const CorrectRow& row : kCorrectRows) {
        isp_sim::reset();
        isp_sim::setDynamicParams({{2321, 0, row.valid}});
        // The word is unsigned but its value counts as signed: -1 must go to 0, whereas read as
        // 4294967295 it would go to 5.
        uint32_t nValue = (uint32_t)row.value;
        EXPECT_EQ(call(2321, IA_CMD_OPT_CORRECT_PARAM, &nValue), 0);
        EXPECT_EQ((int32_t)nValue, row.expected)
            << "value " << row.value << " among " << testing::PrintToString(row.valid);
        EXPECT_EQ(isp_sim::calls().at(0).words, Words{nValue}) << "logs the corrected value";
        // 50 is the value 2321 has after a reset; the correction changes only the caller's word.
        EXPECT_EQ(isp_sim::value(2321), 50u) << "correction does not set the command";
    }
}

TEST_F(IspDynamicTest, CorrectionWithoutValidIndexesLeavesTheValue) {
    isp_sim::setDynamicParams({{2321, 0, {}}});
    // 2321 is dynamic with an empty list and 34 is not dynamic at all. Correction succeeds for
    // both, unlike the range query, which fails for a command that is not dynamic.
    for (uint32_t cmd : {2321u, 34u}) {
        uint32_t nValue = 7;
        EXPECT_EQ(call(cmd, IA_CMD_OPT_CORRECT_PARAM, &nValue), 0) << cmd;
        EXPECT_EQ(nValue, 7u) << cmd;
    }
}

}  // namespace
