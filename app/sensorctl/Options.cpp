#include "Options.h"

#include <getopt.h>

#include <filesystem>

#include "Subcommands.h"

namespace sensorctl {

const char* const kVersion = "sensorctl 1.0";

const char* const kUsage =
    "usage: sensorctl [OPTIONS] [COMMAND [ARGS...]]\n"
    "       sensorctl [OPTIONS] SUBCOMMAND [ARGS...]\n"
    "\n"
    "A camera host on a PC: brings the sensor module up on a device root of its own,\n"
    "with a simulated ISP and clock, and drives it with commands.\n"
    "\n"
    "Options:\n"
    "  -r, --root DIR      the device root: the camera's /mnt and /hd1 (default: $SENSOR_ROOT;\n"
    "                      one of the two is required). A missing or empty folder is laid\n"
    "                      out from the sample tree; in a root laid out by sensorctl the\n"
    "                      read-only resources are refreshed from it, the flash kept\n"
    "  -d, --device camera|dome\n"
    "                      which machine information and style a new root gets\n"
    "      --fresh         lay a root of sensorctl's out again (its flash is lost)\n"
    "      --data DIR      the sample tree (default: the one installed with sensorctl)\n"
    "      --detail TEXT   the module record's detail text, e.g. \"(max_scheme=2)(lens=1)\"\n"
    "      --clock HH:MM[:SS]\n"
    "                      start on the simulated clock at that time of day\n"
    "      --sensor FILE   what the simulated sensor can do (default: the root's\n"
    "                      sim/sensor.xml, sim/sensor_dome.xml for a dome)\n"
    "  -c, --command CMD   run the command line CMD; may be repeated; a command given as\n"
    "                      arguments runs after them\n"
    "  -f, --file FILE     run the commands of FILE, one a line (- for standard input)\n"
    "  -i, --interactive   the interactive shell (history, Tab completion)\n"
    "      --json          JSON results for list, get, schemes and status\n"
    "  -h, --help          this text\n"
    "  -V, --version       the version\n"
    "\n"
    "The first argument that is not an option is a command and the rest are its\n"
    "arguments: sensorctl set brightness=70 mirror=both. After --, no word is an\n"
    "option of sensorctl's.\n"
    "\n"
    "Without commands, a file or -i: the shell when standard input is a terminal,\n"
    "else its lines are read as a script. A script goes on past a failed line and\n"
    "reports each one with its line number.\n"
    "\n"
    "Commands (help COMMAND in the shell says more):\n"
    "%COMMANDS%"
    "KEY is a name (brightness, KEY_BRIGHTNESS, a style name; any letter case) or a\n"
    "number; VALUE a decimal or 0x hex number or a choice's name (mirror=both).\n"
    "\n"
    "%SUBCOMMANDS%"
    "Results go to standard output, one a line; errors and the module's reports to\n"
    "standard error.\n"
    "\n"
    "Exit status: 0 every command succeeded, 1 an operation was refused or failed,\n"
    "2 a malformed command line or argument (bad option, unknown command, a command\n"
    "given the wrong arguments).\n";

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

bool parseOptions(int p_nArgc, char** p_pArgv, Options& p_stOptions, std::string& p_strError) {
    enum { kFresh = 1000, kData, kDetail, kClock, kSensor, kJson, kComplete };
    static const struct option kLong[] = {
        {"root", required_argument, nullptr, 'r'},
        {"device", required_argument, nullptr, 'd'},
        {"fresh", no_argument, nullptr, kFresh},
        {"data", required_argument, nullptr, kData},
        {"detail", required_argument, nullptr, kDetail},
        {"clock", required_argument, nullptr, kClock},
        {"sensor", required_argument, nullptr, kSensor},
        {"command", required_argument, nullptr, 'c'},
        {"file", required_argument, nullptr, 'f'},
        {"interactive", no_argument, nullptr, 'i'},
        {"json", no_argument, nullptr, kJson},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {"complete", no_argument, nullptr, kComplete},
        {nullptr, 0, nullptr, 0},
    };
    SessionOptions& stSession = p_stOptions.session;
    stSession.dataDir = sampleTree();
    optind = 1;
    opterr = 0;
    int nOpt;
    // '+': options end at the first command, so that a command's own words are its own.
    while ((nOpt = getopt_long(p_nArgc, p_pArgv, "+:r:d:c:f:ihV", kLong, nullptr)) != -1) {
        std::string strWhy;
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
            case kClock:
                if (!parseClock(optarg, stTime, strWhy)) {
                    p_strError = "--clock: " + strWhy;
                    return false;
                }
                stSession.clock = stTime;
                break;
            case kSensor:
                stSession.sensorFile = optarg;
                break;
            case 'c':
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
            case ':':
                p_strError = std::string("option ") + p_pArgv[optind - 1] + " needs a value";
                return false;
            default:
                p_strError = std::string("unknown option ") + p_pArgv[optind - 1];
                return false;
        }
    }
    std::vector<std::string> vecRest(p_pArgv + optind, p_pArgv + p_nArgc);
    if (p_stOptions.complete) {
        p_stOptions.words = vecRest;
        return true;
    }
    if (!vecRest.empty() && findSubcommand(vecRest[0])) {
        p_stOptions.subcommand = vecRest;
        return true;
    }
    p_stOptions.words = vecRest;
    const int nModes = !(p_stOptions.commands.empty() && p_stOptions.words.empty()) +
                       !p_stOptions.scriptFile.empty() + p_stOptions.interactive;
    if (nModes > 1) {
        p_strError = "commands, -f and -i do not go together";
        return false;
    }
    return true;
}

}  // namespace sensorctl
