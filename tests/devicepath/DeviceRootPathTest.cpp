/*
 * Checks how device paths are placed under the directory that the SENSOR_ROOT environment variable
 * names. Each table row sets or clears that variable, then gives one path to sns_resolve_path,
 * which fills a caller's buffer and tells whether the text fitted, and to sns_path, which returns
 * the text itself. The fixture saves the variable before a row and restores it afterwards, because
 * the environment is shared by the whole process.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "DeviceRootPath.h"

namespace {

struct PathCase {
    const char* szRoot;  // nullptr: SENSOR_ROOT unset
    const char* szPath;
    size_t nBufSize;
    const char* szResolved;
    bool bFits;
};

std::ostream& operator<<(std::ostream& p_os, const PathCase& p_row) {
    return p_os << "root=" << (p_row.szRoot ? p_row.szRoot : "(unset)") << " path=" << p_row.szPath
                << " size=" << p_row.nBufSize;
}

class DevicePathTest : public ::testing::TestWithParam<PathCase> {
  protected:
    void SetUp() override {
        const char* szBefore = getenv("SENSOR_ROOT");
        // getenv gives null only for an unset variable, so unset and set-but-empty are kept apart
        // and TearDown can restore either.
        m_bHadRoot = szBefore != nullptr;
        // Copied before the setenv or unsetenv below, which may invalidate the pointer from
        // getenv.
        if (m_bHadRoot) m_strRoot = szBefore;
        if (GetParam().szRoot)
            setenv("SENSOR_ROOT", GetParam().szRoot, 1);
        else
            unsetenv("SENSOR_ROOT");
    }
    // The process's device root stays what it was for the suites after this one.
    void TearDown() override {
        if (m_bHadRoot)
            setenv("SENSOR_ROOT", m_strRoot.c_str(), 1);
        else
            unsetenv("SENSOR_ROOT");
    }

  private:
    bool m_bHadRoot = false;
    std::string m_strRoot;
};

TEST_P(DevicePathTest, ResolvesUnderTheRootOrAsGiven) {
    const PathCase& row = GetParam();
    // The fill of 'X' makes a buffer that was never written show up in the comparison below.
    std::string strBuf(row.nBufSize, 'X');
    EXPECT_EQ(row.bFits, sns_resolve_path(row.szPath, &strBuf[0], row.nBufSize)) << row;
    // A path that does not fit must leave an empty string, not a cut one.
    EXPECT_STREQ(row.bFits ? row.szResolved : "", strBuf.c_str()) << row;
    // No buffer limits this form, so the full text is expected even in rows where bFits is false.
    EXPECT_EQ(row.szResolved, sns_path(row.szPath)) << row;
}

const char* const kSign = "/mnt/mtd/sign/Debug.sign";

INSTANTIATE_TEST_SUITE_P(
    Roots, DevicePathTest,
    ::testing::Values(PathCase{nullptr, kSign, 64, kSign, true},
                      PathCase{"", kSign, 64, kSign, true},
                      PathCase{"/tmp/r", kSign, 64, "/tmp/r/mnt/mtd/sign/Debug.sign", true},
                      PathCase{"/tmp/r/", kSign, 64, "/tmp/r/mnt/mtd/sign/Debug.sign", true},
                      PathCase{"/tmp/r//", kSign, 64, "/tmp/r/mnt/mtd/sign/Debug.sign", true},
                      PathCase{"/", "/hd1/a", 64, "/hd1/a", true},
                      // "/tmp/r/ab" needs 10 bytes with its terminator.
                      PathCase{"/tmp/r", "/ab", 10, "/tmp/r/ab", true},
                      PathCase{"/tmp/r", "/ab", 9, "/tmp/r/ab", false},
                      PathCase{nullptr, "/tmp/merge_style.xml", 20, "/tmp/merge_style.xml", false},
                      PathCase{"/tmp/r", "/tmp/merge_style.xml", 1, "/tmp/r/tmp/merge_style.xml",
                               false}));

TEST(DevicePath, NullPathAndEmptyBufferFail) {
    char szBuf[8] = "XXXXXXX";
    EXPECT_FALSE(sns_resolve_path(nullptr, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("", szBuf);
    EXPECT_FALSE(sns_resolve_path("/a", szBuf, 0));
    EXPECT_FALSE(sns_resolve_path("/a", nullptr, 8));
    EXPECT_EQ("", sns_path(nullptr));
}

}  // namespace
