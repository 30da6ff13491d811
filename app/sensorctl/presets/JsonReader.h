// The one reader of JSON that people and clients send: the library's parser,
// with the two faults it lets through refused while the text is read.
#ifndef SENSORCTL_JSONREADER_H
#define SENSORCTL_JSONREADER_H

#include <string>

#include <nlohmann/json.hpp>

namespace sensorctl {

// A member given twice (the library would keep the last one silently) or a
// nesting deeper than asked, with its place: "schemes[0].values[1].id".
struct JsonRefusal {
    enum Kind { Twice, TooDeep } kind;
    std::string place;
};

// The document; throws JsonRefusal, or the library's parse_error for text
// that is not JSON, before a deep text could cost stack.
nlohmann::json readJson(const std::string& p_strText, int p_nMaxDepth);

}  // namespace sensorctl

#endif
