/*
 * Feeds command text to one Commands object, from a list of lines and argument words or from a
 * stream, and folds the outcomes into the worst one. Each command writes its errors to a buffer of
 * its own, which is copied out behind a prefix once the command has returned. After each line a
 * quit request ends the run with the outcome so far.
 */
#include "Script.h"

#include <set>
#include <sstream>

namespace sensorctl {

namespace {

// Errors are prefixed with where the command came from.
template <class Run>
Outcome runPrefixed(Run p_fnRun, const std::string& p_strWhere, std::ostream& p_out,
                    std::ostream& p_err) {
    std::ostringstream err;
    const Outcome eOutcome = p_fnRun(err);
    // The command's output goes out before its errors, so that the two keep this order where both
    // streams end at one terminal.
    p_out.flush();
    std::istringstream lines(err.str());
    for (std::string strLine; std::getline(lines, strLine);) p_err << p_strWhere << strLine << "\n";
    p_err.flush();
    return eOutcome;
}

}  // namespace

Outcome runLine(Commands& p_objCommands, const std::string& p_strLine,
                const std::string& p_strWhere, std::ostream& p_out, std::ostream& p_err) {
    return runPrefixed([&](std::ostream& err) { return p_objCommands.run(p_strLine, p_out, err); },
                       p_strWhere, p_out, p_err);
}

Outcome runCommands(Commands& p_objCommands, const std::vector<std::string>& p_vecLines,
                    const std::vector<std::string>& p_vecWords, std::ostream& p_out,
                    std::ostream& p_err) {
    // std::max finds the worst only while Outcome's values rise with severity, Ok being the
    // lowest.
    Outcome eWorst = Outcome::Ok;
    for (const std::string& strLine : p_vecLines) {
        eWorst = std::max(eWorst, runLine(p_objCommands, strLine, "sensorctl: ", p_out, p_err));
        // A quit among the lines also skips the command given as words.
        if (p_objCommands.quitRequested()) return eWorst;
    }
    if (p_vecWords.empty()) return eWorst;
    return std::max(eWorst, runPrefixed(
                                [&](std::ostream& err) {
                                    return p_objCommands.runWords(p_vecWords, p_out, err);
                                },
                                "sensorctl: ", p_out, p_err));
}

std::string unsavedText(const std::set<int>& p_setSchemes) {
    if (p_setSchemes.empty()) return "";
    std::string strNumbers;
    for (int nScheme : p_setSchemes)
        strNumbers += (strNumbers.empty() ? "" : ", ") + std::to_string(nScheme);
    // Schemes 0 and 2 give "schemes 0, 2 have unsaved changes (flush writes them)".
    return (p_setSchemes.size() > 1 ? "schemes " + strNumbers + " have"
                                    : "scheme " + strNumbers + " has") +
           " unsaved changes (flush writes them)";
}

Outcome runScript(Commands& p_objCommands, std::istream& p_in, const std::string& p_strName,
                  std::ostream& p_out, std::ostream& p_err) {
    Outcome eWorst = Outcome::Ok;
    int nLine = 0;
    for (std::string strLine; std::getline(p_in, strLine);) {
        // Counted from 1 and before the line runs, blank lines included, so the number matches an
        // editor's.
        const std::string strWhere = p_strName + ":" + std::to_string(++nLine) + ": ";
        eWorst = std::max(eWorst, runLine(p_objCommands, strLine, strWhere, p_out, p_err));
        if (p_objCommands.quitRequested()) break;
    }
    return eWorst;
}

}  // namespace sensorctl
