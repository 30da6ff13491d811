#include <ctype.h>
#include <errno.h>
#include <unistd.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "Fifo.h"
#include "HostTest.h"
#include "TXFile.h"

namespace {

using TXFileTest = HostTest;

// A plain int, so it can be passed as a mode and listed beside the single flags, which are cast to
// int.
const int kWriteTruncate = TXFile::modeWrite | TXFile::modeTruncate;

TEST_F(TXFileTest, WriteTruncateCreatesAndEmpties) {
    // Pins the combined value, so renumbering either flag fails here.
    ASSERT_EQ(66, kWriteTruncate);
    {
        TXFile file;
        ASSERT_NE(0, file.open(path("f").c_str(), kWriteTruncate));
        EXPECT_EQ(11, file.write("hello world", 11));
        // The length already includes the bytes just written, before any sync or close.
        EXPECT_EQ(11, file.getLength());
        EXPECT_TRUE(file.sync());
    }
    EXPECT_EQ("hello world", read("f"));
    TXFile file;
    ASSERT_NE(0, file.open(path("f").c_str(), kWriteTruncate));
    // The second open drops the 11 bytes at once, not at the first write.
    EXPECT_EQ(0, file.getLength());
    EXPECT_EQ(3, file.write("abc", 3));
    file.close();
    EXPECT_EQ("abc", read("f"));
}

TEST_F(TXFileTest, WriteWithoutTruncateOverwritesFromTheStart) {
    write("f", "hello");
    TXFile file;
    ASSERT_NE(0, file.open(path("f").c_str(), TXFile::modeWrite));
    // The write starts at offset 0 and replaces one byte; the other four stay. Without
    // modeTruncate the mode neither empties the file nor appends.
    EXPECT_EQ(1, file.write("J", 1));
    file.close();
    EXPECT_EQ("Jello", read("f"));
}

TEST_F(TXFileTest, ReadOnlyOfAMissingFileFailsAndMovesNothing) {
    TXFile file;
    EXPECT_EQ(0, file.open(path("missing").c_str(), TXFile::modeRead));
    // With no mode given, open reads only, so a missing file is not created.
    EXPECT_EQ(0, file.open(path("missing").c_str()));
    char szBuf[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(-1, file.read(szBuf, sizeof(szBuf)));
    EXPECT_EQ(std::string(4, 'x'), std::string(szBuf, 4)) << "read touched the buffer";
    EXPECT_EQ(-1, file.write("ab", 2));
    EXPECT_EQ(-1, file.getLength());
    EXPECT_FALSE(file.sync());
    // -1 is also what getFileHandle gives after close, so a failed open leaves the object in the
    // closed state.
    EXPECT_EQ(-1, file.getFileHandle());
    EXPECT_FALSE(exists("missing")) << "a read-only open created the file";
}

TEST_F(TXFileTest, ReadGivesWhatTheFileHolds) {
    write("f", "0123456789");
    TXFile file;
    ASSERT_NE(0, file.open(path("f").c_str()));
    EXPECT_EQ(10, file.getLength());
    std::vector<char> vecBuf(32, 'x');
    EXPECT_EQ(4, file.read(vecBuf.data(), 4));
    EXPECT_EQ(6, file.read(vecBuf.data() + 4, 32)) << "a read past the end gives the rest";
    EXPECT_EQ("0123456789", std::string(vecBuf.data(), 10));
    // 4 and then 6 bytes were read, so index 10 is the first one that must still hold its filler.
    EXPECT_EQ('x', vecBuf[10]);
    // At the end of the file a read gives 0, which callers can tell from the -1 of a failure.
    EXPECT_EQ(0, file.read(vecBuf.data(), 4));
    EXPECT_EQ(-1, file.write("a", 1)) << "wrote through a read-only file";
}

TEST_F(TXFileTest, ModesThatNameNoAccessFail) {
    write("f", "keep");
    // Truncating needs write access: alone or with modeRead it is refused.
    const int modes[] = {0, TXFile::modeTruncate, 4, 128, TXFile::modeRead | TXFile::modeTruncate};
    for (int nMode : modes) {
        TXFile file;
        EXPECT_EQ(0, file.open(path("f").c_str(), nMode)) << "mode " << nMode;
        EXPECT_EQ(0, file.open(path("new").c_str(), nMode)) << "mode " << nMode;
    }
    // The refusal has to come before the file is touched; checking the mode after a truncating
    // open would already have lost the text.
    EXPECT_EQ("keep", read("f"));
    EXPECT_FALSE(exists("new"));
}

TEST_F(TXFileTest, DescriptorIsClosedOnExecAndCloseIsIdempotent) {
    TXFile file;
    ASSERT_NE(0, file.open(path("f").c_str(), kWriteTruncate));
    // Without this flag, a program started through exec would inherit the descriptor and keep the
    // file open.
    EXPECT_TRUE(fcntl(file.getFileHandle(), F_GETFD) & FD_CLOEXEC);
    file.close();
    file.close();
    EXPECT_EQ(-1, file.getFileHandle());
    EXPECT_EQ(-1, file.write("a", 1));
    // The same object can be opened again after close. The length is 0 because the first open
    // emptied the file and no write succeeded.
    ASSERT_NE(0, file.open(path("f").c_str()));
    EXPECT_EQ(0, file.getLength());
}

TEST_F(TXFileTest, EveryOpenIsCounted) {
    write("f", "x");
    TXFile file;
    // Counted as a difference, so opens made earlier do not matter. The failed open and the one
    // with a null path count too: three calls give three.
    const uint64_t nBefore = host_sim::openCount();
    file.open(path("f").c_str());
    file.open(path("missing").c_str());
    file.open(nullptr);
    EXPECT_EQ(nBefore + 3, host_sim::openCount());
    host_sim::reset();
    EXPECT_EQ(0u, host_sim::openCount());
}

// None of these may hang the caller, reading or writing: a FIFO without a
// writer would block a plain open for ever.
TEST_F(TXFileTest, OnlyRegularFilesOpen) {
    ASSERT_EQ(0, mkfifo(path("fifo").c_str(), 0644));
    ASSERT_EQ(0, mkdir(path("folder").c_str(), 0755));
    const std::vector<std::string> vecPaths = {path("fifo"), path("folder"), "/dev/null"};
    for (const std::string& strPath : vecPaths) {
        for (int nMode : {(int)TXFile::modeRead, kWriteTruncate, (int)TXFile::modeWrite}) {
            int nOpened = -1;
            EXPECT_TRUE(returnsWithin(
                [&] {
                    TXFile file;
                    nOpened = file.open(strPath.c_str(), nMode);
                },
                {path("fifo")}))
                << strPath << " mode " << nMode << " blocked";
            EXPECT_EQ(0, nOpened) << strPath << " mode " << nMode;
        }
    }
    // Callers tell a missing file by errno alone.
    TXFile file;
    EXPECT_EQ(0, file.open(path("folder").c_str()));
    EXPECT_NE(ENOENT, errno);
    EXPECT_EQ(0, file.open(path("none").c_str()));
    EXPECT_EQ(ENOENT, errno);
}

struct LinesCase {
    const char* szName;
    std::string strContent;
    std::vector<std::string> vecLines;  // the reads in order; the last is the one at end of file
};

std::ostream& operator<<(std::ostream& p_os, const LinesCase& p_row) {
    return p_os << "\"" << printable(p_row.strContent) << "\"";
}

// Joins the temporary folder of HostTest with gtest's parameter interface; TestWithParam would
// bring a second Test base.
class ReadOneLineTest : public HostTest, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(ReadOneLineTest, GivesEachLineWithoutItsEnd) {
    const LinesCase& row = GetParam();
    write("f", row.strContent);
    TXFile file;
    ASSERT_NE(0, file.open(path("f").c_str()));
    // Reads go through the bare handle, and the position carries over from one call to the next.
    for (size_t i = 0; i < row.vecLines.size(); ++i)
        EXPECT_EQ(row.vecLines[i], TXFile::ReadOneLine(file.getFileHandle()))
            << row.szName << ", read " << i;
}

// A '\r' is dropped only directly before '\n': "7\r\n" gives "7", while "a\rb" stays whole. A last
// line without an end is still returned.
INSTANTIATE_TEST_SUITE_P(Contents, ReadOneLineTest,
                         ::testing::Values(LinesCase{"empty", "", {"", ""}},
                                           LinesCase{"unix", "7\n1\n", {"7", "1", "", ""}},
                                           LinesCase{"dos", "7\r\n1\r\n", {"7", "1", ""}},
                                           LinesCase{"no final end", "7\r\n1", {"7", "1", ""}},
                                           LinesCase{"blank lines", "\n\r\nx\n", {"", "", "x", ""}},
                                           LinesCase{"inner cr kept", "a\rb\n", {"a\rb", ""}}),
                         [](const ::testing::TestParamInfo<LinesCase>& info) {
                             std::string strName = info.param.szName;
                             // gtest accepts only letters, digits and underscores in these names,
                             // so "no final end" becomes "no_final_end". The cast matters because
                             // isalnum is undefined for negative char values.
                             for (char& c : strName)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return strName;
                         });

TEST_F(TXFileTest, ReadOneLineLeavesTheHandleBehindTheLine) {
    write("f", "first\nrest");
    TXFile file;
    ASSERT_NE(0, file.open(path("f").c_str()));
    EXPECT_EQ("first", TXFile::ReadOneLine(file.getFileHandle()));
    char szBuf[8] = {};
    // The handle stands at offset 6, just behind "first\n". The buffer has 8 zeroed bytes, so the
    // 4 read are terminated for the comparison below.
    EXPECT_EQ(4, file.read(szBuf, sizeof(szBuf)));
    EXPECT_STREQ("rest", szBuf);
    EXPECT_EQ("", TXFile::ReadOneLine(-1));
}

TEST_F(TXFileTest, RenameReplacesTheTarget) {
    write("new", "fresh");
    write("target", "old");
    EXPECT_TRUE(TXFile::rename(path("new").c_str(), path("target").c_str()));
    EXPECT_EQ("fresh", read("target"));
    EXPECT_FALSE(exists("new"));
    // The first rename used up the source, so this one fails, and it must leave the target as it
    // was.
    EXPECT_FALSE(TXFile::rename(path("new").c_str(), path("target").c_str()));
    EXPECT_EQ("fresh", read("target"));
    EXPECT_FALSE(TXFile::rename(nullptr, path("target").c_str()));
}

}  // namespace

namespace {

// What each name in a folder of hostile entries does to an exclusive create,
// a no-follow read and a removal.
TEST_F(TXFileTest, ExclusiveCreateAndNoFollowRefuseEveryPlantedName) {
    // Both the link's target and the witness: its text changes if a write goes through the link.
    write("outside", "keep");
    write("file", "text");
    ASSERT_EQ(0, symlink(path("outside").c_str(), path("link").c_str()));
    // An ordinary creating open would follow this link and make "none"; an exclusive create
    // refuses the link itself.
    ASSERT_EQ(0, symlink(path("none").c_str(), path("dangling").c_str()));
    ASSERT_EQ(0, mkdir(path("folder").c_str(), 0755));
    ASSERT_EQ(0, mkfifo(path("fifo").c_str(), 0644));
    struct Row {
        const char* name;
        bool createsNew;  // modeWrite | modeCreateNew
        bool readsNoFollow;
    };
    // Only a free name can be created, and only the regular file can be read. Links fail both
    // ways, whether or not their target exists.
    const Row kRows[] = {
        {"new", true, false},       {"file", false, true},    {"link", false, false},
        {"dangling", false, false}, {"folder", false, false}, {"fifo", false, false},
    };
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        TXFile file;
        EXPECT_EQ(r.createsNew,
                  0 != file.open(path(r.name).c_str(), TXFile::modeWrite | TXFile::modeCreateNew));
        if (r.createsNew) {
            EXPECT_EQ(3, file.write("new", 3));
        }
        file.close();
        // "new" is marked as not readable, but the create just above has made it a regular file,
        // so by now it opens.
        EXPECT_EQ(r.readsNoFollow || r.createsNew,
                  0 != file.open(path(r.name).c_str(), TXFile::modeRead | TXFile::modeNoFollow));
        file.close();
    }
    EXPECT_EQ("keep", read("outside"));
    EXPECT_FALSE(exists("none"));
    // Exclusive creation does not imply write access; with modeRead alone it is refused.
    EXPECT_EQ(0, TXFile().open(path("x").c_str(), TXFile::modeRead | TXFile::modeCreateNew))
        << "a new file only comes with modeWrite";
}

TEST_F(TXFileTest, RemoveTakesNamesNeverWhatALinkPointsTo) {
    write("outside", "keep");
    write("file", "text");
    ASSERT_EQ(0, symlink(path("outside").c_str(), path("link").c_str()));
    ASSERT_EQ(0, mkdir(path("empty").c_str(), 0755));
    ASSERT_EQ(0, mkdir(path("full").c_str(), 0755));
    // Makes the folder non-empty, and shows that the listing does not descend: "inside" is not
    // among the names expected below.
    write("full/inside", "x");
    std::vector<std::string> vecNames;
    ASSERT_TRUE(TXFile::listFolder(m_strDir.c_str(), vecNames));
    // The system returns folder entries in no fixed order. The entries "." and ".." are not part
    // of the result.
    std::sort(vecNames.begin(), vecNames.end());
    EXPECT_EQ((std::vector<std::string>{"empty", "file", "full", "link", "outside"}), vecNames);
    EXPECT_FALSE(TXFile::listFolder(path("file").c_str(), vecNames)) << "no folder";

    // One call removes files, links and empty folders alike. For the link only the name goes; its
    // target is checked below.
    for (const char* szName : {"file", "link", "empty"})
        EXPECT_TRUE(TXFile::remove(path(szName).c_str())) << szName;
    EXPECT_FALSE(TXFile::remove(path("full").c_str()));
    // remove leaves errno as the failed call set it, so callers can learn the reason if they read
    // it before making another call.
    EXPECT_EQ(ENOTEMPTY, errno);
    EXPECT_FALSE(TXFile::remove(path("none").c_str()));
    EXPECT_EQ("keep", read("outside"));
    // "outside" is a regular file like the one removed above, so only the injected EIO can make
    // this removal fail.
    host_sim::injectFileFault(path("outside"), 1, host_sim::FileFault::Once, EIO,
                              host_sim::callRemove);
    EXPECT_FALSE(TXFile::remove(path("outside").c_str()));
    EXPECT_TRUE(exists("outside")) << "the fault reaches removals";
}

}  // namespace
