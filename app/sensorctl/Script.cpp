#include "Script.h"

#include <sstream>

namespace sensorctl {

Outcome runLine(Commands& p_objCommands, const std::string& p_strLine,
                const std::string& p_strWhere, std::ostream& p_out, std::ostream& p_err) {
    std::ostringstream err;
    const Outcome eOutcome = p_objCommands.run(p_strLine, p_out, err);
    p_out.flush();
    std::istringstream lines(err.str());
    for (std::string strLine; std::getline(lines, strLine);) p_err << p_strWhere << strLine << "\n";
    p_err.flush();
    return eOutcome;
}

Outcome runCommands(Commands& p_objCommands, const std::vector<std::string>& p_vecLines,
                    std::ostream& p_out, std::ostream& p_err) {
    Outcome eWorst = Outcome::Ok;
    for (const std::string& strLine : p_vecLines) {
        eWorst = std::max(eWorst, runLine(p_objCommands, strLine, "sensorctl: ", p_out, p_err));
        if (p_objCommands.quitRequested()) break;
    }
    return eWorst;
}

Outcome runScript(Commands& p_objCommands, std::istream& p_in, const std::string& p_strName,
                  std::ostream& p_out, std::ostream& p_err) {
    Outcome eWorst = Outcome::Ok;
    int nLine = 0;
    for (std::string strLine; std::getline(p_in, strLine);) {
        const std::string strWhere = p_strName + ":" + std::to_string(++nLine) + ": ";
        eWorst = std::max(eWorst, runLine(p_objCommands, strLine, strWhere, p_out, p_err));
        if (p_objCommands.quitRequested()) break;
    }
    return eWorst;
}

}  // namespace sensorctl
