// Texts the module printed itself skip the XML guard's scan and copy; every
// other text keeps both.
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <tinyxml.h>

#include <string>

#include "ReportText.h"
#include "SampleModule.h"
#include "SensorTest.h"
#include "sensor.h"
#include "style/XmlParse.h"

namespace {

std::string nested(int p_nLevels) {
    std::string str;
    for (int i = 0; i < p_nLevels; ++i) str += "<a>";
    for (int i = 0; i < p_nLevels; ++i) str += "</a>";
    return str;
}

using PrintedTextTest = SensorTest;
using PrintedTextDeathTest = SensorTest;

// Only the one remembered text, by its place, goes unguarded; a text too deep
// for the guard shows which way a parse went.
TEST_F(PrintedTextTest, OnlyTheRememberedTextSkipsTheGuard) {
    std::string strDeep = nested(80);
    std::string strSame = strDeep;
    strDeep.append(XML_PRINTED_PAD, '\0');
    TiXmlDocument objDoc;
    EXPECT_FALSE(xml_load_mem(objDoc, strDeep.c_str()));

    xml_remember_printed(strDeep.c_str());
    EXPECT_TRUE(xml_load_mem(objDoc, strDeep.c_str()));
    EXPECT_FALSE(xml_load_mem(objDoc, strSame.c_str())) << "the same text elsewhere is guarded";
    xml_forget_printed(strSame.c_str());
    EXPECT_TRUE(xml_load_mem(objDoc, strDeep.c_str())) << "only its own place forgets it";

    xml_forget_printed(strDeep.c_str());
    EXPECT_FALSE(xml_load_mem(objDoc, strDeep.c_str()));
    EXPECT_TRUE(xml_load_printed(objDoc, strDeep.c_str()));
}

// A text placed so that its last byte ends a page, the next page unreadable:
// a read past the text faults at once.
class PageEnd {
  public:
    explicit PageEnd(const std::string& p_strText) {
        m_nPage = (size_t)sysconf(_SC_PAGESIZE);
        m_nSize = 2 * ((p_strText.size() / m_nPage) + 1) * m_nPage;
        m_pMap = static_cast<char*>(
            mmap(nullptr, m_nSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(m_pMap + m_nSize - m_nPage, m_nPage, PROT_NONE);
        m_pText = m_pMap + m_nSize - m_nPage - p_strText.size();
        memcpy(m_pText, p_strText.data(), p_strText.size());
    }
    ~PageEnd() { munmap(m_pMap, m_nSize); }
    const char* text() const { return m_pText; }

  private:
    size_t m_nPage = 0, m_nSize = 0;
    char* m_pMap = nullptr;
    char* m_pText = nullptr;
};

// An unquoted value ending in a lead byte prints quoted; parsed again, the
// lead byte takes the quote, and a lead byte in the last end tag then steps
// TinyXML past the terminator. The padding stops it.
TEST_F(PrintedTextDeathTest, PaddingKeepsTheParseOfAPrintWithinItsBuffer) {
    TiXmlDocument objDoc;
    ASSERT_TRUE(xml_load_mem(objDoc, "<r\xF0 a=x\xC3><b/></r\xF0>"));
    std::string strPrinted = xml_get_string(objDoc);
    ASSERT_NE(std::string::npos, strPrinted.find("\"x\xC3\"")) << strPrinted;
    const PageEnd objPadded(strPrinted + std::string(XML_PRINTED_PAD, '\0'));
    TiXmlDocument objAgain;
    xml_load_printed(objAgain, objPadded.text());

    const PageEnd objBare(strPrinted + '\0');
    EXPECT_DEATH(xml_load_printed(objAgain, objBare.text()), "") << "no padding, no overread?";
}

class PrintedStyleTest : public SensorTest {
  protected:
    PrintedStyleTest() : SensorTest(DeviceRoot::Sample) {}
};

// The system configuration keeps the merged style with the padding behind it
// and has it parsed unguarded: a text too deep for the guard put in its place
// parses.
TEST_F(PrintedStyleTest, MergedStyleIsPaddedAndParsedWhereItLies) {
    ASSERT_EQ(SNS_SUCCESS, initSysConf(sampleModule(), &g_stSysConf));
    char* szStyle = g_stSysConf.szUIStyle;
    ASSERT_NE(nullptr, szStyle);
    const size_t nLen = strlen(szStyle);
    for (size_t i = 0; i < XML_PRINTED_PAD; ++i) EXPECT_EQ('\0', szStyle[nLen + i]) << i;
    const std::string strDeep = nested(70);
    ASSERT_LT(strDeep.size(), nLen);
    memcpy(szStyle, strDeep.c_str(), strDeep.size() + 1);
    TiXmlDocument objDoc;
    EXPECT_TRUE(xml_load_mem(objDoc, szStyle));
    uinitSysConf(&g_stSysConf);
}

}  // namespace
