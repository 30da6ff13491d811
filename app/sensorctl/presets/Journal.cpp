#include "Journal.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "CameraRows.h"
#include "FlashRow.h"
#include "TXFile.h"
#include "DeviceRootPath.h"

namespace sensorctl::presets {

namespace {

const char kHeader[] = "sensorctl import journal 1";
// No scheme file comes near this; a larger length in a journal is not ours.
const size_t kMaxFileBytes = 1 << 20;

std::optional<std::string> readWhole(const std::string& p_strPath) {
    TXFile objFile;
    if (!objFile.open(p_strPath.c_str())) return {};
    const int64_t nLen = objFile.getLength();
    if (nLen < 0 || (uint64_t)nLen > kMaxFileBytes) return {};
    std::string strBytes((size_t)nLen, '\0');
    if (objFile.read(strBytes.data(), (uint32_t)nLen) != nLen) return {};
    return strBytes;
}

bool exists(const std::string& p_strPath) {
    struct stat st;
    return lstat(p_strPath.c_str(), &st) == 0;
}

// The module's own writers use "<target>.tmp" and remove it at the next start.
bool writeAtomic(const std::string& p_strPath, const std::string& p_strBytes) {
    const std::string strTmp = p_strPath + ".tmp";
    unlink(strTmp.c_str());
    TXFile objFile;
    bool bDone = objFile.open(strTmp.c_str(), TXFile::modeWrite | TXFile::modeTruncate) != 0;
    bDone = bDone &&
            objFile.write(p_strBytes.data(), (uint32_t)p_strBytes.size()) == (int)p_strBytes.size();
    bDone = objFile.sync() && bDone;
    bDone = objFile.close() && bDone;
    bDone = bDone && TXFile::rename(strTmp.c_str(), p_strPath.c_str());
    if (!bDone) unlink(strTmp.c_str());
    return bDone;
}

std::string hex(const std::string& p_strBytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string strOut;
    for (unsigned char c : p_strBytes) {
        strOut += kDigits[c >> 4];
        strOut += kDigits[c & 15];
    }
    return strOut;
}

bool unhex(const std::string& p_strHex, std::string& p_strBytes) {
    if (p_strHex.size() % 2) return false;
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    p_strBytes.clear();
    for (size_t i = 0; i < p_strHex.size(); i += 2) {
        const int nHigh = digit(p_strHex[i]), nLow = digit(p_strHex[i + 1]);
        if (nHigh < 0 || nLow < 0) return false;
        p_strBytes += (char)(nHigh * 16 + nLow);
    }
    return true;
}

}  // namespace

bool saveSchemeFiles(const std::vector<uint32_t>& p_vecSchemes,
                     std::vector<SavedFile>& p_vecFiles) {
    for (uint32_t nScheme : p_vecSchemes) {
        const std::string strPath = schemePath(nScheme);
        p_vecFiles.push_back({nScheme, readWhole(strPath)});
        if (!p_vecFiles.back().bytes && exists(strPath)) return false;
    }
    return true;
}

std::string journalText(const std::vector<SavedFile>& p_vecFiles) {
    std::string strText = std::string(kHeader) + "\n";
    for (const SavedFile& stFile : p_vecFiles)
        strText +=
            "scheme " + std::to_string(stFile.scheme) +
            (stFile.bytes ? " " + std::to_string(stFile.bytes->size()) + " " + hex(*stFile.bytes)
                          : " absent") +
            "\n";
    return strText + "end\n";
}

bool parseJournal(const std::string& p_strText, std::vector<SavedFile>& p_vecFiles) {
    std::istringstream in(p_strText);
    std::string strLine;
    if (!std::getline(in, strLine) || strLine != kHeader) return false;
    std::vector<SavedFile> vecFiles;
    while (std::getline(in, strLine)) {
        if (strLine == "end") {
            // Nothing may follow the end: a journal is written whole or not at all.
            if (in.peek() != EOF) return false;
            p_vecFiles = std::move(vecFiles);
            return true;
        }
        std::istringstream line(strLine);
        std::string strWord, strSize;
        SavedFile stFile;
        if (!(line >> strWord >> stFile.scheme >> strSize) || strWord != "scheme" ||
            stFile.scheme > 255)
            return false;
        if (strSize != "absent") {
            std::string strHex, strBytes;
            if (strSize.find_first_not_of("0123456789") != std::string::npos ||
                strSize.size() > 7 || !(line >> strHex) || !unhex(strHex, strBytes) ||
                std::to_string(strBytes.size()) != strSize)
                return false;
            stFile.bytes = std::move(strBytes);
        }
        if (line >> strWord) return false;
        vecFiles.push_back(std::move(stFile));
    }
    return false;
}

bool writeJournal(const std::vector<SavedFile>& p_vecFiles) {
    return writeAtomic(sns_path(kJournalPath), journalText(p_vecFiles));
}

bool removeJournal() {
    const std::string strPath = sns_path(kJournalPath);
    return unlink(strPath.c_str()) == 0 || errno == ENOENT;
}

bool restoreSchemeFiles(const std::vector<SavedFile>& p_vecFiles) {
    bool bAll = true;
    for (const SavedFile& stFile : p_vecFiles) {
        const std::string strPath = schemePath(stFile.scheme);
        if (stFile.bytes)
            bAll = writeAtomic(strPath, *stFile.bytes) && bAll;
        else
            bAll = (unlink(strPath.c_str()) == 0 || errno == ENOENT) && bAll;
    }
    return bAll;
}

Recovery recoverImport(std::string& p_strNote) {
    const std::string strPath = sns_path(kJournalPath);
    unlink((strPath + ".tmp").c_str());
    if (!exists(strPath)) return Recovery::Nothing;
    std::optional<std::string> optText = readWhole(strPath);
    std::vector<SavedFile> vecFiles;
    if (!optText || !parseJournal(*optText, vecFiles)) {
        p_strNote = "\"" + std::string(kJournalPath) +
                    "\" is not an import journal of ours; left alone, nothing rolled back";
        return Recovery::NotOurs;
    }
    if (!restoreSchemeFiles(vecFiles) || !removeJournal()) {
        p_strNote =
            "an interrupted import could not be rolled back yet; the next start tries again";
        return Recovery::Failed;
    }
    p_strNote = "an interrupted import was rolled back: " + std::to_string(vecFiles.size()) +
                " scheme file(s) as they were before it";
    return Recovery::RolledBack;
}

}  // namespace sensorctl::presets
