#include <thread>
#include <vector>

#include "HostTest.h"
#include "TXFile.h"

namespace {

using FaultTest = HostTest;

const int kWriteTruncate = TXFile::modeWrite | TXFile::modeTruncate;

// Writes the text in one call; the count the write gave.
int writeFile(const std::string& p_strPath, const std::string& p_strText) {
    TXFile file;
    if (!file.open(p_strPath.c_str(), kWriteTruncate)) return -2;
    return file.write(p_strText.data(), static_cast<uint32_t>(p_strText.size()));
}

TEST_F(FaultTest, FailedOpenLeavesNoFileAndOthersOpen) {
    write("sensor0.cfg", "keep");
    host_sim::failOpen("sensor0");
    TXFile file;
    EXPECT_EQ(0, file.open(path("sensor0.cfg").c_str()));
    EXPECT_EQ(0, file.open(path("sensor0.cfg").c_str(), kWriteTruncate));
    EXPECT_EQ(0, file.open(path("sensor0.tmp").c_str(), kWriteTruncate));
    EXPECT_FALSE(exists("sensor0.tmp"));
    EXPECT_EQ("keep", read("sensor0.cfg")) << "a failed open truncated the file";
    EXPECT_NE(0, file.open(path("sensor1.cfg").c_str(), kWriteTruncate));
    host_sim::failOpen("");
    EXPECT_NE(0, file.open(path("sensor0.cfg").c_str()));
}

TEST_F(FaultTest, WritesStopAfterTheBudgetLikeAPowerCut) {
    host_sim::cutWritesAfter("cfg", 5);
    EXPECT_EQ(3, writeFile(path("a.cfg"), "abc"));
    EXPECT_EQ(2, writeFile(path("b.cfg"), "12345678")) << "the budget is shared by matching paths";
    EXPECT_EQ(0, writeFile(path("c.cfg"), "xyz"));
    EXPECT_EQ("abc", read("a.cfg"));
    EXPECT_EQ("12", read("b.cfg")) << "the file on disk is short";
    EXPECT_EQ("", read("c.cfg"));
    EXPECT_EQ(4, writeFile(path("log.txt"), "free")) << "other paths are not cut";
    host_sim::cutWritesAfter("cfg", -1);
    EXPECT_EQ(3, writeFile(path("c.cfg"), "xyz"));
}

TEST_F(FaultTest, FailedRenameLeavesBothFiles) {
    write("new", "fresh");
    write("sensor0.cfg", "old");
    host_sim::failRename("sensor0.cfg");
    EXPECT_FALSE(TXFile::rename(path("new").c_str(), path("sensor0.cfg").c_str()));
    EXPECT_EQ("fresh", read("new"));
    EXPECT_EQ("old", read("sensor0.cfg"));
    EXPECT_TRUE(TXFile::rename(path("new").c_str(), path("sensor1.cfg").c_str()));
}

TEST_F(FaultTest, ResetClearsEveryFault) {
    host_sim::failOpen("f");
    host_sim::cutWritesAfter("f", 0);
    host_sim::failRename("g");
    host_sim::reset();
    EXPECT_EQ(2, writeFile(path("f"), "ok"));
    EXPECT_TRUE(TXFile::rename(path("f").c_str(), path("g").c_str()));
}

TEST_F(FaultTest, ControlsAreSafeAcrossThreads) {
    host_sim::cutWritesAfter("shared", 1000);
    const int kThreads = 4, kWrites = 50;
    std::vector<std::thread> vecThreads;
    std::vector<int> vecMoved(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
        vecThreads.emplace_back([&, t] {
            const std::string strPath = path("shared" + std::to_string(t));
            for (int i = 0; i < kWrites; ++i) vecMoved[t] += writeFile(strPath, "0123456789");
        });
    for (std::thread& th : vecThreads) th.join();
    int nMoved = 0;
    for (int n : vecMoved) nMoved += n;
    EXPECT_EQ(1000, nMoved) << "the budget was not spent exactly once";
    EXPECT_EQ(static_cast<uint64_t>(kThreads * kWrites), host_sim::openCount());
}

}  // namespace
