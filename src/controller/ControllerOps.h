// The controller's own operations, which the host never calls: a friend of
// ISensorController, so that changing them rebuilds the controller unit alone
// and leaves the installed header as it is. Each group names its file.
#ifndef CONTROLLEROPS_H
#define CONTROLLEROPS_H

#include "ISensorController.h"

struct BootPlan;
struct SnsSite;

// A bit of m_nFlags beside the public ones: set by an init whose style gave no
// trustworthy layout, so that no parameter file is written or removed until a
// later init derives one.
enum : u32 { layout_unsure_flag = 1u << 6 };

struct ControllerOps {
    using Ctrl = ISensorController;

    static bool testFlag(const Ctrl& c, u32 p_nBits) { return (c.m_nFlags.load() & p_nBits) != 0; }
    static bool isBusy(const Ctrl& c) {
        return testFlag(c, Ctrl::resetting_flag | Ctrl::restoring_flag | Ctrl::switching_flag);
    }

    // The lock hand-off (LockHandOff.cpp): the controller lock for a host
    // operation, once a waiting turn has had it.
    static TXMutex& hostMutex(Ctrl& c);
    // The sensor thread's turn takes the lock within one host operation; false,
    // without waiting, while a reset holds it.
    static bool lockForTurn(Ctrl& c);
    // The index of the map and the row places, made whenever the map is built.
    // KeyCmdMap.cpp.
    static void buildKeyIndex(Ctrl& c);
    // Place of the first pair of the row with this key, or -1. ParamApply.cpp.
    static int findPlace(const Ctrl& c, const KeyVal* p_pRow, u32 p_nKey);
    // Row 0..nSchemeSum, or null when there is no such row (before init, after
    // uinit). SchemeEngine.cpp.
    static KeyVal* schemeRow(const Ctrl& c, int p_nScheme);
    // Sleeps in half-second steps while a reset, restore or switch is running.
    // ModeScheme.cpp.
    static void waitForQuiet(const Ctrl& c);

    // init's parameter sets (Lifecycle.cpp): the factory set and the rows built
    // from it. False, with nothing built, when the scheme count cannot be sized.
    static bool buildParameterSets(Ctrl& c);
    static void releaseParameterSets(Ctrl& c);
    // init's steps on the scheme files, as the boot plan gives them
    // (SchemeLoad.cpp). The reports carry init's site (p_stSite).
    // The stored version against the module's, and what the plan does with it.
    static void checkVersion(Ctrl& c, const SnsSite& p_stSite, const BootPlan& p_stPlan);
    // True when every scheme file was taken or written whole.
    static bool loadSchemes(Ctrl& c, const SnsSite& p_stSite, const BootPlan& p_stPlan);
    static bool loadScheme(Ctrl& c, const SnsSite& p_stSite, const BootPlan& p_stPlan,
                           int p_nScheme);
    // The factory file of a scheme written, then read into the row.
    static bool writeAndLoad(Ctrl& c, int p_nScheme, char* p_szPath, KeyVal* p_pRow);
    static bool writeFactoryFile(Ctrl& c, int p_nScheme, char* p_szPath);

    // The test suites' white-box view of a controller's members, which they
    // define themselves: as a member of this friend it may name them.
    class Peer;
};

using ops = ControllerOps;

#endif
