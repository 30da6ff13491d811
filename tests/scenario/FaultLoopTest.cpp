// Fault injection at every file call of a flush, a first start, a start with
// saved schemes, a factory reset and a version write: after each fault a new start finds every
// scheme as it was before the call or as the call made it, never short or mixed, and the call
// reported the failure.
#include <errno.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <iostream>

#include "GThread.h"
#include "ScenarioTest.h"
#include "SensorFile.h"

namespace {

const char kFolder[] = "/mnt/mtd/code/config_file/";
const int kSchemes = 4;

struct Kind {
    const char* name;
    host_sim::FileFault fault;
    int err;
};

const Kind kKinds[] = {
    {"EIO once", host_sim::FileFault::Once, EIO},
    {"ENOSPC once", host_sim::FileFault::Once, ENOSPC},
    {"EIO from then on", host_sim::FileFault::FromThenOn, EIO},
    {"power cut", host_sim::FileFault::PowerCut, EIO},
};

enum class Op { Flush, FirstStart, Start, Reset, VersionWrite };

struct OpCase {
    const char* name;
    Op op;
};

void PrintTo(const OpCase& p_stCase, std::ostream* p_pOut) { *p_pOut << p_stCase.name; }

using Rows = std::vector<std::vector<KeyVal>>;

class FaultLoopTest : public ScenarioTest, public ::testing::WithParamInterface<OpCase> {
  protected:
    // A fresh sample camera; its scheme files and what the call may leave.
    void prepare(Op p_eOp) {
        freshRoot();
        if (Op::FirstStart == p_eOp) {
            if (m_rowsNew.empty()) {
                start(kSchemes);
                m_rowsNew = currentRows();
                m_rowsOld = m_rowsNew;  // no file before: the next start makes the same
                stop();
                freshRoot();
            }
            return;
        }
        createUserFiles(kSchemes);
        start(kSchemes);
        m_rowsOld = currentRows();
        m_rowsNew = m_rowsOld;
        if (Op::Flush == p_eOp) {
            ASSERT_TRUE(ctrl->setParamMode(0));
            ASSERT_TRUE(ctrl->setParamScheme(1));
            m_nKey = plainKeys().at(0);
            ASSERT_EQ(0, ctrl->setParameter((int)m_nKey, (int)valueOf(row(1), m_nKey) + 1, true));
            m_rowsNew[1] = row(1);
        }
        if (Op::Reset == p_eOp) {
            std::vector<KeyVal> vecFactory = factory();
            for (int i = 0; i < kSchemes; ++i) {
                vecFactory[0].value = 0 == i ? 1 : 0;
                m_rowsNew[i] = vecFactory;
            }
        }
        if (Op::VersionWrite == p_eOp || Op::Start == p_eOp) stop();
    }

    // The call under the fault; true when it reported the failure it met.
    bool run(Op p_eOp) {
        root->remove("/mnt/mtd/log/SensorError.log");
        bool bReported = false;
        switch (p_eOp) {
            case Op::Flush:
                bReported = 0 != ctrl->flush();
                break;
            case Op::FirstStart:
            case Op::Start:
                start(kSchemes);
                break;
            case Op::Reset:
                bReported = !ctrl->resetParameters();
                break;
            case Op::VersionWrite:
                bReported = 0 != setVersion(8);
                break;
        }
        return bReported || (Op::VersionWrite != p_eOp &&
                             std::string::npos != errorLog().find("[sensor assert]"));
    }

    // A new start on the same flash: the schemes lost, short or mixed.
    int lostSchemes(Op p_eOp) {
        stop();
        start(kSchemes);
        const Rows rowsNow = currentRows();
        int nLost = 0;
        int nOld = 0, nNew = 0;
        for (int i = 0; i < kSchemes; ++i) {
            const bool bOld = rowsNow[i] == m_rowsOld[i];
            const bool bNew = rowsNow[i] == m_rowsNew[i];
            nOld += bOld;
            nNew += bNew;
            const bool bWhole = schemeFile(i).size() == factory().size() &&
                                root->read(schemePath(i)).size() % sizeof(KeyVal) == 0;
            if ((!bOld && !bNew) || !bWhole) ++nLost;
        }
        // A reset is all or nothing.
        if (Op::Reset == p_eOp && nOld != kSchemes && nNew != kSchemes) nLost += kSchemes;
        stop();
        return nLost;
    }

    Rows currentRows() {
        Rows rows;
        for (int i = 0; i < kSchemes; ++i) rows.push_back(row(i));
        return rows;
    }

    Rows m_rowsOld, m_rowsNew;
    u32 m_nKey = 0;
};

TEST_P(FaultLoopTest, EverySchemeIsOldOrNewAfterAFaultAtAnyFileCall) {
    const Op eOp = GetParam().op;
    uint64_t nTried = 0, nInjected = 0, nUnreported = 0;
    int nLost = 0;
    for (const Kind& k : kKinds) {
        for (uint64_t n = 1;; ++n) {
            SCOPED_TRACE(std::string(k.name) + " at call " + std::to_string(n));
            prepare(eOp);
            ASSERT_FALSE(HasFatalFailure());
            host_sim::injectFileFault(root->dir() + kFolder, n, k.fault, k.err);
            const bool bReported = run(eOp);
            const bool bHit = host_sim::fileFaultHit();
            // Opening a file that is not there fails all the same, and is no failure.
            const bool bMetNothing = host_sim::fileFaultOnMissingFile();
            if (host_sim::FileFault::PowerCut == k.fault)
                host_sim::restorePower();
            else
                host_sim::injectFileFault("", 0, host_sim::FileFault::Once);
            ++nTried;
            if (!bHit) break;
            ++nInjected;
            if (!bReported && !bMetNothing) {
                ++nUnreported;
                ADD_FAILURE() << "the failure went unreported";
            }
            const int nLostHere = lostSchemes(eOp);
            EXPECT_EQ(0, nLostHere);
            nLost += nLostHere;
        }
    }
    std::cout << GetParam().name << ": calls tried " << nTried << ", faults injected " << nInjected
              << ", unreported " << nUnreported << ", schemes lost " << nLost << std::endl;
    RecordProperty("faults_injected", (int)nInjected);
    RecordProperty("schemes_lost", nLost);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, FaultLoopTest,
    ::testing::Values(OpCase{"flush", Op::Flush}, OpCase{"first_start", Op::FirstStart},
                      OpCase{"start", Op::Start}, OpCase{"factory_reset", Op::Reset},
                      OpCase{"version_write", Op::VersionWrite}),
    [](const ::testing::TestParamInfo<OpCase>& info) { return std::string(info.param.name); });

}  // namespace
