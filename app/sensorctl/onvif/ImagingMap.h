// The mapping from the Imaging service's fields to the module's keys, read
// from a data file, and the conversions between the two sides' values. Ranges
// and choices come from the style the module hands the host, so that a field
// the style (or the ISP) does not offer is not offered to ONVIF either.
#ifndef ONVIF_IMAGINGMAP_H
#define ONVIF_IMAGINGMAP_H

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include "StyleModel.h"

namespace onvif {

struct MapChoice {
    std::string name;             // "ON", "AUTO", ...
    std::vector<int64_t> values;  // the first is written; each reads as the name
};

struct MapField {
    enum Kind { Range, Choice, Lens };
    std::string field;  // "Brightness", "WhiteBalance.CrGain"
    uint32_t key = 0;
    Kind kind = Range;
    double low = 0, high = 0;  // Range: the ONVIF FloatRange; Lens: the positions
    std::vector<MapChoice> choices;
};

class ImagingMap {
  public:
    // False with the reason (file and line) for a file that does not read.
    bool load(const std::string& p_strPath, std::string& p_strError);
    bool parse(const std::string& p_strText, std::string& p_strError);
    const std::vector<MapField>& fields() const { return m_vecFields; }
    const MapField* find(const std::string& p_strField) const;

  private:
    std::vector<MapField> m_vecFields;
};

// Whether the style offers the field: a range needs the key's min < max, a
// choice at least one of its written values among the key's choices.
bool offered(const MapField& p_stField, const sensorctl::StyleParam* p_pParam);

// Range fields; p_pParam must offer the field.
double toOnvif(const MapField& p_stField, const sensorctl::StyleParam& p_stParam, int64_t p_nValue);
// The nearest style value; nothing for a value outside the FloatRange.
std::optional<int64_t> fromOnvif(const MapField& p_stField, const sensorctl::StyleParam& p_stParam,
                                 double p_dValue);

// Choice fields: the name a module value reads as, the names the style
// offers, and the value a name writes (nothing when it is not offered).
std::optional<std::string> choiceName(const MapField& p_stField, int64_t p_nValue);
std::vector<std::string> offeredChoices(const MapField& p_stField,
                                        const sensorctl::StyleParam& p_stParam);
std::optional<int64_t> choiceValue(const MapField& p_stField,
                                   const sensorctl::StyleParam& p_stParam,
                                   const std::string& p_strName);

}  // namespace onvif

#endif
