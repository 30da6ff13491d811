// The camera's files on a PC: a device root laid out from the sample tree.
#ifndef SENSORCTL_ROOTLAYOUT_H
#define SENSORCTL_ROOTLAYOUT_H

#include <string>
#include <vector>

namespace sensorctl {

enum class Device { Camera, Dome };

const char* deviceName(Device p_eDevice);
// "camera" or "dome"; false for anything else.
bool parseDevice(const std::string& p_strText, Device& p_eDevice);

// A root laid out by sensorctl carries this file, naming its device. Only
// such a root is ever laid out again or refreshed.
constexpr const char* kRootMarker = ".sensorctl";

// The owner of a root holds a lock on the first and serves attached clients
// on the second (see RootOwner.h); a root holding only these counts as empty.
constexpr const char* kOwnerLockFile = ".sensorctl.lock";
constexpr const char* kOwnerSocketFile = ".sensorctl.sock";
// A background owner's output (sensorctl start).
constexpr const char* kOwnerLogFile = ".sensorctl.log";

struct LayoutRequest {
    std::string root;     // absolute or relative folder
    std::string dataDir;  // the sample tree (data/device)
    bool deviceGiven = false;
    Device device = Device::Camera;
    bool fresh = false;  // lay a root of ours out again
};

struct LayoutResult {
    Device device = Device::Camera;
    std::vector<std::string> notes;  // what was done, for standard error
};

// False with the reason for a text that cannot name a root (empty, "/").
bool usableRoot(const std::string& p_strRoot, std::string& p_strError);

// Lays out a missing or empty root (the sample tree, the machine information
// of the device, the folders every camera has); in a root of ours, refreshes
// the read-only resources (hd1/, the factory setting, the simulated sensor)
// that differ from the sample tree, keeping the flash state. A root that is
// not ours is used as it stands. False with the reason when the root cannot
// be used or was laid out for another device.
bool prepareRoot(const LayoutRequest& p_stRequest, LayoutResult& p_stResult,
                 std::string& p_strError);

}  // namespace sensorctl

#endif
