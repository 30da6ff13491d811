// Boots whose layout comes out different or could not be derived: the saved
// schemes stay on flash byte for byte, and a boot with the cause mended shows them.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "FolderMount.h"
#include "GThread.h"
#include "ScenarioTest.h"

namespace fs = std::filesystem;

namespace {

const char kStyle[] = "/hd1/moduleConfig/sensorConfig/style/Style.xml";
const char kDiversity[] = "/hd1/moduleConfig/sensorConfig/styleDiversity/StyleDiversity.xml";
const char kMachine[] = "/mnt/mtd/code/factory_setting/machineinfo.ini";

// spoil runs after the saved files have been recorded and may return null when no mount is needed.
// A null detail keeps the sample's text. noLayout adds the demand that flush refuses to write; the
// other rows do not try a flush.
struct LayoutLoss {
    const char* name;
    // Spoils the device for one boot; gives a mount that must live through it.
    std::function<std::unique_ptr<FolderMount>(const DeviceRoot&)> spoil;
    // A detail text for the spoilt boot instead of the sample's.
    const char* detail;
    // The style could not be read whole: nothing may be written, flush included.
    bool noLayout;
};

void PrintTo(const LayoutLoss& p_stCase, std::ostream* p_pOut) { *p_pOut << p_stCase.name; }

// Maps each file name to its bytes, so one comparison catches a changed scheme, a missing file and
// an extra one such as a leftover temporary file. The map also removes the dependence on the order
// in which the folder is listed.
std::map<std::string, std::string> configFiles(const DeviceRoot& p_objRoot) {
    std::map<std::string, std::string> mapFiles;
    for (const auto& objEntry : fs::directory_iterator(p_objRoot.path("/mnt/mtd/code/config_file")))
        mapFiles[objEntry.path().filename().string()] =
            p_objRoot.read("/mnt/mtd/code/config_file/" + objEntry.path().filename().string());
    return mapFiles;
}

class LayoutLossTest : public ScenarioTest, public ::testing::WithParamInterface<LayoutLoss> {};

// Boots twice on the same flash: once with the device spoilt, when the config folder must not
// change by a byte, and once with the originals put back, when every saved value must be shown
// again.
TEST_P(LayoutLossTest, SavedSchemesOutliveTheBoot) {
    const LayoutLoss& c = GetParam();
    createFiles(4);
    std::vector<std::vector<KeyVal>> vecSaved;
    for (int i = 0; i < 4; ++i) {
        vecSaved.push_back(schemeFile(i));
        // The first five entries stay as created. The others grow by 1 for scheme 0, 2 for scheme
        // 1 and up to 4 for scheme 3, so values replaced by the created ones, or a scheme loaded
        // in another's place, can be noticed.
        for (size_t k = 5; k < vecSaved[i].size(); ++k) vecSaved[i][k].value += 1 + (u32)i;
        writeSchemeFile(i, vecSaved[i]);
    }
    const std::map<std::string, std::string> mapBefore = configFiles(*root);
    // The three texts must be read before spoil runs, because it may delete or cut the files they
    // come from.
    const std::string strStyle = root->read(kStyle);
    const std::string strDiversity = root->read(kDiversity);
    const std::string strMachine = root->read(kMachine);
    root->remove("/mnt/mtd/log/SensorError.log");

    {
        // The mount has to outlast init, flush and uinit, as each of them may write. It ends with
        // this block, so the comparison after it sees the folders without it.
        std::unique_ptr<FolderMount> pMount = c.spoil(*root);
        if (pMount && !pMount->mounted()) GTEST_SKIP() << "no right to mount a tmpfs";
        ctrl = std::make_unique<ISensorController>();
        ModuleConfigure objConf = module(4);
        if (c.detail) objConf.setDetail(c.detail);
        // init must succeed even when no layout can be derived: the loss shows in the log and in
        // flush, not in a camera that fails to start.
        ASSERT_TRUE(ctrl->init(objConf));
        ASSERT_TRUE(peer().thread()->stop());
        if (c.detail) {
            // Guards the case itself: if the other detail text gave a layout of the same size, the
            // boot would not be testing a changed layout.
            ASSERT_NE(vecSaved[0].size(), factory().size()) << "the layout changed";
        }
        if (c.noLayout) {
            ASSERT_TRUE(ctrl->setParamMode(0));
            // No parameter is changed before the flush. It must still fail, so an unchanged row is
            // no reason to report success.
            ASSERT_TRUE(ctrl->setParamScheme(1));
            EXPECT_NE(0, ctrl->flush()) << "a row of this layout would overwrite the saved keys";
            EXPECT_NE(std::string::npos, errorLog().find("[sensor assert]")) << errorLog();
        }
        ctrl->uinit();
    }
    EXPECT_EQ(mapBefore, configFiles(*root));

    // All three files are written back whatever the case spoilt; for an untouched one this writes
    // the same bytes again.
    root->write(kStyle, strStyle);
    root->write(kDiversity, strDiversity);
    root->write(kMachine, strMachine);
    // Needed after the case that removes the merge folder; where the folder still exists,
    // create_directories does nothing and reports no error.
    fs::create_directories(root->path("/tmp"));
    start(4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(vecSaved[i], row(i)) << "scheme " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Boots, LayoutLossTest,
    ::testing::Values(LayoutLoss{"style_missing",
                                 [](const DeviceRoot& d) {
                                     d.remove(kStyle);
                                     return nullptr;
                                 },
                                 nullptr, true},
                      LayoutLoss{"style_cut_short",
                                 [](const DeviceRoot& d) {
                                     const std::string strStyle = d.read(kStyle);
                                     // Keeps the first third, for example 1000 of 3000 bytes. The
                                     // root element is never closed, so the file is there and
                                     // readable but is not well-formed XML.
                                     d.write(kStyle, strStyle.substr(0, strStyle.size() / 3));
                                     return nullptr;
                                 },
                                 nullptr, true},
                      // Without its rules the style is still the product's; the layout differs.
                      LayoutLoss{"rules_missing",
                                 [](const DeviceRoot& d) {
                                     d.remove(kDiversity);
                                     return nullptr;
                                 },
                                 nullptr, false},
                      LayoutLoss{"machine_information_missing",
                                 [](const DeviceRoot& d) {
                                     // The style file is intact here, yet noLayout is true:
                                     // without the machine information the layout counts as not
                                     // derived, and flush must refuse just as it does for a
                                     // missing style.
                                     d.remove(kMachine);
                                     return nullptr;
                                 },
                                 nullptr, true},
                      LayoutLoss{"merge_folder_missing",
                                 [](const DeviceRoot& d) {
                                     // This is the /tmp inside the device root, not the host's.
                                     // Losing the place for the merged style is not treated as
                                     // losing the layout, so noLayout is false and only the saved
                                     // files are compared.
                                     fs::remove_all(d.path("/tmp"));
                                     return nullptr;
                                 },
                                 nullptr, false},
                      LayoutLoss{"merge_folder_full",
                                 [](const DeviceRoot& d) {
                                     return std::make_unique<FolderMount>(d.path("/tmp"),
                                                                          FolderMount::Full);
                                 },
                                 nullptr, false},
                      // The rules drop the lens and infrared settings from the layout.
                      LayoutLoss{"detail_without_lens_and_ir",
                                 [](const DeviceRoot&) { return nullptr; }, "(max_scheme=4)(wdr=2)",
                                 false}),
    [](const ::testing::TestParamInfo<LayoutLoss>& info) { return std::string(info.param.name); });

}  // namespace
