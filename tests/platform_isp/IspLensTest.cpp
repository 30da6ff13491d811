// The simulated lens: positions are clamped and step commands move them.
#include <vector>

#include "IspTest.h"

namespace {

using isp_sim::kFocusMax;
using isp_sim::kFocusMin;
using isp_sim::kZoomMax;
using isp_sim::kZoomMin;

class IspLensTest : public IspTest {};

struct ClampRow {
    uint32_t cmd;
    uint32_t value;
    uint32_t expected;
};
// The rows sit on and just beside the limits 16384 and 31424. Positions are compared as signed
// numbers, so 0x7FFFFFFF is far too high and 0x80000000 far too low.
const ClampRow kClampRows[] = {
    {IA_CMD_MZ_POSITION, 0, kZoomMin},
    {IA_CMD_MZ_POSITION, 16383, kZoomMin},
    {IA_CMD_MZ_POSITION, 16384, 16384},
    {IA_CMD_MZ_POSITION, 20000, 20000},
    {IA_CMD_MZ_POSITION, 31424, 31424},
    {IA_CMD_MZ_POSITION, 31425, kZoomMax},
    {IA_CMD_MZ_POSITION, 0xFFFFFFFF, kZoomMin},  // -1 from the host's int
    {IA_CMD_MZ_POSITION, 0x7FFFFFFF, kZoomMax},
    {IA_CMD_MZ_POSITION, 0x80000000, kZoomMin},
    {IA_CMD_MF_POSITION, 0, 0},
    {IA_CMD_MF_POSITION, 7000, 7000},
    {IA_CMD_MF_POSITION, kFocusMax + 1, kFocusMax},
    {IA_CMD_MF_POSITION, 0xFFFFFFFF, kFocusMin},
};

TEST_F(IspLensTest, PositionsAreClampedToTheLensRange) {
    for (const ClampRow& row : kClampRows) {
        EXPECT_EQ(set(row.cmd, row.value), 0) << row.cmd << " <- " << row.value;
        // The clamping happens in the SET. A GET returns what is stored, as the last test shows
        // with a position outside the range.
        EXPECT_EQ(get(row.cmd), row.expected) << row.cmd << " <- " << row.value;
        EXPECT_EQ(isp_sim::calls().back().words, std::vector<uint32_t>{row.expected})
            << "GET logs the clamped position";
    }
}

struct StepRow {
    uint32_t stepCmd;
    uint32_t start;  // of the position the command moves
    uint32_t expected;
};
// A zoom step is 256 and a focus step is 100. From 16384 zooming in gives 16640; from 31300 it
// would give 31556 and stops at kZoomMax. Focusing nearer from 50 must stop at kFocusMin and not
// wrap below zero.
const StepRow kStepRows[] = {
    {IA_CMD_ZOOM_IN, 16384, 16640},     {IA_CMD_ZOOM_IN, 31300, kZoomMax},
    {IA_CMD_ZOOM_IN, 31424, kZoomMax},  {IA_CMD_ZOOM_IN, 40000, kZoomMax},
    {IA_CMD_ZOOM_OUT, 20000, 19744},    {IA_CMD_ZOOM_OUT, 16500, kZoomMin},
    {IA_CMD_ZOOM_OUT, 16384, kZoomMin}, {IA_CMD_FOCUS_NEAR, 5000, 4900},
    {IA_CMD_FOCUS_NEAR, 50, kFocusMin}, {IA_CMD_FOCUS_NEAR, 0, kFocusMin},
    {IA_CMD_FOCUS_FAR, 5000, 5100},     {IA_CMD_FOCUS_FAR, 9950, kFocusMax},
};

TEST_F(IspLensTest, StepCommandsMoveOneStepWithinTheRange) {
    for (const StepRow& row : kStepRows) {
        bool bZoom = row.stepCmd == IA_CMD_ZOOM_IN || row.stepCmd == IA_CMD_ZOOM_OUT;
        uint32_t posCmd = bZoom ? IA_CMD_MZ_POSITION : IA_CMD_MF_POSITION;
        uint32_t otherCmd = bZoom ? IA_CMD_MF_POSITION : IA_CMD_MZ_POSITION;
        isp_sim::reset();
        // Set through the test control, which does not clamp, so that a row can start at 40000,
        // beyond the range. The reset before it also undoes the last row's move.
        isp_sim::setValue(posCmd, row.start);
        uint32_t otherBefore = isp_sim::value(otherCmd);
        EXPECT_EQ(set(row.stepCmd, 1), 0) << row.stepCmd << " from " << row.start;
        EXPECT_EQ(get(posCmd), row.expected) << row.stepCmd << " from " << row.start;
        // Read without a call, before and after the step, to show that zoom and focus move
        // independently.
        EXPECT_EQ(isp_sim::value(otherCmd), otherBefore) << row.stepCmd << " moved the other axis";
        EXPECT_EQ(isp_sim::value(row.stepCmd), 1u) << "the step command keeps its value";
    }
}

TEST_F(IspLensTest, TestControlSetsAPositionOutsideTheRange) {
    // A replacement library may report a zoom beyond x16; the module must cope.
    isp_sim::setValue(IA_CMD_MZ_POSITION, 40000);
    // The GET must hand on 40000 as it is, neither clamped to kZoomMax nor refused.
    EXPECT_EQ(get(IA_CMD_MZ_POSITION), 40000u);
}

}  // namespace
