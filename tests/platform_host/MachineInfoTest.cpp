/*
 * Checks the parser that turns a small key=value file into a MachineInfo record. Good files are
 * parsed into a fresh record and the three fields compared. Bad files are parsed into a record
 * that already holds values, which must survive, while the reason is read from captured stderr.
 * Every message checked here starts with "machineinfo: " and the path, so a test that changes the
 * wording has to keep that prefix.
 */
#include <cstdio>

#include "HostTest.h"
#include "SystemInfoParser.h"

namespace {

class MachineInfoTest : public HostTest {
  protected:
    // A record already filled, to show that a failed parse leaves it alone.
    MachineInfo filledRecord() {
        // All three keys are given, so a later failed parse that cleared or replaced any single
        // field would show. The file has its own name and does not disturb the one under test.
        write("good.ini", "devicetype=4\nhardwaremodel=Dome\nhardwarecode=0x9\n");
        MachineInfo objInfo;
        EXPECT_TRUE(SystemInfoParser::parseMachineInfo(path("good.ini").c_str(), objInfo));
        return objInfo;
    }
};

struct GoodCase {
    const char* szName;
    std::string strContent;
    int nDeviceType;
    std::string strModel;
    std::string strCode;
};

TEST_F(MachineInfoTest, ReadsTheThreeKeys) {
    // Blanks around a key or value are dropped, but the one inside "IPC B" stays. A line is split
    // at its first '=', so "hardwaremodel=a=b" gives "a=b". A sign is allowed before the number:
    // "+2" reads as 2.
    const GoodCase cases[] = {
        {"plain", "devicetype=1\nhardwaremodel=IPC-B\nhardwarecode=0x21\n", 1, "IPC-B", "0x21"},
        {"blanks and crlf", "  devicetype =  4 \r\n\thardwaremodel\t= IPC B \r\n", 4, "IPC B", ""},
        {"comments and sections",
         "# factory\n; written once\n[machine]\ndevicetype=1\n[hardware]\nhardwarecode=7\n", 1, "",
         "7"},
        {"keys in any case", "DeviceType=4\nHARDWAREMODEL=m\n", 4, "m", ""},
        {"last of a repeated key", "devicetype=1\ndevicetype=4\n", 4, "", ""},
        {"other lines ignored", "junk line\nserial=123\ndevicetype=+2\n", 2, "", ""},
        {"value holding '='", "devicetype=1\nhardwaremodel=a=b\n", 1, "a=b", ""},
        {"no final line end", "devicetype=-1", -1, "", ""},
    };
    for (const GoodCase& row : cases) {
        write("machineinfo.ini", row.strContent);
        // A new record for each row, so a value left from the row before cannot pass for one that
        // was read.
        MachineInfo objInfo;
        ASSERT_TRUE(SystemInfoParser::parseMachineInfo(path("machineinfo.ini").c_str(), objInfo))
            << row.szName;
        EXPECT_EQ(row.nDeviceType, objInfo.getDeviceType()) << row.szName;
        EXPECT_EQ(row.strModel, objInfo.getHardwareModel()) << row.szName;
        EXPECT_EQ(row.strCode, objInfo.getHardwareCode()) << row.szName;
    }
}

// The literal is split after \x7f because E and F are hexadecimal digits and would be taken into
// the escape. It holds zero bytes, so its length must come from sizeof less the final terminator,
// not from strlen. A real devicetype key at the end makes the number check the one that fails.
const char kBinary[] =
    "\x7f"
    "ELF\0\x01\x02=\xff\n[\0\n;\xfe\ndevicetype=\x01\xfe\n";

struct BadCase {
    const char* szName;
    std::string strContent;  // "<missing>": no file at all
    std::string strReason;
};

TEST_F(MachineInfoTest, RefusesBadFilesWithAClearMessage) {
    // A '#' starts a comment only at the head of a line, so "1 # camera" is one value and no
    // number. 99999999999 is all digits but does not fit a 32-bit int. The huge file is 70000
    // bytes against a limit of 65536.
    const BadCase cases[] = {
        {"missing", "<missing>", "cannot open (No such file or directory)"},
        {"empty", "", "no devicetype"},
        {"no devicetype", "hardwaremodel=IPC-B\n", "no devicetype"},
        {"commented out", "#devicetype=1\n", "no devicetype"},
        {"not a number", "devicetype=camera\n", "devicetype \"camera\" is not a decimal number"},
        {"empty value", "devicetype=\n", "devicetype \"\" is not a decimal number"},
        {"trailing comment", "devicetype=1 # camera\n", "is not a decimal number"},
        {"hexadecimal", "devicetype=0x1\n", "is not a decimal number"},
        {"too big", "devicetype=99999999999\n", "is not a decimal number"},
        {"binary", std::string(kBinary, sizeof(kBinary) - 1), "is not a decimal number"},
        {"huge file", std::string(70000, 'x'), "larger than 65536 bytes"},
    };
    for (const BadCase& row : cases) {
        // Kept apart from the record handed to the parser, so the fields can be compared after the
        // failure.
        const MachineInfo objBefore = filledRecord();
        MachineInfo objInfo = objBefore;
        if (row.strContent != "<missing>") write("machineinfo.ini", row.strContent);
        const std::string strPath = path("machineinfo.ini");
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(SystemInfoParser::parseMachineInfo(strPath.c_str(), objInfo)) << row.szName;
        // Ends the capture before the next row starts one; gtest allows a single stderr capture at
        // a time.
        const std::string strErr = ::testing::internal::GetCapturedStderr();
        // Position 0 means the message begins with the prefix. The reason below may stand anywhere
        // after it.
        EXPECT_EQ(0u, strErr.find("machineinfo: " + strPath + ": "))
            << row.szName << ": " << strErr;
        EXPECT_NE(std::string::npos, strErr.find(row.strReason)) << row.szName << ": " << strErr;
        EXPECT_EQ(objBefore.getDeviceType(), objInfo.getDeviceType()) << row.szName;
        EXPECT_EQ(objBefore.getHardwareModel(), objInfo.getHardwareModel()) << row.szName;
        EXPECT_EQ(objBefore.getHardwareCode(), objInfo.getHardwareCode()) << row.szName;
        // Without this, a row that writes no file would read the one left by the row before.
        std::remove(strPath.c_str());
    }
}

TEST_F(MachineInfoTest, RefusesPathsThatAreNoFile) {
    MachineInfo objInfo;
    ::testing::internal::CaptureStderr();
    // A plain read-only open of a folder succeeds on POSIX systems, so the refusal needs a check
    // of the file type.
    EXPECT_FALSE(SystemInfoParser::parseMachineInfo(m_strDir.c_str(), objInfo));
    EXPECT_FALSE(SystemInfoParser::parseMachineInfo(nullptr, objInfo));
    const std::string strErr = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, strErr.find(m_strDir + ": not a regular file")) << strErr;
    EXPECT_NE(std::string::npos, strErr.find("machineinfo: (null): no path given")) << strErr;
    // The record was never filled, and 0 is the device type it started with.
    EXPECT_EQ(0, objInfo.getDeviceType());
}

}  // namespace
