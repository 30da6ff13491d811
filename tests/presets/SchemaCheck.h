// Every preset a test exports is checked against the format's JSON Schema.
#ifndef SCHEMACHECK_H
#define SCHEMACHECK_H

#include <stdlib.h>

#include <fstream>
#include <string>

// True when the document matches docs/preset.schema.json; the validator
// prints what does not match.
inline bool matchesSchema(const std::string& p_strText, const std::string& p_strScratch) {
    { std::ofstream(p_strScratch, std::ios::binary) << p_strText; }
    const std::string strCommand = std::string("python3 ") + PRESET_SCHEMA_CHECK + " " +
                                   PRESET_SCHEMA + " '" + p_strScratch + "'";
    return system(strCommand.c_str()) == 0;
}

#endif
