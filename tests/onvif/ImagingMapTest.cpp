// The mapping table of data/onvif/imaging.map over the camera's and the
// dome's styles: every field both ways, at both ends of each range.
#include <gtest/gtest.h>

#include <math.h>

#include <fstream>
#include <sstream>

#include "ImagingMap.h"
#include "SoapReply.h"

namespace {

using onvif::ImagingMap;
using onvif::MapField;
using sensorctl::StyleModel;

// Loads the ONVIF mapping table and the sample styles and checks the conversion between module
// values and ONVIF texts against the rows listed below. The parameterised tests run once per
// style, and each case names the fields that style lacks. Ranges go through toOnvif and fromOnvif,
// choices through choiceName and choiceValue, after offered has settled whether the field takes
// part. Two more tests parse small tables of their own, for choices the style lacks and for bad
// lines.
std::string readFile(const std::string& p_strPath) {
    std::ifstream in(p_strPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Uses EXPECT because gtest's ASSERT cannot be used in a function that returns a value. After a
// failed load the style is still returned and the test goes on.
StyleModel styleOf(const std::string& p_strFile) {
    StyleModel objStyle;
    std::string strError;
    EXPECT_TRUE(objStyle.load(readFile(std::string(SENSOR_SAMPLE_DEVICE_DIR) +
                                       "/hd1/moduleConfig/sensorConfig/style/" + p_strFile),
                              strError))
        << strError;
    return objStyle;
}

// One value on both sides; ReadOnly values read as the ONVIF text but are
// never written (another value of the same choice is).
struct Row {
    const char* field;
    int64_t module;
    const char* onvif;
    bool readOnly;
};

// A range has a row for each end. The CrGain row with 128 tests a value in between: 128 / 255 *
// 100 is 50.19607..., written as 50.1961, and reading that back gives 128.00006, which has to come
// out as 128 again.
const Row kRows[] = {
    {"BacklightCompensation.Mode", 0, "OFF", false},
    {"BacklightCompensation.Mode", 1, "ON", false},
    {"BacklightCompensation.Level", 0, "0", false},
    {"BacklightCompensation.Level", 100, "100", false},
    {"Brightness", 0, "0", false},
    {"Brightness", 100, "100", false},
    {"ColorSaturation", 0, "0", false},
    {"ColorSaturation", 100, "100", false},
    {"Contrast", 0, "0", false},
    {"Contrast", 100, "100", false},
    {"Exposure.Mode", 0, "AUTO", false},
    {"Exposure.Mode", 1, "MANUAL", false},
    {"Exposure.MaxGain", 0, "0", false},
    {"Exposure.MaxGain", 100, "100", false},
    {"Exposure.Gain", 0, "0", false},
    {"Exposure.Gain", 100, "100", false},
    {"Focus.AutoFocusMode", 0, "AUTO", false},
    {"Focus.AutoFocusMode", 1, "MANUAL", false},
    {"Focus.AutoFocusMode", 2, "MANUAL", true},
    {"IrCutFilter", 0, "AUTO", false},
    {"IrCutFilter", 1, "ON", false},
    {"IrCutFilter", 2, "OFF", false},
    {"IrCutFilter", 3, "AUTO", true},
    {"Sharpness", 0, "0", false},
    {"Sharpness", 100, "100", false},
    {"WideDynamicRange.Mode", 0, "OFF", false},
    {"WideDynamicRange.Mode", 1, "ON", false},
    {"WideDynamicRange.Mode", 2, "ON", true},
    {"WideDynamicRange.Level", 0, "0", false},
    {"WideDynamicRange.Level", 100, "100", false},
    {"WhiteBalance.Mode", 0, "AUTO", false},
    {"WhiteBalance.Mode", 1, "MANUAL", false},
    {"WhiteBalance.CrGain", 0, "0", false},
    {"WhiteBalance.CrGain", 128, "50.1961", false},
    {"WhiteBalance.CrGain", 255, "100", false},
    {"WhiteBalance.CbGain", 0, "0", false},
    {"WhiteBalance.CbGain", 255, "100", false},
};

struct StyleCase {
    const char* file;
    std::vector<std::string> absent;  // fields whose key the style lacks
};

class ImagingMapTest : public ::testing::TestWithParam<StyleCase> {
  protected:
    void SetUp() override {
        std::string strError;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a table that
        // did not load.
        ASSERT_TRUE(map.load(ONVIF_MAP_FILE, strError)) << strError;
        style = styleOf(GetParam().file);
    }
    bool absent(const std::string& p_strField) const {
        for (const std::string& strField : GetParam().absent)
            if (strField == p_strField) return true;
        return false;
    }
    ImagingMap map;
    StyleModel style;
};

TEST_P(ImagingMapTest, EveryFieldMapsBothWays) {
    for (const Row& stRow : kRows) {
        // Adds the style, the field and both values to any failure in this pass, as the loop runs
        // many rows through the same checks.
        SCOPED_TRACE(std::string(GetParam().file) + " " + stRow.field + " " +
                     std::to_string(stRow.module) + " <-> " + stRow.onvif);
        const MapField* pField = map.find(stRow.field);
        ASSERT_NE(pField, nullptr);
        const sensorctl::StyleParam* pParam = style.find(pField->key);
        // Has to come before the conversions, which dereference pParam. On Style.xml the
        // Focus.AutoFocusMode rows must not be offered and are then skipped; on the dome's style
        // they are converted like the others.
        ASSERT_EQ(onvif::offered(*pField, pParam), !absent(stRow.field));
        if (absent(stRow.field)) continue;
        if (pField->kind == MapField::Range) {
            EXPECT_EQ(onvif::floatText(onvif::toOnvif(*pField, *pParam, stRow.module)),
                      stRow.onvif);
            // The ONVIF text has already been rounded, so this also checks that the rounding does
            // not shift the module value.
            EXPECT_EQ(onvif::fromOnvif(*pField, *pParam, atof(stRow.onvif)), stRow.module);
        } else {
            EXPECT_EQ(onvif::choiceName(*pField, stRow.module), std::string(stRow.onvif));
            // Writing "ON" to WideDynamicRange.Mode gives 1, so the row with module value 2 can be
            // tested for reading only.
            if (!stRow.readOnly) {
                EXPECT_EQ(onvif::choiceValue(*pField, *pParam, stRow.onvif), stRow.module);
            }
        }
    }
}

// Guards the row table itself: a field added to the map without rows here would otherwise go
// untested by the conversion test.
TEST_P(ImagingMapTest, EveryMappedFieldHasRows) {
    for (const MapField& stField : map.fields()) {
        if (stField.kind == MapField::Lens) continue;
        bool bLow = false, bHigh = false;
        for (const Row& stRow : kRows) {
            if (stField.field != stRow.field) continue;
            // For a choice, one row sets both flags. A range needs one row whose text equals its
            // low end and another for its high end: for 0 to 100, the texts "0" and "100".
            bLow |= stField.kind == MapField::Choice || atof(stRow.onvif) == stField.low;
            bHigh |= stField.kind == MapField::Choice || atof(stRow.onvif) == stField.high;
        }
        EXPECT_TRUE(bLow && bHigh) << stField.field << " lacks a row at an end of its range";
    }
}

TEST_P(ImagingMapTest, ValuesPastTheEndsAreRefused) {
    for (const MapField& stField : map.fields()) {
        const sensorctl::StyleParam* pParam = style.find(stField.key);
        // A field the style lacks is skipped, because fromOnvif is handed the dereferenced pParam.
        if (stField.kind != MapField::Range || !onvif::offered(stField, pParam)) continue;
        // One hundredth of the range: for 0 to 100 the values tried are -1 and 101.
        const double dStep = (stField.high - stField.low) / 100;
        EXPECT_FALSE(onvif::fromOnvif(stField, *pParam, stField.low - dStep)) << stField.field;
        EXPECT_FALSE(onvif::fromOnvif(stField, *pParam, stField.high + dStep)) << stField.field;
        // NaN compares false with both ends, so a plain test for "below low or above high" would
        // let it through.
        EXPECT_FALSE(onvif::fromOnvif(stField, *pParam, NAN)) << stField.field;
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, ImagingMapTest,
                         ::testing::Values(StyleCase{"Style.xml", {"Focus.AutoFocusMode"}},
                                           StyleCase{"Style_dome.xml", {}}),
                         [](const ::testing::TestParamInfo<StyleCase>& p_info) {
                             // Names go by position, so the order of the cases above matters. A
                             // third style would also be called "Dome", and gtest refuses
                             // duplicate names.
                             return p_info.index == 0 ? std::string("Camera") : std::string("Dome");
                         });

// A choice the ISP withdrew from the style is not offered, nor written.
TEST(ImagingMapChoices, OnlyTheStylesChoicesAreOffered) {
    ImagingMap objMap;
    std::string strError;
    ASSERT_TRUE(objMap.parse("WideDynamicRange.Mode 2368 choice OFF=0 ON=2\n", strError));
    sensorctl::StyleParam stParam;
    // The table maps ON to 2, but the style has only 0 and 1. ON therefore drops out of the
    // offered names, while OFF stays because 0 is in both.
    stParam.choices = {{0, "off"}, {1, "digital"}};
    const MapField& stField = objMap.fields()[0];
    EXPECT_EQ(onvif::offeredChoices(stField, stParam), std::vector<std::string>{"OFF"});
    EXPECT_FALSE(onvif::choiceValue(stField, stParam, "ON"));
    EXPECT_FALSE(onvif::choiceValue(stField, stParam, "on"));
}

TEST(ImagingMapFile, BadLinesAreReportedWithTheirNumber) {
    const struct {
        const char* text;
        const char* reason;
    } kCases[] = {
        {"Brightness 34 range 100 0\n", "line 1: range takes two numbers"},
        {"# c\nBrightness x range 0 1\n", "line 2: key"},
        {"IrCutFilter 144 choice ON\n", "line 1: \"ON\" is not NAME=VALUE"},
        {"IrCutFilter 144 choice ON=-1\n", "line 1: \"ON=-1\""},
        {"Brightness 34 slider 0 1\n", "line 1: the kind is range, choice or lens"},
    };
    for (const auto& stCase : kCases) {
        ImagingMap objMap;
        std::string strError;
        EXPECT_FALSE(objMap.parse(stCase.text, strError)) << stCase.text;
        // Position 0 means the message has to begin with the line number and the reason; what
        // follows them is left open.
        EXPECT_EQ(strError.find(stCase.reason), 0u) << stCase.text << " gave " << strError;
    }
}

}  // namespace
