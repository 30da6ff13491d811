// Why the host refused something: a code that names the reason, its
// arguments by name, and the English text that the command line, the JSON
// clients and the logs read. The page words the code from its language file
// ("refusal_" and the code), so the codes and their English words are one table.
#ifndef SENSORCTL_REASON_H
#define SENSORCTL_REASON_H

#include <map>
#include <string>
#include <vector>

namespace sensorctl {

// X(name, code, English words); {arg} stands for an argument, {why} for the
// text of the reason this one wraps.
#define SENSORCTL_REASONS(X)                                                                       \
    X(NotNumber, "not_number", "\"{text}\" is not a number")                                       \
    X(OutOfRange, "out_of_range", "{value} is out of range {min}..{max}")                          \
    X(NotChoice, "not_choice", "\"{value}\" is not one of the choices {choices}")                  \
    X(UnknownKey, "unknown_key", "unknown key \"{key}\"")                                          \
    X(UnknownKeyNear, "unknown_key_near", "unknown key \"{key}\" (nearest: {nearest})")            \
    X(NoValue, "no_value", "the ISP gave no value")                                                \
    X(IspRefused, "isp_refused", "the ISP refused {value} (result {result})")                      \
    X(IspRefusedUndone, "isp_refused_undone",                                                      \
      "the ISP refused {value} (result {result}); nothing was changed")                            \
    X(NotWrittenUndone, "not_written_undone",                                                      \
      "the values were not written to flash (result {result}); nothing was changed")               \
    X(NotHeld, "not_held", "the current scheme does not hold it")                                  \
    X(InactiveApplied, "inactive_applied", "{key}: {needs}")                                       \
    X(NotMode, "not_mode", "\"{mode}\" is not a mode (fixed or auto)")                             \
    X(SchemeRange, "scheme_range", "{why} ({factory} is the factory set)")                         \
    X(WindowFlush, "window_flush", "scheme {scheme}'s window: {why}; nothing written")             \
    X(FileNotWritten, "file_not_written",                                                          \
      "the parameter file of scheme {scheme} was not written (result {result})")                   \
    X(StartPastDay, "start_past_day", "its start lies past 24:00")                                 \
    X(EndPastDay, "end_past_day", "its end lies past 24:00")                                       \
    X(StartNotBeforeEnd, "start_not_before_end", "its start is not before its end")                \
    X(MinutePastHour, "minute_past_hour", "a minute lies past 59")                                 \
    X(NotTime, "not_time", "\"{text}\" is not a time of day (HH:MM or HH:MM:SS)")                  \
    X(NotTimeOfDay, "not_time_of_day",                                                             \
      "\"{text}\" is not a time of day (HH:MM or HH:MM:SS, 00:00 to 23:59:59)")                    \
    X(LastFailed, "last_failed", "the stored values could not be put back")                        \
    X(ResetFailed, "reset_failed", "the factory reset failed")                                     \
    X(PresetWindow, "preset_window", "window {window}: {why}")                                     \
    X(InScheme, "in_scheme", "scheme {scheme}: {why}")                                             \
    X(InSchemeKey, "in_scheme_key", "scheme {scheme} {key}: {why}")                                \
    X(OtherDevice, "other_device",                                                                 \
      "the preset is for {preset}, this camera is {camera} (--force takes it all the same)")       \
    X(SchemeNotInPreset, "scheme_not_in_preset", "scheme {scheme} is not in the preset")           \
    X(PresetNotObject, "preset_not_object", "{place} is not an object")                            \
    X(PresetLacks, "preset_lacks", "{place} has no \"{name}\"")                                    \
    X(PresetNotText, "preset_not_text", "{place} is {type}, not a string")                         \
    X(PresetNotNumber, "preset_not_number", "{place} is {type}, not a whole number")               \
    X(PresetNotFlag, "preset_not_flag", "{place} is {type}, not true or false")                    \
    X(PresetNotList, "preset_not_list", "{place} is {type}, not an array")                         \
    X(PresetOutside, "preset_outside", "{place} {value} lies outside {min}..{max}")                \
    X(PresetNotTime, "preset_not_time", "{place} \"{text}\" is not a time 00:00 to {last}")        \
    X(PresetKeyTwice, "preset_key_twice",                                                          \
      "{place}: key {key} is given twice in the scheme (also at values[{other}])")                 \
    X(PresetNotDocument, "preset_not_document", "the document is not a JSON object")               \
    X(PresetFormat, "preset_format", "the document is not a preset (format is not \"{format}\")")  \
    X(PresetNewer, "preset_newer",                                                                 \
      "format version {version} is newer than this host reads ({read})")                           \
    X(PresetUnsaved, "preset_unsaved", "unsaved holds {value}, not a scheme number")               \
    X(PresetMode, "preset_mode", "mode \"{mode}\" is neither auto nor fixed")                      \
    X(PresetSchemeTwice, "preset_scheme_twice", "scheme {scheme} appears twice")                   \
    X(PresetTooLarge, "preset_too_large",                                                          \
      "the file is larger than a preset can be ({most} bytes)")                                    \
    X(PresetMemberTwice, "preset_member_twice", "{place} is given twice")                          \
    X(PresetTooDeep, "preset_too_deep",                                                            \
      "the document nests deeper than a preset does ({most} levels)")                              \
    X(JsonNotUtf8, "json_not_utf8",                                                                \
      "not a JSON document: a byte that is not UTF-8 at line {line}, column {column}")             \
    X(JsonEnds, "json_ends", "not a JSON document: the text ends at line {line}, column {column}") \
    X(JsonUnexpected, "json_unexpected",                                                           \
      "not a JSON document: unexpected text at line {line}, column {column}")                      \
    X(NotJson, "not_json", "not a JSON document")                                                  \
    X(SkipNotHere, "skip_not_here", "scheme {scheme} {key}: not on this camera")                   \
    X(SkipOtherKey, "skip_other_key", "scheme {scheme} {key}: this camera's key {id} is {name}")   \
    X(SkipScheme, "skip_scheme", "scheme {scheme}: this camera has {count} schemes")               \
    X(WindowKey, "window_key",                                                                     \
      "scheme {scheme}: key {key} belongs in the scheme's window, not in its values")              \
    X(ModuleRefusedKey, "module_refused_key", "scheme {scheme}: the module refused key {key}")     \
    X(SchemeNotWritten, "scheme_not_written",                                                      \
      "scheme {scheme}: its file was not written (result {result})")                               \
    X(NotKept, "not_kept", "a scheme file could not be read to keep it; nothing changed")          \
    X(JournalNotRemoved, "journal_not_removed", "the import's journal could not be removed")       \
    X(AllBack, "all_back", "{why}; every scheme is as it was")                                     \
    X(BackButJournal, "back_but_journal",                                                          \
      "{why}; every file is back, but the import's journal could not be removed")                  \
    X(NotBackYet, "not_back_yet",                                                                  \
      "{why}; the old files are not back on flash yet ({detail}): they are put back before "       \
      "anything else is written to these schemes, or at the next start")                           \
    X(JournalUnsettled, "journal_unsettled",                                                       \
      "an earlier import's journal \"{path}\" is not settled yet")                                 \
    X(JournalUnreadable, "journal_unreadable", "the import's journal \"{path}\" cannot be read")   \
    X(JournalForeign, "journal_foreign",                                                           \
      "{what} stands at the journal's name \"{path}\"; it is left alone, remove it to import")     \
    X(JournalNotWritten, "journal_not_written",                                                    \
      "the import's journal \"{path}\" could not be written")                                      \
    X(ImportNotBack, "import_not_back",                                                            \
      "a failed import's old files are not back on flash yet ({detail}); nothing it covers is "    \
      "written until they are")                                                                    \
    X(NothingChanged, "nothing_changed", "{why}; nothing changed")                                 \
    X(NotRunning, "not_running", "the camera is not running")                                      \
    X(NoFrame, "no_frame", "no frame came in time")                                                \
    X(EncoderFailed, "encoder_failed", "the JPEG encoder failed")                                  \
    X(NotAMove, "not_a_move", "\"{move}\" is not a move of the {axis}")                            \
    X(MoveRefused, "move_refused", "the ISP refused {move}")                                       \
    X(ModesNotBack, "modes_not_back", "the stored modes could not be put back")                    \
    X(NoUsers, "no_users", "this process keeps no users")                                          \
    X(NoPresetToCompare, "no_preset_to_compare", "no preset to compare with")                      \
    X(NoSchemeInForce, "no_scheme_in_force", "no scheme is in force")                              \
    X(NotASource, "not_a_source", "\"{against}\" is none of flash, factory, file")                 \
    X(NoLanguage, "no_language", "no language \"{lang}\"")                                         \
    X(NameOrNumber, "name_or_number", "{field} must be a name or a whole number, not {given}")     \
    X(WholeNumber, "whole_number", "{field} must be a whole number, not {given}")                  \
    X(Word, "word", "{field} must be a word in quotes, not {given}")                               \
    X(FieldMissing, "field_missing", "the field \"{field}\" is missing")                           \
    X(UnknownField, "unknown_field", "unknown field {field}")                                      \
    X(TrueOrFalse, "true_or_false", "{field} must be true or false")                               \
    X(PairList, "pair_list", "pairs must be a list of 1 to {most} {\"key\", \"value\"} objects")   \
    X(PairObject, "pair_object", "each pair must be a {\"key\", \"value\"} object")                \
    X(LineNumber, "line_number", "after must be a line number")                                    \
    X(NoKeys, "no_keys", "keys names no key")                                                      \
    X(TimeText, "time_text", "time must be a time of day such as \"09:30\", not {given}")          \
    X(NotJsonType, "not_json_type",                                                                \
      "a request body must be JSON (Content-Type: application/json)")                              \
    X(MalformedJson, "malformed_json", "malformed JSON at byte {byte}")                            \
    X(MalformedUtf8, "malformed_utf8",                                                             \
      "malformed JSON at byte {byte}: the text is not valid UTF-8")                                \
    X(NumberTooLarge, "number_too_large", "a number in the body is too large for any setting")     \
    X(TooDeep, "too_deep", "JSON nested deeper than {most} levels")                                \
    X(NotObject, "not_object", "the request body must be a JSON object")                           \
    X(MemberTwice, "member_twice", "the member \"{name}\" is given twice")                         \
    X(WrongType, "wrong_type", "a field of the request has the wrong type")                        \
    X(LoopbackOnly, "loopback_only", "this server answers only on the loopback address")           \
    X(OtherSite, "other_site", "requests from another site are refused")                           \
    X(BodyTooLarge, "body_too_large", "request body larger than {most} bytes")                     \
    X(NoPage, "no_page", "no such page: {path}")                                                   \
    X(NotAllowed, "not_allowed", "{method} is not allowed here; use {allowed}")                    \
    X(Internal, "internal", "internal error; the server's log says more")                          \
    X(SignInRefused, "sign_in_refused", "wrong user name or password")                             \
    X(SignInTooSoon, "sign_in_too_soon",                                                           \
      "too many failed sign-ins from this address: try again in {wait} s")                         \
    X(SignInBody, "sign_in_body", "sign in with a JSON object of a \"user\" and a \"password\"")   \
    X(SignInFirst, "sign_in_first", "sign in first")

// The enumerators come from the SENSORCTL_REASONS list and number from 0 in its order: NotNumber
// is 0, OutOfRange 1, NotChoice 2. because() uses that number as an index into reasonTable(), so
// no enumerator may get a value of its own or be added here by hand; a new reason goes into the
// list and gets its name and its table row together. A row put in the middle shifts the numbers
// after it, so keep the code, not the number, wherever a reason has to outlast one build.
enum class Why {
// Takes all three arguments although it uses one, because the list passes each row whole: the row
// of NoValue leaves just that name and a comma here. Without the comma neighbouring names would
// run together; the one after the last enumerator is allowed since C++11.
#define SENSORCTL_REASON_NAME(p_name, p_code, p_english) p_name,
    // The list is handed the macro to apply to its rows, so it serves twice: here for the names
    // and in reasonTable() for the rows. The helper is undefined right after, while
    // SENSORCTL_REASONS has to stay defined for Reason.cpp to expand it again.
    SENSORCTL_REASONS(SENSORCTL_REASON_NAME)
#undef SENSORCTL_REASON_NAME
};

// reasonTable() fills this by position, so the members must stay in this order. Swapping the last
// two would still compile, both being const char*, and would give reasons whose code is a sentence
// and whose text is a code. A new member needs its value in SENSORCTL_REASON_ROW as well.
struct ReasonRow {
    // Matches the row's index, since names and rows come from one list: the row at index 1 holds
    // Why::OutOfRange. because() goes by the index and does not compare this member, so a table in
    // another order would give wrong reasons without an error.
    Why why;
    // Points at a string literal, which lives as long as the program, so nobody frees it;
    // because() copies it into the Reason. It must not be null, as a std::string cannot be made
    // from a null pointer. Renaming one, say "not_number", also means renaming
    // "refusal_not_number" in the page's language files.
    const char* code;
    // A pattern, not yet a sentence: with value 40, min 1 and max 30, the row of OutOfRange
    // becomes "40 is out of range 1..30". The names in braces must be spelled as the callers of
    // because() spell them. A mismatch is no error: the placeholder simply stays in the text,
    // braces included. That same rule lets PairList show its literal {"key", "value"} while {most}
    // is replaced.
    const char* english;
};

// Every reason the host gives, in the order of Why.
const std::vector<ReasonRow>& reasonTable();

// Owns copies of everything it holds, so it can be returned, stored and copied freely. The same
// refusal is kept in two forms: text is ready to show in English, while code, args and inner let a
// reader word it in another language. The text is filled once, when the reason is made; changing
// args afterwards does not change it.
struct Reason {
    // Test for empty before using it as a key. In a chain each reason has its own: a coded reason
    // may wrap one made by said(), and then the inner one can be shown by its text alone.
    std::string code;  // empty: a reason of words only, said in English everywhere
    // Keyed by the names without braces, with numbers held as text. The same number can look
    // different by its origin: for a limit of 30, parseNumber() gives value "0x28" as it was
    // typed, where checkRange() gives "40". A wrapping reason has no "why" here, so whoever words
    // it from args must take that part from inner.
    std::map<std::string, std::string> args;
    // A vector because a struct cannot hold a member of its own type by value, while std::vector
    // may be declared with a type that is still incomplete since C++17. Check that it is not empty
    // before taking the first element. Reasons wrapped several times nest: the innermost of three
    // is inner[0].inner[0].
    std::vector<Reason> inner;  // the one reason this one wraps, if any
    // Already contains the inner reason's words wherever the pattern has {why}, so printing the
    // inner text after it would say the same thing twice. Enough by itself for a log or a command
    // line.
    std::string text;
};

// The reason with its English text filled in from the table.
Reason because(Why p_eWhy, std::map<std::string, std::string> p_mapArgs = {});
// Wraps p_stInner, which is copied, so the caller's may go away. Its text fills {why}, replacing a
// "why" the caller put into p_mapArgs. Wrapping NotHeld in InScheme with scheme "2" gives "scheme
// 2: the current scheme does not hold it"; wrapping that in AllBack with no arguments adds ";
// every scheme is as it was". Choose a row whose words contain {why}: with another the inner
// reason is still kept in inner, but the English text does not mention it.
Reason because(Why p_eWhy, std::map<std::string, std::string> p_mapArgs, const Reason& p_stInner);
// A reason that has no code: only its English words travel.
Reason said(const std::string& p_strText);

// p_strPattern with each {name} of p_mapArgs replaced by its value.
std::string fillArgs(const std::string& p_strPattern,
                     const std::map<std::string, std::string>& p_mapArgs);

}  // namespace sensorctl

#endif
