// The UI language table as sensorctl fills it, read back through the module.
#include <gtest/gtest.h>

#include "DeviceRoot.h"
#include "SensorctlSession.h"
#include "sensor.h"

namespace {

// Each test gets a fresh root and session, so files removed in one don't affect another. The
// session is declared after the root and so is destroyed before it. Opening is a separate call
// rather than SetUp, so that a test can change the files first.
class LangTableTest : public ::testing::Test {
  protected:
    void open() {
        openSensorctlSession(session, root.dir());
        ASSERT_FALSE(HasFailure());
    }
    DeviceRoot root{DeviceRoot::Sample};
    sensorctl::Session session;
};

TEST_F(LangTableTest, HeldIdGivesItsTextsAndAnUnheldOneTheFirstRecords) {
    open();
    ISensorController& objCtrl = session.controller();
    const std::string strLang = std::string(sensorctl::kLanguageDir);
    EXPECT_EQ(root.read(strLang + "/zh-CN.lang"), objCtrl.getUILanguageFile(2));
    EXPECT_EQ(root.read(strLang + "/zh-CN.common"), objCtrl.getUICommonFile(2));
    EXPECT_EQ(root.read(strLang + "/en.lang"), objCtrl.getUILanguageFile(1));
    // English has the lowest id, so it is the first record.
    EXPECT_EQ(root.read(strLang + "/en.lang"), objCtrl.getUILanguageFile(7));
    EXPECT_EQ(root.read(strLang + "/en.common"), objCtrl.getUICommonFile(-1));
    // A language's two texts share one record, so four files count as two.
    EXPECT_EQ(2u, g_stSysConf.nLanguageSum);
}

// --lang and the page ask by id or by language tag; a tag finds the nearest language held.
TEST_F(LangTableTest, ATagFindsTheNearestLanguageHeld) {
    open();
    struct Case {
        const char* asked;
        const char* found;  // its tag; null for none
    };
    // Case is ignored, "_" counts as "-", and another region falls back to the same language, so
    // "zh-TW" finds "zh-CN". Digits are taken as an id. The language part must match whole: "e"
    // does not find "en".
    for (const Case& c : {Case{"zh-CN", "zh-CN"}, Case{"zh", "zh-CN"}, Case{"ZH-cn", "zh-CN"},
                          Case{"zh-TW", "zh-CN"}, Case{"zh_CN", "zh-CN"}, Case{"en-US", "en"},
                          Case{"en", "en"}, Case{"2", "zh-CN"}, Case{"1", "en"},
                          Case{"fr", nullptr}, Case{"", nullptr}, Case{"e", nullptr}}) {
        const sensorctl::LanguageEntry* pEntry = session.languages().match(c.asked);
        // A null entry becomes "none", so found and not found compare as plain strings.
        EXPECT_EQ(pEntry ? pEntry->tag : std::string("none"), c.found ? c.found : "none")
            << c.asked;
    }
    EXPECT_EQ("en (1), zh-CN (2)", session.languages().listed());
}

// The files go before the session opens, so the table is never filled. With no first record to
// fall back on, every id gets an empty text.
TEST_F(LangTableTest, NoFilesAtAllGiveEmptyTexts) {
    for (const char* szName : {"en.lang", "en.common", "zh-CN.lang", "zh-CN.common"})
        root.remove(std::string(sensorctl::kLanguageDir) + "/" + szName);
    open();
    EXPECT_TRUE(session.languages().languages().empty());
    EXPECT_EQ(0u, g_stSysConf.nLanguageSum);
    EXPECT_EQ("", session.controller().getUILanguageFile(1));
    EXPECT_EQ("", session.controller().getUICommonFile(0));
}

TEST_F(LangTableTest, AFactoryResetEmptiesTheTableAndTheHostFillsItAgain) {
    open();
    ISensorController& objCtrl = session.controller();
    // The text is copied now, since the reset empties the table it came from.
    const std::string strZh = objCtrl.getUILanguageFile(2);
    ASSERT_TRUE(objCtrl.resetParameters());
    // An empty answer, not the English text, shows that the whole table is gone and not just this
    // record.
    EXPECT_EQ("", objCtrl.getUILanguageFile(2));
    session.languages().install();
    EXPECT_EQ(strZh, objCtrl.getUILanguageFile(2));
    session.close();
    // Closing clears the pointer and the count together, so neither describes records that are
    // gone.
    EXPECT_EQ(nullptr, g_stSysConf.pstLanguage);
    EXPECT_EQ(0u, g_stSysConf.nLanguageSum);
}

}  // namespace
