// ReadOneLine's read-ahead: a small file costs one read, and no byte read
// ahead is lost to the next read or write, or seen by another file.
#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "HostTest.h"
#include "TXFile.h"

namespace {

using LineAheadTest = HostTest;

// read(2) calls made by this thread so far, or -1 where the kernel does not say.
long readCalls() {
    std::ifstream in("/proc/thread-self/io");
    std::string strName;
    long nValue = 0;
    while (in >> strName >> nValue)
        if (strName == "syscr:") return nValue;
    return -1;
}

TEST_F(LineAheadTest, TwoLineFileCostsOneRead) {
    write("sign", "7\n1\n");
    TXFile file;
    ASSERT_NE(0, file.open(path("sign").c_str()));
    const long nBefore = readCalls();
    if (nBefore < 0) GTEST_SKIP() << "no read counts in /proc/thread-self/io";
    // Reading the counts is itself one read of the proc file.
    const long nProcRead = readCalls() - nBefore;
    const long nStart = readCalls();
    EXPECT_EQ("7", TXFile::ReadOneLine(file.getFileHandle()));
    EXPECT_EQ("1", TXFile::ReadOneLine(file.getFileHandle()));
    EXPECT_EQ(1, readCalls() - nStart - nProcRead);
}

TEST_F(LineAheadTest, LinesLongerThanTheBufferComeWhole) {
    const std::string strLong(1000, 'a');
    write("f", strLong + "\r\n" + strLong + "b\nlast");
    TXFile file;
    ASSERT_NE(0, file.open(path("f").c_str()));
    EXPECT_EQ(strLong, TXFile::ReadOneLine(file.getFileHandle()));
    EXPECT_EQ(strLong + "b", TXFile::ReadOneLine(file.getFileHandle()));
    EXPECT_EQ("last", TXFile::ReadOneLine(file.getFileHandle()));
    EXPECT_EQ("", TXFile::ReadOneLine(file.getFileHandle()));
}

TEST_F(LineAheadTest, WriteLandsJustBehindTheLine) {
    write("f", "first\nsecond\n");
    {
        TXFile file;
        ASSERT_NE(0, file.open(path("f").c_str(), TXFile::modeRead | TXFile::modeWrite));
        EXPECT_EQ("first", TXFile::ReadOneLine(file.getFileHandle()));
        EXPECT_EQ(3, file.write("SEC", 3));
    }
    EXPECT_EQ("first\nSECond\n", read("f"));
}

// A closed file's handle number comes back for the next open.
TEST_F(LineAheadTest, ReopenedHandleReadsOnlyItsOwnFile) {
    write("a", "a1\na2\n");
    write("b", "b1\nb2\n");
    TXFile file;
    ASSERT_NE(0, file.open(path("a").c_str()));
    const int nHandle = file.getFileHandle();
    EXPECT_EQ("a1", TXFile::ReadOneLine(nHandle));
    ASSERT_NE(0, file.open(path("b").c_str()));
    EXPECT_EQ(nHandle, file.getFileHandle());
    EXPECT_EQ("b1", TXFile::ReadOneLine(file.getFileHandle()));
    file.close();
    ASSERT_NE(0, file.open(path("a").c_str()));
    char szBuf[8] = {};
    EXPECT_EQ(6, file.read(szBuf, sizeof(szBuf) - 1));
    EXPECT_STREQ("a1\na2\n", szBuf);
}

// More files than read-ahead buffers, read line by line in turns, and a
// handle that never came from getFileHandle.
TEST_F(LineAheadTest, EveryHandleReadsItsLinesInOrder) {
    const int kFiles = 40;
    std::vector<std::unique_ptr<TXFile>> vecFiles;
    for (int i = 0; i < kFiles; ++i) {
        const std::string strName = "f" + std::to_string(i);
        write(strName, strName + ".1\n" + strName + ".2\n");
        vecFiles.emplace_back(new TXFile);
        ASSERT_NE(0, vecFiles.back()->open(path(strName).c_str()));
    }
    for (int nLine = 1; nLine <= 2; ++nLine)
        for (int i = 0; i < kFiles; ++i)
            EXPECT_EQ("f" + std::to_string(i) + "." + std::to_string(nLine),
                      TXFile::ReadOneLine(vecFiles[i]->getFileHandle()));

    write("raw", "r1\nr2");
    FILE* pRaw = fopen(path("raw").c_str(), "r");
    ASSERT_NE(nullptr, pRaw);
    EXPECT_EQ("r1", TXFile::ReadOneLine(fileno(pRaw)));
    char szRest[4] = {};
    EXPECT_EQ(2, ::read(fileno(pRaw), szRest, 3)) << "the raw handle stays just behind the line";
    fclose(pRaw);
}

}  // namespace
