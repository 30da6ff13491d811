// A controller on a copy of the sample camera for the presets' tests, with
// four schemes that a user has tuned, and the scheme files as bytes.
#ifndef PRESETSFIXTURE_H
#define PRESETSFIXTURE_H

#include <map>
#include <memory>
#include <string>

#include "Presets.h"
#include "SensorTest.h"

namespace presets = sensorctl::presets;
using Files = std::map<std::string, std::string>;

class PresetsTest : public SensorTest {
  protected:
    PresetsTest() : SensorTest(DeviceRoot::Sample) {}
    // A controller started on the sample camera.
    void SetUp() override;
    void TearDown() override;

    // init with the sample module's detail, the thread held in fixed mode.
    void start(const std::string& p_strDetail = "(max_scheme=4)(lens=1)(ir=1)(wdr=2)");
    void stop();
    // A fresh device root and a controller on it.
    void freshCamera();
    // Every scheme changed and flushed: values, and a day window for scheme 1.
    void tuneSchemes();
    presets::Preset exported();
    // The style of the controller as it is now.
    const sensorctl::StyleModel& style();

    // The scheme files (and anything else in their folder) by name.
    Files flash() const;
    // Every file of the root, for refusals that must change nothing.
    Files everything() const;
    void putFlash(const Files& p_mapFiles) const;
    std::string scratch(const std::string& p_strName) const;

    std::unique_ptr<ISensorController> ctrl;

  private:
    sensorctl::StyleModel m_objStyle;
};

#endif
