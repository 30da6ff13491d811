// The factory parameter set read out of the dynamic style.
#include <string>
#include <vector>

#include "ReportText.h"
#include "SensorFile.h"
#include "SensorTest.h"

namespace {

// Stops at the smaller of the count and the vector's size, so a count left at its start value of
// 12345 cannot index past the end.
std::string pairsOf(const std::vector<KeyVal>& p_vec, u32 p_nCount) {
    std::string str;
    for (u32 i = 0; i < p_nCount && i < p_vec.size(); ++i)
        str += (str.empty() ? "" : " ") + std::to_string(p_vec[i].key) + "=" +
               std::to_string(p_vec[i].value);
    return str;
}

class FactoryDataTest : public SensorTest {
  protected:
    // Collects into room for p_nCapacity pairs, behind which one sentinel pair shows overruns.
    std::string collect(const std::string& p_strStyle, u32 p_nCapacity = 100) {
        // Every slot is refilled on each call, the extra one included. getFctData is told
        // p_nCapacity while the vector owns one pair more, so a write one pair too far lands in
        // owned memory and changes the key checked below.
        vecPairs.assign(p_nCapacity + 1, KeyVal{0xDEAD, 0xBEEF});
        strOut = captureStdout([&] {
            EXPECT_EQ(SNS_SUCCESS,
                      getFctData(p_strStyle.c_str(), vecPairs.data(), &nCount, p_nCapacity));
        });
        EXPECT_EQ(0xDEADu, vecPairs[p_nCapacity].key) << "written past the capacity";
        return pairsOf(vecPairs, nCount);
    }
    std::vector<KeyVal> vecPairs;
    // Starts at a value no test expects, so a call that leaves the count unwritten shows up.
    u32 nCount = 12345;
    std::string strOut;
};

struct PairCase {
    const char* szName;
    const char* szStyle;
    const char* szPairs;
};

std::ostream& operator<<(std::ostream& p_os, const PairCase& p_row) { return p_os << p_row.szName; }

class PairTableTest : public FactoryDataTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PairTableTest, PairsInDocumentOrder) {
    const PairCase& row = GetParam();
    // One side is a std::string, so the texts are compared and not the pointers.
    EXPECT_EQ(row.szPairs, collect(row.szStyle)) << row;
}

// An element yields a pair only if it has both id and value, but its children are searched either
// way: id 4 has no value and is left out, while 5=6 inside it is found. The tests are named by
// index because the row names hold spaces and commas, which gtest does not accept in test names.
INSTANTIATE_TEST_SUITE_P(
    Styles, PairTableTest,
    ::testing::Values(
        PairCase{"id and value", "<s><t><p id=\"3\" value=\"50\"/></t></s>", "3=50"},
        PairCase{"parent before children, half pairs skipped but searched",
                 "<s><p id=\"4\"><q id=\"5\" value=\"6\"/></p><p value=\"1\"/>"
                 "<p id=\"7\" value=\"8\"><q id=\"9\" value=\"10\"/></p></s>",
                 "5=6 7=8 9=10"},
        PairCase{"negative value is kept as its 32-bit image", "<s><p id=\"1\" value=\"-1\"/></s>",
                 "1=4294967295"},
        PairCase{"root carries a pair", "<s id=\"8000\" value=\"1\"><p id=\"2\" value=\"3\"/></s>",
                 "8000=1 2=3"},
        PairCase{"no digits and trailing text", "<s><p id=\"12a\" value=\"x\"/></s>", "12=0"},
        PairCase{"duplicates stay", "<s><p id=\"1\" value=\"1\"/><p id=\"1\" value=\"2\"/></s>",
                 "1=1 1=2"},
        PairCase{"empty text", "", ""}),
    [](const ::testing::TestParamInfo<PairCase>& p_info) { return std::to_string(p_info.index); });

TEST_F(FactoryDataTest, DynamicParameterTakesTheIspDefault) {
    // The style gives id 16 the value 0, yet 2 is expected; id 34 is not set up here and keeps its
    // 50.
    isp_sim::setDynamicParams({{16, 2, {0, 2}}});
    EXPECT_EQ("34=50 16=2",
              collect("<s><p id=\"34\" value=\"50\"/><p id=\"16\" value=\"0\"><i index=\"0\"/>"
                      "<i index=\"1\"/></p></s>"));
}

TEST_F(FactoryDataTest, EmptyStyleIsReported) {
    EXPECT_EQ("", collect(""));
    EXPECT_EQ(0u, nCount);
    EXPECT_TRUE(failedCheckIn(strOut, "getFctData",
                              "objDnaStyleDoc.LoadMem(strDnaStyle.c_str(), TIXML_ENCODING_UTF8)"))
        << strOut;
}

// Surplus pairs are dropped with one report, never written past the room.
TEST_F(FactoryDataTest, PairsBeyondTheCapacityAreDropped) {
    std::string strStyle = "<s>";
    // Each value is twice its id, so slot 99 must hold 99=198. That shows the first 100 of the 105
    // pairs were kept, in order.
    for (int i = 0; i < 105; ++i)
        strStyle += "<p id=\"" + std::to_string(i) + "\" value=\"" + std::to_string(2 * i) + "\"/>";
    strStyle += "</s>";
    collect(strStyle);
    EXPECT_EQ(100u, nCount);
    EXPECT_EQ(99u, vecPairs[99].key);
    EXPECT_EQ(198u, vecPairs[99].value);
    EXPECT_EQ(1u, failedChecks(strOut)) << strOut;
    EXPECT_TRUE(failedCheckIn(strOut, "style2KeyVal", "*p_pnKeyValNum + nSurplus <= p_nCapacity"))
        << strOut;
    EXPECT_NE(
        std::string::npos,
        strOut.find(checkDetail("the style declares 5 pairs beyond the 100 that fit, dropped\n")))
        << strOut;
}

TEST_F(FactoryDataTest, ExactlyTheCapacityIsNoSurplus) {
    // Two pairs into room for two: the last slot may be used, and the sentinel behind it must
    // survive.
    collect("<s><p id=\"1\" value=\"1\"/><p id=\"2\" value=\"2\"/></s>", 2);
    EXPECT_EQ(2u, nCount);
    EXPECT_EQ(0u, failedChecks(strOut)) << strOut;
}

}  // namespace
