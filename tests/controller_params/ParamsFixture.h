// A controller with hand-made rows and a built key-command map, as init
// leaves it, plus one ordered log of ISP calls and video notifications.
#ifndef PARAMSFIXTURE_H
#define PARAMSFIXTURE_H

#include <functional>
#include <string>
#include <vector>

#include "ControllerPeer.h"
#include "ISensorController.h"
#include "SensorTest.h"
#include "VideoStreamModule.h"
#include "isp_sim.h"
#include "sensor.h"

// "isp cmd/opt w0 w1 ..." or "video key=value", one per ISP call or notification.
std::string describeCall(const isp_sim::Call& p_stCall);
std::string describeCalls(const std::vector<isp_sim::Call>& p_vecCalls);

// Standard output written while `p_fnRun` runs.
std::string stdoutOf(const std::function<void()>& p_fnRun);
inline bool contains(const std::string& p_strText, const std::string& p_strPart) {
    return std::string::npos != p_strText.find(p_strPart);
}

// Video notifications slot in between the ISP calls made before them, so the
// one list shows the order in which both sides were told.
class EventLog {
  public:
    void video(int p_nKey, int p_nValue);
    std::vector<std::string> events();

  private:
    void takeIspCalls();
    size_t m_nIspSeen = 0;
    std::vector<std::string> m_vecEvents;
};

class ParamsTest : public SensorTest {
  public:
    static constexpr u32 kSchemeSum = 2;

  protected:
    void SetUp() override;
    void TearDown() override;

    // Every scheme and the factory row get `p_vecRow`; scheme 0 is in force.
    void setRows(const std::vector<KeyVal>& p_vecRow);
    // The row's value of `p_nKey`; kMissing when the row lacks the key.
    u32 stored(u32 p_nScheme, u32 p_nKey) const;
    void store(u32 p_nScheme, u32 p_nKey, u32 p_nValue);

    // Attaches a video module whose notifications go into `log` and answer `videoResult`.
    void attachVideo();

    static constexpr u32 kMissing = 0xDEADBEEFu;

    ISensorController ctrl;
    ISensorControllerPeer peer{ctrl};
    EventLog log;
    int videoResult = 0;

  private:
    VideoStreamModule m_objVideo;
    std::vector<KeyVal> m_vecBlock;
    std::vector<KeyVal*> m_vecRows;
    std::vector<KeyVal> m_vecWork;
};

#endif
