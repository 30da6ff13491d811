// A controller started on the sample camera, in fixed mode on scheme 0, for
// the rules that the host shares with the module.
#ifndef MODELFIXTURE_H
#define MODELFIXTURE_H

#include <memory>

#include "ISensorController.h"
#include "SampleModule.h"
#include "SensorTest.h"

class ModelTest : public SensorTest {
  protected:
    ModelTest() : SensorTest(DeviceRoot::Sample) {}
    void SetUp() override {
        SensorTest::SetUp();
        resetSensorGlobals();
        host_sim::setTimeScale(0.001);
        ctrl = std::make_unique<ISensorController>();
        ASSERT_TRUE(ctrl->init(sampleModule()));
        ctrl->setParamMode(0);
        ctrl->setParamScheme(0);
    }
    void TearDown() override {
        host_sim::setTimeScale(0);
        ctrl->uinit();
        ctrl.reset();
        SensorTest::TearDown();
    }

    std::unique_ptr<ISensorController> ctrl;
};

#endif
