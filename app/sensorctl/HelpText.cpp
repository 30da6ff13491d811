/*
 * Lays out one set of tables twice: usageText as plain text in columns, manPage as roff source,
 * which GenerateMan.cpp writes to standard output. The option and command wording comes from
 * shared tables, so a new row there shows up in both. The plain side goes through wrapped and
 * item, the other through roff; each closes non-empty text with a newline, and the callers rely on
 * that to start the next line or macro.
 */
#include "HelpText.h"

#include <sstream>

#include "Commands.h"
#include "Options.h"

namespace sensorctl {

namespace {

// The text's words in lines of at most 79 columns, each but the first
// indented to p_nIndent; the first goes on from column p_nStart.
std::string wrapped(const std::string& p_strText, size_t p_nIndent, size_t p_nStart) {
    std::istringstream words(p_strText);
    std::string strOut;
    size_t nColumn = p_nStart;
    for (std::string strWord; words >> strWord;) {
        // A line may fill 79 columns: from column 70 a word of 8 letters still fits (70 + 1 + 8 =
        // 79), one of 9 moves down. At the indent itself there is no break, so a word too long for
        // any line stays whole and leaves no empty line above it.
        if (nColumn > p_nIndent && nColumn + 1 + strWord.size() > 79) {
            strOut += "\n" + std::string(p_nIndent, ' ');
            nColumn = p_nIndent;
        } else if (nColumn > p_nIndent || (nColumn == p_nIndent && !strOut.empty())) {
            strOut += " ";
            ++nColumn;
        }
        strOut += strWord;
        nColumn += strWord.size();
    }
    return strOut + "\n";
}

// A long-only option gets four blanks, the width of "-r, ", so that the long names line up;
// manPage cuts those four off again.
std::string optionTitle(const OptionInfo& p_stOption) {
    std::string strTitle =
        p_stOption.shortName ? std::string("-") + p_stOption.shortName + ", " : std::string("    ");
    strTitle += std::string("--") + p_stOption.longName;
    if (p_stOption.arg) strTitle += std::string(" ") + p_stOption.arg;
    return strTitle;
}

// One item of a two-column list: the title, then the text at column p_nColumn.
std::string item(const std::string& p_strTitle, const std::string& p_strText, size_t p_nColumn) {
    std::string strLine = "  " + p_strTitle;
    // At least two blanks must part title and text. At column 22 a title of 18 characters still
    // shares the line (2 + 18 + 2 = 22); "-d, --device camera|dome" has 24, so its text starts on
    // the next line.
    if (strLine.size() + 2 > p_nColumn)
        return strLine + "\n" + std::string(p_nColumn, ' ') +
               wrapped(p_strText, p_nColumn, p_nColumn);
    strLine += std::string(p_nColumn - strLine.size(), ' ');
    return strLine + wrapped(p_strText, p_nColumn, p_nColumn);
}

// roff text: a leading dot or quote would be a request, a backslash an escape.
std::string roff(const std::string& p_strText) {
    std::string strOut;
    // A plain "-" may be set as a typographic hyphen; "\-" keeps option names fit for copying.
    for (char c : p_strText) {
        if (c == '\\')
            strOut += "\\e";
        else if (c == '-')
            strOut += "\\-";
        else
            strOut += c;
    }
    // The line guard comes after the escaping, or the backslash of its own "\&" would be escaped
    // too. Every line leaves with a newline, even if the last had none; empty text gives nothing
    // at all, so a macro before it would stay open.
    std::istringstream lines(strOut);
    std::string strSafe;
    for (std::string strLine; std::getline(lines, strLine);)
        strSafe += (!strLine.empty() && (strLine[0] == '.' || strLine[0] == '\'') ? "\\&" : "") +
                   strLine + "\n";
    return strSafe;
}

}  // namespace

std::string usageText() {
    std::string strText = std::string("usage: sensorctl ") + kSynopsis[0] + "\n" +
                          "       sensorctl " + kSynopsis[1] + "\n\n" +
                          wrapped(kDescription, 0, 0) + "\nOptions:\n";
    for (const OptionInfo& stOption : optionList())
        strText += item(optionTitle(stOption), stOption.help, 22);
    for (const char* szNote : kNotes) strText += "\n" + wrapped(szNote, 0, 0);
    strText += "\nCommands (help COMMAND says more):\n";
    for (const CommandInfo& stInfo : commandList())
        strText += item(stInfo.usage, stInfo.summary, 32);
    strText += "\n" + wrapped(kKeys, 0, 0) + "\n";
    strText += "Subcommands:\n";
    for (const CommandInfo& stInfo : programList())
        strText += item(stInfo.usage, stInfo.summary, 32);
    strText += "\n";
    strText += wrapped(kResults, 0, 0) + "\nExit status:\n";
    for (int i = 0; i < 3; ++i) strText += item(std::to_string(i), kExitStatus[i], 6);
    return strText;
}

std::string manPage() {
    std::ostringstream out;
    out << ".TH SENSORCTL 1 \"\" \"" << kVersion << "\" \"User Commands\"\n"
        << ".SH NAME\nsensorctl \\- drive the sensor module on a simulated camera\n"
        << ".SH SYNOPSIS\n";
    for (const char* szForm : kSynopsis) out << ".B sensorctl\n" << roff(szForm) << ".br\n";
    out << ".SH DESCRIPTION\n" << roff(kDescription);
    for (const char* szNote : kNotes) out << ".PP\n" << roff(szNote);
    out << ".SH OPTIONS\n";
    for (const OptionInfo& stOption : optionList())
        out << ".TP\n.B " << roff(optionTitle(stOption).substr(stOption.shortName ? 0 : 4))
            << roff(stOption.help);
    out << ".SH COMMANDS\n" << roff(kKeys);
    for (const CommandInfo& stInfo : commandList()) {
        out << ".TP\n.B " << roff(stInfo.usage) << roff(stInfo.summary);
        std::istringstream args(stInfo.args);
        // Each line of args needs a character other than a blank: without one find_first_not_of
        // gives npos, and substr throws.
        for (std::string strLine; std::getline(args, strLine);)
            out << ".br\n" << roff(strLine.substr(strLine.find_first_not_of(' ')));
        for (const FlagInfo& stFlag : stInfo.flags)
            out << ".br\n.B " << roff(stFlag.name) << roff(stFlag.help);
        out << ".br\nExample:\n.B " << roff(stInfo.example)
            << ".br\nChanges: " << roff(stInfo.changes);
    }
    out << ".SH SUBCOMMANDS\n";
    for (const CommandInfo& stInfo : programList())
        out << ".TP\n.B " << roff(stInfo.usage) << roff(stInfo.summary);
    out << ".SH OUTPUT\n" << roff(kResults) << ".SH EXIT STATUS\n";
    for (int i = 0; i < 3; ++i) out << ".TP\n.B " << i << "\n" << roff(kExitStatus[i]);
    // This text is roff already, with font changes, and must not pass through roff(), which would
    // print its backslashes.
    out << ".SH ENVIRONMENT\n.TP\n.B SENSOR_ROOT\nthe device root when "
           "\\fB\\-\\-root\\fR is not given\n"
        << ".SH EXAMPLES\n.nf\n"
        << roff(
               "sensorctl -r /tmp/cam set brightness=70 mirror=both\n"
               "sensorctl -r /tmp/cam -c \"set brightness=70\" -c flush\n"
               "sensorctl -r /tmp/cam get brightness contrast\n"
               "sensorctl -r /tmp/cam list --json\n"
               "sensorctl -r /tmp/cam -i")
        << ".fi\n";
    return out.str();
}

}  // namespace sensorctl
