// A private device tree for one test, named by SENSOR_ROOT. As on a camera the
// root is one folder for the whole process, filled afresh by each DeviceRoot
// and emptied when it ends, so only one lives at a time. The module resolves
// the debug sign file at its first report: a test makes its root first.
#ifndef DEVICEROOT_H
#define DEVICEROOT_H

#include <string>

class DeviceRoot {
  public:
    enum Content { Empty, Sample };

    // Empty holds only the folders a camera always has (mnt/mtd/code/config_file,
    // mnt/mtd/code/factory_setting, mnt/mtd/log, mnt/mtd/sign, hd1/moduleConfig,
    // tmp); Sample is a copy of data/device on top of them. The process's root
    // is made in the first one's p_szBase.
    explicit DeviceRoot(Content p_eContent = Empty, const char* p_szBase = "/tmp");
    ~DeviceRoot();
    DeviceRoot(const DeviceRoot&) = delete;
    DeviceRoot& operator=(const DeviceRoot&) = delete;

    const std::string& dir() const { return m_strDir; }
    // The real path of a fixed device path such as "/mnt/mtd/sign/Debug.sign".
    std::string path(const std::string& p_strFixed) const;
    bool exists(const std::string& p_strFixed) const;
    void write(const std::string& p_strFixed, const std::string& p_strContent) const;
    std::string read(const std::string& p_strFixed) const;
    void remove(const std::string& p_strFixed) const;
    // Writes the debug sign file, e.g. "7\n1\n".
    void setDebugSign(const std::string& p_strContent) const {
        write("/mnt/mtd/sign/Debug.sign", p_strContent);
    }

  private:
    std::string m_strDir;
};

#endif
