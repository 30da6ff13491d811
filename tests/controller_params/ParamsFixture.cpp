/*
 * Sets up the controller's key-command map and hand-made value rows for each test, and turns ISP
 * calls and video notifications into text that tests can compare. The rows live in vectors of the
 * fixture while the controller only holds pointers to them, so they are wired up in setRows and
 * taken away again in TearDown. EventLog merges the two kinds of event by fetching the new ISP
 * calls whenever a notification arrives or the list is read.
 */
#include "ParamsFixture.h"

std::string describeCall(const isp_sim::Call& p_stCall) {
    std::string strText =
        "isp " + std::to_string(p_stCall.cmd) + "/" + std::to_string(p_stCall.opt);
    for (uint32_t nWord : p_stCall.words) strText += " " + std::to_string(nWord);
    return strText;
}

std::string describeCalls(const std::vector<isp_sim::Call>& p_vecCalls) {
    std::string strText;
    for (const isp_sim::Call& stCall : p_vecCalls) strText += "(" + describeCall(stCall) + ")";
    return strText;
}

std::string stdoutOf(const std::function<void()>& p_fnRun) {
    testing::internal::CaptureStdout();
    p_fnRun();
    return testing::internal::GetCapturedStdout();
}

// m_nIspSeen counts the calls already copied, so each is logged once. This relies on the
// simulator's list only growing while a log is in use.
void EventLog::takeIspCalls() {
    std::vector<isp_sim::Call> vecCalls = isp_sim::calls();
    for (size_t i = m_nIspSeen; i < vecCalls.size(); ++i)
        m_vecEvents.push_back(describeCall(vecCalls[i]));
    m_nIspSeen = vecCalls.size();
}

void EventLog::video(int p_nKey, int p_nValue) {
    takeIspCalls();
    m_vecEvents.push_back("video " + std::to_string(p_nKey) + "=" + std::to_string(p_nValue));
}

std::vector<std::string> EventLog::events() {
    takeIspCalls();
    return m_vecEvents;
}

void ParamsTest::SetUp() {
    SensorTest::SetUp();
    g_pKeyCmdMap = nullptr;
    g_nKeyCmdNum = 100;
    g_stSysConf.nSchemeSum = kSchemeSum;
    ASSERT_EQ(ctrl.buildKeyCmdMap(), SNS_SUCCESS);
    // Scheme keys first, as in every row; then the keys the handlers read.
    setRows({{8000, 1},  {8001, 0}, {8002, 0}, {8003, 23}, {8004, 59}, {34, 50},
             {2337, 60}, {2321, 4}, {2384, 0}, {2385, 0},  {145, 40},  {146, 60},
             {149, 18},  {150, 0},  {151, 6},  {152, 0},   {2368, 0},  {2416, 0},
             {2432, 0},  {1569, 0}, {17, 0},   {2497, 25}});
}

void ParamsTest::TearDown() {
    ctrl.releaseKeyCmdMap();
    // The vectors and the video module are declared after `ctrl` and so destroyed before it; the
    // controller must let go of them here.
    peer.rows() = nullptr;
    peer.work() = nullptr;
    peer.factory() = nullptr;
    peer.keyValSum() = 0;
    ctrl.setVideoStreamModule(nullptr);
    g_pKeyCmdMap = nullptr;
    g_nKeyCmdNum = 100;
    SensorTest::TearDown();
}

void ParamsTest::setRows(const std::vector<KeyVal>& p_vecRow) {
    const u32 nSum = (u32)p_vecRow.size();
    m_vecBlock.clear();
    for (u32 i = 0; i <= kSchemeSum; ++i)
        m_vecBlock.insert(m_vecBlock.end(), p_vecRow.begin(), p_vecRow.end());
    m_vecRows.assign(kSchemeSum + 1, nullptr);
    // Row i starts at i * nSum: with the 22 pairs of SetUp the factory row begins at 44. The
    // pointers are taken only after the block is full, because growing it would move the pairs.
    for (u32 i = 0; i <= kSchemeSum; ++i) m_vecRows[i] = m_vecBlock.data() + i * nSum;
    m_vecWork.assign(nSum, KeyVal{0, 0});
    peer.rows() = m_vecRows.data();
    peer.work() = m_vecWork.data();
    peer.factory() = m_vecRows[kSchemeSum];
    peer.keyValSum() = nSum;
    peer.curScheme() = 0;
    peer.lastScheme() = -1;
    peer.reindex();
}

u32 ParamsTest::stored(u32 p_nScheme, u32 p_nKey) const {
    // The row length comes from the block, not from peer.keyValSum(), which tests change.
    const size_t nSum = m_vecBlock.size() / (kSchemeSum + 1);
    for (size_t i = 0; i < nSum; ++i)
        if (m_vecRows[p_nScheme][i].key == p_nKey) return m_vecRows[p_nScheme][i].value;
    return kMissing;
}

void ParamsTest::store(u32 p_nScheme, u32 p_nKey, u32 p_nValue) {
    const size_t nSum = m_vecBlock.size() / (kSchemeSum + 1);
    for (size_t i = 0; i < nSum; ++i)
        if (m_vecRows[p_nScheme][i].key == p_nKey) m_vecRows[p_nScheme][i].value = p_nValue;
}

void ParamsTest::attachVideo() {
    // videoResult is read at each notification, so a test may set it before or after attaching.
    m_objVideo.setNotify([this](int p_nKey, int p_nValue) {
        log.video(p_nKey, p_nValue);
        return videoResult;
    });
    ctrl.setVideoStreamModule(&m_objVideo);
}
