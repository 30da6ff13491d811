/*
 * Holds sensorctl's option table and help wording, and turns the command line into an Options.
 * parseOptions builds getopt_long's tables from optionList, applies each option as it comes, and
 * hands the words left over to takeCommand, which sorts them into a line to complete, a help
 * request, a subcommand or a command. Nothing is run here: the result is only filled in for others
 * to act on. getopt's global state is reset on entry, so the parser may be called again, though
 * not from two threads at once.
 */
#include "Options.h"

#include <getopt.h>

#include <algorithm>

#include <filesystem>

#include "Commands.h"
#include "Subcommands.h"

namespace sensorctl {

// A const at namespace scope is private to its file by default; the extern declarations in
// Options.h are what let HelpText.cpp link to this and the texts below.
const char* const kVersion = "sensorctl 1.0";

namespace {

// getopt_long's codes of the options without a short name.
enum : int { kFresh = 1000, kData, kDetail, kClock, kSensor, kJson, kComplete };

}  // namespace

const char* const kSynopsis[] = {"[OPTIONS] [COMMAND [ARGS...]]", "[OPTIONS] SUBCOMMAND [ARGS...]"};

const char* const kDescription =
    "A camera host on a PC: brings the sensor module up on a device root of its own, with a "
    "simulated ISP and clock, and drives it with commands.";

// The one table behind parsing, --help and the man page. A new row also needs a case in
// parseOptions' switch, or the option is reported as unknown. An option without a letter takes a
// code from the enum, kFresh or higher, and a null arg means that it takes no value.
const std::vector<OptionInfo>& optionList() {
    static const std::vector<OptionInfo> kOptions = {
        {'r', 'r', "root", "DIR",
         "the device root: the camera's /mnt and /hd1 (default: $SENSOR_ROOT; one of the two is "
         "required). A missing or empty folder is laid out from the sample tree; in a root laid "
         "out by sensorctl the read-only resources are refreshed from it, the flash kept"},
        {'d', 'd', "device", "camera|dome", "which machine information and style a new root gets"},
        {0, kFresh, "fresh", nullptr, "lay a root of sensorctl's out again (its flash is lost)"},
        {0, kData, "data", "DIR", "the sample tree (default: the one installed with sensorctl)"},
        {0, kDetail, "detail", "TEXT",
         "the module record's detail text, e.g. \"(max_scheme=2)(lens=1)\""},
        {0, kClock, "clock", "HH:MM[:SS]", "start on the simulated clock at that time of day"},
        {0, kSensor, "sensor", "FILE",
         "what the simulated sensor can do (default: the root's sim/sensor.xml, "
         "sim/sensor_dome.xml for a dome)"},
        {'c', 'c', "command", "CMD",
         "run the command line CMD; may be repeated; a command given as arguments runs after "
         "them"},
        {'f', 'f', "file", "FILE", "run the commands of FILE, one a line (- for standard input)"},
        {'i', 'i', "interactive", nullptr, "the interactive shell (history, Tab completion)"},
        {0, kJson, "json", nullptr, "JSON results for list, get, schemes and status"},
        {'h', 'h', "help", nullptr, "this text"},
        {'V', 'V', "version", nullptr, "the version"},
    };
    return kOptions;
}

const char* const kNotes[] = {
    "The first argument that is not an option is a command and the rest are its arguments: "
    "sensorctl set brightness=70 mirror=both. After --, no word is an option of sensorctl's.",
    "Without commands, a file or -i: the shell when standard input is a terminal, else its lines "
    "are read as a script. A script goes on past a failed line and reports each one with its "
    "line number. In a line, # outside quotes starts a comment. In the shell, Ctrl-C clears the "
    "line or ends a --follow; quit and Ctrl-D ask first when this process owns the camera and a "
    "scheme has unsaved changes (elsewhere a warning says they are lost).",
};
const char* const kKeys =
    "KEY is a name (brightness, KEY_BRIGHTNESS, a style name; any letter case) or a number; "
    "VALUE a decimal or 0x hex number or a choice's name (mirror=both).";
const char* const kResults =
    "Results go to standard output, one a line; errors and the module's reports to standard "
    "error.";
// The index is the exit status, so the order is fixed; HelpText.cpp loops over exactly three.
const char* const kExitStatus[] = {
    "every command succeeded",
    "an operation was refused or failed",
    "a malformed command line or argument (bad option, unknown command, a command given the "
    "wrong arguments)",
};

// Looks beside the running program first, through the link /proc/self/exe, so an installed copy
// can be moved together with its data. If the link cannot be read or no folder is there, the path
// set at build time is given, without a check that it exists.
std::string sampleTree() {
    std::error_code ec;
    const std::filesystem::path pathExe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path pathInstalled =
            (pathExe.parent_path() / SENSORCTL_DATA_RELATIVE).lexically_normal();
        if (std::filesystem::is_directory(pathInstalled, ec)) return pathInstalled.string();
    }
    return SENSORCTL_DATA_DIR;
}

namespace {

// The words after sensorctl's own options: a line to complete, a command's
// --help, a program of its own, or the commands to run.
bool takeCommand(const std::vector<std::string>& p_vecRest, Options& p_stOptions,
                 std::string& p_strError) {
    // Goes first because a line being completed may hold anything, such as a subcommand's name or
    // --help, and must not be acted on.
    if (p_stOptions.complete) {
        p_stOptions.words = p_vecRest;
        return true;
    }
    // Only a --help before "--" asks for help: "set brightness --help" gives helpOf "set", while
    // in "set -- --help" it is an ordinary word of the command.
    const auto itEnd = std::find(p_vecRest.begin(), p_vecRest.end(), "--");
    if (!p_vecRest.empty() && infoOf(p_vecRest[0]) &&
        std::find(p_vecRest.begin(), itEnd, "--help") != itEnd) {
        p_stOptions.helpOf = p_vecRest[0];
        return true;
    }
    if (!p_vecRest.empty() && findSubcommand(p_vecRest[0])) {
        p_stOptions.subcommand = p_vecRest;
        return true;
    }
    p_stOptions.words = p_vecRest;
    // Counts the sources of commands. -c and a command given as arguments are one source, since
    // they run one after the other; -f with -i makes two and is refused. Zero is fine:
    // runCommandsOf then looks at standard input.
    const int nModes = !(p_stOptions.commands.empty() && p_stOptions.words.empty()) +
                       !p_stOptions.scriptFile.empty() + p_stOptions.interactive;
    if (nModes > 1) {
        p_strError = "commands, -f and -i do not go together";
        return false;
    }
    return true;
}

}  // namespace

// On false p_stOptions may be partly filled, since the options before the bad one have been
// applied.
bool parseOptions(int p_nArgc, char** p_pArgv, Options& p_stOptions, std::string& p_strError) {
    std::vector<struct option> vecLong;
    // The ":" after the "+" makes getopt return ':' for a missing value instead of '?', which
    // gives that mistake a message of its own.
    std::string strShort = "+:";
    for (const OptionInfo& stInfo : optionList()) {
        vecLong.push_back(
            {stInfo.longName, stInfo.arg ? required_argument : no_argument, nullptr, stInfo.code});
        // Codes from kFresh (1000) up lie above every letter, so this test picks the options with
        // a short form. With the present table the string becomes "+:r:d:c:f:ihV".
        if (stInfo.code < kFresh)
            strShort += std::string(1, (char)stInfo.code) + (stInfo.arg ? ":" : "");
    }
    // Asked by the completion script, never by people.
    vecLong.push_back({"complete", no_argument, nullptr, kComplete});
    // getopt_long finds the end of the array by this zeroed row.
    vecLong.push_back({nullptr, 0, nullptr, 0});
    SessionOptions& stSession = p_stOptions.session;
    // Set before the loop so that --data can replace it.
    stSession.dataDir = sampleTree();
    // Starts the scan afresh; opterr 0 keeps getopt from printing, as the message goes back in
    // p_strError.
    optind = 1;
    opterr = 0;
    int nOpt;
    // '+': options end at the first command, so that a command's own words are its own.
    while ((nOpt = getopt_long(p_nArgc, p_pArgv, strShort.c_str(), vecLong.data(), nullptr)) !=
           -1) {
        ClockTime stTime;
        switch (nOpt) {
            case 'r':
                stSession.root = optarg;
                break;
            case 'd':
                if (!parseDevice(optarg, stSession.device)) {
                    p_strError =
                        "--device takes camera or dome, not \"" + std::string(optarg) + "\"";
                    return false;
                }
                // Remembered apart from the value, so that attached can refuse an explicit
                // --device even when it names the default.
                stSession.deviceGiven = true;
                break;
            case kFresh:
                stSession.fresh = true;
                break;
            case kData:
                stSession.dataDir = optarg;
                break;
            case kDetail:
                stSession.detail = std::string(optarg);
                break;
            case kClock: {
                Reason stWhy;
                if (!parseClock(optarg, stTime, stWhy)) {
                    p_strError = "--clock: " + stWhy.text;
                    return false;
                }
                stSession.clock = stTime;
                break;
            }
            case kSensor:
                stSession.sensorFile = optarg;
                break;
            case 'c':
                // Each -c adds a line, in the order given; for -f and the other options with a
                // value the last one wins.
                p_stOptions.commands.push_back(optarg);
                break;
            case 'f':
                p_stOptions.scriptFile = optarg;
                break;
            case 'i':
                p_stOptions.interactive = true;
                break;
            case kJson:
                p_stOptions.json = true;
                break;
            case 'h':
                p_stOptions.help = true;
                break;
            case 'V':
                p_stOptions.version = true;
                break;
            case kComplete:
                p_stOptions.complete = true;
                break;
            // The option was the last word, and optind has moved past it: for "sensorctl -r"
            // optind is 2 and the message names "-r".
            case ':':
                p_strError = std::string("option ") + p_pArgv[optind - 1] + " needs a value";
                return false;
            // '?' also comes for a value where none is taken (--json=1) and for a shortened name
            // that fits several options (--de: device or detail).
            default:
                p_strError = std::string("unknown option ") + p_pArgv[optind - 1];
                return false;
        }
    }
    return takeCommand(std::vector<std::string>(p_pArgv + optind, p_pArgv + p_nArgc), p_stOptions,
                       p_strError);
}

}  // namespace sensorctl
