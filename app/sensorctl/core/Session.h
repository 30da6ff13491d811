// One simulated camera: its device root, the module record it starts with, the
// simulated clock and sensor, and the sensor controller brought up on them.
// The owner of a device root drives its one Session through LocalApi.
#ifndef SENSORCTL_SESSION_H
#define SENSORCTL_SESSION_H

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CallLogs.h"
#include "FrameSource.h"
#include "ISensorController.h"
#include "ModuleConfigureParser.h"
#include "Reason.h"
#include "RootLayout.h"
#include "StyleModel.h"
#include "UiLanguages.h"
#include "VideoStreamModule.h"

namespace sensorctl {

struct ClockTime {
    int hour = 0;
    int minute = 0;
    int second = 0;
};
// "HH:MM" or "HH:MM:SS", each field decimal and in range; false with the reason.
bool parseClock(const std::string& p_strText, ClockTime& p_stTime, Reason& p_stWhy);
std::string formatClock(const ClockTime& p_stTime);

struct SessionOptions {
    std::string root;     // empty: SENSOR_ROOT
    std::string dataDir;  // the sample tree new roots are laid out from
    bool deviceGiven = false;
    Device device = Device::Camera;
    bool fresh = false;
    std::optional<std::string> detail;  // replaces the module record's detail text
    std::optional<ClockTime> clock;     // start on the simulated clock
    std::string sensorFile;             // empty: the root's sim/sensor[_dome].xml
};

class Session {
  public:
    Session() = default;
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The root the options name: --root, else SENSOR_ROOT; empty for none,
    // and open() then refuses with kNoRoot, since the module would otherwise
    // write to this machine's own /mnt and /tmp.
    static std::string chooseRoot(const SessionOptions& p_stOptions);
    // That root absolute and without "." or "..": the one spelling its lock
    // and socket are known by, whichever directory a process starts in.
    static std::string rootPath(const SessionOptions& p_stOptions);
    static const char* const kNoRoot;

    // Prepares the root, names it in SENSOR_ROOT (the module resolves every
    // device path through it), describes the simulated sensor from its file,
    // sets the clock and brings the controller up. False with the reason; the
    // notes say what was laid out, for standard error.
    bool open(const SessionOptions& p_stOptions, std::vector<std::string>& p_vecNotes,
              std::string& p_strError);
    // Takes the controller down; open() may follow again.
    void close();

    ISensorController& controller() { return *m_pCtrl; }
    const std::string& root() const { return m_strRoot; }
    Device device() const { return m_eDevice; }
    const ModuleConfigure& module() const { return m_objModule; }
    const std::string& sensorFile() const { return m_strSensorFile; }

    // The simulated clock (stands still where set) or the machine's clock:
    // the host stand-in's, which the module and the frame source read too.
    // Safe from any thread without the session's lock.
    void setClock(const ClockTime& p_stTime);
    void useRealClock();
    std::optional<ClockTime> clock() const;
    // The time of day the module sees now.
    ClockTime now() const;

    VideoLog& videoLog() { return m_objVideoLog; }
    // The camera's one frame source, drawing the root's sim/scene.xml; null
    // while the session is closed. It needs no session lock.
    media::FrameSource* frames() { return m_pFrames.get(); }
    // The language texts this host handed to the module.
    UiLanguages& languages() { return m_objLanguages; }

    // The controller's style, parsed once and shared by every layer; held
    // under mutex() like the controller. styleChanged() after anything that
    // may build another style (a reset).
    std::shared_ptr<const StyleModel> style() { return m_objStyle.of(*m_pCtrl); }
    void styleChanged() { m_objStyle.forget(); }
    // Why style() is empty: the style did not parse. Empty when it did.
    const std::string& styleWhy() const { return m_objStyle.why(); }
    // The style for a layer that cannot do without one: null, with the reason,
    // when it did not parse.
    std::shared_ptr<const StyleModel> parsedStyle(std::string& p_strWhy) {
        std::shared_ptr<const StyleModel> pStyle = style();
        p_strWhy = styleWhy();
        return p_strWhy.empty() ? pStyle : nullptr;
    }

    // The typed API (LocalApi) holds this around each operation, whichever
    // client's thread runs it.
    std::mutex& mutex() { return m_mtx; }

  private:
    std::string m_strRoot;
    Device m_eDevice = Device::Camera;
    ModuleConfigure m_objModule;
    std::string m_strSensorFile;
    VideoLog m_objVideoLog;
    VideoStreamModule m_objVideo;
    std::unique_ptr<ISensorController> m_pCtrl;
    UiLanguages m_objLanguages;
    std::unique_ptr<media::FrameSource> m_pFrames;
    SharedStyle m_objStyle;
    std::mutex m_mtx;
};

}  // namespace sensorctl

#endif
