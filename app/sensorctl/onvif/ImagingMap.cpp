/*
 * Reads the line-based mapping table and converts values between the module's integers and ONVIF's
 * floats and names. ImagingMap::load hands the file's text to parse, which builds a new list and
 * moves it into place once every line has read, so a failure keeps the table as it was. The free
 * functions each take one field of that table with the style parameter of its key. The range
 * conversions use the parameter's range without testing it, so offered has to have agreed first. A
 * pointer from find goes stale at the next successful parse.
 */
#include "ImagingMap.h"

#include <math.h>

#include <fstream>
#include <sstream>

#include "Numbers.h"

namespace onvif {

namespace {

// Values a little outside a range's end, as a float printed and read back may be.
constexpr double kSlack = 1e-4;

// The eof test refuses a word with anything left after the number: "50%" yields 50 but stops short
// of the end.
bool readNumber(const std::string& p_strWord, double& p_dValue) {
    std::istringstream in(p_strWord);
    in >> p_dValue;
    return in && in.eof() && std::isfinite(p_dValue);
}

// "ON=1,3" gives the name ON with the values 1 and 3; "ON", "=1" and "ON=" are refused. Success
// means at least one value, which offeredChoices and choiceValue count on when they take
// values[0].
bool readChoice(const std::string& p_strWord, MapChoice& p_stChoice) {
    const size_t nEq = p_strWord.find('=');
    if (nEq == 0 || nEq == std::string::npos) return false;
    p_stChoice.name = p_strWord.substr(0, nEq);
    std::istringstream in(p_strWord.substr(nEq + 1));
    for (std::string strValue; std::getline(in, strValue, ',');) {
        int64_t nValue = 0;
        sensorctl::Reason stWhy;
        if (!sensorctl::parseNumber(strValue, 0, UINT32_MAX, nValue, stWhy)) return false;
        p_stChoice.values.push_back(nValue);
    }
    return !p_stChoice.values.empty();
}

// A line is the field, the key, the kind and then the kind's arguments, parted by any white space.
// On false the field may be half filled, so the caller has to drop it.
bool readLine(const std::string& p_strLine, MapField& p_stField, std::string& p_strWhy) {
    std::istringstream in(p_strLine);
    std::string strKey, strKind;
    std::vector<std::string> vecArgs;
    in >> p_stField.field >> strKey >> strKind;
    for (std::string strWord; in >> strWord;) vecArgs.push_back(strWord);
    int64_t nKey = 0;
    sensorctl::Reason stWhy;
    if (!sensorctl::parseNumber(strKey, 0, UINT32_MAX, nKey, stWhy)) {
        p_strWhy = "key: " + stWhy.text;
        return false;
    }
    p_stField.key = (uint32_t)nKey;
    if (strKind == "range" || strKind == "lens") {
        p_stField.kind = strKind == "range" ? MapField::Range : MapField::Lens;
        // The count is tested before the words are indexed, and low must be strictly below high
        // because fromOnvif divides by their difference.
        if (vecArgs.size() != 2 || !readNumber(vecArgs[0], p_stField.low) ||
            !readNumber(vecArgs[1], p_stField.high) || !(p_stField.low < p_stField.high)) {
            p_strWhy = strKind + " takes two numbers, the lower first";
            return false;
        }
        return true;
    }
    if (strKind == "choice") {
        p_stField.kind = MapField::Choice;
        for (const std::string& strWord : vecArgs) {
            MapChoice stChoice;
            if (!readChoice(strWord, stChoice)) {
                p_strWhy = "\"" + strWord + "\" is not NAME=VALUE[,VALUE...]";
                return false;
            }
            p_stField.choices.push_back(stChoice);
        }
        if (p_stField.choices.empty()) p_strWhy = "choice takes NAME=VALUE words";
        return !p_stField.choices.empty();
    }
    p_strWhy = "the kind is range, choice or lens, not \"" + strKind + "\"";
    return false;
}

bool hasChoice(const sensorctl::StyleParam& p_stParam, int64_t p_nValue) {
    for (const sensorctl::Choice& stChoice : p_stParam.choices)
        if (stChoice.index == p_nValue) return true;
    return false;
}

}  // namespace

bool ImagingMap::load(const std::string& p_strPath, std::string& p_strError) {
    std::ifstream in(p_strPath);
    std::stringstream text;
    // Copying a buffer that yields no characters sets the stream's fail bit, so an empty file is
    // refused here, while one of comments alone reaches parse and gives an empty table.
    if (!in || !(text << in.rdbuf())) {
        p_strError = "cannot read the ONVIF mapping " + p_strPath;
        return false;
    }
    if (parse(text.str(), p_strError)) return true;
    p_strError = p_strPath + ": " + p_strError;
    return false;
}

bool ImagingMap::parse(const std::string& p_strText, std::string& p_strError) {
    std::vector<MapField> vecFields;
    std::istringstream in(p_strText);
    int nLine = 0;
    for (std::string strLine; std::getline(in, strLine);) {
        // Counted before blank lines and comments are skipped, so that the number in an error
        // matches the file.
        ++nLine;
        const size_t nStart = strLine.find_first_not_of(" \t");
        if (nStart == std::string::npos || strLine[nStart] == '#') continue;
        MapField stField;
        std::string strWhy;
        if (!readLine(strLine, stField, strWhy)) {
            p_strError = "line " + std::to_string(nLine) + ": " + strWhy;
            return false;
        }
        vecFields.push_back(stField);
    }
    m_vecFields = std::move(vecFields);
    return true;
}

const MapField* ImagingMap::find(const std::string& p_strField) const {
    for (const MapField& stField : m_vecFields)
        if (stField.field == p_strField) return &stField;
    return nullptr;
}

// A null parameter means no. The min < max test for a range also keeps toOnvif from dividing by
// zero; a lens field needs no more than the parameter itself.
bool offered(const MapField& p_stField, const sensorctl::StyleParam* p_pParam) {
    if (!p_pParam) return false;
    if (p_stField.kind == MapField::Range)
        return p_pParam->range && p_pParam->range->first < p_pParam->range->second;
    if (p_stField.kind == MapField::Choice) return !offeredChoices(p_stField, *p_pParam).empty();
    return true;
}

// Linear between the two ranges: with a style range of 0 to 255 and a FloatRange of 0 to 100, 51
// becomes 51 * 100 / 255 = 20. A value outside the style range is not clamped.
double toOnvif(const MapField& p_stField, const sensorctl::StyleParam& p_stParam,
               int64_t p_nValue) {
    const double dMin = (double)p_stParam.range->first, dMax = (double)p_stParam.range->second;
    return p_stField.low +
           ((double)p_nValue - dMin) * (p_stField.high - p_stField.low) / (dMax - dMin);
}

// For a FloatRange of 0 to 100 the slack is 0.01, so 100.005 is taken and 100.02 is not. The clamp
// then brings the slack back inside: on a style range of 0 to 100000, 100.005 would otherwise be
// written as 100005.
std::optional<int64_t> fromOnvif(const MapField& p_stField, const sensorctl::StyleParam& p_stParam,
                                 double p_dValue) {
    const double dSpan = p_stField.high - p_stField.low;
    if (!std::isfinite(p_dValue) || p_dValue < p_stField.low - kSlack * dSpan ||
        p_dValue > p_stField.high + kSlack * dSpan)
        return {};
    const int64_t nMin = p_stParam.range->first, nMax = p_stParam.range->second;
    const double dStyle = (double)nMin + (p_dValue - p_stField.low) * (double)(nMax - nMin) / dSpan;
    return std::min(nMax, std::max(nMin, (int64_t)llround(dStyle)));
}

std::optional<std::string> choiceName(const MapField& p_stField, int64_t p_nValue) {
    for (const MapChoice& stChoice : p_stField.choices)
        for (int64_t nValue : stChoice.values)
            if (nValue == p_nValue) return stChoice.name;
    return {};
}

// Only the first value decides, as it is the one that would be written; a style that holds just a
// later value of a choice does not offer its name.
std::vector<std::string> offeredChoices(const MapField& p_stField,
                                        const sensorctl::StyleParam& p_stParam) {
    std::vector<std::string> vecNames;
    for (const MapChoice& stChoice : p_stField.choices)
        if (hasChoice(p_stParam, stChoice.values[0])) vecNames.push_back(stChoice.name);
    return vecNames;
}

std::optional<int64_t> choiceValue(const MapField& p_stField,
                                   const sensorctl::StyleParam& p_stParam,
                                   const std::string& p_strName) {
    for (const MapChoice& stChoice : p_stField.choices)
        if (stChoice.name == p_strName && hasChoice(p_stParam, stChoice.values[0]))
            return stChoice.values[0];
    return {};
}

}  // namespace onvif
