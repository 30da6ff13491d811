#include "DeviceRoot.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// The module works out its report paths once per process, as a camera's
// device root never moves; so the DeviceRoots of a process share one folder,
// made by the first in its base, emptied by each as it ends and removed when
// the process ends.
class ProcessRoot {
  public:
    ~ProcessRoot() {
        // A forked child that ends normally must not take its parent's folder.
        if (m_strDir.empty() || getpid() != m_nOwner) return;
        std::error_code ec;
        fs::remove_all(m_strDir, ec);
    }
    const std::string& dir(const char* p_szBase) {
        if (!m_strDir.empty()) return m_strDir;
        std::string strTemplate = std::string(p_szBase) + "/sensor-root-XXXXXX";
        if (!mkdtemp(&strTemplate[0])) throw std::runtime_error("mkdtemp failed");
        m_strDir = strTemplate;
        m_nOwner = getpid();
        return m_strDir;
    }

  private:
    std::string m_strDir;
    pid_t m_nOwner = 0;
};

ProcessRoot& processRoot() {
    static ProcessRoot s_objRoot;
    return s_objRoot;
}

void empty(const std::string& p_strDir) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(p_strDir, ec))
        fs::remove_all(entry.path(), ec);
}

}  // namespace

DeviceRoot::DeviceRoot(Content p_eContent, const char* p_szBase)
    : m_strDir(processRoot().dir(p_szBase)) {
    empty(m_strDir);
    for (const char* dir : {"mnt/mtd/code/config_file", "mnt/mtd/code/factory_setting",
                            "mnt/mtd/log", "mnt/mtd/sign", "hd1/moduleConfig", "tmp"})
        fs::create_directories(fs::path(m_strDir) / dir);
    if (p_eContent == Sample)
        fs::copy(SENSOR_SAMPLE_DEVICE_DIR, m_strDir,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // Again for each: a test may have pointed SENSOR_ROOT elsewhere for a while.
    setenv("SENSOR_ROOT", m_strDir.c_str(), 1);
}

DeviceRoot::~DeviceRoot() { empty(m_strDir); }

std::string DeviceRoot::path(const std::string& p_strFixed) const { return m_strDir + p_strFixed; }

bool DeviceRoot::exists(const std::string& p_strFixed) const {
    return fs::exists(path(p_strFixed));
}

void DeviceRoot::write(const std::string& p_strFixed, const std::string& p_strContent) const {
    fs::create_directories(fs::path(path(p_strFixed)).parent_path());
    std::ofstream out(path(p_strFixed), std::ios::binary | std::ios::trunc);
    out << p_strContent;
}

std::string DeviceRoot::read(const std::string& p_strFixed) const {
    std::ifstream in(path(p_strFixed), std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void DeviceRoot::remove(const std::string& p_strFixed) const {
    std::error_code ec;
    fs::remove(path(p_strFixed), ec);
}
