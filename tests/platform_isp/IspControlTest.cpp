// Test controls of the simulated ISP: failure injection, the call log, reset
// and calls from several threads.
#include <string.h>

#include <thread>
#include <vector>

#include "IspTest.h"

namespace {

using isp_sim::Call;
using Words = std::vector<uint32_t>;

// Everything a call could change that the test controls can read.
Words snapshot() {
    // Reads through the test controls rather than through call(), so taking a snapshot adds
    // nothing to the call log. FailingCallReturnsItsCodeWithoutEffect needs that, as it expects
    // exactly one logged call.
    Words state;
    for (uint32_t cmd : {34u, 2321u, 1568u, 1552u, 1569u, 1554u, 4112u, 2496u})
        state.push_back(isp_sim::value(cmd));
    // These two commands hold records of several words, which are appended one after the other.
    for (uint32_t cmd : {149u, 145u})
        for (uint32_t word : isp_sim::record(cmd)) state.push_back(word);
    return state;
}

// Makes 2321 a dynamic command with the valid indexes 1 and 5, and gives 34 the execution status
// 3. Expected values below rest on this: a correction of 4 gives 5, and a status query gives 3.
class IspControlTest : public IspTest {
  protected:
    void SetUp() override {
        IspTest::SetUp();
        isp_sim::setDynamicParams({{2321, 1, {1, 5}}});
        isp_sim::setExecStatus(34, 3);
    }
};

// One call that is made to fail. The log keeps what the caller passed in, so SET and correction
// rows log their given words, while queries, which have no result when they fail, log none.
struct FailRow {
    const char* name;
    uint32_t cmd;
    int opt;
    Words given;   // the first words of the data
    Words logged;  // what the failed call logs
};
const FailRow kFailRows[] = {
    {"SET brightness", 34, IA_CMD_OPT_SET, {77}, {77}},
    {"GET brightness", 34, IA_CMD_OPT_GET, {}, {}},
    {"SET dn_time_st", 150, IA_CMD_OPT_SET, {19, 30, 7, 15}, {19, 30, 7, 15}},
    {"SET dn_thr_st", 145, IA_CMD_OPT_SET, {10, 20}, {10, 20}},
    {"SET zoom position", 1568, IA_CMD_OPT_SET, {20000}, {20000}},
    {"zoom in", 1569, IA_CMD_OPT_SET, {1}, {1}},
    {"focus far", 1554, IA_CMD_OPT_SET, {1}, {1}},
    {"command list", 4112, IA_CMD_OPT_GET, {}, {}},
    {"camera version", 2496, IA_CMD_OPT_GET, {}, {}},
    {"range", 2321, IA_CMD_OPT_GET_PARAM_RNAGE, {}, {}},
    {"correction", 2321, IA_CMD_OPT_CORRECT_PARAM, {4}, {4}},
    {"exec status", 34, IA_CMD_OPT_GET_EXEC_STATUS, {}, {}},
};

TEST_F(IspControlTest, FailingCallReturnsItsCodeWithoutEffect) {
    for (const FailRow& row : kFailRows) {
        // Each row runs under a rule for its exact option and again under -1, the rule for every
        // option.
        for (int failOpt : {row.opt, -1}) {
            isp_sim::clearFailures();
            isp_sim::clearCalls();
            // As large as the range record, which has five words ahead of its indexes. The fill
            // pattern makes a stray write show anywhere in the buffer.
            Words data(IA_DNA_INDEX_MAX + 5, 0xABABABAB);
            std::copy(row.given.begin(), row.given.end(), data.begin());
            const Words dataBefore = data;
            // Taken anew in each pass, because the successful call that ends a pass can change the
            // state, as a zoom step does.
            const Words stateBefore = snapshot();

            isp_sim::failCommand(row.cmd, failOpt, -5);
            EXPECT_EQ(call(row.cmd, row.opt, data.data()), -5) << row.name << " opt " << failOpt;
            EXPECT_EQ(data, dataBefore) << row.name << ": the caller's data changed";
            EXPECT_EQ(snapshot(), stateBefore) << row.name << ": the ISP state changed";
            // A failed call is logged all the same. The correction row logs 4, not the 5 that a
            // successful correction would give.
            EXPECT_EQ(isp_sim::calls(), (std::vector<Call>{{row.cmd, row.opt, row.logged}}))
                << row.name << " opt " << failOpt;

            isp_sim::clearFailures();
            // The same call with the same data now succeeds, so the code above came from the rule
            // and not from bad arguments.
            EXPECT_EQ(call(row.cmd, row.opt, data.data()), 0) << row.name << " after clearing";
        }
    }
}

TEST_F(IspControlTest, FailureMatchesItsCommandAndOption) {
    isp_sim::failCommand(34, IA_CMD_OPT_GET, -9);
    uint32_t nValue = 1;
    EXPECT_EQ(call(34, IA_CMD_OPT_GET, &nValue), -9);
    EXPECT_EQ(call(34, IA_CMD_OPT_SET, &nValue), 0) << "another option";
    EXPECT_EQ(call(2337, IA_CMD_OPT_GET, &nValue), 0) << "another command";

    // The rule for every option covers the rest; the exact rule still wins.
    isp_sim::failCommand(34, -1, -7);
    // Five options, 0 to 4: GET keeps -9 from its own rule and the other four give -7.
    for (int opt = IA_CMD_OPT_SET; opt <= IA_CMD_OPT_GET_EXEC_STATUS; ++opt)
        EXPECT_EQ(call(34, opt, &nValue), opt == IA_CMD_OPT_GET ? -9 : -7) << "opt " << opt;
    EXPECT_EQ(call(2337, IA_CMD_OPT_SET, &nValue), 0) << "another command";
}

TEST_F(IspControlTest, NullDataOrUnknownOptionFailsAndIsLogged) {
    const Words stateBefore = snapshot();
    // A mix of plain values, records, a step command, a dynamic command and the two queries, since
    // null data has to be refused for each kind.
    for (uint32_t cmd : {34u, 150u, 145u, 1569u, 2321u, 4112u, 2496u}) {
        for (int opt = IA_CMD_OPT_SET; opt <= IA_CMD_OPT_GET_EXEC_STATUS; ++opt) {
            isp_sim::clearCalls();
            EXPECT_EQ(call(cmd, opt, nullptr), -1) << cmd << " opt " << opt;
            EXPECT_EQ(isp_sim::calls(), (std::vector<Call>{{cmd, opt, {}}})) << cmd << " " << opt;
        }
        // -1 and 5 lie just outside the options 0 to 4. For failCommand() -1 stands for every
        // option, but as the option of a call it is unknown.
        for (int opt : {-1, 5, 99}) {
            uint32_t nValue = 7;
            EXPECT_EQ(call(cmd, opt, &nValue), -1) << cmd << " unknown opt " << opt;
            EXPECT_EQ(nValue, 7u) << cmd << " unknown opt " << opt;
        }
    }
    EXPECT_EQ(snapshot(), stateBefore);
}

TEST_F(IspControlTest, LogHoldsEveryCallInOrder) {
    uint32_t nValue = 77;
    uint32_t record[4] = {19, 30, 7, 15};
    ia_dynamic_params_cmds_st list{};
    ia_dynamic_params_attr_st attr{};
    uint32_t nCorrect = 4;
    int32_t nStatus = 0;
    char version[IA_CAMERA_VERSION_LEN] = {};
    call(34, IA_CMD_OPT_SET, &nValue);
    get(34);
    call(150, IA_CMD_OPT_SET, record);
    // Reads back through 151 the record just set through 150, so the log shows the same four words
    // for both.
    call(151, IA_CMD_OPT_GET, record);
    call(IA_CMD_DYNAMIC_PARAMS_CMDS_GET, IA_CMD_OPT_GET, &list);
    call(2321, IA_CMD_OPT_GET_PARAM_RNAGE, &attr);
    call(2321, IA_CMD_OPT_CORRECT_PARAM, &nCorrect);
    call(34, IA_CMD_OPT_GET_EXEC_STATUS, &nStatus);
    call(IA_CMD_CAMERA_VERSION, IA_CMD_OPT_GET, version);
    set(IA_CMD_ZOOM_IN, 1);
    // From here each call to 34 fails: the SET still logs its 5, and the GET with null data logs
    // no words.
    isp_sim::failCommand(34, -1, -2);
    set(34, 5);
    call(34, IA_CMD_OPT_GET, nullptr);

    // Each entry holds command, option and words. Options are numbers here: 0 SET, 1 GET, 2 range,
    // 3 correction, 4 execution status. The correction was given 4 and logs 5, the nearest valid
    // index.
    const std::vector<Call> expected = {
        {34, 0, {77}},
        {34, 1, {77}},
        {150, 0, {19, 30, 7, 15}},
        {151, 1, {19, 30, 7, 15}},
        {4112, 1, {}},
        {2321, 2, {}},
        {2321, 3, {5}},
        {34, 4, {3}},
        {2496, 1, {}},
        {1569, 0, {1}},
        {34, 0, {5}},
        {34, 1, {}},
    };
    EXPECT_EQ(isp_sim::calls(), expected);

    isp_sim::clearCalls();
    EXPECT_TRUE(isp_sim::calls().empty());
    get(2337);
    EXPECT_EQ(isp_sim::calls(), (std::vector<Call>{{2337, 1, {50}}}));
}

TEST_F(IspControlTest, ResetReturnsEverythingToDefaults) {
    // The fixture's dynamic command and execution status do not show in a snapshot, so this equals
    // the state after reset(). Those two are checked by calls further down.
    const Words defaults = snapshot();
    uint32_t record[4] = {19, 30, 7, 15};
    set(34, 77);
    set(IA_CMD_ZOOM_IN, 1);
    set(IA_CMD_FOCUS_FAR, 1);
    call(150, IA_CMD_OPT_SET, record);
    isp_sim::setDynamicCmdCount(40);
    isp_sim::setValidIndexCount(2321, 100);
    isp_sim::failCommand(2337, -1, -3);
    isp_sim::setVersionText("OTHER");
    isp_sim::setDnMode(1);
    // Without a visible change first, the comparison after the reset would prove nothing.
    ASSERT_NE(snapshot(), defaults);

    isp_sim::reset();
    EXPECT_TRUE(isp_sim::calls().empty());
    EXPECT_EQ(snapshot(), defaults);
    EXPECT_EQ(get(2337), 50u) << "failure cleared";
    EXPECT_EQ(get(IA_CMD_DN_MODE_STATUS), 0u);
    // Starts at -1, so the 0 expected below must have been written by the call.
    int32_t nStatus = -1;
    EXPECT_EQ(call(34, IA_CMD_OPT_GET_EXEC_STATUS, &nStatus), 0);
    EXPECT_EQ(nStatus, 0);
    ia_dynamic_params_cmds_st list{};
    EXPECT_EQ(call(IA_CMD_DYNAMIC_PARAMS_CMDS_GET, IA_CMD_OPT_GET, &list), 0);
    EXPECT_EQ(list.cmd_cnt, 0) << "no dynamic parameters, no raw count";
    ia_dynamic_params_attr_st attr{};
    EXPECT_EQ(call(2321, IA_CMD_OPT_GET_PARAM_RNAGE, &attr), -1) << "2321 no longer dynamic";
    char version[IA_CAMERA_VERSION_LEN] = {};
    EXPECT_EQ(call(IA_CMD_CAMERA_VERSION, IA_CMD_OPT_GET, version), 0);
    EXPECT_STREQ(version, isp_sim::kDefaultVersionText);
}

// Each thread uses a command of its own, 1000 + t, so its rounds can be told apart in the shared
// log. Calls of different threads may mix freely; only the order within a thread is checked.
TEST_F(IspControlTest, CallsFromSeveralThreadsAreEachKeptInOrder) {
    const uint32_t kThreads = 8, kRounds = 500;
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (uint32_t i = 0; i < kRounds; ++i) {
                uint32_t nValue = i;
                ia_ioctrl((ia_cmd_e)(1000 + t), IA_CMD_OPT_SET, &nValue);
                ia_ioctrl((ia_cmd_e)(1000 + t), IA_CMD_OPT_GET, &nValue);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    std::vector<Call> log = isp_sim::calls();
    // 8 threads times 500 rounds times 2 calls are 8000 entries, and the default log limit has to
    // hold them all.
    ASSERT_EQ(log.size(), kThreads * kRounds * 2);
    std::vector<uint32_t> next(kThreads * 2, 0);  // per thread: SET and GET rounds seen
    for (const Call& c : log) {
        // A command below 1000 would wrap round to a huge number and fail the next check instead
        // of indexing outside the vector.
        uint32_t t = c.cmd - 1000;
        ASSERT_LT(t, kThreads) << c;
        // Two slots per thread, SET at the even and GET at the odd index: a GET of thread 3 uses
        // slot 3 * 2 + 1 = 7.
        uint32_t& seen = next[t * 2 + (uint32_t)c.opt];
        // In round i both the SET and the GET carry the value i, so the words must equal the
        // number of rounds seen so far.
        ASSERT_EQ(c.words, Words{seen}) << "thread " << t << " out of order: " << c;
        ++seen;
    }
    for (uint32_t t = 0; t < kThreads; ++t) EXPECT_EQ(isp_sim::value(1000 + t), kRounds - 1);
}

}  // namespace
