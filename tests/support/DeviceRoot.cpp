#include "DeviceRoot.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// The module works out its report paths once per process, as the device root
// of a camera never moves; so every DeviceRoot of a process is one folder,
// named before main() runs and removed at its end.
class ProcessRoot {
  public:
    ProcessRoot() : m_nOwner(getpid()) {
        char szTemplate[] = "/tmp/sensor-root-XXXXXX";
        if (!mkdtemp(szTemplate)) throw std::runtime_error("mkdtemp failed");
        m_strDir = szTemplate;
        name();
    }
    ~ProcessRoot() {
        // A forked child that ends normally must not take its parent's folder.
        if (getpid() != m_nOwner) return;
        std::error_code ec;
        fs::remove_all(m_strDir, ec);
    }
    // Also after a test that pointed SENSOR_ROOT elsewhere for a while.
    void name() const { setenv("SENSOR_ROOT", m_strDir.c_str(), 1); }
    const std::string& dir() const { return m_strDir; }

  private:
    pid_t m_nOwner;
    std::string m_strDir;
};

const ProcessRoot g_objProcessRoot;

}  // namespace

DeviceRoot::DeviceRoot(Content p_eContent) : m_strDir(g_objProcessRoot.dir()) {
    std::error_code ec;
    fs::remove_all(m_strDir, ec);
    for (const char* dir : {"mnt/mtd/code/config_file", "mnt/mtd/code/factory_setting",
                            "mnt/mtd/log", "mnt/mtd/sign", "hd1/moduleConfig", "tmp"})
        fs::create_directories(fs::path(m_strDir) / dir);
    if (p_eContent == Sample)
        fs::copy(SENSOR_SAMPLE_DEVICE_DIR, m_strDir,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    g_objProcessRoot.name();
}

DeviceRoot::~DeviceRoot() {
    std::error_code ec;
    fs::remove_all(m_strDir, ec);
}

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
