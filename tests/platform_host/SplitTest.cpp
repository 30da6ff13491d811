/*
 * Runs StringHandler::split over a table of texts and separators and compares the pieces. The
 * separator counts as a whole string, and empty pieces are kept, so n separators give n + 1
 * pieces.
 */
#include <vector>

#include "HostTest.h"

#include "StringHandler.h"

namespace {

struct SplitCase {
    std::string strText;
    std::string strSep;
    std::vector<std::string> vecParts;
};

// gtest finds this operator by argument lookup and uses it to print the parameter; without it a
// failure would show raw bytes.
std::ostream& operator<<(std::ostream& p_os, const SplitCase& p_row) {
    return p_os << "split(\"" << printable(p_row.strText) << "\", \"" << p_row.strSep << "\")";
}

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, GivesThePiecesInOrder) {
    const SplitCase& row = GetParam();
    // An old entry, to show that split replaces the content and does not append.
    std::vector<std::string> vecParts = {"stale"};
    StringHandler::split(row.strText, vecParts, row.strSep);
    EXPECT_EQ(row.vecParts, vecParts) << row;
}

// Matching runs from the left: in ":::" the first two colons are the separator and the third is
// left over as a piece. Blanks are not trimmed, and a zero byte is ordinary text.
INSTANTIATE_TEST_SUITE_P(
    Texts, SplitTest,
    ::testing::Values(SplitCase{"2384,145,146", ",", {"2384", "145", "146"}},
                      SplitCase{"1", ",", {"1"}}, SplitCase{"1,,2", ",", {"1", "", "2"}},
                      SplitCase{"", ",", {""}}, SplitCase{",", ",", {"", ""}},
                      SplitCase{",1,", ",", {"", "1", ""}}, SplitCase{" 1 , 2", ",", {" 1 ", " 2"}},
                      SplitCase{"a::b:c", "::", {"a", "b:c"}}, SplitCase{":::", "::", {"", ":"}},
                      SplitCase{"a,b", "", {"a,b"}},
                      SplitCase{std::string("a\0b,c", 5), ",", {std::string("a\0b", 3), "c"}}));

}  // namespace
