// The camera's schemes as the module's public operations show them: each row
// read by selecting its scheme and asking for every parameter, with the mode
// held fixed meanwhile and the mode and scheme put back afterwards.
#ifndef SENSORCTL_CAMERAROWS_H
#define SENSORCTL_CAMERAROWS_H

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include "SensorTypes.h"

class ISensorController;

namespace sensorctl::presets {

using Row = std::vector<KeyVal>;

// The value of a key in a row, if the row holds it.
std::optional<uint32_t> valueOf(const Row& p_vecRow, uint32_t p_nKey);

class SchemeHold {
  public:
    explicit SchemeHold(ISensorController& p_objCtrl);
    ~SchemeHold();
    SchemeHold(const SchemeHold&) = delete;
    SchemeHold& operator=(const SchemeHold&) = delete;

    // The scheme in force and the mode when the hold began.
    int scheme() const { return m_nScheme; }
    bool automatic() const { return m_nMode != 0; }
    // Every parameter of a scheme (the factory set is number schemeSum()) as
    // the module holds it now, unsaved changes included.
    Row row(int p_nScheme);

  private:
    ISensorController& m_objCtrl;
    int m_nScheme = -1;
    int m_nMode = 1;
};

uint32_t schemeSum();

}  // namespace sensorctl::presets

#endif
