// Non-interactive runs: -c commands, a script file or a piped standard input.
#ifndef SENSORCTL_SCRIPT_H
#define SENSORCTL_SCRIPT_H

#include <istream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Commands.h"

namespace sensorctl {

// Runs one line; each error line goes to p_err behind p_strWhere ("file:3: ").
Outcome runLine(Commands& p_objCommands, const std::string& p_strLine,
                const std::string& p_strWhere, std::ostream& p_out, std::ostream& p_err);

// Runs every command line (-c), then the command given as words (the
// program's arguments), going on past failures; the worst outcome.
Outcome runCommands(Commands& p_objCommands, const std::vector<std::string>& p_vecLines,
                    const std::vector<std::string>& p_vecWords, std::ostream& p_out,
                    std::ostream& p_err);
// "scheme 1 has unsaved changes (flush writes them)", or empty when none.
std::string unsavedText(const std::set<int>& p_setSchemes);

// Runs every line of a script, each failure reported as "NAME:LINE: ...".
Outcome runScript(Commands& p_objCommands, std::istream& p_in, const std::string& p_strName,
                  std::ostream& p_out, std::ostream& p_err);

}  // namespace sensorctl

#endif
