// What ONVIF clients may set on the device besides the imaging values: the
// name and location scopes and the discovery mode, with the device's
// endpoint reference, kept in "onvif_device.json" in the device root so that
// a restart keeps them and the camera is found under the same identity.
#ifndef ONVIF_DEVICESETTINGS_H
#define ONVIF_DEVICESETTINGS_H

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace onvif {

constexpr size_t kMaxScopeBytes = 128;
constexpr size_t kMaxConfigurableScopes = 8;

class DeviceSettings {
  public:
    // Reads the file, or starts from defaults and a new endpoint uuid, which
    // is written at once. False with the reason when the file is not ours to
    // read or cannot be written.
    bool load(const std::string& p_strRoot, std::string& p_strError);

    // The scopes as WS-Discovery and GetScopes list them: the fixed ones
    // first, then the configurable ones (name, location).
    std::vector<std::string> fixedScopes() const;
    std::vector<std::string> configurableScopes() const;
    std::vector<std::string> scopes() const;
    // Replaces the configurable scopes, checked by the caller.
    bool setConfigurableScopes(const std::vector<std::string>& p_vecScopes,
                               std::string& p_strError);

    bool discoverable() const { return m_bDiscoverable; }
    bool setDiscoverable(bool p_bOn, std::string& p_strError);
    std::string endpoint() const;  // "urn:uuid:..."
    // Bumped on every change the discovery target announces (the Hello's MetadataVersion).
    unsigned metadataVersion() const { return m_nMetadata; }

  private:
    bool save(const std::vector<std::string>& p_vecScopes, bool p_bDiscoverable,
              std::string& p_strError);

    mutable std::mutex m_mutex;
    std::string m_strPath;
    std::string m_strEndpoint;
    std::vector<std::string> m_vecConfigurable;
    std::atomic<bool> m_bDiscoverable{true};
    std::atomic<unsigned> m_nMetadata{1};
};

}  // namespace onvif

#endif
