// Every stage of the picture shows in the snapshot statistics: a row sets the
// camera up, takes the statistics, changes what the stage reads and takes them
// again; the check compares the two.
#include <math.h>

#include <functional>
#include <limits>

#include "FrameStats.h"
#include "PictureFixture.h"
#include "isp_scene_file.h"

namespace {

using nlohmann::json;

// Checks the simulated picture through numbers instead of stored images. A stage row gives two
// sets of command lines; StageTest runs each on one camera, takes the snapshot statistics after it
// and hands both results to the row's check. SweepTest steps one setting through its values and
// wants a statistic to rise at every step. The day/night test depends on the picture time that
// successive snapshots use up, and the stabilisation test leaves the snapshot path and draws
// frames itself at exact moments.
struct StageRow {
    const char* name;
    std::vector<std::string> before;  // then the first statistics
    std::vector<std::string> then;    // then the second
    std::function<void(const json& a, const json& b)> check;
};

class StageTest : public ::testing::TestWithParam<StageRow> {};

TEST_P(StageTest, ShowsInTheStatistics) {
    const StageRow& row = GetParam();
    // A new camera for each row, so no setting carries over from another.
    PictureCamera cam;
    // Without an open session there is no command object to run the lines on.
    ASSERT_TRUE(cam.opened);
    cam.run(row.before);
    const json a = cam.stats();
    cam.run(row.then);
    const json b = cam.stats();
    // stats() parses without exceptions, so output that is not JSON arrives here as a discarded
    // value.
    ASSERT_FALSE(a.is_discarded() || b.is_discarded());
    // A failed check then prints the whole frame's figures from both sides, not just the two
    // numbers compared.
    SCOPED_TRACE(std::string(row.name) + "\nbefore: " + a["zones"]["frame"].dump() +
                 "\nafter: " + b["zones"]["frame"].dump());
    row.check(a, b);
}

// Manual exposure with a mid gain, so that noise neither clips nor vanishes.
const std::vector<std::string> kNoisy = {
    "set exposure_mode=manual shutter=0 gain=30 nr2d=off nr3d=off"};
// The evening, forced to night so that only the IR lamp lights the room.
const std::vector<std::string> kIrNight = {"clock 22:00",
                                           "set day_night_mode=night ir_mode=manual"};

// An empty first list means the camera as it opens. Where automatic exposure could hide the
// effect, the first list fixes it by hand. The margins ask for a clear change in the right
// direction, not for an exact value.
const StageRow kRows[] = {
    {"SaturationZeroIsColourless",
     {},
     {"set saturation=0"},
     [](const json& a, const json& b) {
         EXPECT_GT(stat(a, "frame", "colourfulness"), 5);
         EXPECT_LT(stat(b, "frame", "colourfulness"), 1);
     }},
    {"NightModeIsColourless",
     {},
     {"set day_night_mode=night"},
     [](const json& a, const json& b) {
         EXPECT_FALSE(a["night"].get<bool>());
         EXPECT_TRUE(b["night"].get<bool>());
         EXPECT_LT(stat(b, "red", "colourfulness"), 1);
     }},
    {"MirrorMovesTheMarkerRight",
     {},
     {"set mirror=horizontal"},
     [](const json& a, const json& b) {
         // Positions run from 0 to 1 across the picture, so a marker at 0.2 has to turn up at 0.8;
         // the height must not change.
         EXPECT_NEAR(stat(b, "marker", "x"), 1 - stat(a, "marker", "x"), 0.02);
         EXPECT_NEAR(stat(b, "marker", "y"), stat(a, "marker", "y"), 0.02);
     }},
    {"FlipMovesTheMarkerDown",
     {},
     {"set mirror=vertical"},
     [](const json& a, const json& b) {
         EXPECT_NEAR(stat(b, "marker", "x"), stat(a, "marker", "x"), 0.02);
         EXPECT_NEAR(stat(b, "marker", "y"), 1 - stat(a, "marker", "y"), 0.03);
     }},
    {"MirrorAndFlipTurnTheMarkerHalfRound",
     {},
     {"set mirror=both"},
     [](const json& a, const json& b) {
         EXPECT_NEAR(stat(b, "marker", "x"), 1 - stat(a, "marker", "x"), 0.02);
         EXPECT_NEAR(stat(b, "marker", "y"), 1 - stat(a, "marker", "y"), 0.03);
     }},
    {"CorridorTurnsTheFloorToTheSide",
     {},
     {"set beaway=on"},
     [](const json& a, const json& b) {
         // A quarter turn: the floor's centre goes from the bottom edge to the right edge and sits
         // halfway up.
         EXPECT_GT(stat(a, "floor", "y"), 0.8);
         EXPECT_GT(stat(b, "floor", "x"), 0.8);
         EXPECT_NEAR(stat(b, "floor", "y"), 0.5, 0.05);
     }},
    {"OffsetMovesThePicture",
     {},
     {"set offset_h=0"},
     [](const json& a, const json& b) {
         EXPECT_GT(stat(b, "marker", "x"), stat(a, "marker", "x") + 0.02);
     }},
    {"RedGainTintsTheGreyRed",
     {"set wb_mode=manual"},
     {"set red_gain=200"},
     [](const json& a, const json& b) {
         // v is the red-difference signal, near 0 on a grey patch, so a rise there is a red tint.
         EXPECT_GT(stat(b, "neutral_5", "v"), stat(a, "neutral_5", "v") + 5);
     }},
    {"BlueGainTintsTheGreyBlue",
     {"set wb_mode=manual"},
     {"set blue_gain=200"},
     [](const json& a, const json& b) {
         // u is the blue-difference signal and rises with blue in the same way.
         EXPECT_GT(stat(b, "neutral_5", "u"), stat(a, "neutral_5", "u") + 5);
     }},
    {"TungstenPresetTurnsDaylightBlue",
     {},
     {"set wb_mode=indoor"},
     [](const json& a, const json& b) {
         // The preset makes up for yellowish lamp light, so a scene lit by daylight comes out too
         // blue.
         EXPECT_GT(stat(b, "neutral_5", "u"), stat(a, "neutral_5", "u") + 5);
     }},
    {"IndoorSceneNeutralisesTheRoomLight",
     {"set scene=outdoor"},
     {"set scene=indoor"},
     [](const json& a, const json& b) {
         // The distance from 0 counts, whichever way the tint leans.
         EXPECT_LT(fabs(stat(b, "neutral_5", "u")), fabs(stat(a, "neutral_5", "u")));
         EXPECT_LT(fabs(stat(b, "neutral_5", "u")), 1.5);
         EXPECT_LT(fabs(stat(b, "neutral_5", "v")), 1.5);
     }},
    {"GainAddsNoise",
     {"set exposure_mode=manual shutter=0 gain=10 nr2d=off nr3d=off"},
     {"set gain=40"},
     [](const json& a, const json& b) {
         // Noise reduction is off and the exposure manual, so nothing makes up for the higher
         // gain.
         EXPECT_GT(stat(b, "neutral_5", "noise"), 1.4 * stat(a, "neutral_5", "noise"));
     }},
    {"SpatialNoiseReductionTakesNoiseOut",
     kNoisy,
     {"set nr2d=on nr2d_mode=manual nr2d_level=100"},
     [](const json& a, const json& b) {
         EXPECT_LT(stat(b, "neutral_5", "noise"), 0.7 * stat(a, "neutral_5", "noise"));
     }},
    {"TemporalNoiseReductionTakesNoiseOut",
     kNoisy,
     {"set nr3d=on nr3d_mode=manual nr3d_level=100"},
     [](const json& a, const json& b) {
         EXPECT_LT(stat(b, "neutral_5", "noise"), 0.7 * stat(a, "neutral_5", "noise"));
     }},
    {"WdrLiftsTheRoomWithoutBurningTheWindow",
     {},
     {"set wdr_mode=digital_wdr wdr_level=80"},
     [](const json& a, const json& b) {
         // The wall has to gain brightness while the window stays short of 255, where detail is
         // lost.
         EXPECT_GT(stat(b, "wall", "mean"), stat(a, "wall", "mean") + 10);
         EXPECT_LT(stat(b, "window", "mean"), 250);
     }},
    {"HighlightCompensationHoldsTheWindowDown",
     {},
     {"set hlc=on hlc_level=100"},
     [](const json& a, const json& b) {
         // Only the highlight may react: the window drops while the wall stays within 3 levels.
         EXPECT_LT(stat(b, "window", "mean"), stat(a, "window", "mean") - 5);
         EXPECT_NEAR(stat(b, "wall", "mean"), stat(a, "wall", "mean"), 3);
     }},
    {"BacklightOnTheFloorBrightens",
     {},
     {"set blc=on blc_area=bottom blc_level=100"},
     [](const json& a, const json& b) {
         EXPECT_GT(stat(b, "floor", "mean"), stat(a, "floor", "mean") + 5);
     }},
    {"MeteringTheWindowDarkens",
     {"set meter_area=lower"},
     {"set meter_area=upper"},
     [](const json& a, const json& b) {
         // Exposure follows the metered part, so metering the bright window darkens the whole
         // frame.
         EXPECT_LT(stat(b, "frame", "mean"), stat(a, "frame", "mean") - 5);
     }},
    {"DefogClearsTheDistance",
     {},
     {"set defog=on defog_level=100"},
     [](const json& a, const json& b) {
         // Haze adds light and washes out colour, so clearing it makes the distance darker and
         // more colourful.
         EXPECT_LT(stat(b, "distance", "mean"), stat(a, "distance", "mean") - 5);
         EXPECT_GT(stat(b, "distance", "colourfulness"), stat(a, "distance", "colourfulness"));
     }},
    {"ShortShutterDarkens",
     {"set exposure_mode=manual gain=0 shutter=0"},
     {"set shutter=6"},
     [](const json& a, const json& b) {
         // With the gain held at 0 the shorter exposure cannot be made up for elsewhere.
         EXPECT_LT(stat(b, "frame", "mean"), stat(a, "frame", "mean") - 40);
     }},
    {"MaxGainBrightensTheEvening",
     {"clock 22:00", "set day_night_mode=day max_gain=0"},
     {"set max_gain=100"},
     [](const json& a, const json& b) {
         // Day mode is forced so that a switch to night cannot interfere. More gain brings more
         // noise along with the light, and both are checked.
         EXPECT_GT(stat(b, "frame", "mean"), stat(a, "frame", "mean") + 10);
         EXPECT_GT(stat(b, "wall", "noise"), stat(a, "wall", "noise"));
     }},
    {"MaxShutterBrightensTheEvening",
     {"clock 22:00", "set day_night_mode=day max_gain=0 max_shutter=6"},
     {"set max_shutter=0"},
     [](const json& a, const json& b) {
         // The gain limit of 0 leaves the shutter as the only way to gather more light.
         EXPECT_GT(stat(b, "frame", "mean"), stat(a, "frame", "mean") + 10);
     }},
    {"FreezeHoldsThePicture",
     {"set freeze=on"},
     {"set brightness=100 mirror=both"},
     [](const json& a, const json& b) {
         // Compared for exact equality, since a held frame is the same frame; brightness would
         // move the mean and the mirror would move the marker.
         EXPECT_EQ(stat(b, "frame", "mean"), stat(a, "frame", "mean"));
         EXPECT_EQ(stat(b, "marker", "x"), stat(a, "marker", "x"));
     }},
    {"FocusAwayBlurs",
     {},
     {"focus 8000"},
     [](const json& a, const json& b) {
         EXPECT_LT(stat(b, "wedge", "sharpness"), 0.7 * stat(a, "wedge", "sharpness"));
     }},
    {"FocusBackSharpens",
     {"focus 8000"},
     {"focus 5000"},
     [](const json& a, const json& b) {
         // The reverse of the row above: it starts out of focus and has to win the sharpness back.
         EXPECT_GT(stat(b, "wedge", "sharpness"), 1.4 * stat(a, "wedge", "sharpness"));
     }},
    {"ZoomNarrowsTheView",
     {},
     {"zoom 20000"},
     [](const json& a, const json& b) {
         EXPECT_FALSE(isnan(stat(a, "marker", "mean")));
         // stat() gives NaN for a zone that does not show, so this says the marker has left the
         // view.
         EXPECT_TRUE(isnan(stat(b, "marker", "mean")));
         // More than four times the pixels means that the wedge has more than doubled in width and
         // height.
         EXPECT_GT(stat(b, "wedge", "pixels"), 4 * stat(a, "wedge", "pixels"));
     }},
    {"SmartIrKeepsTheNearObjectFromBurning",
     {"clock 22:00", "set day_night_mode=night ir_mode=manual ir_near=100"},
     {"set ir_mode=smart ir_near_auto=100"},
     [](const json& a, const json& b) {
         // First makes sure that the near object really is close to white, or the drop below would
         // prove little.
         EXPECT_GT(stat(a, "near", "mean"), 235);
         EXPECT_LT(stat(b, "near", "mean"), stat(a, "near", "mean") - 15);
     }},
    {"IrFarLightsTheFarZone",
     {"clock 22:00", "set day_night_mode=night ir_mode=manual ir_far=0"},
     {"set ir_far=100"},
     [](const json& a, const json& b) {
         EXPECT_GT(stat(b, "far", "mean"), stat(a, "far", "mean") + 10);
     }},
};

INSTANTIATE_TEST_SUITE_P(Stages, StageTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<StageRow>& p_info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, and each must be unique, so a new row has to be named
                             // accordingly.
                             return std::string(p_info.param.name);
                         });

// A slider moves its statistic one way over its whole range.
struct SweepRow {
    const char* key;
    // Listed in the order in which the statistic has to rise.
    std::vector<int> values;
    std::function<double(const json&)> measure;
};

class SweepTest : public ::testing::TestWithParam<SweepRow> {};

TEST_P(SweepTest, RisesOverItsRange) {
    const SweepRow& row = GetParam();
    // One camera serves the whole sweep, so each value is set on top of the one before.
    PictureCamera cam;
    ASSERT_TRUE(cam.opened);
    // Lower than any statistic here, so the first value passes as long as it was measured at all.
    double dLast = -1e9;
    for (int nValue : row.values) {
        cam.run({"set " + std::string(row.key) + "=" + std::to_string(nValue)});
        const double d = row.measure(cam.stats());
        // Strictly greater: a setting that does nothing between two steps fails, and so does NaN
        // from a zone that does not show.
        EXPECT_GT(d, dLast) << row.key << "=" << nValue;
        dLast = d;
    }
}

// Contrast is measured as the gap between the white and the black patch, because it pushes them
// apart, and a mean could stay where it is.
const SweepRow kSweeps[] = {
    {"brightness", {0, 25, 50, 75, 100}, [](const json& s) { return stat(s, "frame", "mean"); }},
    {"contrast",
     {0, 25, 50, 75, 100},
     [](const json& s) { return stat(s, "white", "mean") - stat(s, "black", "mean"); }},
    {"saturation",
     {0, 25, 50, 75, 100},
     [](const json& s) { return stat(s, "frame", "colourfulness"); }},
    {"sharpness",
     {0, 25, 50, 75, 100},
     [](const json& s) { return stat(s, "wedge", "sharpness"); }},
    {"gamma", {0, 1, 2}, [](const json& s) { return stat(s, "neutral_5", "mean"); }},
};

INSTANTIATE_TEST_SUITE_P(Sliders, SweepTest, ::testing::ValuesIn(kSweeps),
                         [](const ::testing::TestParamInfo<SweepRow>& p_info) {
                             // The setting's key doubles as the test name, so a key can have only
                             // one row.
                             return std::string(p_info.param.key);
                         });

// At 22:00 the automatic day/night mode turns monochrome once the level has
// stayed below its threshold for the switch delay, not before.
TEST(DayNightTest, EveningTurnsMonochromeAfterTheDelay) {
    PictureCamera cam;
    ASSERT_TRUE(cam.opened);
    // The delay is 5 s and a snapshot uses 3 s, so the first one falls before the switch and the
    // second after it. Any snapshot added in between would upset this.
    cam.run({"set day_night_mode=auto switch_delay=5", "clock 22:00"});
    const json early = cam.stats();  // 3 s of frames: within the delay
    // The level is already low, so it is the delay alone that still keeps the colour.
    EXPECT_LT(early["level"].get<int>(), 30);
    EXPECT_FALSE(early["night"].get<bool>());
    EXPECT_GT(stat(early, "frame", "colourfulness"), 1);
    const json late = cam.stats();  // 6 s: past it
    EXPECT_TRUE(late["night"].get<bool>());
    EXPECT_LT(stat(late, "frame", "colourfulness"), 1);
    std::ostringstream out, err;
    // The switch must also show in the camera's status, not just in the snapshot's figures.
    cam.commands->run("status", out, err);
    EXPECT_NE(out.str().find("day/night mode 1"), std::string::npos) << out.str();
}

// The mount shakes; stabilisation holds the marker still. Frames are drawn at
// chosen moments, a quarter and three quarters into the shake's period, where
// it leans furthest each way.
TEST(StabilisationTest, HoldsTheMarkerStill) {
    for (const char* szSwitch : {"off", "on"}) {
        PictureCamera cam;
        ASSERT_TRUE(cam.opened);
        // The renderer below gets only the scene and a size, so this setting reaches it through
        // the simulation's shared state, not through an argument.
        cam.run({std::string("set anti_shake=") + szSwitch + " anti_shake_level=100"});
        auto pScene = std::make_shared<isp_picture::Scene>();
        std::string strError;
        ASSERT_TRUE(
            isp_picture::loadSceneFile(cam.session.root() + "/sim/scene.xml", *pScene, strError))
            << strError;
        isp_picture::Renderer objRenderer(pScene, 1280, 720);
        // Carried from the first frame to the second, as the renderer takes the day/night state
        // from its caller.
        isp_picture::DayNight objDayNight;
        // NaN until the marker is found, so that a frame without it fails either check.
        double x[2] = {std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::quiet_NaN()};
        for (int i = 0; i < 2; ++i) {
            isp_picture::Image stFrame;
            // The factor is 0.25 for the first frame and 0.75 for the second, while the time of
            // day stays at noon, so only the shake differs.
            objRenderer.render({12 * 3600.0, pScene->shakePeriod * (0.25 + 0.5 * i)}, objDayNight,
                               stFrame);
            for (const isp_picture::ZoneStats& z :
                 isp_picture::frameStats(stFrame, objRenderer.zoneMap(), objRenderer.zoneNames()))
                if (z.zone == "marker") x[i] = z.x;
        }
        // x is a fraction of the width, so 4.0 / 1280 is four pixels. With stabilisation on, the
        // two positions must be identical, not merely close.
        if (std::string(szSwitch) == "off")
            EXPECT_GT(fabs(x[0] - x[1]), 4.0 / 1280) << "the shake shows";
        else
            EXPECT_EQ(x[0], x[1]) << "stabilisation holds it";
    }
}

}  // namespace
