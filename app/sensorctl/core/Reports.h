// The reports a person asks for about the camera: which scheme is in force
// and why, and the state of the module and the simulated sensor.
#ifndef SENSORCTL_REPORTS_H
#define SENSORCTL_REPORTS_H

#include <stdint.h>

#include <string>
#include <vector>

#include "Session.h"

namespace sensorctl {

struct SchemeWindow {
    int scheme = 0;
    bool enabled = false;
    int startHour = 0, startMinute = 0, endHour = 0, endMinute = 0;
    bool valid = false;   // the host's window rule holds
    std::string fault;    // why it does not, for people
    bool covers = false;  // takes part and holds the time of day now
};

struct SchemeReport {
    bool automatic = false;  // mode 1: the time of day decides
    int current = -1;        // the scheme in force; schemeSum is the factory set
    int judged = -1;         // the scheme the time of day selects
    uint32_t schemeSum = 0;
    ClockTime time;
    bool simulatedClock = false;
    std::vector<SchemeWindow> windows;
    std::string reason;  // one line for people
};

SchemeReport schemeReport(Session& p_objSession);

struct StatusReport {
    int sensorType = 0;
    bool started = false;
    std::string root;
    std::string device;
    std::string detail;
    std::string sensorFile;
    std::string version;
    int dnMode = -1;
    int zoomPosition = -1;
    int zoomRatio = -1;  // x1000
    int ownerPid = 0;    // the process that owns the root and runs the controller
    std::string ownerRole;
    SchemeReport schemes;
};

// p_strRole: what the owning process is ("serve", "shell", "commands").
StatusReport statusReport(Session& p_objSession, const std::string& p_strRole);

}  // namespace sensorctl

#endif
