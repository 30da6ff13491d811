/*
 * Reads "key = text" files into a map and gives a reason when one is refused. readLangFile checks
 * the file from the outside in (kind, size, content, encoding, last line) and then hands the text
 * to parseLangText, which checks it line by line. Both write their results only on success, so a
 * refused file leaves the caller's earlier texts in place.
 */
#include "LangText.h"

#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace sensorctl {

namespace {

// The carriage return counts as a blank, so files with CRLF line ends read the same as those with
// LF.
std::string trimmed(const std::string& p_str) {
    const size_t nFirst = p_str.find_first_not_of(" \t\r");
    if (nFirst == std::string::npos) return "";
    return p_str.substr(nFirst, p_str.find_last_not_of(" \t\r") - nFirst + 1);
}

// The JSON library refuses to print text that is not UTF-8.
bool isUtf8(const std::string& p_strText) {
    // With its default settings dump throws type_error on invalid UTF-8, so the printed text
    // itself is not needed.
    try {
        (void)nlohmann::json(p_strText).dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

}  // namespace

std::optional<std::string> LangText::find(const std::string& p_strKey) const {
    auto it = entries.find(p_strKey);
    if (it == entries.end()) return {};
    // An entry may hold an empty text ("key ="), which is not the same as no entry.
    return it->second;
}

bool parseLangText(const std::string& p_strText, LangText& p_stOut, std::string& p_strWhy) {
    LangText stText;
    std::istringstream in(p_strText);
    int nLine = 0;
    for (std::string strLine; std::getline(in, strLine);) {
        // Skipped lines count too, so the number matches what an editor shows.
        ++nLine;
        const std::string strBare = trimmed(strLine);
        if (strBare.empty() || strBare[0] == '#') continue;
        // The first "=" splits the line and later ones belong to the text: "a = b = c" gives the
        // key "a" and the text "b = c".
        const size_t nEquals = strBare.find('=');
        const std::string strKey = trimmed(strBare.substr(0, nEquals));
        if (nEquals == std::string::npos || strKey.empty()) {
            p_strWhy = "line " + std::to_string(nLine) + " is not \"key = text\"";
            return false;
        }
        if (strKey.find_first_of(" \t") != std::string::npos) {
            p_strWhy =
                "line " + std::to_string(nLine) + ": the key \"" + strKey + "\" holds a blank";
            return false;
        }
        // emplace does not replace an entry, and its false result is how a repeated key is
        // noticed.
        if (!stText.entries.emplace(strKey, trimmed(strBare.substr(nEquals + 1))).second) {
            p_strWhy = "line " + std::to_string(nLine) + ": \"" + strKey + "\" is given twice";
            return false;
        }
    }
    p_stOut = std::move(stText);
    return true;
}

bool readLangFile(const std::string& p_strPath, std::string& p_strText, LangText& p_stOut,
                  std::string& p_strWhy) {
    struct stat stInfo;
    if (stat(p_strPath.c_str(), &stInfo) != 0) {
        p_strWhy = "missing";
        return false;
    }
    // Checked before opening, because opening a named pipe could wait for a writer.
    if (!S_ISREG(stInfo.st_mode)) {
        p_strWhy = "not a regular file";
        return false;
    }
    if ((size_t)stInfo.st_size > kMaxLangFileBytes) {
        p_strWhy = "larger than " + std::to_string(kMaxLangFileBytes) + " bytes";
        return false;
    }
    std::ifstream file(p_strPath, std::ios::binary);
    std::ostringstream text;
    // With an empty file this sets the fail bit of text, not of file, so the file gets past the
    // next check and is reported as "empty".
    text << file.rdbuf();
    if (!file) {
        p_strWhy = "unreadable";
        return false;
    }
    std::string strText = text.str();
    if (strText.empty()) {
        p_strWhy = "empty";
        return false;
    }
    if (!isUtf8(strText)) {
        p_strWhy = "not UTF-8 text";
        return false;
    }
    // Every line ends with a line feed, so a file cut short in a line shows.
    if (strText.back() != '\n') {
        p_strWhy = "cut short: the last line has no line feed";
        return false;
    }
    if (!parseLangText(strText, p_stOut, p_strWhy)) return false;
    // Set after parsing, so the raw text and the entries always come from the same file.
    p_strText = std::move(strText);
    return true;
}

}  // namespace sensorctl
