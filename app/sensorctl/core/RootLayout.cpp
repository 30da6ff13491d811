/*
 * Decides what may be done with a folder given as device root, and brings it into a state the
 * camera module can start from. prepareRoot is the way in: it reads the marker file to learn
 * whether the root is ours and for which device, then lays the root out, refreshes its read-only
 * resources, uses it as it stands or refuses it. Laying out and refreshing share syncTree, which
 * copies files that differ, and makeFolders. The owner's lock, socket and log files are passed
 * over throughout, since they may stand in the root before anything else does.
 */
#include "RootLayout.h"

#include <fstream>
#include <sstream>
#include <system_error>
#include <filesystem>

namespace fs = std::filesystem;

namespace sensorctl {

namespace {

// Written by the camera's firmware, never by the module: safe to refresh.
const char* const kReadOnly[] = {"hd1", "mnt/mtd/code/factory_setting", "sim"};
// Folders every camera has, which the module expects and never creates.
const char* const kFolders[] = {"mnt/mtd/code/config_file",
                                "mnt/mtd/code/factory_setting",
                                "mnt/mtd/log",
                                "mnt/mtd/sign",
                                "hd1/moduleConfig",
                                "tmp"};
const char* const kMachineInfo = "mnt/mtd/code/factory_setting/machineinfo.ini";
const char* const kDomeMachineInfo = "mnt/mtd/code/factory_setting/machineinfo_dome.ini";

// A file that cannot be opened reads as an empty text, without an error, so a caller that must
// tell missing from empty asks for its existence first, as syncTree does for the root's copy.
std::string readFile(const fs::path& p_path) {
    std::ifstream in(p_path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool writeFile(const fs::path& p_path, const std::string& p_strText) {
    std::ofstream out(p_path, std::ios::binary | std::ios::trunc);
    out << p_strText;
    // The flush comes before the test, so that a write still held in the buffer, on a full disk
    // for instance, shows in the result.
    return bool(out.flush());
}

// The sample file as this device has it: a dome's machine information is the dome record.
fs::path sampleSource(const fs::path& p_data, const fs::path& p_rel, Device p_eDevice) {
    if (p_eDevice == Device::Dome && p_rel == kMachineInfo) return p_data / kDomeMachineInfo;
    return p_data / p_rel;
}

// Copies every sample file under p_rel whose copy in the root differs; counts them.
bool syncTree(const fs::path& p_data, const fs::path& p_root, const fs::path& p_rel,
              Device p_eDevice, int& p_nCopied, std::string& p_strError) {
    std::error_code ec;
    const fs::path from = p_data / p_rel;
    // A tree the sample does not have is no error: there is nothing to copy.
    if (!fs::is_directory(from, ec)) return true;
    for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        // The path is made relative to the sample tree's top again, so that one value serves both
        // below the root and in sampleSource's comparison with kMachineInfo.
        const fs::path rel = p_rel / fs::relative(it->path(), from, ec);
        const fs::path to = p_root / rel;
        // The root's copy is compared with the text this device should have, so in a dome's root
        // machineinfo.ini is measured against the dome record and not against the sample file of
        // its own name.
        const std::string strText = readFile(sampleSource(p_data, rel, p_eDevice));
        if (fs::exists(to, ec) && readFile(to) == strText) continue;
        fs::create_directories(to.parent_path(), ec);
        if (ec || !writeFile(to, strText)) {
            p_strError = "cannot write " + to.string();
            return false;
        }
        ++p_nCopied;
    }
    if (ec) p_strError = "cannot read " + from.string() + ": " + ec.message();
    return !ec;
}

// Folders that exist already are no error, so this can run on each start and brings back those
// that were deleted.
bool makeFolders(const fs::path& p_root, std::string& p_strError) {
    std::error_code ec;
    for (const char* szFolder : kFolders) {
        fs::create_directories(p_root / szFolder, ec);
        if (ec) {
            p_strError = "cannot make " + (p_root / szFolder).string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

bool layOut(const LayoutRequest& p_stReq, const fs::path& p_root, LayoutResult& p_stResult,
            std::string& p_strError) {
    std::error_code ec;
    if (!fs::is_directory(p_stReq.dataDir, ec)) {
        p_strError = "no sample device tree at " + p_stReq.dataDir + " (see --data)";
        return false;
    }
    fs::create_directories(p_root, ec);
    if (ec) {
        p_strError = "cannot make " + p_root.string() + ": " + ec.message();
        return false;
    }
    // Without an overwrite option the copy fails on a file that already exists, so p_root must
    // hold none of the sample's files; prepareRoot calls this only for a missing, empty or cleared
    // root.
    fs::copy(p_stReq.dataDir, p_root, fs::copy_options::recursive, ec);
    if (ec) {
        p_strError =
            "cannot copy " + p_stReq.dataDir + " to " + p_root.string() + ": " + ec.message();
        return false;
    }
    int nCopied = 0;
    // The plain copy above put the camera's machine information in place; for a dome, this pass
    // replaces it with the dome record. For a camera it finds nothing to change.
    if (!syncTree(p_stReq.dataDir, p_root, "mnt/mtd/code/factory_setting", p_stResult.device,
                  nCopied, p_strError) ||
        !makeFolders(p_root, p_strError))
        return false;
    // The marker is written after all the rest, so a layout that was cut short does not pass for a
    // finished root of ours.
    if (!writeFile(p_root / kRootMarker, std::string(deviceName(p_stResult.device)) + "\n")) {
        p_strError = "cannot write " + (p_root / kRootMarker).string();
        return false;
    }
    p_stResult.notes.push_back("laid out " + p_root.string() + " from " + p_stReq.dataDir +
                               " as a " + deviceName(p_stResult.device));
    return true;
}

// The owner's lock and socket stand in the root before it is laid out, and
// stay: another process may be waiting on that very lock.
bool isOwnerFile(const fs::path& p_name) {
    return p_name == kOwnerLockFile || p_name == kOwnerSocketFile || p_name == kOwnerLogFile;
}

// A folder that cannot be listed, or a path that is no folder, counts as holding something, so a
// failed look never leads to a layout over it.
bool holdsNothing(const fs::path& p_root) {
    std::error_code ec;
    for (auto it = fs::directory_iterator(p_root, ec); !ec && it != fs::end(it); it.increment(ec))
        if (!isOwnerFile(it->path().filename())) return false;
    return !ec;
}

// Everything in a root of ours goes, the marker last, so that an interrupted
// removal still leaves a root that a later --fresh may remove.
bool clearRoot(const fs::path& p_root, std::string& p_strError) {
    std::error_code ec;
    for (auto it = fs::directory_iterator(p_root, ec); !ec && it != fs::end(it); it.increment(ec))
        if (it->path().filename() != kRootMarker && !isOwnerFile(it->path().filename()))
            fs::remove_all(it->path(), ec);
    if (!ec) fs::remove(p_root / kRootMarker, ec);
    if (ec) p_strError = "cannot clear " + p_root.string() + ": " + ec.message();
    return !ec;
}

}  // namespace

const char* deviceName(Device p_eDevice) { return p_eDevice == Device::Dome ? "dome" : "camera"; }

// The match is exact, and p_eDevice keeps its value when the text is refused.
bool parseDevice(const std::string& p_strText, Device& p_eDevice) {
    if (p_strText == "camera")
        p_eDevice = Device::Camera;
    else if (p_strText == "dome")
        p_eDevice = Device::Dome;
    else
        return false;
    return true;
}

bool usableRoot(const std::string& p_strRoot, std::string& p_strError) {
    std::error_code ec;
    // The absolute form is judged, so "/" is refused because it equals its own root path, while a
    // relative "cam" becomes a folder below the working directory and passes. Whether the folder
    // exists does not matter here.
    const fs::path root = fs::absolute(p_strRoot, ec);
    if (ec || p_strRoot.empty() || root == root.root_path()) {
        p_strError = "\"" + p_strRoot + "\" cannot be a device root";
        return false;
    }
    return true;
}

namespace {

// A root of someone else's is used as it stands, but only when it holds the
// read-only resources a camera starts from.
bool hasResources(const LayoutRequest& p_stReq, const fs::path& p_root, std::string& p_strError) {
    std::string strMissing;
    std::error_code ec;
    // The loop goes through all the trees before failing, so the message names everything that
    // lacks at once, for example "hd1, sim".
    for (const char* szTree : kReadOnly)
        if (!fs::exists(p_root / szTree, ec))
            strMissing += (strMissing.empty() ? "" : ", ") + std::string(szTree);
    if (strMissing.empty()) return true;
    p_strError = p_root.string() + " was not laid out by sensorctl and lacks " + strMissing +
                 "; give -r a new or empty folder to have one laid out from the sample tree, or "
                 "copy them from " +
                 p_stReq.dataDir;
    return false;
}

}  // namespace

// The order of the cases matters. The marker is read first, since each later decision depends on
// it; --fresh is settled next; then a missing or empty root is laid out; and only after that are a
// foreign root and one of ours told apart. p_stResult.device is set before the refusals, so it
// means something only when the result is true.
bool prepareRoot(const LayoutRequest& p_stReq, LayoutResult& p_stResult, std::string& p_strError) {
    if (!usableRoot(p_stReq.root, p_strError)) return false;
    std::error_code ec;
    const fs::path root = fs::absolute(p_stReq.root, ec);
    const bool bOurs = fs::is_regular_file(root / kRootMarker, ec);
    Device eMarked = Device::Camera;
    if (bOurs) {
        std::string strMark = readFile(root / kRootMarker);
        // "dome\n" becomes "dome". In a marker of nothing but blanks the search finds no
        // character, the position wraps to 0 and the whole text goes, which parseDevice then
        // refuses.
        strMark.erase(strMark.find_last_not_of("\n\r ") + 1);
        if (!parseDevice(strMark, eMarked)) {
            p_strError = (root / kRootMarker).string() + " names no device";
            return false;
        }
    }
    // The device asked for comes first, then the marker's, then the camera as default; a conflict
    // between the first two is dealt with further down.
    p_stResult.device = p_stReq.deviceGiven ? p_stReq.device : eMarked;
    if (p_stReq.fresh) {
        // --fresh may remove only what sensorctl laid out: a folder without the marker passes only
        // when it is missing or empty.
        if (!bOurs && fs::exists(root, ec) && !holdsNothing(root)) {
            p_strError = root.string() + " was not laid out by sensorctl; --fresh leaves it alone";
            return false;
        }
        if (bOurs && !clearRoot(root, p_strError)) return false;
        return layOut(p_stReq, root, p_stResult, p_strError);
    }
    if (!fs::exists(root, ec) || (fs::is_directory(root, ec) && holdsNothing(root)))
        return layOut(p_stReq, root, p_stResult, p_strError);
    if (!fs::is_directory(root, ec)) {
        p_strError = root.string() + " is not a folder";
        return false;
    }
    if (!bOurs) {
        // Nothing is written to a foreign root, so a device asked for could not be put into effect
        // and is refused instead of ignored.
        if (p_stReq.deviceGiven) {
            p_strError =
                root.string() + " was not laid out by sensorctl; --device cannot change it";
            return false;
        }
        return hasResources(p_stReq, root, p_strError);
    }
    // A refresh keeps the flash state, so it cannot turn one device into the other; asking for the
    // device the marker names is fine.
    if (p_stReq.deviceGiven && p_stReq.device != eMarked) {
        p_strError = root.string() + " holds a " + deviceName(eMarked) +
                     "; use --fresh to lay it out as a " + deviceName(p_stReq.device);
        return false;
    }
    int nCopied = 0;
    // Only the read-only trees are walked, and from the sample's side, so the saved configuration
    // stays and so do files the sample does not have.
    for (const char* szTree : kReadOnly)
        if (!syncTree(p_stReq.dataDir, root, szTree, eMarked, nCopied, p_strError)) return false;
    if (!makeFolders(root, p_strError)) return false;
    if (nCopied)
        p_stResult.notes.push_back("refreshed " + std::to_string(nCopied) +
                                   " resource file(s) from " + p_stReq.dataDir);
    return true;
}

}  // namespace sensorctl
