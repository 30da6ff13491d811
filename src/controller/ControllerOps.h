// The controller's own operations, which the host never calls: a friend of
// ISensorController, so that changing them rebuilds the controller unit alone
// and leaves the installed header as it is. Each group names its file.
#ifndef CONTROLLEROPS_H
#define CONTROLLEROPS_H

#include "ISensorController.h"

struct ControllerOps {
    using Ctrl = ISensorController;

    static bool testFlag(const Ctrl& c, u32 p_nBits) { return (c.m_nFlags.load() & p_nBits) != 0; }
    static void setFlag(Ctrl& c, u32 p_nBits) { c.m_nFlags.fetch_or(p_nBits); }
    static void clearFlag(Ctrl& c, u32 p_nBits) { c.m_nFlags.fetch_and(~p_nBits); }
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

    // The test suites' white-box view of a controller's members, which they
    // define themselves: as a member of this friend it may name them.
    class Peer;
};

using ops = ControllerOps;

#endif
