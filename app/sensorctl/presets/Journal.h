// The import's journal: the scheme files as they were before an import
// began, kept in the root until every new file is on flash. A start that
// finds it puts the old files back, so a cut import leaves all old or all new.
// A journal only ever covers what nothing else has written since: one left by
// a failed import is settled (its files put back, then dropped) before any
// flush, reset or import goes on, and while that fails they are refused.
#ifndef SENSORCTL_JOURNAL_H
#define SENSORCTL_JOURNAL_H

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include "Reason.h"

namespace sensorctl::presets {

constexpr const char* kJournalPath = "/mnt/mtd/code/config_file/preset_import.journal";

struct SavedFile {
    uint32_t scheme = 0;
    std::optional<std::string> bytes;  // none: there was no file
};

// The scheme files' bytes as they stand now; false when one that is there
// cannot be read (it must never pass for missing).
bool saveSchemeFiles(const std::vector<uint32_t>& p_vecSchemes, std::vector<SavedFile>& p_vecFiles);

// Unreadable: a regular file that could not be read just now; it may be ours,
// so nothing it might cover is written while it stands.
enum class JournalState { Absent, Ours, Unreadable, Foreign };
struct JournalLook {
    JournalState state = JournalState::Absent;
    std::string what;              // for Foreign: what stands there, "a folder", ...
    std::vector<SavedFile> files;  // for Ours
};
// What stands at the journal's name; never follows a link or opens anything
// but a regular file.
JournalLook lookAtJournal();
// The reason an import may not write a journal now: anything at its name.
Reason journalBlocker(const JournalLook& p_stLook);

// Writes the journal through the module's atomic writer; false with the
// reason when it did not reach flash (then no journal counts).
bool writeJournal(const std::vector<SavedFile>& p_vecFiles, Reason& p_stWhy);
// The commit point of an import: once the journal is gone the new files stand.
bool removeJournal();
// Puts every file back as saved, each written atomically; false naming the
// first that could not be.
bool restoreSchemeFiles(const std::vector<SavedFile>& p_vecFiles, std::string& p_strWhy);

// Before anything writes scheme p_optScheme (none: every scheme, as a reset
// does): settles a journal of ours. False with the reason while one that
// covers it cannot be settled.
bool clearForWrite(std::optional<uint32_t> p_optScheme, Reason& p_stWhy);

enum class Recovery { Nothing, RolledBack, Failed, NotOurs };
// For the start of a session, before the module reads its files: rolls a cut
// import back and removes the journal; p_strNote says what was done.
Recovery recoverImport(std::string& p_strNote);

// The journal's text and its reading; exposed for the tests of its checks.
std::string journalText(const std::vector<SavedFile>& p_vecFiles);
bool parseJournal(const std::string& p_strText, std::vector<SavedFile>& p_vecFiles);

}  // namespace sensorctl::presets

#endif
