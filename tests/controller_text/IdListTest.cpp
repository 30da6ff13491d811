// Id lists: "(id,id,...)" split into its parts, or refused untouched.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ISensorController.h"
#include "SensorTest.h"

namespace {

// A row gives the text, the expected return value and the list expected afterwards. The test
// starts its list as {"kept"}, so a refused row expects exactly that, while an accepted row proves
// that the old element was replaced and not added to.
struct IdListCase {
    const char* text;
    bool ok;
    std::vector<std::string> parts;  // for a refused text: the list as it was
};

std::ostream& operator<<(std::ostream& os, const IdListCase& c) {
    return os << "text \"" << c.text << "\"";
}

class IdListTest : public SensorTest, public ::testing::WithParamInterface<IdListCase> {};

TEST_P(IdListTest, SplitsOrRefuses) {
    const IdListCase& c = GetParam();
    ISensorController ctrl;
    std::vector<std::string> parts = {"kept"};
    EXPECT_EQ(ctrl.parseSensorParameter(c.text, parts), c.ok) << c;
    EXPECT_EQ(parts, c.parts) << c;
}

// Parts are kept verbatim: "( 7,x)" yields " 7" with its space and the non-numeric "x", and
// "(1,,2)" yields an empty middle part.
INSTANTIATE_TEST_SUITE_P(
    Cases, IdListTest,
    ::testing::Values(IdListCase{"(2384,145,146)", true, {"2384", "145", "146"}},
                      IdListCase{"(1)", true, {"1"}}, IdListCase{"( 7,x)", true, {" 7", "x"}},
                      IdListCase{"(1,,2)", true, {"1", "", "2"}}, IdListCase{"()", false, {"kept"}},
                      IdListCase{"", false, {"kept"}}, IdListCase{"2384,145", false, {"kept"}},
                      IdListCase{"(1,2)x", false, {"kept"}}, IdListCase{"(1)(2)", false, {"kept"}},
                      IdListCase{" (1)", false, {"kept"}}, IdListCase{"(1", false, {"kept"}}));

}  // namespace
