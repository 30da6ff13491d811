// What a start does with the flash it finds, row by row: the reset mark, the
// layout, the stored version and one scheme file's fit against every step.
#include <gtest/gtest.h>

#include <ostream>

#include "controller/BootPlan.h"

namespace {

const char* const kMarks[] = {"absent", "set", "foreign"};
const char* const kVersions[] = {"match", "first start", "unread", "not a version", "other"};
const char* const kFiles[] = {"unnamed",     "missing",       "exact",
                              "other shape", "no layout key", "unreadable"};

// What the start finds; bWritten: whether a factory file's write holds.
struct Found {
    ResetMark eMark;
    bool bLayout;
    VersionState eVersion;
    SchemeFileState eFile;
    bool bWritten;
};

struct Does {
    bool bWrites;
    bool bFinishReset;
    bool bDropMark;
    bool bLoadFiles;
    VersionStep eVersion;
    SchemeStep eScheme;
    bool bClearsMark;  // with this file the only scheme's
};

struct PlanCase {
    Found in;
    Does out;
};

std::ostream& operator<<(std::ostream& os, const PlanCase& c) {
    return os << "mark " << kMarks[(int)c.in.eMark] << ", "
              << (c.in.bLayout ? "layout" : "no layout") << ", version "
              << kVersions[(int)c.in.eVersion] << ", file " << kFiles[(int)c.in.eFile]
              << (c.in.bWritten ? "" : ", writes fail");
}

using RM = ResetMark;
using VS = VersionState;
using FS = SchemeFileState;
using V = VersionStep;
using S = SchemeStep;

// {mark, layout, version, file, write holds}, {writes, finish reset, drop mark,
// load files, version step, scheme step, mark cleared}
const PlanCase kCases[] = {
    // An ordinary start keeps what it finds.
    {{RM::Absent, true, VS::Match, FS::Exact, true},
     {true, false, false, true, V::Keep, S::Keep, false}},
    {{RM::Absent, true, VS::Match, FS::OtherShape, true},
     {true, false, false, true, V::Keep, S::KeepReported, false}},
    {{RM::Absent, true, VS::Match, FS::Unreadable, true},
     {true, false, false, true, V::Keep, S::KeepUnread, false}},
    {{RM::Absent, true, VS::Match, FS::NoLayoutKey, true},
     {true, false, false, true, V::Keep, S::Rebuild, false}},
    {{RM::Absent, true, VS::Match, FS::Unnamed, true},
     {true, false, false, true, V::Keep, S::Factory, false}},
    // The version: a damaged one keeps the schemes, another layout's removes them.
    {{RM::Absent, true, VS::FirstStart, FS::Missing, true},
     {true, false, false, true, V::RemoveSchemes, S::Write, false}},
    {{RM::Absent, true, VS::Other, FS::Missing, true},
     {true, false, false, true, V::RemoveSchemes, S::Write, false}},
    {{RM::Absent, true, VS::Unread, FS::Exact, true},
     {true, false, false, true, V::KeepSchemes, S::Keep, false}},
    {{RM::Absent, true, VS::NotAVersion, FS::Exact, true},
     {true, false, false, true, V::KeepSchemes, S::Keep, false}},
    // Without a layout nothing is written or removed, and the version is not looked at.
    {{RM::Absent, false, VS::Other, FS::Missing, true},
     {false, false, false, true, V::Keep, S::Factory, false}},
    {{RM::Absent, false, VS::Match, FS::NoLayoutKey, true},
     {false, false, false, true, V::Keep, S::Factory, false}},
    {{RM::Absent, false, VS::Unread, FS::Unreadable, true},
     {false, false, false, true, V::Keep, S::KeepUnread, false}},
    // A cut reset is finished, and its mark goes only once every factory file is in place.
    {{RM::Set, true, VS::Match, FS::Missing, true},
     {true, true, false, true, V::Keep, S::Write, true}},
    {{RM::Set, true, VS::Match, FS::Missing, false},
     {true, true, false, true, V::Keep, S::Write, false}},
    {{RM::Set, true, VS::Match, FS::Unreadable, true},
     {true, true, false, true, V::Keep, S::KeepUnread, false}},
    {{RM::Set, true, VS::Match, FS::Unnamed, true},
     {true, true, false, true, V::Keep, S::Factory, false}},
    {{RM::Set, true, VS::FirstStart, FS::Missing, true},
     {true, true, false, true, V::RemoveSchemes, S::Write, true}},
    // Without a layout a cut reset is neither finished nor its files taken for the user's.
    {{RM::Set, false, VS::Match, FS::Exact, true},
     {false, false, false, false, V::Keep, S::Keep, false}},
    // Anything else at the mark's name is reported and never obeyed.
    {{RM::Foreign, true, VS::Match, FS::Exact, true},
     {true, false, true, true, V::Keep, S::Keep, false}},
    {{RM::Foreign, true, VS::Match, FS::Missing, true},
     {true, false, true, true, V::Keep, S::Write, false}},
    {{RM::Foreign, false, VS::Match, FS::Exact, true},
     {false, false, true, true, V::Keep, S::Keep, false}},
};

class BootPlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(BootPlanTest, FindingsGiveTheSteps) {
    const PlanCase& c = GetParam();
    const BootPlan stPlan = planBoot({c.in.eMark, c.in.bLayout});
    EXPECT_EQ(c.out.bWrites, stPlan.bWrites) << c;
    EXPECT_EQ(c.out.bFinishReset, stPlan.bFinishReset) << c;
    EXPECT_EQ(c.out.bDropMark, stPlan.bDropMark) << c;
    EXPECT_EQ(c.out.bLoadFiles, stPlan.bLoadFiles) << c;
    EXPECT_EQ(c.out.eVersion, stPlan.versionStep(c.in.eVersion)) << c;
    const SchemeStep eStep = stPlan.schemeStep(c.in.eFile);
    EXPECT_EQ(c.out.eScheme, eStep) << c;
    // As init finds it: the file read (or not), and its write holding (or not).
    const bool bWhole = stPlan.bLoadFiles && BootPlan::leavesWhole(eStep, c.in.bWritten);
    EXPECT_EQ(c.out.bClearsMark, stPlan.clearsMark(bWhole)) << c;
}

INSTANTIATE_TEST_SUITE_P(Rows, BootPlanTest, ::testing::ValuesIn(kCases));

}  // namespace
