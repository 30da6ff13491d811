// Plain values, the day/night records and the fixed queries of the simulated ISP.
#include <string.h>

#include <optional>
#include <string>
#include <vector>

#include "IspTest.h"

namespace {

using Words = std::vector<uint32_t>;

class IspValueTest : public IspTest {};

// Both values of a row are checked through the library, before and after the SET.
struct ValueRow {
    uint32_t cmd;
    uint32_t defaultValue;
    uint32_t newValue;
};
// In each row the new value differs from the default, so a SET that answers 0 but stores nothing
// fails at the GET that follows it.
const ValueRow kValueRows[] = {
    {34, 50, 77},     // brightness
    {2337, 50, 0},    // saturation
    {2353, 50, 100},  // contrast
    {2321, 50, 3},    // sharpness
    {IA_CMD_EXPOSE_MODE, 0, 3},
    {768, 0, 2},  // white balance mode
    {IA_CMD_MZ_POSITION, 16384, 24576},
    {IA_CMD_MF_POSITION, 5000, 1234},
    {IA_CMD_DN_MODE_STATUS, 0, 1},
    {IA_CMD_PTZ_RUN_STATE, 0, 1},
    {IA_CMD_UI_MIRROR, 0, 2},
    {IA_CMD_DYNAMIC_PARAMS_CMDS_GET + 1, 0, 0xFFFFFFFF},  // any number is a command
};

// The first pass takes each row through default, SET and GET in turn. The second pass runs after
// all SETs, so it also catches a late SET that overwrote an earlier row.
TEST_F(IspValueTest, CommandsStartAtTheirDefaultsAndKeepWhatIsSet) {
    for (const ValueRow& row : kValueRows) {
        EXPECT_EQ(get(row.cmd), row.defaultValue) << "default of " << row.cmd;
        EXPECT_EQ(set(row.cmd, row.newValue), 0) << "SET of " << row.cmd;
        EXPECT_EQ(get(row.cmd), row.newValue) << "GET after SET of " << row.cmd;
    }
    // Every command holds a value of its own: no SET above disturbed another.
    for (const ValueRow& row : kValueRows)
        EXPECT_EQ(isp_sim::value(row.cmd), row.newValue) << "after all SETs, " << row.cmd;
}

// Crosses the two ways in: what the test controls store is read by GET, and what a SET stores is
// read back through value().
TEST_F(IspValueTest, TestControlsReachTheValuesTheLibraryAnswers) {
    isp_sim::setValue(34, 12);
    isp_sim::setDnMode(1);
    EXPECT_EQ(get(34), 12u);
    EXPECT_EQ(get(IA_CMD_DN_MODE_STATUS), 1u);
    EXPECT_EQ(set(IA_CMD_PTZ_RUN_STATE, 1), 0);
    EXPECT_EQ(isp_sim::value(IA_CMD_PTZ_RUN_STATE), 1u);
}

// A record is several commands that share one block of words. Field i of the record belongs to
// members[i], so members, defaults and newRecord must have the same length and order.
struct RecordRow {
    const char* name;
    // One of the members, here not the first: a SET through it must still store the record from
    // its first word.
    uint32_t setCmd;
    Words members;  // the commands of one record, a field each
    Words defaults;
    Words newRecord;
};
const RecordRow kRecordRows[] = {
    {"dn_time_st", 150, {149, 150, 151, 152}, {18, 0, 6, 0}, {19, 30, 7, 15}},
    {"dn_thr_st", 146, {145, 146}, {40, 60}, {40, 20}},
};

TEST_F(IspValueTest, DayNightRecordsAreStoredAndAnsweredWhole) {
    for (const RecordRow& row : kRecordRows) {
        for (uint32_t cmd : row.members)
            EXPECT_EQ(isp_sim::record(cmd), row.defaults) << row.name << " default, " << cmd;

        // Words behind the record must not be taken as part of it.
        Words data = row.newRecord;
        // The call gets a bare pointer and no length, so the simulation must know the size itself.
        // For dn_time_st the buffer holds 6 words, of which 4 are the record.
        data.insert(data.end(), {0xAAAAAAAA, 0xBBBBBBBB});
        isp_sim::clearCalls();
        EXPECT_EQ(call(row.setCmd, IA_CMD_OPT_SET, data.data()), 0) << row.name;
        // An ASSERT, because the next line indexes the first call and would read past an empty
        // log.
        ASSERT_EQ(isp_sim::calls().size(), 1u) << row.name;
        EXPECT_EQ(isp_sim::calls()[0].words, row.newRecord) << row.name << " logged word by word";

        // After the one SET, every member must show the whole record through record() and its own
        // field through value(). For dn_time_st, command 151 is member 2, so its value is 7 out of
        // {19, 30, 7, 15}.
        for (size_t i = 0; i < row.members.size(); ++i) {
            uint32_t cmd = row.members[i];
            EXPECT_EQ(isp_sim::record(cmd), row.newRecord) << row.name << " via " << cmd;
            EXPECT_EQ(isp_sim::value(cmd), row.newRecord[i]) << row.name << " field of " << cmd;
            // A GET answers the whole record, never more: the guard words stay.
            Words answer(row.newRecord.size() + 2, 0xCCCCCCCC);
            // Cleared for each member, so that entry 0 of the log is the GET just made and not one
            // from an earlier turn.
            isp_sim::clearCalls();
            EXPECT_EQ(call(cmd, IA_CMD_OPT_GET, answer.data()), 0) << row.name << " GET " << cmd;
            EXPECT_EQ(Words(answer.begin(), answer.end() - 2), row.newRecord) << row.name;
            EXPECT_EQ(Words(answer.end() - 2, answer.end()), (Words{0xCCCCCCCC, 0xCCCCCCCC}))
                << row.name << " GET of " << cmd << " wrote past its record";
            EXPECT_EQ(isp_sim::calls().at(0).words, row.newRecord)
                << row.name << " GET of " << cmd << " logs the record";
        }
    }
    // Command 34 holds a plain value and belongs to no record, which reads as an empty list.
    EXPECT_TRUE(isp_sim::record(34).empty());
}

TEST_F(IspValueTest, ExecStatusIsAnsweredPerCommand) {
    isp_sim::setExecStatus(1569, -2);
    // Starts at 99, which is neither expected status, so a call that answers 0 without writing the
    // status is noticed.
    int32_t nStatus = 99;
    EXPECT_EQ(call(34, IA_CMD_OPT_GET_EXEC_STATUS, &nStatus), 0);
    EXPECT_EQ(nStatus, 0) << "default status";
    EXPECT_EQ(call(1569, IA_CMD_OPT_GET_EXEC_STATUS, &nStatus), 0);
    EXPECT_EQ(nStatus, -2);
    // The log holds unsigned words, so the status -2 appears there as 4294967294.
    EXPECT_EQ(isp_sim::calls().back().words, Words{(uint32_t)-2});
}

struct VersionRow {
    const char* name;
    // Optional, because a text set to empty must be told apart from a text never set: the first
    // expects "", the second the default.
    std::optional<std::string> configured;  // none: the default text
    std::string expected;
};
// Stands before the table that uses it: objects of one source file are initialized in the order
// they are written.
const std::string k49(49, 'v');
// The default row must stay first. It configures nothing, so after any other row it would read the
// text which that row left behind.
const VersionRow kVersionRows[] = {
    {"default", std::nullopt, "IPC-SIM V1.0.0"},
    {"empty", "", ""},
    {"49 characters", k49, k49},
    {"50 characters", k49 + "X", k49},
    {"80 characters", k49 + std::string(31, 'X'), k49},
};

TEST_F(IspValueTest, VersionTextIsCutTo49CharactersAndNul) {
    for (const VersionRow& row : kVersionRows) {
        if (row.configured) isp_sim::setVersionText(*row.configured);
        char buf[64];
        // The fill makes each untouched byte visible: of the 64 bytes, 50 to 63 must still be '#'
        // after the call.
        memset(buf, '#', sizeof(buf));
        isp_sim::clearCalls();
        EXPECT_EQ(call(IA_CMD_CAMERA_VERSION, IA_CMD_OPT_GET, buf), 0) << row.name;
        EXPECT_EQ(std::string(buf), row.expected) << row.name;
        for (size_t i = IA_CAMERA_VERSION_LEN; i < sizeof(buf); ++i)
            ASSERT_EQ(buf[i], '#') << row.name << ": written past the 50 bytes at " << i;
        EXPECT_TRUE(isp_sim::calls().at(0).words.empty()) << row.name;
    }
}

}  // namespace
