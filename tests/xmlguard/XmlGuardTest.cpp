// The XML guard against TinyXML 2.6.2 itself: the depth its scan gives is the
// depth the parser's tree reaches, deep texts never reach the parser, and texts
// that end inside a UTF-8 sequence are read within the guard's padding.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "TestText.h"
#include "XmlGuard.h"

namespace {

// The scan gets a pointer without a length and may step past the end when the text stops inside a
// sequence, so XMLGUARD_PAD zero bytes must follow it.
std::string padded(const std::string& p_strText) {
    return p_strText + std::string(XMLGUARD_PAD, '\0');
}

// The padded copy is a temporary that lives until the call returns, so its pointer is good for the
// whole scan.
int depthOf(const std::string& p_strText, int p_nLimit = XMLGUARD_MAX_DEPTH) {
    return xmlguard_depth(padded(p_strText).c_str(), p_nLimit);
}

// How deep the elements TinyXML built are nested; it links every element it
// started, also the one where it stopped.
int treeDepth(const TiXmlNode& p_objRoot) {
    // A list of nodes still to visit takes the place of recursion, so the depth of the tree does
    // not use up the call stack. The document itself counts as 0: in <a><b/></a> the a is at 1 and
    // the b at 2.
    int nDeepest = 0;
    std::vector<std::pair<const TiXmlNode*, int>> vecTodo = {{&p_objRoot, 0}};
    while (!vecTodo.empty()) {
        const auto [pNode, nDepth] = vecTodo.back();
        vecTodo.pop_back();
        // Text, comments and declarations are passed over, since only elements count as levels.
        for (const TiXmlNode* pChild = pNode->FirstChild(); pChild; pChild = pChild->NextSibling())
            if (pChild->ToElement()) {
                nDeepest = std::max(nDeepest, nDepth + 1);
                vecTodo.push_back({pChild, nDepth + 1});
            }
    }
    return nDeepest;
}

// The scan gives this one value for every text past the limit: 65 levels and 1000 levels have the
// same expected result.
const int kRefused = XMLGUARD_MAX_DEPTH + 1;

TEST(XmlGuardTest, CountsOnlyTheNestingTheParserSees) {
    // Most rows put something that looks like a tag where the parser does not read one, followed
    // by real nesting that a wrong count would miss or overstate. In the broken-tag row, b fails
    // at level 2 but still counts, while the d after it would have made 3 had the parse gone on.
    // In the repeated-attribute row the parse ends inside a, so its child b is not reached and the
    // depth is 1.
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
        {"the parse stops at a repeated attribute", "<a x='1' x='2'><b/></a>", 1},
        {"64 levels", nestedXml(64), 64},
        {"flat document", "<r>" + repeat("<a x='1'/><b>t</b>", 2000) + "</r>", 2},
        {"tags in comments", "<r>" + repeat("<!--<a>-->", 1000) + "</r>", 1},
        {"tags in CDATA", "<r>" + repeat("<![CDATA[<a>]]>", 1000) + "</r>", 1},
        {"tags in quoted values", "<r>" + repeat("<a x='<b>' y=\"<c>\"/>", 1000) + "</r>", 2},
        {"tags in a declaration", "<?xml version='<a><a>'?><r/>", 1},
        {"65 levels", nestedXml(65), kRefused},
        {"1000 levels", nestedXml(1000), kRefused},
        {"1000 levels left open", repeat("<a>", 1000), kRefused},
        {"empty element at level 65", repeat("<a>", 64) + "<b/>" + repeat("</a>", 64), kRefused},
        {"broken tag at level 65", repeat("<a>", 64) + "<b x>", kRefused},
        // A lead byte swallows the '<' of the end tag, so the parser never sees it.
        {"end tags hidden by lead bytes", repeat("<a>\xE0</a>", 1000), kRefused},
        // The parser reads a reference up to the next ';', end tag included.
        {"end tags hidden in character references", repeat("<a>&#</a>&#1;", 1000), kRefused},
    };
    for (const auto& row : cases) {
        // The scan is tested by itself first, with the padding added here. The parse below gets
        // the bare text and its length.
        EXPECT_EQ(row.nDepth, depthOf(row.strText)) << row.szName << ": " << printable(row.strText);
        TiXmlDocument objDoc;
        const XmlGuardResult eResult =
            xmlguard_parse(row.strText.data(), row.strText.size(), objDoc);
        if (row.nDepth > XMLGUARD_MAX_DEPTH) {
            EXPECT_EQ(XMLGUARD_TOO_DEEP, eResult) << row.szName;
            // A refused text must leave the document without a single node, which shows that the
            // parser did not start on it.
            EXPECT_EQ(nullptr, objDoc.FirstChild())
                << row.szName << ": TinyXML was handed the text";
            // There is no tree to compare for a refused text.
            continue;
        }
        // Some rows hold broken XML, so a parse error is accepted here; only a refusal for depth
        // would be wrong.
        EXPECT_NE(XMLGUARD_TOO_DEEP, eResult) << row.szName;
        // Also compared when the parse failed, because the elements built up to the error remain
        // in the document and have to match the count.
        EXPECT_EQ(row.nDepth, treeDepth(objDoc)) << "TinyXML disagrees: " << row.szName;
    }
}

TEST(XmlGuardTest, ParsesOrSaysWhyNot) {
    TiXmlDocument objDoc;
    // The 10 bytes are the whole text; the end tag of a comes while b is still open.
    EXPECT_EQ(XMLGUARD_PARSE_ERROR, xmlguard_parse("<a><b></a>", 10, objDoc));
    EXPECT_TRUE(objDoc.Error());
    // Only the given length counts, and the document forgets the earlier failure.
    EXPECT_EQ(XMLGUARD_PARSED, xmlguard_parse("<a b=\"\xe4\xb8\xad\"/><c>", 12, objDoc));
    EXPECT_FALSE(objDoc.Error());
    // The three bytes of the character come out of the parser as they went in.
    EXPECT_STREQ("\xe4\xb8\xad", objDoc.RootElement()->Attribute("b"));
    // The 12 bytes are six up to the opening quote, three for the character and three for the
    // closing quote and the slash and bracket. The c lies past them and would be a second root
    // element if it were read.
    EXPECT_EQ(nullptr, objDoc.RootElement()->NextSibling());
    // The length of 5 must not lead to a read through the null pointer; an empty text is a parse
    // error.
    EXPECT_EQ(XMLGUARD_PARSE_ERROR, xmlguard_parse(nullptr, 5, objDoc)) << "null reads as empty";
    // The element from the parse before must be gone as well, so a failed call does not leave old
    // content behind.
    EXPECT_EQ(nullptr, objDoc.FirstChild());
}

// On the heap and exactly as long as the text, so that a read past it shows
// under the address sanitizer.
TEST(XmlGuardTest, TextsEndingInsideASequenceAreRefusedCleanly) {
    // The lead byte says how long a sequence is: 0xC3 begins two bytes, 0xE0 three and 0xF0 four,
    // and each text stops before the last of them. They end in element text, in values with either
    // quote, and in one case before any element.
    const char* const kTexts[] = {"<a>\xC3",     "<a>\xE0\xA4",     "<a>\xF0", "<a>x\xF0\x9F\x98",
                                  "<a b='\xE0",  "<a b=\"\xF0\x9F", "\xEF",    "<a><b>\xF4\x8F",
                                  "<a x=\"\xf0", "<a>\xe4\xb8"};
    for (const char* szText : kTexts) {
        const std::string strText = szText;
        // A std::string keeps a zero after its text, which would hide a read one byte too far. The
        // vector has no such byte.
        std::vector<char> vecText(strText.begin(), strText.end());
        TiXmlDocument objDoc;
        // None of these texts is complete XML, so a parse error is right however the cut sequence
        // is taken.
        EXPECT_EQ(XMLGUARD_PARSE_ERROR, xmlguard_parse(vecText.data(), vecText.size(), objDoc))
            << printable(strText);
    }
}

// Random texts from the pieces that steer the parser, compared with what
// TinyXML itself builds: the count must match the parser's real nesting,
// whether the parse succeeds or not.
TEST(XmlGuardTest, AgreesWithTinyXmlOnRandomTexts) {
    // Whole tags in a list of their own, so they can be drawn more often than the fragments.
    const std::vector<std::string> vecOpenClose = {"<a>", "</a>", "<b>", "</b>", "<a/>"};
    // Fragments that start or end a state of the parser: quotes, comments, CDATA, declarations,
    // half-written references and lone lead bytes. Joined at random they hide tags from the parser
    // or reveal them. The last piece is a single zero byte, built with a length because a literal
    // would end at it and give an empty string.
    const std::vector<std::string> vecPieces = {"<a ",
                                                "x=",
                                                "y=",
                                                "x='",
                                                "y=\"",
                                                "\"",
                                                "'",
                                                ">",
                                                "/>",
                                                "<",
                                                "</",
                                                "<!--",
                                                "-->",
                                                "<!-->",
                                                "<!",
                                                "<!DOCTYPE",
                                                "<?xml",
                                                "<?xml ",
                                                "<?XML ",
                                                "<?xml version='1.0'?>",
                                                " version=",
                                                "version=",
                                                " encoding=",
                                                "version='>'",
                                                "<?pi ",
                                                "?>",
                                                "<![CDATA[",
                                                "]]>",
                                                "]",
                                                "&#x41;",
                                                "&#x;",
                                                "&#x",
                                                "&#x1",
                                                "&#",
                                                "&#1",
                                                "&amp;",
                                                "&",
                                                ";",
                                                "#",
                                                "x",
                                                "1",
                                                "a",
                                                "text",
                                                "=",
                                                "-",
                                                "_",
                                                "<_",
                                                "<1",
                                                " ",
                                                "\n",
                                                "\t",
                                                "\r",
                                                "\xC3",
                                                "\xE0",
                                                "\xF0",
                                                "\xC3\xA9",
                                                "\xEF",
                                                "\xEF\xBB\xBF",
                                                "\xEF\xBF\xBE",
                                                "\x80",
                                                "\x7F",
                                                "\xF5",
                                                "\xC1",
                                                "<\xC3",
                                                "<\x7F>",
                                                "<a x='1'>",
                                                "<a x=1>",
                                                "<a x=\"\xC3\">",
                                                "</a >",
                                                "<b\xC3>",
                                                "</b\xC3>",
                                                std::string(1, '\0')};
    // The fixed seed gives the same texts on each run, so a reported case number can be found
    // again. The draws use the remainder and not a standard distribution, whose results may differ
    // between libraries.
    std::mt19937 rng(20240101);
    for (int nCase = 0; nCase < 30000; ++nCase) {
        std::string strText;
        // The remainder of 60 gives 0 to 59 pieces, so some texts are empty.
        for (int n = static_cast<int>(rng() % 60); n > 0; --n) {
            // Every third piece opens or closes, so texts nest.
            const std::vector<std::string>& vecFrom = rng() % 3 == 0 ? vecOpenClose : vecPieces;
            strText += vecFrom[rng() % vecFrom.size()];
        }
        // Parser and scan read the same padded bytes, so a sequence cut off at the end looks alike
        // to both.
        const std::string strPadded = padded(strText);
        TiXmlDocument objDoc;
        // TinyXML is called directly here, without the guard. No piece has more than one '<', so
        // 59 pieces cannot nest deeper than 59 levels. Naming the encoding keeps the parser from
        // choosing one by a byte order mark or declaration in the random text.
        objDoc.Parse(strPadded.c_str(), nullptr, TIXML_ENCODING_UTF8);
        // The limit of 1000 is far above the possible 59, so the scan gives the true depth and
        // never the value for a refusal. The first difference ends the test, and its message shows
        // the text that caused it.
        ASSERT_EQ(treeDepth(objDoc), xmlguard_depth(strPadded.c_str(), 1000))
            << "case " << nCase << ": " << printable(strText);
    }
}

}  // namespace
