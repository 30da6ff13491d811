// The one parse helper: guarded against texts that end inside a UTF-8
// sequence and against nesting deep enough to overflow the parser's stack.
#include <string.h>
#include <tinyxml.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "ReportText.h"
#include "SensorTest.h"
#include "style/XmlParse.h"

namespace {

std::string repeat(const std::string& p_strUnit, int p_nTimes) {
    std::string str;
    for (int i = 0; i < p_nTimes; ++i) str += p_strUnit;
    return str;
}

std::string nested(int p_nLevels) { return repeat("<a>", p_nLevels) + repeat("</a>", p_nLevels); }

std::string printable(const std::string& p_str) {
    std::string strOut;
    for (unsigned char c : p_str) {
        if (c >= 0x20 && c < 0x7F) {
            strOut += (char)c;
        } else {
            char szHex[8];
            snprintf(szHex, sizeof(szHex), "\\x%02X", c);
            strOut += szHex;
        }
    }
    return strOut;
}

int elementDepth(const TiXmlNode* p_pNode, int p_nDepth) {
    int nMax = p_nDepth;
    for (const TiXmlElement* pChild = p_pNode->FirstChildElement(); pChild;
         pChild = pChild->NextSiblingElement())
        nMax = std::max(nMax, elementDepth(pChild, p_nDepth + 1));
    return nMax;
}

class XmlParseTest : public SensorTest {};

TEST_F(XmlParseTest, ParsesUtf8AndPrintsWhatParsesBackTheSame) {
    const char* szText =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- c --><style><tab key=\"b\xC3\xA9\">"
        "<param id=\"1\" value=\"2\" name=\"a &amp; b\"><item index=\"0\"/>text</param>"
        "<x><![CDATA[ <raw> ]]></x></tab></style>";
    TiXmlDocument objDoc;
    ASSERT_TRUE(xml_load_mem(objDoc, szText));
    EXPECT_STREQ("b\xC3\xA9", objDoc.RootElement()->FirstChildElement()->Attribute("key"));
    const std::string strPrinted = xml_get_string(objDoc);
    TiXmlDocument objAgain;
    ASSERT_TRUE(xml_load_mem(objAgain, strPrinted.c_str()));
    EXPECT_EQ(strPrinted, xml_get_string(objAgain));
}

TEST_F(XmlParseTest, BrokenOrEmptyTextIsAFailure) {
    TiXmlDocument objDoc;
    EXPECT_FALSE(xml_load_mem(objDoc, ""));
    EXPECT_FALSE(xml_load_mem(objDoc, nullptr));
    EXPECT_FALSE(xml_load_mem(objDoc, "<a><b></a>"));
    EXPECT_TRUE(xml_load_mem(objDoc, "<a/>")) << "an earlier failure does not stick";
}

// Texts that end inside a multi-byte sequence make the parser step past their
// end; the helper's padding keeps that inside its own buffer.
class TruncatedUtf8Test : public XmlParseTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TruncatedUtf8Test, IsRefusedCleanly) {
    // On the heap and exactly as long as the text, so a read past it shows.
    const std::string strText = GetParam();
    std::vector<char> vecText(strText.begin(), strText.end());
    vecText.push_back('\0');
    TiXmlDocument objDoc;
    EXPECT_FALSE(xml_load_mem(objDoc, vecText.data())) << printable(strText);
}

INSTANTIATE_TEST_SUITE_P(Texts, TruncatedUtf8Test,
                         ::testing::Values("<a>\xC3", "<a>\xE0\xA4", "<a>\xF0", "<a>x\xF0\x9F\x98",
                                           "<a b='\xE0", "<a b=\"\xF0\x9F", "\xEF",
                                           "<a><b>\xF4\x8F"));

struct NestCase {
    const char* szName;
    std::string strText;
    bool bAccepted;
};

std::ostream& operator<<(std::ostream& p_os, const NestCase& p_row) { return p_os << p_row.szName; }

class NestingTest : public XmlParseTest, public ::testing::WithParamInterface<NestCase> {};

TEST_P(NestingTest, DeepTextsAreRefusedFlatOnesParse) {
    const NestCase& row = GetParam();
    root->setDebugSign("4\n");
    TiXmlDocument objDoc;
    bool bParsed = true;
    std::string strOut =
        captureStdout([&] { bParsed = xml_load_mem(objDoc, row.strText.c_str()); });
    const bool bRefused =
        std::string::npos != strOut.find("xml text nested deeper than 64 levels, refused\n");
    EXPECT_EQ(!row.bAccepted, bRefused) << row << "\n" << strOut;
    if (bRefused) {
        EXPECT_FALSE(bParsed) << row;
        EXPECT_EQ(nullptr, objDoc.FirstChild()) << row << ": the document stays empty";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NestingTest,
    ::testing::Values(
        NestCase{"64 levels", nested(64), true}, NestCase{"65 levels", nested(65), false},
        NestCase{"1000 levels", nested(1000), false},
        NestCase{"1000 levels left open", repeat("<a>", 1000), false},
        NestCase{"empty element at level 65", repeat("<a>", 64) + "<b/>" + repeat("</a>", 64),
                 false},
        NestCase{"broken tag at level 65", repeat("<a>", 64) + "<b x>", false},
        // A lead byte swallows the '<' of the end tag, so the parser never sees it.
        NestCase{"end tags hidden by lead bytes", repeat("<a>\xE0</a>", 1000), false},
        // The parser reads a reference up to the next ';', end tag included.
        NestCase{"end tags hidden in character references", repeat("<a>&#</a>&#1;", 1000), false},
        NestCase{"flat document", "<r>" + repeat("<a x='1'/><b>t</b>", 2000) + "</r>", true},
        NestCase{"tags in comments", "<r>" + repeat("<!--<a>-->", 1000) + "</r>", true},
        NestCase{"tags in CDATA", "<r>" + repeat("<![CDATA[<a>]]>", 1000) + "</r>", true},
        NestCase{"tags in quoted values", "<r>" + repeat("<a x='<b>' y=\"<c>\"/>", 1000) + "</r>",
                 true},
        NestCase{"tags in a declaration", "<?xml version='<a><a>'?><r/>", true}),
    [](const ::testing::TestParamInfo<NestCase>& p_info) { return std::to_string(p_info.index); });

// The scan against the parser itself, on random texts built from the
// pieces that steer it: never below the depth the parser reached (the parser
// links every element it starts, so the tree shows it), and equal to it when
// the parse succeeds.
TEST_F(XmlParseTest, ScanNeverCountsLessThanTheParserReaches) {
    const std::vector<std::string> vecPieces = {"<a>",
                                                "</a>",
                                                "<b>",
                                                "</b>",
                                                "<a/>",
                                                "<a ",
                                                "x='",
                                                "y=\"",
                                                "'",
                                                "\"",
                                                ">",
                                                "/>",
                                                "<",
                                                "</",
                                                "\xC3",
                                                "\xE0",
                                                "\xF0",
                                                "\xEF\xBB\xBF",
                                                "\xC3\xA9",
                                                "<!--",
                                                "-->",
                                                "<![CDATA[",
                                                "]]>",
                                                "<?xml",
                                                "<?xml version='1.0'?>",
                                                " version=",
                                                " encoding=",
                                                "<!DOCTYPE",
                                                "<?pi ",
                                                "?>",
                                                "&#x41;",
                                                "&#x;",
                                                "&#",
                                                "&#1",
                                                "&#x1",
                                                ";",
                                                "#",
                                                "x",
                                                "&amp;",
                                                "&",
                                                " ",
                                                "\n",
                                                "text",
                                                "=",
                                                "_",
                                                "<_",
                                                "<\xC3",
                                                "\x80",
                                                "<a x='1'>",
                                                "<a x=1>",
                                                "<a x=\"\xC3\">",
                                                "</a >",
                                                "<1",
                                                "-",
                                                "\t",
                                                "<b\xC3>",
                                                "</b\xC3>",
                                                "\xEF\xBF\xBE",
                                                "\xEF",
                                                "\x7F",
                                                "<\x7F>",
                                                "<?XML ",
                                                "]",
                                                "<!",
                                                "\r",
                                                "\xF5",
                                                "\xC1",
                                                "version='>'",
                                                "<!-->"};
    std::mt19937 objRandom(20240101);
    for (int nCase = 0; nCase < 20000; ++nCase) {
        std::string strText;
        const int nPieces = (int)(objRandom() % 60);
        for (int i = 0; i < nPieces; ++i) {
            // Every third piece opens or closes, so texts nest.
            const size_t nChoice =
                objRandom() % 3 == 0 ? objRandom() % 5 : objRandom() % vecPieces.size();
            strText += vecPieces[nChoice];
        }
        std::vector<char> vecPadded(strText.size() + XML_TEXT_PAD, '\0');
        memcpy(vecPadded.data(), strText.data(), strText.size());
        const int nScanned = xml_nest_depth(vecPadded.data(), 1000);
        TiXmlDocument objDoc;
        objDoc.Parse(vecPadded.data(), nullptr, TIXML_ENCODING_UTF8);
        const int nReached = elementDepth(&objDoc, 0);
        ASSERT_GE(nScanned, nReached) << printable(strText);
        if (!objDoc.Error()) {
            ASSERT_EQ(nScanned, nReached) << printable(strText);
        }
    }
}

}  // namespace
