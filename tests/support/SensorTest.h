// Base fixture: a fresh device root, a simulated ISP and host at their
// defaults (clock at 12:00, waits instant) and the module's globals reset.
#ifndef SENSORTEST_H
#define SENSORTEST_H

#include <gtest/gtest.h>
#include <string.h>

#include <memory>

#include "DeviceRoot.h"
#include "ISensorController.h"
#include "host_sim.h"
#include "isp_sim.h"
#include "sensor.h"

inline void resetSensorGlobals() {
    g_nDebugLevel = 1;
    g_bEnAssert = false;
    memset(&g_stSysConf, 0, sizeof(g_stSysConf));
}

class SensorTest : public ::testing::Test {
  protected:
    explicit SensorTest(DeviceRoot::Content p_eContent = DeviceRoot::Empty)
        : m_eContent(p_eContent) {}

    void SetUp() override {
        isp_sim::reset();
        host_sim::reset();
        host_sim::setTimeScale(0);
        host_sim::setClock(12, 0);
        root = std::make_unique<DeviceRoot>(m_eContent);
        resetSensorGlobals();
    }
    void TearDown() override {
        root.reset();
        host_sim::reset();
    }

    std::unique_ptr<DeviceRoot> root;

  private:
    DeviceRoot::Content m_eContent;
};

#endif
