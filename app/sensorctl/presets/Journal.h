// The import's journal: the scheme files as they were before an import
// began, kept in the root until every new file is on flash. A start that
// finds it puts the old files back, so a cut import leaves all old or all new.
#ifndef SENSORCTL_JOURNAL_H
#define SENSORCTL_JOURNAL_H

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

namespace sensorctl::presets {

constexpr const char* kJournalPath = "/mnt/mtd/code/config_file/preset_import.journal";

struct SavedFile {
    uint32_t scheme = 0;
    std::optional<std::string> bytes;  // none: there was no file
};

// The scheme files' bytes as they stand now; false when one that is there
// cannot be read (it must never pass for missing).
bool saveSchemeFiles(const std::vector<uint32_t>& p_vecSchemes, std::vector<SavedFile>& p_vecFiles);
// Writes the journal through a synced temporary file renamed over it; false
// when it did not reach flash (then no journal counts).
bool writeJournal(const std::vector<SavedFile>& p_vecFiles);
// The commit point of an import: once the journal is gone the new files stand.
bool removeJournal();
// Puts every file back as saved, each written atomically; false when one failed.
bool restoreSchemeFiles(const std::vector<SavedFile>& p_vecFiles);

enum class Recovery { Nothing, RolledBack, Failed, NotOurs };
// For the start of a session, before the module reads its files: rolls a cut
// import back and removes the journal; p_strNote says what was done.
Recovery recoverImport(std::string& p_strNote);

// The journal's text and its reading; exposed for the tests of its checks.
std::string journalText(const std::vector<SavedFile>& p_vecFiles);
bool parseJournal(const std::string& p_strText, std::vector<SavedFile>& p_vecFiles);

}  // namespace sensorctl::presets

#endif
