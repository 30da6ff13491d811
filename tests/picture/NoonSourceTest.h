// A frame source over the sample scene with the camera's clock at noon.
#ifndef NOONSOURCETEST_H
#define NOONSOURCETEST_H

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FrameSource.h"
#include "isp_scene_file.h"
#include "isp_sim.h"

// Loads the sample scene afresh before each test and builds a new frame source on it, so that
// derived tests share no frames or counts.
class NoonSourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        isp_sim::reset();
        auto pScene = std::make_shared<isp_picture::Scene>();
        std::string strError;
        ASSERT_TRUE(isp_picture::loadSceneFile(
            std::string(SENSOR_SAMPLE_DEVICE_DIR) + "/sim/scene.xml", *pScene, strError))
            << strError;
        // The clock stays at 43200 seconds, so the time of day does not drift during a test.
        source =
            std::make_unique<sensorctl::media::FrameSource>(pScene, [] { return 12 * 3600.0; });
    }

    std::unique_ptr<sensorctl::media::FrameSource> source;
};

#endif
