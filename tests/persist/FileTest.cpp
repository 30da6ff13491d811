// Scheme parameter files, the version file and the whole-file helpers.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "ReportText.h"
#include "SensorFile.h"
#include "SensorTest.h"
#include "TXFile.h"

namespace {

// These tests drive the scheme, version and whole-file functions against files under a test root
// and compare contents byte for byte. Output is captured around many calls, because failed checks
// are reported on stdout and the tests count them and match their text. Other tests inject faults
// by file name, then look for two things: the target still holds its old bytes and no temporary
// file remains. Parameter tables supply the sizes, faults and signatures. The fixed paths are
// device paths, and the fixture maps them under the root before a function gets them.
const char* const kScheme = "/mnt/mtd/code/config_file/sensor0.cfg";
const char* const kVersion = "/mnt/mtd/code/config_file/snsversion.cfg";

// Ids run from 8000 and values from p_nValue, so every slot differs and a shifted record shows up.
// For example, records(3, 5) gives {8000, 5}, {8001, 6}, {8002, 7}.
std::vector<KeyVal> records(u32 p_nCount, u32 p_nValue) {
    std::vector<KeyVal> vec;
    for (u32 i = 0; i < p_nCount; ++i) vec.push_back({8000 + i, p_nValue + i});
    return vec;
}

// The records' memory as it stands, in the machine's own byte order. That is also the file format,
// so the same helper serves for writing input files and for comparing results.
std::string bytesOf(const std::vector<KeyVal>& p_vec) {
    return std::string(reinterpret_cast<const char*>(p_vec.data()), p_vec.size() * sizeof(KeyVal));
}

// The same for a single number: four bytes in the machine's order, as the version file holds them.
std::string bytesOf(u32 p_nNumber) {
    return std::string(reinterpret_cast<const char*>(&p_nNumber), sizeof(p_nNumber));
}

class FileTest : public SensorTest {
  protected:
    // Turns a device path into the real one under the test root. The root's own read, write and
    // exists take the device path instead.
    std::string path(const char* p_szFixed) const { return root->path(p_szFixed); }
    // The names of temporary files in the scheme files' folder, one a line.
    std::string temporaries() const {
        std::vector<std::string> vecNames;
        TXFile::listFolder(path("/mnt/mtd/code/config_file").c_str(), vecNames);
        std::string strFound;
        // A match anywhere in the name counts, so leftovers of any target in this folder are
        // found. Returning the names rather than a count lets a failed comparison print them.
        for (const std::string& strName : vecNames)
            if (std::string::npos != strName.find(".tmp")) strFound += strName + "\n";
        return strFound;
    }
};

TEST_F(FileTest, RecordsRoundTripThroughTheSchemeFile) {
    std::vector<KeyVal> vecOut = records(12, 100);
    // A std::string and not a literal, since the functions take a plain char* and need a writable
    // buffer.
    std::string strPath = path(kScheme);
    std::string strOut = captureStdout([&] {
        EXPECT_EQ(SNS_SUCCESS, keyValToFile(&strPath[0], vecOut.data(), (u32)vecOut.size()));
    });
    EXPECT_EQ(bytesOf(vecOut), root->read(kScheme)) << "a raw image of the records";
    // Starts from zeros, so a read that did nothing could not pass for a round trip.
    std::vector<KeyVal> vecIn(12, KeyVal{0, 0});
    strOut += captureStdout([&] {
        EXPECT_EQ(SNS_SUCCESS, keyValFromFile(&strPath[0], vecIn.data(), (u32)vecIn.size()));
    });
    EXPECT_EQ(bytesOf(vecOut), bytesOf(vecIn));
    EXPECT_EQ(0u, failedChecks(strOut)) << strOut;
    EXPECT_EQ("", temporaries());
}

// A null pointer is accepted when the count is 0. The four records written first show that the old
// content is really replaced and not left in place.
TEST_F(FileTest, WritingNoRecordsLeavesAnEmptyFile) {
    root->write(kScheme, bytesOf(records(4, 1)));
    std::string strPath = path(kScheme);
    std::string strOut =
        captureStdout([&] { EXPECT_EQ(SNS_SUCCESS, keyValToFile(&strPath[0], nullptr, 0)); });
    EXPECT_TRUE(root->exists(kScheme));
    EXPECT_EQ("", root->read(kScheme));
    EXPECT_EQ(0u, failedChecks(strOut)) << strOut;
}

// Reading is positional: what the file holds lands slot by slot, and slots
// behind the bytes read keep what they held.
struct ReadCase {
    // Each row fixes the file's size and what the read must report. The slots always number ten,
    // or 80 bytes, so a row is exact, longer or shorter than that.
    const char* szName;
    int nFileBytes;  // -1: no file
    int nChecks;
    const char* szDetail;  // of the length check; %s is the path
};

std::ostream& operator<<(std::ostream& p_os, const ReadCase& p_row) {
    return p_os << p_row.szName << " (" << p_row.nFileBytes << " bytes)";
}

class SchemeReadTest : public FileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(SchemeReadTest, FillsWhatTheFileHolds) {
    const ReadCase& row = GetParam();
    const std::vector<KeyVal> vecFile = records(13, 500);
    // Cuts the 104 bytes of 13 records to the row's size. A negative size writes nothing, which
    // leaves the file missing.
    if (row.nFileBytes >= 0) root->write(kScheme, bytesOf(vecFile).substr(0, row.nFileBytes));
    // Values from 7 up differ from the file's, which start at 500, so each byte of the result
    // shows where it came from.
    const std::vector<KeyVal> vecBefore = records(10, 7);
    std::vector<KeyVal> vecIn = vecBefore;
    std::string strPath = path(kScheme);
    std::string strOut = captureStdout(
        [&] { EXPECT_EQ(SNS_SUCCESS, keyValFromFile(&strPath[0], vecIn.data(), 10)) << row; });

    // At most the ten slots are filled: a file of 104 bytes counts as 80, a missing one as 0.
    const size_t nRead = row.nFileBytes < 0 ? 0 : std::min<size_t>(row.nFileBytes, 80);
    // With 20 bytes, slots 0 and 1 come whole from the file and slot 2 gets only its id, 8002; its
    // value stays 9 from the earlier content instead of becoming 502.
    std::string strExpected = bytesOf(vecFile).substr(0, nRead) + bytesOf(vecBefore).substr(nRead);
    EXPECT_EQ(strExpected, bytesOf(vecIn)) << row;
    EXPECT_EQ((size_t)row.nChecks, failedChecks(strOut)) << row << "\n" << strOut;
    // A missing file fails two checks, the open and then the length with nSize(-1), yet the call
    // still gives SNS_SUCCESS. Callers cannot tell a short or missing file from the result alone.
    if (row.nFileBytes < 0) {
        EXPECT_TRUE(failedCheckIn(strOut, "keyValFromFile", "file.open(file_name)")) << row;
        EXPECT_NE(std::string::npos, strOut.find(checkDetail("file_name(" + strPath + ")\n")))
            << row;
    }
    if (row.szDetail) {
        // The row's text serves as a format with one %s, as the real path is known only at run
        // time.
        char szDetail[512];
        snprintf(szDetail, sizeof(szDetail), row.szDetail, strPath.c_str());
        EXPECT_TRUE(failedCheckIn(strOut, "keyValFromFile", "nSize == sizeof(KeyVal)*p_nKeyValNum"))
            << row;
        EXPECT_NE(std::string::npos, strOut.find(checkDetail(szDetail))) << row << "\n" << strOut;
    }
}

// Tests are named by index, because the row names hold spaces and commas, which googletest does
// not allow in test names.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SchemeReadTest,
    ::testing::Values(ReadCase{"exact", 80, 0, nullptr}, ReadCase{"longer", 104, 0, nullptr},
                      ReadCase{"short, ends inside a record", 20, 1,
                               "file_name(%s) nSize(20) sizeof(KeyVal) = 8, p_nKeyValNum(10)\n"},
                      ReadCase{"empty", 0, 1,
                               "file_name(%s) nSize(0) sizeof(KeyVal) = 8, p_nKeyValNum(10)\n"},
                      ReadCase{"missing", -1, 2,
                               "file_name(%s) nSize(-1) sizeof(KeyVal) = 8, p_nKeyValNum(10)\n"}),
    [](const ::testing::TestParamInfo<ReadCase>& p_info) { return std::to_string(p_info.index); });

// Unlike a read, a write that cannot open its file returns -1. The length check still runs
// afterwards, which is why two failures are expected.
TEST_F(FileTest, WriteIntoAMissingFolderReportsOpenAndLength) {
    std::vector<KeyVal> vecOut = records(3, 1);
    std::string strPath = root->dir() + "/mnt/mtd/code/no_such_folder/sensor0.cfg";
    std::string strOut =
        captureStdout([&] { EXPECT_EQ(-1, keyValToFile(&strPath[0], vecOut.data(), 3)); });
    EXPECT_EQ(2u, failedChecks(strOut)) << strOut;
    EXPECT_TRUE(failedCheckIn(strOut, "keyValToFile",
                              "file.open(file_name, TXFile::modeWrite | TXFile::modeTruncate)"));
    EXPECT_NE(std::string::npos, strOut.find(checkDetail("file_name(" + strPath + ")\n")));
    EXPECT_TRUE(failedCheckIn(strOut, "keyValToFile", "nSize == sizeof(KeyVal)*p_nKeyValSum"));
    EXPECT_NE(std::string::npos,
              strOut.find(checkDetail("nSize(-1) sizeof(KeyVal) = 8, p_nKeyValNum(3)\n")));
}

// A failure on the way never touches the target: the old content stays and
// the temporary file goes.
struct WriteFault {
    const char* szName;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*fnInject)();
    const char* szExpr;
};

std::ostream& operator<<(std::ostream& p_os, const WriteFault& p_row) {
    return p_os << p_row.szName;
}

class WriteFaultTest : public FileTest, public ::testing::WithParamInterface<WriteFault> {};

// Old and new content are both 48 bytes long, so only comparing the bytes can show whether the
// target was touched.
TEST_P(WriteFaultTest, SchemeFileKeepsItsOldContentAndGivesMinusOne) {
    const WriteFault& row = GetParam();
    const std::string strOld = bytesOf(records(6, 1));
    root->write(kScheme, strOld);
    // Injected only once the old content is in place, since the fault is tied to the target's file
    // name.
    row.fnInject();
    std::vector<KeyVal> vecNew = records(6, 900);
    std::string strPath = path(kScheme);
    std::string strOut =
        captureStdout([&] { EXPECT_EQ(-1, keyValToFile(&strPath[0], vecNew.data(), 6)) << row; });
    EXPECT_EQ(strOld, root->read(kScheme)) << row;
    EXPECT_EQ("", temporaries()) << row;
    EXPECT_TRUE(failedCheckIn(strOut, "keyValToFile", row.szExpr)) << row << "\n" << strOut;
}

// saveToFile reports failure as 0, not -1. The row's expression belongs to keyValToFile, so here
// only the name of the reporting function is looked for.
TEST_P(WriteFaultTest, WholeFileKeepsItsOldContentAndGivesZero) {
    const WriteFault& row = GetParam();
    root->write(kScheme, "old text");
    row.fnInject();
    std::string strPath = path(kScheme);
    char szData[] = "new text, longer";
    std::string strOut = captureStdout(
        [&] { EXPECT_EQ(0, saveToFile(&strPath[0], szData, (INT64)strlen(szData))) << row; });
    EXPECT_EQ("old text", root->read(kScheme)) << row;
    EXPECT_EQ("", temporaries()) << row;
    EXPECT_NE(std::string::npos, strOut.find("fun:saveToFile")) << row;
}

// One fault for each stage of a write: opening the temporary file, filling it, and renaming it
// over the target. In the second, ten bytes is less than either test has to write.
INSTANTIATE_TEST_SUITE_P(
    Faults, WriteFaultTest,
    ::testing::Values(WriteFault{"open fails", [] { host_sim::failOpen("sensor0.cfg"); },
                                 "file.open(file_name, TXFile::modeWrite | TXFile::modeTruncate)"},
                      WriteFault{"flash full after 10 bytes",
                                 [] { host_sim::cutWritesAfter("sensor0.cfg", 10); },
                                 "nSize == sizeof(KeyVal)*p_nKeyValSum"},
                      WriteFault{"rename fails", [] { host_sim::failRename("sensor0.cfg"); },
                                 "TXFile::rename(tmp_name, file_name)"}),
    [](const ::testing::TestParamInfo<WriteFault>& p_info) {
        return std::to_string(p_info.index);
    });

// A power cut after any number of bytes leaves the old file or the new one.
TEST_F(FileTest, SchemeWriteCutAtEveryOffsetLeavesOldOrNew) {
    const std::vector<KeyVal> vecOld = records(5, 1);
    std::vector<KeyVal> vecNew = records(5, 1000);
    // Five records make 40 bytes, so the loop tries 41 cuts, from nothing written to everything
    // written.
    const int nSize = (int)(vecNew.size() * sizeof(KeyVal));
    std::string strPath = path(kScheme);
    for (int nCut = 0; nCut <= nSize; ++nCut) {
        // Restores the old content on each pass, so the result depends on this cut alone.
        root->write(kScheme, bytesOf(vecOld));
        host_sim::cutWritesAfter("sensor0.cfg", nCut);
        int nRet = 0;
        captureStdout([&] { nRet = keyValToFile(&strPath[0], vecNew.data(), (u32)vecNew.size()); });
        // Lifts the cut before the checks and before the next pass writes the old content again.
        host_sim::cutWritesAfter("", -1);
        // Only a cut at the full length lets the write succeed; at 39 of 40 bytes it must still
        // give -1 and keep the old file.
        EXPECT_EQ(nCut == nSize ? 0 : -1, nRet) << "cut after " << nCut << " bytes";
        EXPECT_EQ(nCut == nSize ? bytesOf(vecNew) : bytesOf(vecOld), root->read(kScheme))
            << "cut after " << nCut << " bytes";
        EXPECT_EQ("", temporaries()) << "cut after " << nCut;
    }
}

TEST_F(FileTest, VersionWriteCutAtEveryOffsetLeavesOldOrNew) {
    // A version is four bytes, so cuts 0 to 3 must keep the number 7 and only cut 4 may show the
    // new one. The new number has four different bytes, so a partial write could not look like
    // either.
    for (int nCut = 0; nCut <= 4; ++nCut) {
        root->write(kVersion, bytesOf(7u));
        host_sim::cutWritesAfter("snsversion.cfg", nCut);
        int nRet = 0;
        captureStdout([&] { nRet = setVersion(0x08090a0b); });
        host_sim::cutWritesAfter("", -1);
        EXPECT_EQ(nCut == 4 ? 0 : -1, nRet) << "cut after " << nCut << " bytes";
        EXPECT_EQ(nCut == 4 ? bytesOf(0x08090a0bu) : bytesOf(7u), root->read(kVersion))
            << "cut after " << nCut << " bytes";
        EXPECT_EQ("", temporaries()) << "cut after " << nCut;
    }
}

// Links and files planted at the names the writer would pick next are
// passed over, never opened; planted at all of them, the write fails.
TEST_F(FileTest, WritesNeverOpenANamePlantedAtATemporaryName) {
    const std::string strOutside = path("/tmp/outside");
    root->write("/tmp/outside", "outside");
    // Links the temporary names numbered p_nFrom up to but not including p_nTo to the outside
    // file. The names follow the writer's own pattern of target, ".tmp.", process id, dash and
    // count, so a change of that pattern must be made here too.
    auto plant = [&](const char* p_szTarget, int p_nFrom, int p_nTo) {
        for (int i = p_nFrom; i < p_nTo; ++i) {
            const std::string strName =
                path(p_szTarget) + ".tmp." + std::to_string(getpid()) + "-" + std::to_string(i);
            ASSERT_EQ(0, symlink(strOutside.c_str(), strName.c_str())) << strName;
        }
    };
    std::vector<KeyVal> vecNew = records(3, 5);
    std::string strPath = path(kScheme);
    // The count of the next temporary name, from the report of a refused rename.
    host_sim::failRename("sensor0.cfg");
    const std::string strRefused =
        captureStdout([&] { keyValToFile(&strPath[0], vecNew.data(), 3); });
    host_sim::failRename("");
    // The search for the dash starts at ".tmp.", since the folder's path may contain one of its
    // own. A name ending in "-7" gives 8 as the next count.
    const size_t nDash = strRefused.find('-', strRefused.find(".tmp."));
    ASSERT_NE(std::string::npos, nDash) << strRefused;
    const int nNext = atoi(strRefused.c_str() + nDash + 1) + 1;

    // Takes five names, so the version write has to settle on the sixth, nNext + 5. The count is
    // shared by both writers, which is why the scheme's links begin at nNext + 6.
    plant(kVersion, nNext, nNext + 5);
    EXPECT_EQ(0, setVersion(8));
    EXPECT_EQ(bytesOf(8u), root->read(kVersion));
    // More than the writer tries.
    plant(kScheme, nNext + 6, nNext + 40);
    const std::string strOut =
        captureStdout([&] { EXPECT_EQ(-1, keyValToFile(&strPath[0], vecNew.data(), 3)); });
    EXPECT_TRUE(failedCheckIn(strOut, "keyValToFile",
                              "file.open(file_name, TXFile::modeWrite | TXFile::modeTruncate)"))
        << strOut;
    // The first scheme write was refused at the rename and the second at the open, so the target
    // never came into being.
    EXPECT_FALSE(root->exists(kScheme));
    // Had a write followed one of the links, this text would have changed.
    EXPECT_EQ("outside", root->read("/tmp/outside"));
}

TEST_F(FileTest, VersionRoundTripsInFourBytes) {
    EXPECT_EQ(0, setVersion(8));
    EXPECT_EQ(bytesOf(8u), root->read(kVersion));
    u32 nVersion = 0;
    EXPECT_EQ(0, getVersion(&nVersion));
    EXPECT_EQ(8u, nVersion);
}

struct VersionCase {
    const char* szName;
    // The file is cut from eight bytes, the expected number followed by 99, so the eight-byte row
    // shows that the rest is ignored.
    int nBytes;  // -1: no file
    int nRet;
    u32 nVersion;
};

std::ostream& operator<<(std::ostream& p_os, const VersionCase& p_row) {
    return p_os << p_row.szName;
}

class VersionReadTest : public FileTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionReadTest, TakesTheFirstFourBytes) {
    const VersionCase& row = GetParam();
    root->setDebugSign("7\n");
    if (row.nBytes >= 0)
        root->write(kVersion, (bytesOf(0x01020304u) + bytesOf(99u)).substr(0, row.nBytes));
    // A value no row writes, so it is seen to survive when the read fails.
    u32 nVersion = 12345;
    std::string strOut = captureStdout([&] { EXPECT_EQ(row.nRet, getVersion(&nVersion)) << row; });
    EXPECT_EQ(row.nVersion, nVersion) << row << ": a failed read leaves the number alone";
    // A missing or short version file is told only by the return value; no check fails, unlike
    // with a scheme file.
    EXPECT_EQ(0u, failedChecks(strOut)) << row << "\n" << strOut;
    // The debug line names loadFromFile, so getVersion is expected to read through that function
    // and to print the path it opens.
    EXPECT_NE(std::string::npos,
              strOut.find("\33[0m\33[37m[sensor dbg] file:SensorFile.cpp fun:loadFromFile"))
        << row << "\n"
        << strOut;
    EXPECT_NE(std::string::npos, strOut.find("open file:" + path(kVersion) + "\n")) << row;
}

INSTANTIATE_TEST_SUITE_P(Sizes, VersionReadTest,
                         ::testing::Values(VersionCase{"missing", -1, -1, 12345},
                                           VersionCase{"3 bytes", 3, -1, 12345},
                                           VersionCase{"4 bytes", 4, 0, 0x01020304},
                                           VersionCase{"8 bytes", 8, 0, 0x01020304}),
                         [](const ::testing::TestParamInfo<VersionCase>& p_info) {
                             return std::to_string(p_info.index);
                         });

TEST_F(FileTest, WholeFileRoundTripAndLength) {
    std::string strPath = path("/tmp/text.xml");
    char szData[] = "<style/>";
    EXPECT_EQ(8, saveToFile(&strPath[0], szData, 8));
    EXPECT_EQ(8, getFileLen(strPath.c_str()));
    char szBuf[16] = {0};
    EXPECT_EQ(8, loadFromFile(strPath.c_str(), szBuf, 8));
    EXPECT_STREQ("<style/>", szBuf);
    // Asking for nine bytes of an eight-byte file is an error, not a partial read: the length has
    // to be available in full.
    EXPECT_EQ(-1, loadFromFile(strPath.c_str(), szBuf, 9)) << "more than the file holds";
    // Three letters, as many as the length's low 32 bits would ask for, so a read after truncation
    // would overwrite them.
    char szGuard[4] = {'a', 'b', 'c', 0};
    // Its low 32 bits say 3: a negative length must not turn into a read.
    const INT64 nNegative = -(INT64(1) << 32) + 3;
    EXPECT_EQ(-1, loadFromFile(strPath.c_str(), szGuard, nNegative));
    EXPECT_STREQ("abc", szGuard);
}

// The two functions treat a missing file differently: getFileLen fails a check, while loadFromFile
// only returns -1 and leaves the buffer alone.
TEST_F(FileTest, MissingWholeFile) {
    std::string strPath = path("/tmp/none.xml");
    INT64 nLen = 0;
    std::string strOut = captureStdout([&] { nLen = getFileLen(strPath.c_str()); });
    EXPECT_EQ(-1, nLen);
    EXPECT_TRUE(failedCheckIn(strOut, "getFileLen", "file.open(file_name)"));
    EXPECT_NE(std::string::npos, strOut.find(checkDetail("file_name(" + strPath + ")")))
        << "this detail has no newline";
    char szBuf[4] = {'a', 'b', 'c', 0};
    strOut = captureStdout([&] { EXPECT_EQ(-1, loadFromFile(strPath.c_str(), szBuf, 3)); });
    EXPECT_EQ(0u, failedChecks(strOut)) << strOut;
    EXPECT_STREQ("abc", szBuf);
}

// With the abort switch on, a failed check ends the process naming the full
// signature of the function that made it.
struct AbortCase {
    const char* szName;
    // Takes the path by non-const reference, because two of the functions want a writable char*.
    void (*fnCall)(std::string& p_strMissing);
    const char* szSignature;  // as a regular expression
};

std::ostream& operator<<(std::ostream& p_os, const AbortCase& p_row) {
    return p_os << p_row.szName;
}

class AbortTest : public FileTest, public ::testing::WithParamInterface<AbortCase> {};

// EXPECT_DEATH runs the call in a child process and matches the pattern against its error output,
// so the test itself lives on after the abort.
TEST_P(AbortTest, NamesTheSignature) {
    const AbortCase& row = GetParam();
    root->setDebugSign("1\n1\n");
    // The folder does not exist, so the open fails in each of the four functions and sets off the
    // first failing check.
    std::string strMissing = root->dir() + "/mnt/mtd/code/no_such_folder/sensor0.cfg";
    // The line number is matched by any digits, so edits to the source do not break the test, and
    // the dot before bRet stands for whichever quote mark the C library prints.
    EXPECT_DEATH(row.fnCall(strMissing),
                 std::string("SensorFile.cpp:[0-9]+: ") + row.szSignature + ": Assertion .bRet")
        << row;
}

// The parentheses and stars of the signatures are escaped because they are part of a regular
// expression. A changed parameter type must be changed here as well.
INSTANTIATE_TEST_SUITE_P(
    Functions, AbortTest,
    ::testing::Values(AbortCase{"keyValToFile",
                                [](std::string& p_str) {
                                    KeyVal stPair{8000, 1};
                                    keyValToFile(&p_str[0], &stPair, 1);
                                },
                                "int keyValToFile\\(char\\*, KeyVal\\*, u32\\)"},
                      AbortCase{"keyValFromFile",
                                [](std::string& p_str) {
                                    KeyVal stPair{8000, 1};
                                    keyValFromFile(&p_str[0], &stPair, 1);
                                },
                                "int keyValFromFile\\(char\\*, KeyVal\\*, u32\\)"},
                      AbortCase{"saveToFile",
                                [](std::string& p_str) {
                                    char szData[] = "x";
                                    saveToFile(&p_str[0], szData, 1);
                                },
                                "int saveToFile\\(char\\*, char\\*, INT64\\)"},
                      AbortCase{"getFileLen", [](std::string& p_str) { getFileLen(p_str.c_str()); },
                                "INT64 getFileLen\\(const char\\*\\)"}),
    [](const ::testing::TestParamInfo<AbortCase>& p_info) {
        // The row names are plain identifiers here, so they can serve as test names directly.
        return std::string(p_info.param.szName);
    });

}  // namespace
