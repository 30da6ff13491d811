#include "DeviceRoot.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

DeviceRoot::DeviceRoot(Content p_eContent, const char* p_szBase) {
    std::string strTemplate = std::string(p_szBase) + "/sensor-root-XXXXXX";
    if (!mkdtemp(&strTemplate[0])) throw std::runtime_error("mkdtemp failed");
    m_strDir = strTemplate;
    for (const char* dir : {"mnt/mtd/code/config_file", "mnt/mtd/code/factory_setting",
                            "mnt/mtd/log", "mnt/mtd/sign", "hd1/moduleConfig", "tmp"})
        fs::create_directories(fs::path(m_strDir) / dir);
    if (p_eContent == Sample)
        fs::copy(SENSOR_SAMPLE_DEVICE_DIR, m_strDir,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    setenv("SENSOR_ROOT", m_strDir.c_str(), 1);
}

DeviceRoot::~DeviceRoot() {
    unsetenv("SENSOR_ROOT");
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
