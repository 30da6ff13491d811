/*
 * Starts one controller on first use and returns that same one to later callers, with its factory
 * keys read through the peer.
 */
#include "FuzzCamera.h"

#include "ControllerPeer.h"
#include "FuzzSupport.h"
#include "GThread.h"
#include "SampleModule.h"
#include "host_sim.h"

std::vector<u32> fuzz_layout(ISensorController& p_rCtrl) {
    ISensorControllerPeer objPeer(p_rCtrl);
    std::vector<u32> vecKeys;
    for (u32 i = 0; i < objPeer.keyValSum(); ++i) vecKeys.push_back(objPeer.factory()[i].key);
    return vecKeys;
}

FuzzCamera& fuzz_camera() {
    // Held by a pointer that is never deleted, so no controller destructor runs at exit.
    static FuzzCamera* s_pCamera = [] {
        FuzzCamera* pCamera = new FuzzCamera;
        host_sim::setTimeScale(0);
        fuzz_require(pCamera->ctrl.init(sampleModule()), "the sample camera starts");
        ISensorControllerPeer(pCamera->ctrl).thread()->stop();
        pCamera->keys = fuzz_layout(pCamera->ctrl);
        return pCamera;
    }();
    return *s_pCamera;
}
