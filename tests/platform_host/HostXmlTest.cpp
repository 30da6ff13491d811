// The host's parse wrapper: the guard's refusals as messages.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

#include "HostTest.h"
#include "HostXml.h"

namespace {

// The refusal has to come from a depth check on the raw text. A recursive parser could exhaust the
// stack on such input before it had anything to report.
TEST(HostXmlTest, RefusesDeepTextsBeforeTinyXmlSeesThem) {
    std::string strDeep;
    // No tag is ever closed, so the text is malformed as well as too deep. The expected message
    // shows that depth is judged first.
    for (int i = 0; i < 200000; ++i) strDeep += "<a>";
    TiXmlDocument objDoc;
    std::string strError;
    EXPECT_FALSE(hostxml_parse(strDeep, objDoc, strError));
    EXPECT_EQ("elements nested deeper than 64 levels", strError);
    EXPECT_EQ(nullptr, objDoc.FirstChild()) << "TinyXML was handed the text";
}

TEST(HostXmlTest, ReportsWhereATextDoesNotParse) {
    // The third and fourth texts stop inside a UTF-8 sequence: a reader trusting the lead byte's
    // length would run past the end of the string.
    const std::string cases[] = {"", "<a>", "<a x=\"\xf0", "<a>\xe4\xb8", "<a></b>"};
    for (const std::string& strText : cases) {
        TiXmlDocument objDoc;
        std::string strError;
        EXPECT_FALSE(hostxml_parse(strText, objDoc, strError)) << printable(strText);
        EXPECT_EQ(0u, strError.find("does not parse: ")) << printable(strText) << ": " << strError;
    }
    TiXmlDocument objDoc;
    std::string strError;
    // The complete three-byte sequence parses and comes back unchanged, so the refusals above are
    // due to the cut, not to non-ASCII bytes.
    EXPECT_TRUE(hostxml_parse("<a b=\"\xe4\xb8\xad\"/>", objDoc, strError)) << strError;
    EXPECT_STREQ("\xe4\xb8\xad", objDoc.RootElement()->Attribute("b"));
}

}  // namespace
