// What a start does with the flash it finds, decided in one place: the reset
// mark, the layout, the stored version and each scheme file's fit give the
// steps that init carries out. Nothing here touches a file.
//
// A factory reset is all or nothing: its mark stays until a start with a
// layout has removed every scheme file and put every factory file in place;
// a start without a layout neither finishes it nor takes the cut reset's
// files for the user's.
#ifndef BOOTPLAN_H
#define BOOTPLAN_H

#include "persist/SchemeFiles.h"
#include "persist/SchemeRead.h"
#include "persist/VersionState.h"

// What the stored version, found once any cut reset is finished, leads to.
enum class VersionStep {
    Keep,           // nothing to do
    KeepSchemes,    // reported as damaged; the schemes are kept and the version rewritten
    RemoveSchemes,  // warned; every scheme file goes and is rebuilt from the factory set
};

enum class SchemeStep {
    Keep,          // taken as it is
    KeepReported,  // read by key with a report of its shape, until its next flush
    KeepUnread,    // reported and left on flash; the row from the factory set
    Write,         // the factory file written, then read
    Rebuild,       // no key of the layout: reported, then as Write
    Factory,       // the row from the factory set, nothing written
};

struct BootFindings {
    ResetMark eMark;
    bool bLayout;  // the style was read whole and its list opens with the scheme keys
};

struct BootPlan {
    bool bWrites;       // parameter files may be written or removed, the version written
    bool bFinishReset;  // a cut reset's mark: every scheme file is removed first
    bool bDropMark;     // something else stands at the mark's name: reported, never obeyed
    bool bLoadFiles;    // the rows are read from the scheme files

    VersionStep versionStep(VersionState p_eState) const;
    SchemeStep schemeStep(SchemeFileState p_eState) const;
    // Whether the step leaves the scheme's file whole on flash (p_bWritten: the write held).
    static bool leavesWhole(SchemeStep p_eStep, bool p_bWritten);
    // The mark goes only once every scheme file is whole and the removal left nothing.
    bool clearsMark(bool p_bAllWhole) const;
};

BootPlan planBoot(const BootFindings& p_stFound);

#endif
