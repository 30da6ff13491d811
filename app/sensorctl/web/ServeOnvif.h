// ONVIF under `serve --onvif`: its routes and fault pages before the server
// binds, then the services and the discovery target once the port is known.
#ifndef SERVEONVIF_H
#define SERVEONVIF_H

#include <memory>
#include <string>

#include "DeviceSettings.h"
#include "DiscoveryTarget.h"
#include "ImagingMap.h"
#include "MediaStreams.h"
#include "LocalApi.h"
#include "OnvifService.h"
#include "OnvifUsers.h"
#include "WebServer.h"

class ServedOnvif {
  public:
    // False with the reason when the users, the device settings or the
    // mapping do not load.
    bool prepare(sensorctl::LocalApi& p_objApi, const std::string& p_strMapFile,
                 WebServer& p_objServer, std::string& p_strError);
    // After the bind. With p_bDiscovery the camera also says Hello and answers
    // Probes; should that fail, the services still answer whoever knows them.
    // p_objStreams: the streams' settings and where they are served, as the Media service
    // shows and sets them.
    void start(const std::string& p_strAddress, int p_nPort, bool p_bTls, bool p_bDiscovery,
               onvif::MediaStreams& p_objStreams);
    // Says Bye.
    void stop();

  private:
    sensorctl::LocalApi* m_pApi = nullptr;
    onvif::Users m_mapUsers;
    onvif::ImagingMap m_objMap;
    onvif::DeviceSettings m_objSettings;
    std::unique_ptr<onvif::OnvifService> m_pService;
    std::unique_ptr<onvif::DiscoveryTarget> m_pDiscovery;
};

#endif
