/*
 * Holds the nesting count made before parsing against what TinyXML really builds. hostxml_depth()
 * scans a padded text and predicts how deep its elements nest, while treeDepth() measures the tree
 * from a parse of the same text, and the two must agree. hostxml_parse() relies on that count to
 * turn down a deep text before TinyXML, which parses nested elements by recursion, gets to it. A
 * count below the real nesting would let a deep text through, so the tests try fixed traps first
 * and random texts after.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "HostTest.h"
#include "HostXml.h"

namespace {

// Pads the text just as the parse below does, so both see the same bytes. The limit caps the
// result: a deeper text gives kHostXmlMaxDepth + 1, not its real depth.
int depthOf(const std::string& p_strText) {
    return hostxml_depth(hostxml_padded(p_strText), kHostXmlMaxDepth);
}

// How deep the elements TinyXML built are nested; it links every element it
// started, also the one where it stopped.
int treeDepth(const TiXmlNode& p_objRoot) {
    int nDeepest = 0;
    // An explicit stack of nodes and their depths replaces recursion. The root counts as 0, so for
    // <a><b/></a> a is pushed with 1 and b with 2, and the result is 2.
    std::vector<std::pair<const TiXmlNode*, int>> vecTodo = {{&p_objRoot, 0}};
    while (!vecTodo.empty()) {
        const auto [pNode, nDepth] = vecTodo.back();
        vecTodo.pop_back();
        // Only elements count and are followed; comments, text and declarations add no depth.
        for (const TiXmlNode* pChild = pNode->FirstChild(); pChild; pChild = pChild->NextSibling())
            if (pChild->ToElement()) {
                nDeepest = std::max(nDeepest, nDepth + 1);
                vecTodo.push_back({pChild, nDepth + 1});
            }
    }
    return nDeepest;
}

TEST(XmlDepthTest, CountsOnlyTheNestingTheParserSees) {
    const struct {
        const char* szName;
        std::string strText;
        int nDepth;
    } cases[] = {
        {"empty", "", 0},
        {"blank", " \n\t", 0},
        {"one empty element", "<a/>", 1},
        {"siblings and children", "<a><b/><c><d/></c></a>", 3},
        {"declaration first", "<?xml version=\"1.0\"?><a><b/></a>", 2},
        {"closers in a comment", "<a><!-- </a> --><b><c/></b></a>", 3},
        {"closers in CDATA", "<a><![CDATA[</a></a>]]><b><c/></b></a>", 3},
        {"closers in a double-quoted value", "<a x=\"</a>\"><b><c/></b></a>", 3},
        {"closers in a single-quoted value", "<a x='</a>'><b><c/></b></a>", 3},
        {"closers in a declaration's value", "<a><?xml version=\"</a>\"?><b><c/></b></a>", 3},
        // The lead byte takes the two quotes with it; the value ends at the next quote.
        {"quote inside a UTF-8 sequence", "<a x=\"\xe0\"\"></a><b/>\"><c><d/></c></a>", 3},
        // A character reference runs to the ';' when only hex digits precede it back to an 'x'.
        {"closers inside a character reference", "<a v=\"&#x\"></a>x1;\"><b><c/></b></a>", 3},
        {"unknown markup ends at the first '>'", "<!DOCTYPE \"><a><b/></a>", 2},
        {"'/>' in text closes nothing", "<a><b>/>/></b><c/></a>", 2},
        {"the parse stops at a broken tag", "<a><b x></b><c><d/></c></a>", 2},
        {"deeper than the limit",
         [] {
             std::string s;
             // None of the 100 elements is closed, so the nesting only grows and the count has to
             // stop one past the limit.
             for (int i = 0; i < 100; ++i) s += "<a>";
             return s;
         }(),
         kHostXmlMaxDepth + 1},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(row.nDepth, depthOf(row.strText)) << row.szName << ": " << printable(row.strText);
        // Past the limit the count is capped, so it can no longer equal the depth of the tree.
        if (row.nDepth > kHostXmlMaxDepth) continue;
        TiXmlDocument objDoc;
        const std::string strPadded = hostxml_padded(row.strText);
        objDoc.Parse(strPadded.c_str(), nullptr, TIXML_ENCODING_UTF8);
        EXPECT_EQ(row.nDepth, treeDepth(objDoc)) << "TinyXML disagrees: " << row.szName;
    }
}

// Random texts from the pieces that steer the parser, compared with what
// TinyXML itself builds: the count must match the parser's real nesting.
TEST(XmlDepthTest, AgreesWithTinyXmlOnRandomTexts) {
    // Many pieces are fragments, so that random joins give half-open tags, quotes and cut UTF-8
    // sequences. The NUL needs the (1, '\0') constructor, because a "\0" literal would become an
    // empty string. TinyXML gets a C string and stops at that NUL, so the count has to stop there
    // too.
    const std::vector<std::string> vecPieces = {"<a>",  "</a>",      "<b>",
                                                "</b>", "<a/>",      "<a ",
                                                "x=",   "y=",        "\"",
                                                "'",    ">",         "/>",
                                                "<",    "</",        "<!--",
                                                "-->",  "<!",        "<?xml ",
                                                "?>",   "<![CDATA[", "]]>",
                                                "&#x",  "&#",        "x",
                                                ";",    "1",         "&amp;",
                                                " ",    "\n",        "\xe0",
                                                "\xf0", "\xc3",      "\xef\xbb\xbf",
                                                "a",    "=",         "<_",
                                                "\x80", "version=",  std::string(1, '\0')};
    // The fixed seed repeats the same texts on each run with the same standard library, so a
    // failing case number can be found again.
    std::mt19937 rng(20240101);
    std::uniform_int_distribution<size_t> pickPiece(0, vecPieces.size() - 1);
    std::uniform_int_distribution<int> pickLength(1, 40);
    for (int nCase = 0; nCase < 20000; ++nCase) {
        std::string strText;
        for (int n = pickLength(rng); n > 0; --n) strText += vecPieces[pickPiece(rng)];
        const std::string strPadded = hostxml_padded(strText);
        TiXmlDocument objDoc;
        objDoc.Parse(strPadded.c_str(), nullptr, TIXML_ENCODING_UTF8);
        // A text has at most 40 pieces with at most one '<' each, so it cannot nest deeper than 40
        // and the limit of 1000 never caps the count.
        ASSERT_EQ(treeDepth(objDoc), hostxml_depth(strPadded, 1000))
            << "case " << nCase << ": " << printable(strText);
    }
}

TEST(XmlParseTest, RefusesDeepTextsBeforeTinyXmlSeesThem) {
    std::string strDeep;
    for (int i = 0; i < 200000; ++i) strDeep += "<a>";
    TiXmlDocument objDoc;
    std::string strError;
    EXPECT_FALSE(hostxml_parse(strDeep, objDoc, strError));
    EXPECT_EQ("elements nested deeper than 64 levels", strError);
    // The document is still empty, so the refusal came from the count and not from a failed parse.
    EXPECT_EQ(nullptr, objDoc.FirstChild()) << "TinyXML was handed the text";
}

TEST(XmlParseTest, ReportsWhereATextDoesNotParse) {
    // In turn: no element at all, an element left open, a four-byte UTF-8 sequence cut after its
    // first byte, a three-byte one cut after its second, and a closer of another name.
    const std::string cases[] = {"", "<a>", "<a x=\"\xf0", "<a>\xe4\xb8", "<a></b>"};
    for (const std::string& strText : cases) {
        TiXmlDocument objDoc;
        std::string strError;
        EXPECT_FALSE(hostxml_parse(strText, objDoc, strError)) << printable(strText);
        // Position 0 means that the message starts with these words, not just that it contains
        // them.
        EXPECT_EQ(0u, strError.find("does not parse: ")) << printable(strText) << ": " << strError;
    }
    TiXmlDocument objDoc;
    std::string strError;
    EXPECT_TRUE(hostxml_parse("<a b=\"\xe4\xb8\xad\"/>", objDoc, strError)) << strError;
    EXPECT_STREQ("\xe4\xb8\xad", objDoc.RootElement()->Attribute("b"));
}

}  // namespace
