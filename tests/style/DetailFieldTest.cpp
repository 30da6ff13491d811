/*
 * Checks the two readers that pull a value out of a detail string of "(name=value)" fields, one
 * into a caller's buffer and one into a u32. A single table drives both, so each row states the
 * return code, the text, the number and whether the value was cut. Outputs start from known
 * filler, which shows whether a failed read wrote to them. Console output is captured around the
 * table reads and searched for the cut warning; two further tests cover other buffer sizes and bad
 * arguments.
 */
#include <string.h>

#include <string>

#include "SensorFile.h"
#include "SensorTest.h"

namespace {

// Nine characters fill a 10-byte buffer up to its terminator. The tests start their buffers with
// the same text, and the two must stay equal, or a read that touched nothing would look like one
// that wrote.
const char* const kUntouched = "#########";

struct FieldCase {
    const char* szDetail;
    const char* szName;
    int nRet;
    const char* szValue;  // the buffer afterwards; kUntouched when the read fails
    long long nNumber;    // the u32 reader's output; -1: untouched
    bool bCut;
};

// Without this operator googletest would print a failing row as raw bytes.
std::ostream& operator<<(std::ostream& p_os, const FieldCase& p_row) {
    return p_os << "detail \"" << p_row.szDetail << "\" name \"" << p_row.szName << "\"";
}

// Warnings print from level 4, so a cut shows on the console.
class DetailFieldTest : public SensorTest {
  protected:
    void SetUp() override {
        SensorTest::SetUp();
        root->setDebugSign("4\n");
    }
    // p_nChars is the number of characters kept, one less than the buffer size because of the
    // terminator: 9 for a 10-byte buffer, 3 for a 4-byte one.
    static std::string cutWarning(const char* p_szName, unsigned p_nChars) {
        return "detail field " + std::string(p_szName) + " value longer than " +
               std::to_string(p_nChars) + " characters, cut\n";
    }
    // Counts the tag and not the full text, so an extra warning with other wording also fails a
    // row.
    static size_t warnings(const std::string& p_strOut) {
        size_t nCount = 0;
        for (size_t n = p_strOut.find("[sensor warn]"); n != std::string::npos;
             n = p_strOut.find("[sensor warn]", n + 1))
            ++nCount;
        return nCount;
    }
};

class FieldTableTest : public DetailFieldTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldTableTest, StringReader) {
    const FieldCase& row = GetParam();
    // The reader owns 10 bytes; the byte after them shows any overrun.
    char szVal[SENSOR_FIELD_VALUE_LEN + 1] = "#########";
    szVal[SENSOR_FIELD_VALUE_LEN] = '@';
    ::testing::internal::CaptureStdout();
    const int nRet = getDetailFieldToStr(row.szDetail, row.szName, szVal, SENSOR_FIELD_VALUE_LEN);
    const std::string strOut = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(row.nRet, nRet) << row;
    EXPECT_STREQ(row.szValue, szVal) << row;
    EXPECT_EQ('@', szVal[SENSOR_FIELD_VALUE_LEN]) << row;
    EXPECT_EQ(row.bCut ? 1u : 0u, warnings(strOut)) << row << "\n" << strOut;
    if (row.bCut) {
        EXPECT_NE(std::string::npos, strOut.find(cutWarning(row.szName, 9))) << row;
        EXPECT_NE(std::string::npos, strOut.find(" fun:getDetailFieldToStr ")) << row << strOut;
    }
}

TEST_P(FieldTableTest, NumberReader) {
    const FieldCase& row = GetParam();
    // No row expects this number, so an output left alone can be told from one set to 0.
    u32 nVal = 0xDEADBEEF;
    ::testing::internal::CaptureStdout();
    const int nRet = getDetailFieldTou32(row.szDetail, row.szName, &nVal);
    const std::string strOut = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(row.nRet, nRet) << row;
    // nNumber is wider than a u32 so that -1 can mean untouched while 0xFFFFFFFF stays a real
    // result, the one expected for the text "-1".
    EXPECT_EQ(row.nNumber < 0 ? 0xDEADBEEFu : static_cast<u32>(row.nNumber), nVal) << row;
    EXPECT_EQ(row.bCut ? 1u : 0u, warnings(strOut)) << row << "\n" << strOut;
    if (row.bCut) {
        EXPECT_NE(std::string::npos, strOut.find(cutWarning(row.szName, 9))) << row;
        // The report names the reader that was called, not a helper it shares.
        EXPECT_NE(std::string::npos, strOut.find(" fun:getDetailFieldTou32 ")) << row << strOut;
    }
}

// Nine characters is the limit: 123456789 fits without a warning, but 4294967295 has ten digits
// and loses the last, so the number reader gives 429496729 although the whole value would fit a
// u32. Text after the digits is ignored ("6a" gives 6), and a value without digits gives 0 with
// return code 0.
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldTableTest,
    ::testing::Values(
        FieldCase{"(max_scheme=8)", "max_scheme", 0, "8", 8, false},
        FieldCase{"(dome=1)(max_scheme=16)(ir=0)", "max_scheme", 0, "16", 16, false},
        FieldCase{"(max_scheme=8)", "min_scheme", -1, kUntouched, -1, false},
        FieldCase{"", "max_scheme", -1, kUntouched, -1, false},
        FieldCase{"(max_scheme 8)", "max_scheme", -1, kUntouched, -1, false},
        FieldCase{"(max_scheme=8", "max_scheme", -1, kUntouched, -1, false},
        // The first "=" after the name counts, wherever it is.
        FieldCase{"(max_scheme)(ir=5)", "max_scheme", 0, "5", 5, false},
        FieldCase{"(max_scheme=)", "max_scheme", 0, "", 0, false},
        FieldCase{"(max_scheme=123456789)", "max_scheme", 0, "123456789", 123456789, false},
        FieldCase{"(max_scheme=123456789012)", "max_scheme", 0, "123456789", 123456789, true},
        FieldCase{"(max_scheme=4294967295)", "max_scheme", 0, "429496729", 429496729, true},
        FieldCase{"(max_scheme=  12)", "max_scheme", 0, "  12", 12, false},
        FieldCase{"(max_scheme=6a)", "max_scheme", 0, "6a", 6, false},
        FieldCase{"(max_scheme=abc)", "max_scheme", 0, "abc", 0, false},
        FieldCase{"(max_scheme=-1)", "max_scheme", 0, "-1", 0xFFFFFFFFll, false}));

// Four bytes keep three characters, so 12345 becomes 123. The return code is still 0: a cut is a
// warning, not a failure.
TEST_F(DetailFieldTest, CutFollowsTheCallersBufferSize) {
    char szVal[4] = "###";
    ::testing::internal::CaptureStdout();
    const int nRet = getDetailFieldToStr("(f=12345)", "f", szVal, sizeof(szVal));
    const std::string strOut = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(0, nRet);
    EXPECT_STREQ("123", szVal);
    EXPECT_NE(std::string::npos, strOut.find(cutWarning("f", 3))) << strOut;
    // The warning has to reach the error log as well as the console.
    EXPECT_NE(std::string::npos,
              root->read("/mnt/mtd/log/SensorError.log").find(cutWarning("f", 3)));

    // One byte has room for the terminator alone; the read succeeds and leaves an empty string.
    char cOnly = '#';
    EXPECT_EQ(0, getDetailFieldToStr("(f=1)", "f", &cOnly, 1));
    EXPECT_EQ('\0', cOnly);
}

// Each call has exactly one bad argument, so no other can account for the -1. A size of 0 is bad,
// unlike the size of 1 above, since not even the terminator fits. The calls share their outputs,
// so one check after each group covers the group.
TEST_F(DetailFieldTest, BadArgumentsGiveMinusOneAndTouchNothing) {
    char szVal[SENSOR_FIELD_VALUE_LEN] = "#########";
    u32 nVal = 7;
    EXPECT_EQ(-1, getDetailFieldToStr(nullptr, "f", szVal, sizeof(szVal)));
    EXPECT_EQ(-1, getDetailFieldToStr("(f=1)", nullptr, szVal, sizeof(szVal)));
    EXPECT_EQ(-1, getDetailFieldToStr("(f=1)", "f", nullptr, sizeof(szVal)));
    EXPECT_EQ(-1, getDetailFieldToStr("(f=1)", "f", szVal, 0));
    EXPECT_STREQ("#########", szVal);
    EXPECT_EQ(-1, getDetailFieldTou32(nullptr, "f", &nVal));
    EXPECT_EQ(-1, getDetailFieldTou32("(f=1)", nullptr, &nVal));
    EXPECT_EQ(-1, getDetailFieldTou32("(f=1)", "f", nullptr));
    EXPECT_EQ(7u, nVal);
}

}  // namespace
