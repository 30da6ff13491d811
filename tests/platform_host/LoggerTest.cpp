/*
 * Checks the size-capped log through the files it leaves on disk. Each test gives a logger a path,
 * a byte cap and a number of old copies, writes numbered lines of known length, and compares the
 * log and its numbered copies with the expected text. init must succeed before writeLog can store
 * a line. The remaining tests cover how often the file is opened and what a refused setting or an
 * unwritable path returns.
 */
#include <string>

#include "HostTest.h"
#include "TXLogger.h"

namespace {

class LoggerTest : public HostTest {
  protected:
    // One line of exactly 30 bytes, numbered.
    static std::string line(int p_nNumber) {
        // The layout adds "[tag] " (6 bytes) and a line end (1 byte) to these 23, which makes 30.
        // Number 7 becomes "7" and 22 dots.
        std::string strText = std::to_string(p_nNumber);
        strText.resize(23, '.');
        return strText;
    }
    static std::string lines(int p_nFirst, int p_nLast) {
        std::string strOut;
        // Both ends are included. The literal tag must match the one the tests pass to writeLog.
        for (int i = p_nFirst; i <= p_nLast; ++i) strOut += "[tag] " + line(i) + "\n";
        return strOut;
    }
};

TEST_F(LoggerTest, LaysOutOneLinePerWrite) {
    // A line end already on the text is not doubled, one inside it is kept, and null counts as no
    // text.
    struct Case {
        const char* szTag;
        const char* szText;
        const char* szLine;
    } cases[] = {
        {"[t]", "abc", "[t] abc\n"}, {"[t]", "abc\n", "[t] abc\n"},
        {"[t]", "", "[t] \n"},       {"[t]", "a\nb", "[t] a\nb\n"},
        {"", "x", " x\n"},           {nullptr, nullptr, " \n"},
        {"[t]", "\n", "[t] \n"},
    };
    for (const Case& row : cases) {
        // Loggers append, so each row starts from an emptied log.
        write("log", "");
        TXLogger objLog;
        ASSERT_TRUE(objLog.init(path("log").c_str(), 10240, 3));
        EXPECT_TRUE(objLog.writeLog(row.szTag, row.szText));
        EXPECT_EQ(row.szLine, read("log")) << "tag " << (row.szTag ? row.szTag : "(null)")
                                           << " text " << (row.szText ? row.szText : "(null)");
    }
}

TEST_F(LoggerTest, KeepsUnderTheCapWithTheGivenOldCopies) {
    TXLogger objLog;
    ASSERT_TRUE(objLog.init(path("log").c_str(), 100, 2));
    for (int i = 1; i <= 10; ++i) ASSERT_TRUE(objLog.writeLog("[tag]", line(i).c_str())) << i;
    // Three 30-byte lines fit in 100 bytes; the fourth starts a new file.
    EXPECT_EQ(lines(10, 10), read("log"));
    EXPECT_EQ(lines(7, 9), read("log.1"));
    EXPECT_EQ(lines(4, 6), read("log.2"));
    EXPECT_FALSE(exists("log.3")) << "more old copies than asked for";
}

TEST_F(LoggerTest, WithoutCopiesTheOldContentIsDropped) {
    TXLogger objLog;
    ASSERT_TRUE(objLog.init(path("log").c_str(), 60, 0));
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(objLog.writeLog("[tag]", line(i).c_str()));
    EXPECT_EQ(lines(3, 3), read("log"));
    EXPECT_FALSE(exists("log.1"));
}

TEST_F(LoggerTest, ALineLongerThanTheCapIsCut) {
    TXLogger objLog;
    // Of the 16 bytes, "[tag] " takes 6 and the line end 1, which leaves 9 for the text. The cut
    // spares the line end, so the next line would still start on its own.
    ASSERT_TRUE(objLog.init(path("log").c_str(), 16, 1));
    EXPECT_TRUE(objLog.writeLog("[tag]", std::string(40, 'x').c_str()));
    EXPECT_EQ("[tag] " + std::string(9, 'x') + "\n", read("log"));
}

TEST_F(LoggerTest, EachLoggerAppendsToTheSameFile) {
    for (int i = 1; i <= 2; ++i) {
        TXLogger objLog;
        ASSERT_TRUE(objLog.init(path("log").c_str(), 10240, 3));
        EXPECT_TRUE(objLog.writeLog("[tag]", line(i).c_str()));
    }
    EXPECT_EQ(lines(1, 2), read("log"));
}

TEST_F(LoggerTest, InitOnlyRecordsAndEachWriteOpensOnce) {
    TXLogger objLog;
    ASSERT_TRUE(objLog.init(path("log").c_str(), 10240, 3));
    EXPECT_FALSE(exists("log"));
    EXPECT_EQ(0u, host_sim::openCount());
    objLog.writeLog("[a]", "1");
    objLog.writeLog("[a]", "2");
    // Two writes cost two opens, so no handle stays open between them.
    EXPECT_EQ(2u, host_sim::openCount());
}

TEST_F(LoggerTest, UnwritableLogLosesTheLineQuietly) {
    TXLogger objLog;
    // init accepts a path in a missing folder because it does not touch the disk; the failure
    // shows at the first write.
    ASSERT_TRUE(objLog.init(path("no/such/folder/log").c_str(), 10240, 3));
    EXPECT_FALSE(objLog.writeLog("[tag]", "lost"));
    TXLogger objUnset;
    EXPECT_FALSE(objUnset.writeLog("[tag]", "lost"));
    struct Case {
        const char* szPath;
        int nMaxSize;
        int nCopies;
    } badSettings[] = {{nullptr, 100, 1}, {"", 100, 1}, {"x", 0, 1}, {"x", -5, 1}, {"x", 100, -1}};
    // Each row spoils one setting. A refused init leaves the logger as unable to write as one that
    // was never set up. Zero copies is valid, as the test above uses it.
    for (const Case& row : badSettings) {
        TXLogger objBad;
        EXPECT_FALSE(objBad.init(row.szPath, row.nMaxSize, row.nCopies))
            << (row.szPath ? row.szPath : "(null)") << " " << row.nMaxSize << " " << row.nCopies;
        EXPECT_FALSE(objBad.writeLog("[tag]", "lost"));
    }
}

}  // namespace
