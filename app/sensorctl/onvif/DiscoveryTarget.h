// The WS-Discovery target service of `serve --onvif`: Hello at start and Bye
// at stop on every served interface, and answers to the Probes and Resolves
// that match, sent only to their sender and within the reply limits.
#ifndef ONVIF_DISCOVERYTARGET_H
#define ONVIF_DISCOVERYTARGET_H

#include <atomic>
#include <string>
#include <thread>

#include "DeviceSettings.h"

namespace onvif {

struct DiscoveryOptions {
    std::string listenAddress;  // the HTTP server's: a wildcard serves every interface
    int httpPort = 0;
    bool tls = false;
    int udpPort = 3702;
};

class DiscoveryTarget {
  public:
    DiscoveryTarget(DeviceSettings& p_objSettings, DiscoveryOptions p_stOptions);
    ~DiscoveryTarget();
    DiscoveryTarget(const DiscoveryTarget&) = delete;
    DiscoveryTarget& operator=(const DiscoveryTarget&) = delete;

    // Binds, joins the group on each served interface that takes it, says
    // Hello when discoverable and answers from then on; false with the reason.
    bool start(std::string& p_strError);
    // Says Bye (when discoverable) and stops answering.
    void stop();

  private:
    struct Impl;
    Impl* m_pImpl;
};

}  // namespace onvif

#endif
