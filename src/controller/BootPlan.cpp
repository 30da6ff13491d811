#include "controller/BootPlan.h"

BootPlan planBoot(const BootFindings& p_stFound) {
    const bool bPending = ResetMark::Set == p_stFound.eMark;
    BootPlan stPlan;
    // A style that was not read whole would rebuild the schemes from a wrong factory set.
    stPlan.bWrites = p_stFound.bLayout;
    stPlan.bFinishReset = bPending && p_stFound.bLayout;
    stPlan.bDropMark = ResetMark::Foreign == p_stFound.eMark;
    // The files of a cut reset are no longer the user's, even where this start cannot finish it.
    stPlan.bLoadFiles = !bPending || p_stFound.bLayout;
    return stPlan;
}

VersionStep BootPlan::versionStep(VersionState p_eState) const {
    if (!bWrites) return VersionStep::Keep;
    switch (p_eState) {
        case VersionState::Match:
            return VersionStep::Keep;
        // A damaged version file says nothing about the layout; the files say it themselves.
        case VersionState::Unread:
        case VersionState::NotAVersion:
            return VersionStep::KeepSchemes;
        case VersionState::FirstStart:
        case VersionState::Other:
            break;
    }
    return VersionStep::RemoveSchemes;
}

SchemeStep BootPlan::schemeStep(SchemeFileState p_eState) const {
    switch (p_eState) {
        case SchemeFileState::Exact:
            return SchemeStep::Keep;
        case SchemeFileState::OtherShape:
            return SchemeStep::KeepReported;
        // A file that may hold the user's values is never rebuilt on a failed read.
        case SchemeFileState::Unreadable:
            return SchemeStep::KeepUnread;
        case SchemeFileState::Missing:
            return bWrites ? SchemeStep::Write : SchemeStep::Factory;
        // Nothing in it belongs to this layout: it counts as missing.
        case SchemeFileState::NoLayoutKey:
            return bWrites ? SchemeStep::Rebuild : SchemeStep::Factory;
        case SchemeFileState::Unnamed:
            break;
    }
    return SchemeStep::Factory;
}

bool BootPlan::leavesWhole(SchemeStep p_eStep, bool p_bWritten) {
    switch (p_eStep) {
        case SchemeStep::Keep:
        case SchemeStep::KeepReported:
            return true;
        case SchemeStep::Write:
        case SchemeStep::Rebuild:
            return p_bWritten;
        case SchemeStep::KeepUnread:
        case SchemeStep::Factory:
            break;
    }
    return false;
}

bool BootPlan::clearsMark(bool p_bAllWhole) const {
    // Until every factory file is in place, the next start finishes the reset.
    return bFinishReset && p_bAllWhole;
}
