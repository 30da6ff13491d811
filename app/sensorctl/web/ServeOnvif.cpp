/*
 * Puts the ONVIF services behind the web server in two phases around its bind. prepare loads the
 * users, settings and mapping and registers routes that forward to m_pService, which is still null
 * then; start builds that service with the port, and the discovery target if wanted. The order
 * needed is prepare, bind, start, stop. The object must stay in place while the server can call
 * its routes, since they hold this.
 */
#include "ServeOnvif.h"

#include <stdio.h>

#include "LiveUsers.h"

bool ServedOnvif::prepare(sensorctl::LocalApi& p_objApi, const std::string& p_strMapFile,
                          WebServer& p_objServer, std::string& p_strError) {
    m_pApi = &p_objApi;
    if (!onvif::prepareOnvif(p_objApi.session().root(), p_strMapFile, m_mapUsers, m_objSettings,
                             m_objMap, p_strError))
        return false;
    // The service is made once the port is known; no request comes before.
    for (const std::string& strPath : onvif::servicePaths())
        p_objServer.addRawRoute(
            {strPath, [this](const RawRequest& p_req, RawResponse& p_res) {
                 const onvif::HttpAnswer stAnswer =
                     m_pService->handle(p_req.path, p_req.headers, p_req.body);
                 p_res = {stAnswer.status, stAnswer.contentType, stAnswer.body, stAnswer.headers};
             }});
    p_objServer.answerErrorsUnder(
        onvif::kServicePrefix,
        [](int p_nStatus, const std::string& p_strReason, RawResponse& p_res) {
            const onvif::HttpAnswer stAnswer = onvif::httpFault(p_nStatus, p_strReason);
            p_res = {stAnswer.status, stAnswer.contentType, stAnswer.body, {}};
        });
    return true;
}

void ServedOnvif::start(const std::string& p_strAddress, int p_nPort, bool p_bTls,
                        bool p_bDiscovery, onvif::MediaStreams& p_objStreams) {
    // m_mapUsers is handed over before the next statement moves it out. As the mapping is moved
    // out too, start is good for one call after each prepare.
    auto pUsers = std::make_shared<onvif::LiveUsers>(m_pApi->session().root(), m_mapUsers);
    m_pService = std::make_unique<onvif::OnvifService>(
        *m_pApi, std::move(m_objMap), std::move(m_mapUsers), m_objSettings, p_objStreams,
        onvif::Listener{p_bTls, p_nPort});
    // A user removed while serving is refused from the next request on.
    m_pService->followUsers([pUsers] { return pUsers->current(); });
    if (!p_bDiscovery) return;
    m_pDiscovery = std::make_unique<onvif::DiscoveryTarget>(
        m_objSettings, onvif::DiscoveryOptions{p_strAddress, p_nPort, p_bTls});
    std::string strError;
    if (!m_pDiscovery->start(strError)) {
        fprintf(stderr, "sensorctl serve: %s; the camera cannot be found by a Probe\n",
                strError.c_str());
        // With the target gone, stop has nothing to end, and the services carry on without
        // discovery.
        m_pDiscovery.reset();
    }
}

void ServedOnvif::stop() {
    if (m_pDiscovery) m_pDiscovery->stop();
}
