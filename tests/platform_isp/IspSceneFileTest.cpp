// The scene read from its file: the sample scene loads whole, and a bad file
// is refused with the reason, leaving the scene it was given as it was.
#include <gtest/gtest.h>

#include <set>

#include "DeviceRoot.h"
#include "isp_scene_file.h"

namespace {

const char* const kLights = "<light name=\"sky\" colour=\"1,1,1\" levels=\"0:0.1 12:1\"/>";

std::string scene(const std::string& p_strInner,
                  const std::string& p_strAttrs = " airlight=\"sky\"") {
    return "<scene" + p_strAttrs + ">" + kLights + p_strInner + "</scene>";
}

TEST(IspSceneFileTest, TheSampleSceneHasEveryZoneThePictureNames) {
    isp_picture::Scene stScene;
    std::string strError;
    ASSERT_TRUE(isp_picture::loadSceneFile(std::string(SENSOR_SAMPLE_DEVICE_DIR) + "/sim/scene.xml",
                                           stScene, strError))
        << strError;
    std::set<std::string> setZones;
    int nGrey = 0;
    for (const isp_picture::Region& r : stScene.regions) {
        setZones.insert(r.zone);
        nGrey += r.grey;
    }
    for (const char* szZone : {"window", "wall", "marker", "wedge", "near", "middle", "far",
                               "distance", "neutral_5", "white", "black"})
        EXPECT_TRUE(setZones.count(szZone)) << szZone;
    EXPECT_EQ(nGrey, 4) << "the chart's four neutral patches";
    EXPECT_EQ(stScene.lights[stScene.airlight].name, "sky");
}

struct BadScene {
    const char* name;
    std::string text;
    const char* reason;  // a part of the error
};

TEST(IspSceneFileTest, ABadSceneIsRefusedWithItsReason) {
    const BadScene kBad[] = {
        {"root", "<sensor/>", "the root is not <scene>"},
        {"no airlight", scene("<region zone=\"a\" light=\"sky\"/>", ""), "airlight"},
        {"unknown light", scene("<region zone=\"a\" light=\"moon\"/>"), "unknown light \"moon\""},
        {"no zone", scene("<region light=\"sky\"/>"), "needs a zone"},
        {"outside", scene("<region zone=\"a\" light=\"sky\" x=\"1.5\"/>"), "x=\"1.5\""},
        {"colour", scene("<region zone=\"a\" light=\"sky\" colour=\"1,2\"/>"), "three numbers"},
        {"colour range", scene("<region zone=\"a\" light=\"sky\" colour=\"1,2,300\"/>"),
         "three numbers"},
        {"depth", scene("<region zone=\"a\" light=\"sky\" depth=\"deep\"/>"),
         "near, middle or far"},
        {"levels fall",
         "<scene airlight=\"sky\"><light name=\"sky\" levels=\"12:1 6:0\"/>"
         "<region zone=\"a\" light=\"sky\"/></scene>",
         "rising hours"},
        {"twice the light",
         "<scene airlight=\"sky\">" + std::string(kLights) + kLights +
             "<region zone=\"a\" light=\"sky\"/></scene>",
         "a name of its own"},
        {"no region", scene(""), "1 to 200 regions"},
        {"not XML", "<scene", ""},
    };
    DeviceRoot root;
    for (const BadScene& bad : kBad) {
        root.write("/sim/scene.xml", bad.text);
        isp_picture::Scene stScene;
        stScene.focusSharp = 1234;
        std::string strError;
        EXPECT_FALSE(isp_picture::loadSceneFile(root.path("/sim/scene.xml"), stScene, strError))
            << bad.name;
        EXPECT_NE(strError.find(bad.reason), std::string::npos) << bad.name << ": " << strError;
        EXPECT_NE(strError.find("scene.xml: "), std::string::npos) << bad.name << ": " << strError;
        EXPECT_EQ(stScene.focusSharp, 1234) << bad.name << ": the scene given stays as it was";
        EXPECT_TRUE(stScene.regions.empty()) << bad.name;
    }
}

}  // namespace
