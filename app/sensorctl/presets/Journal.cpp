/*
 * Keeps a copy of the scheme files on flash while an import runs, so that a cut in the middle can
 * be undone. saveSchemeFiles collects the bytes, writeJournal stores them as text, and
 * removeJournal ends the import. At a start recoverImport puts the files of a leftover journal
 * back, and clearForWrite does the same before a later write. Files are always restored before the
 * journal is removed, so a second cut only means doing it again. What stands at the journal's name
 * but is not a journal is never replaced.
 */
#include "Journal.h"

#include <sys/stat.h>

#include <algorithm>
#include <sstream>

#include "CameraRows.h"
#include "FlashRow.h"
#include "Hex.h"
#include "SensorFile.h"
#include "TXFile.h"
#include "DeviceRootPath.h"

namespace sensorctl::presets {

namespace {

// parseJournal wants this exact first line, so a change to the format needs a new number here, or
// old journals would be misread.
const char kHeader[] = "sensorctl import journal 1";
// No scheme file comes near this; a larger length in a journal is not ours.
const size_t kMaxFileBytes = 1 << 20;

// What stands at a name, for messages; empty when nothing does.
std::string kindAt(const std::string& p_strPath) {
    // lstat looks at the name itself, so a link is reported as a link and not as what it points
    // to.
    struct stat st;
    if (lstat(p_strPath.c_str(), &st) != 0) return "";
    if (S_ISREG(st.st_mode)) return "a file";
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (S_ISLNK(st.st_mode)) return "a link";
    if (S_ISFIFO(st.st_mode)) return "a FIFO";
    return "a special file";
}

// A regular file's bytes; none for anything else, never through a link.
std::optional<std::string> readWhole(const std::string& p_strPath) {
    // Asking the kind first keeps the open away from a FIFO, which could block. modeNoFollow
    // covers a link put there between the two steps.
    if (kindAt(p_strPath) != "a file") return {};
    TXFile objFile;
    if (!objFile.open(p_strPath.c_str(), TXFile::modeRead | TXFile::modeNoFollow)) return {};
    const int64_t nLen = objFile.getLength();
    // Checked before the buffer is made, so a huge file costs no memory.
    if (nLen < 0 || (uint64_t)nLen > kMaxFileBytes) return {};
    std::string strBytes((size_t)nLen, '\0');
    if (objFile.read(strBytes.data(), (uint32_t)nLen) != nLen) return {};
    return strBytes;
}

// Through the module's own writer: a unique exclusive temporary file, synced,
// renamed, its folder synced. It gives 0 for an empty file either way.
bool writeAtomic(const std::string& p_strPath, const std::string& p_strBytes) {
    // The copies give saveToFile pointers to writable characters, which const strings cannot.
    std::string strPath = p_strPath, strBytes = p_strBytes;
    const int nSaved = saveToFile(strPath.data(), strBytes.data(), (INT64)strBytes.size());
    // The count written proves success, except for an empty file, where 0 says nothing; that one
    // is read back to see.
    if (!strBytes.empty()) return nSaved == (int)strBytes.size();
    const std::optional<std::string> optNow = readWhole(p_strPath);
    return optNow && optNow->empty();
}

// The file at the name gone for good; true when nothing is left there.
bool removeFile(const std::string& p_strPath) {
    const std::string strKind = kindAt(p_strPath);
    // Nothing there is already the wanted result. A folder is never removed.
    if (strKind.empty()) return true;
    return strKind != "a folder" && TXFile::remove(p_strPath.c_str());
}

std::string baseName(const std::string& p_strPath) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole text is returned.
    return p_strPath.substr(p_strPath.rfind('/') + 1);
}

// The writer's temporary files of the journal that a cut left: the name, then
// ".tmp" and nothing or a suffix of the writer's own.
bool isJournalTemporary(const std::string& p_strName) {
    const std::string strStem = baseName(kJournalPath) + ".tmp";
    if (p_strName.compare(0, strStem.size(), strStem) != 0) return false;
    const std::string strRest = p_strName.substr(strStem.size());
    // For a journal named "j" this takes "j.tmp" and "j.tmp.12-3" but not "j.tmp." or "j.tmpx".
    return strRest.empty() || (strRest[0] == '.' && strRest.size() > 1 &&
                               strRest.find_first_not_of("0123456789-", 1) == std::string::npos);
}

std::vector<uint32_t> schemesOf(const std::vector<SavedFile>& p_vecFiles) {
    std::vector<uint32_t> vecSchemes;
    vecSchemes.reserve(p_vecFiles.size());
    for (const SavedFile& stFile : p_vecFiles) vecSchemes.push_back(stFile.scheme);
    return vecSchemes;
}

}  // namespace

bool saveSchemeFiles(const std::vector<uint32_t>& p_vecSchemes,
                     std::vector<SavedFile>& p_vecFiles) {
    for (uint32_t nScheme : p_vecSchemes) {
        const std::string strPath = schemePath(nScheme);
        p_vecFiles.push_back({nScheme, readWhole(strPath)});
        // No bytes can mean two things. With nothing at the name the scheme simply had no file,
        // which the journal records as absent; with something there that cannot be read, no
        // rollback could bring it back, so the import must not start.
        if (!p_vecFiles.back().bytes && !kindAt(strPath).empty()) return false;
    }
    return true;
}

std::string journalText(const std::vector<SavedFile>& p_vecFiles) {
    // Three bytes "abc" of scheme 2 become the line "scheme 2 3 616263", and a scheme without a
    // file "scheme 2 absent". The last line, "end", shows that the text is complete.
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
    // p_vecFiles is set only when the whole text fits, so a refused text leaves it alone.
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
            // Seven digits are enough for kMaxFileBytes, 1048576. The size must match the decoded
            // bytes as text, so "3" fits three bytes while "003" does not.
            if (strSize.find_first_not_of("0123456789") != std::string::npos ||
                strSize.size() > 7 || !(line >> strHex) || !unhex(strHex, strBytes) ||
                std::to_string(strBytes.size()) != strSize)
                return false;
            stFile.bytes = std::move(strBytes);
        }
        // A further word on the line means the text was not written by journalText.
        if (line >> strWord) return false;
        vecFiles.push_back(std::move(stFile));
    }
    // The lines ran out before "end", so the text was cut short.
    return false;
}

JournalLook lookAtJournal() {
    JournalLook stLook;
    const std::string strPath = sns_path(kJournalPath);
    stLook.what = kindAt(strPath);
    if (stLook.what.empty()) return stLook;
    const std::optional<std::string> optText = readWhole(strPath);
    // A file that cannot be read might still be our journal, so it gets a state of its own:
    // clearForWrite refuses writes for it but lets them pass for a foreign one.
    if (!optText && stLook.what == "a file") {
        stLook.state = JournalState::Unreadable;
        return stLook;
    }
    stLook.state = optText && parseJournal(*optText, stLook.files) ? JournalState::Ours
                                                                   : JournalState::Foreign;
    if (stLook.state == JournalState::Foreign && stLook.what == "a file")
        stLook.what = "a file that is not an import journal of ours";
    return stLook;
}

Reason journalBlocker(const JournalLook& p_stLook) {
    // An empty reason means that nothing blocks; writeJournal tests its text for that.
    if (p_stLook.state == JournalState::Absent) return Reason{};
    if (p_stLook.state == JournalState::Ours)
        return because(Why::JournalUnsettled, {{"path", kJournalPath}});
    if (p_stLook.state == JournalState::Unreadable)
        return because(Why::JournalUnreadable, {{"path", kJournalPath}});
    return because(Why::JournalForeign, {{"what", p_stLook.what}, {"path", kJournalPath}});
}

bool writeJournal(const std::vector<SavedFile>& p_vecFiles, Reason& p_stWhy) {
    // Even a journal of ours blocks here, since it may hold the only copy of files not yet put
    // back. Callers settle it first through clearForWrite.
    p_stWhy = journalBlocker(lookAtJournal());
    if (!p_stWhy.text.empty()) return false;
    if (writeAtomic(sns_path(kJournalPath), journalText(p_vecFiles))) return true;
    p_stWhy = because(Why::JournalNotWritten, {{"path", kJournalPath}});
    return false;
}

bool removeJournal() {
    const std::string strPath = sns_path(kJournalPath);
    return kindAt(strPath).empty() || TXFile::remove(strPath.c_str());
}

bool restoreSchemeFiles(const std::vector<SavedFile>& p_vecFiles, std::string& p_strWhy) {
    // Stops at the first failure. Running it again is harmless, because each file is simply given
    // the same recorded state once more.
    for (const SavedFile& stFile : p_vecFiles) {
        const std::string strPath = schemePath(stFile.scheme);
        // No bytes means that the scheme had no file before the import, so one made since is
        // removed.
        const bool bDone = stFile.bytes ? writeAtomic(strPath, *stFile.bytes) : removeFile(strPath);
        if (bDone) continue;
        const std::string strKind = kindAt(strPath);
        p_strWhy = "scheme " + std::to_string(stFile.scheme) + "'s file \"" + strPath + "\" " +
                   (strKind.empty() || strKind == "a file"
                        ? std::string("could not be written back")
                        : "could not be put back: " + strKind + " stands there");
        return false;
    }
    return true;
}

namespace {

// Puts a journal's files back and drops it; false with the reason.
bool settle(const JournalLook& p_stLook, std::string& p_strWhy) {
    // The order is the point: dropping the journal before every file is back would lose the
    // copies.
    if (!restoreSchemeFiles(p_stLook.files, p_strWhy)) return false;
    if (removeJournal()) return true;
    p_strWhy = "the import's journal \"" + std::string(kJournalPath) + "\" could not be removed";
    return false;
}

}  // namespace

bool clearForWrite(std::optional<uint32_t> p_optScheme, Reason& p_stWhy) {
    const JournalLook stLook = lookAtJournal();
    // A foreign thing at the name holds no scheme files to protect, so ordinary writes go on;
    // importPreset refuses it by itself.
    if (stLook.state == JournalState::Absent || stLook.state == JournalState::Foreign) return true;
    std::string strWhy = journalBlocker(stLook).text;
    if (stLook.state == JournalState::Ours && settle(stLook, strWhy)) return true;
    const std::vector<uint32_t> vecCovered = schemesOf(stLook.files);
    // A caller that writes a single scheme may go on if the stuck journal does not cover it. With
    // schemes 1 and 2 in the journal, writing 3 passes and writing 2 is refused. An unreadable
    // journal cannot say what it covers, so it stops every write, as does a call without a scheme.
    if (p_optScheme && stLook.state == JournalState::Ours &&
        std::find(vecCovered.begin(), vecCovered.end(), *p_optScheme) == vecCovered.end())
        return true;
    p_stWhy = because(Why::ImportNotBack, {{"detail", strWhy}});
    return false;
}

Recovery recoverImport(std::string& p_strNote) {
    const std::string strDir = sns_path(kJournalPath).substr(0, sns_path(kJournalPath).rfind('/'));
    std::vector<std::string> vecNames, vecNotes;
    TXFile::listFolder(strDir.c_str(), vecNames);
    // Temporary files are cleared whatever the journal's own state, since a cut while writing the
    // journal can leave one with no journal beside it.
    for (const std::string& strName : vecNames) {
        if (!isJournalTemporary(strName)) continue;
        const std::string strPath = strDir + "/" + strName;
        const std::string strKind = kindAt(strPath);
        // Only a file is the writer's; anything else at its name is not acted on.
        if (strKind == "a file" && removeFile(strPath))
            vecNotes.push_back("\"" + strPath +
                               "\", a journal's temporary file left by a cut, removed");
        else
            vecNotes.push_back("\"" + strPath + "\" (" + strKind +
                               ") stands at a journal's temporary name; left alone");
    }
    // Joins the notes gathered so far with the outcome's own, one per line, and passes the outcome
    // through, so each return below fills p_strNote the same way.
    auto noted = [&](Recovery p_eRecovery, const std::string& p_strWhat) {
        if (!p_strWhat.empty()) vecNotes.push_back(p_strWhat);
        p_strNote.clear();
        for (const std::string& strNote : vecNotes)
            p_strNote += (p_strNote.empty() ? "" : "\n") + strNote;
        return p_eRecovery;
    };
    const JournalLook stLook = lookAtJournal();
    if (stLook.state == JournalState::Absent) return noted(Recovery::Nothing, "");
    if (stLook.state == JournalState::Foreign)
        return noted(Recovery::NotOurs, stLook.what + " stands at the journal's name \"" +
                                            std::string(kJournalPath) +
                                            "\"; left alone, nothing rolled back, and no "
                                            "import runs until it is removed");
    std::string strWhy = journalBlocker(stLook).text;
    // An unreadable journal keeps the blocker's reason; otherwise settle replaces it with its own
    // when it fails. In both cases the journal stays in place for the next attempt.
    if (stLook.state == JournalState::Unreadable || !settle(stLook, strWhy))
        return noted(Recovery::Failed, "an interrupted import could not be rolled back yet (" +
                                           strWhy + "); the next start tries again");
    return noted(Recovery::RolledBack,
                 "an interrupted import was rolled back: " + std::to_string(stLook.files.size()) +
                     " scheme file(s) as they were before it");
}

}  // namespace sensorctl::presets
