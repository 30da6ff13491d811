// The module's parse helper: the guard's refusals as reports, and printing.
#include <tinyxml.h>

#include <string>

#include "ReportText.h"
#include "SensorTest.h"
#include "TestText.h"
#include "style/XmlParse.h"

namespace {

class XmlParseTest : public SensorTest {};

TEST_F(XmlParseTest, ParsesUtf8AndPrintsWhatParsesBackTheSame) {
    const char* szText =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- c --><style><tab key=\"b\xC3\xA9\">"
        "<param id=\"1\" value=\"2\" name=\"a &amp; b\"><item index=\"0\"/>text</param>"
        "<x><![CDATA[ <raw> ]]></x></tab></style>";
    TiXmlDocument objDoc;
    ASSERT_TRUE(xml_load_mem(objDoc, szText));
    // The bytes C3 A9 are one UTF-8 character, which has to come through the parser unaltered.
    EXPECT_STREQ("b\xC3\xA9", objDoc.RootElement()->FirstChildElement()->Attribute("key"));
    const std::string strPrinted = xml_get_string(objDoc);
    TiXmlDocument objAgain;
    ASSERT_TRUE(xml_load_mem(objAgain, strPrinted.c_str()));
    // The second printing is compared with the first, not with szText, so the printer may lay the
    // text out differently from the input as long as its own output is stable.
    EXPECT_EQ(strPrinted, xml_get_string(objAgain));
}

TEST_F(XmlParseTest, BrokenOrEmptyTextIsAFailure) {
    TiXmlDocument objDoc;
    EXPECT_FALSE(xml_load_mem(objDoc, ""));
    EXPECT_FALSE(xml_load_mem(objDoc, nullptr));
    EXPECT_FALSE(xml_load_mem(objDoc, "<a><b></a>"));
    EXPECT_TRUE(xml_load_mem(objDoc, "<a/>")) << "an earlier failure does not stick";
}

TEST_F(XmlParseTest, DeepTextsAreRefusedWithAReport) {
    // Written before the first parse, because the module resolves the debug sign file at its first
    // report.
    root->setDebugSign("4\n");
    // 64 is the deepest text accepted, 65 the first refused, and 1000 lies far beyond the bound.
    for (int nLevels : {64, 65, 1000}) {
        const bool bAccepted = nLevels <= 64;
        TiXmlDocument objDoc;
        bool bParsed = true;
        const std::string strText = nestedXml(nLevels);
        std::string strOut =
            captureStdout([&] { bParsed = xml_load_mem(objDoc, strText.c_str()); });
        const bool bRefused =
            std::string::npos != strOut.find("xml text nested deeper than 64 levels, refused\n");
        // Checked both ways: at 64 levels the report must be absent, at 65 and 1000 it must be
        // there.
        EXPECT_EQ(!bAccepted, bRefused) << nLevels << " levels\n" << strOut;
        EXPECT_EQ(bAccepted, bParsed) << nLevels << " levels";
        if (bRefused) {
            EXPECT_EQ(nullptr, objDoc.FirstChild()) << "the document stays empty";
        }
    }
}

}  // namespace
