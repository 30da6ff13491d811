/*
 * Loads, checks and stores the device's ONVIF scopes, discovery mode and endpoint uuid in a JSON
 * file. load has to run first, since it sets the path and the uuid that save writes. The setters
 * write the file before they change memory, so a failed write leaves the values in use as they
 * were. The mutex guards the configurable scopes and keeps the setters apart, while the discovery
 * mode and metadata version are atomics that are read without it.
 */
#include "DeviceSettings.h"

#include <ctype.h>

#include <nlohmann/json.hpp>

#include "RandomUuid.h"
#include "RootFile.h"

namespace onvif {

namespace {

// Accepts 36 characters in groups of 8-4-4-4-12 hex digits of either case, with dashes at indexes
// 8, 13, 18 and 23 and nowhere else.
bool plainUuid(const std::string& p_strText) {
    if (p_strText.size() != 36) return false;
    for (size_t i = 0; i < p_strText.size(); ++i) {
        const bool bDash = i == 8 || i == 13 || i == 18 || i == 23;
        if (bDash != (p_strText[i] == '-')) return false;
        if (!bDash && !isxdigit((unsigned char)p_strText[i])) return false;
    }
    return true;
}

}  // namespace

bool DeviceSettings::load(const std::string& p_strRoot, std::string& p_strError) {
    m_strPath = p_strRoot + "/onvif_device.json";
    std::string strText;
    const FileRead eRead = readRootFile(m_strPath, false, strText, p_strError);
    if (eRead == FileRead::Failed) return false;
    std::vector<std::string> vecScopes = {"onvif://www.onvif.org/name/sensorctl",
                                          "onvif://www.onvif.org/location/unknown"};
    bool bDiscoverable = true;
    std::string strEndpoint;
    if (eRead == FileRead::Read) {
        // With exceptions off, malformed JSON yields a discarded value; that is not an object, so
        // the check below refuses it.
        const nlohmann::json doc = nlohmann::json::parse(strText, nullptr, false);
        const auto scopes = doc.is_object() ? doc.find("scopes") : doc.end();
        const auto discoverable = doc.is_object() ? doc.find("discoverable") : doc.end();
        const auto endpoint = doc.is_object() ? doc.find("endpoint") : doc.end();
        bool bOk = doc.is_object() && scopes != doc.end() && scopes->is_array() &&
                   scopes->size() <= kMaxConfigurableScopes && discoverable != doc.end() &&
                   discoverable->is_boolean() && endpoint != doc.end() && endpoint->is_string() &&
                   plainUuid(endpoint->get<std::string>());
        for (size_t i = 0; bOk && i < scopes->size(); ++i)
            bOk = (*scopes)[i].is_string() &&
                  (*scopes)[i].get<std::string>().size() <= kMaxScopeBytes;
        // A file that fails a check is refused, not replaced by defaults, so its content stays on
        // disk.
        if (!bOk) {
            p_strError = m_strPath + " is not the device settings this program writes";
            return false;
        }
        vecScopes = scopes->get<std::vector<std::string>>();
        bDiscoverable = discoverable->get<bool>();
        strEndpoint = endpoint->get<std::string>();
    }
    // Only a missing file gets here with no endpoint, because plainUuid has refused an empty one
    // from a file that was read.
    if (strEndpoint.empty()) strEndpoint = randomUuid();
    if (strEndpoint.empty()) {
        p_strError = "no random bytes for the device's endpoint uuid";
        return false;
    }
    // save writes m_strEndpoint, so it has to be set before the first file is written.
    m_strEndpoint = strEndpoint;
    if (eRead == FileRead::Missing && !save(vecScopes, bDiscoverable, p_strError)) return false;
    m_vecConfigurable = vecScopes;
    m_bDiscoverable = bDiscoverable;
    return true;
}

bool DeviceSettings::save(const std::vector<std::string>& p_vecScopes, bool p_bDiscoverable,
                          std::string& p_strError) {
    const nlohmann::json doc = {
        {"scopes", p_vecScopes}, {"discoverable", p_bDiscoverable}, {"endpoint", m_strEndpoint}};
    return writeRootFile(m_strPath, doc.dump(2) + "\n", p_strError);
}

std::vector<std::string> DeviceSettings::fixedScopes() const {
    return {"onvif://www.onvif.org/type/video_encoder", "onvif://www.onvif.org/type/Imaging",
            "onvif://www.onvif.org/hardware/sensorctl"};
}

std::vector<std::string> DeviceSettings::configurableScopes() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_vecConfigurable;
}

std::vector<std::string> DeviceSettings::scopes() const {
    std::vector<std::string> vecOut = fixedScopes();
    for (const std::string& strScope : configurableScopes()) vecOut.push_back(strScope);
    return vecOut;
}

bool DeviceSettings::setConfigurableScopes(const std::vector<std::string>& p_vecScopes,
                                           std::string& p_strError) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (!save(p_vecScopes, m_bDiscoverable, p_strError)) return false;
    m_vecConfigurable = p_vecScopes;
    ++m_nMetadata;
    return true;
}

bool DeviceSettings::setDiscoverable(bool p_bOn, std::string& p_strError) {
    std::lock_guard<std::mutex> guard(m_mutex);
    // Uses m_vecConfigurable directly, since configurableScopes() would lock the same
    // non-recursive mutex again.
    if (!save(m_vecConfigurable, p_bOn, p_strError)) return false;
    m_bDiscoverable = p_bOn;
    return true;
}

// Read without the mutex, as only load assigns the uuid.
std::string DeviceSettings::endpoint() const { return "urn:uuid:" + m_strEndpoint; }

}  // namespace onvif
