// What flash holds for the scheme in force, so that a page can tell which
// values are not saved yet.
#ifndef SENSORCTL_SAVEDVALUES_H
#define SENSORCTL_SAVEDVALUES_H

#include <stdint.h>

#include <map>
#include <vector>

#include "StyleModel.h"

class ISensorController;

namespace sensorctl {

struct SavedValues {
    int scheme = -1;
    bool factory = false;  // the factory set is in force: it is never saved
    // Per key of the style, the value a boot would load for the scheme in
    // force: the scheme file's, else the factory value.
    std::map<uint32_t, int64_t> values;
};

// p_vecParams: the style with its values (withValues).
SavedValues readSavedValues(ISensorController& p_objCtrl,
                            const std::vector<StyleParam>& p_vecParams);

}  // namespace sensorctl

#endif
