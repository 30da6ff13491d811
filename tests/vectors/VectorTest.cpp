// The checked-in scheme and version files, written on x86-64, are read and
// written byte for byte by this build: a camera's flash keeps its settings
// whichever target built the module. Each file is a raw image of little-endian
// 32-bit words: a scheme file is records of key then value, the version file
// one number.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SensorFile.h"
#include "SensorTest.h"

namespace {

const char* const kScheme = "/mnt/mtd/code/config_file/sensor0.cfg";
const char* const kVersion = "/mnt/mtd/code/config_file/snsversion.cfg";

// sensor0.cfg: a scheme window from 06:30 to 18:00, two settings, a value the
// host set as -1, and words whose four bytes differ so that any reordering shows.
const std::vector<KeyVal> kSchemeRecords = {
    {8000, 1}, {8001, 6}, {8002, 30},          {8003, 18},
    {8004, 0}, {34, 70},  {2384, 0xFFFFFFFFu}, {0x01020304u, 0x80000000u},
};
const u32 kVersionNumber = 0x0A0B0C0Du;

std::string vector(const char* p_szName) {
    std::ifstream objIn(std::string(SENSOR_VECTOR_DIR) + "/" + p_szName, std::ios::binary);
    std::ostringstream objBytes;
    objBytes << objIn.rdbuf();
    return objBytes.str();
}

std::string hex(const std::string& p_strBytes) {
    std::ostringstream objOut;
    for (unsigned char c : p_strBytes) objOut << std::hex << (c >> 4) << (c & 15) << ' ';
    return objOut.str();
}

class VectorTest : public SensorTest {
  protected:
    std::string path(const char* p_szFixed) const { return root->path(p_szFixed); }
};

TEST_F(VectorTest, SchemeFileReadsAsItsRecords) {
    root->write(kScheme, vector("sensor0.cfg"));
    std::vector<KeyVal> vecIn(kSchemeRecords.size(), KeyVal{0xEEEEEEEEu, 0xEEEEEEEEu});
    std::string strPath = path(kScheme);
    ASSERT_EQ(SNS_SUCCESS, keyValFromFile(&strPath[0], vecIn.data(), (u32)vecIn.size()));
    for (size_t i = 0; i < kSchemeRecords.size(); ++i) {
        EXPECT_EQ(kSchemeRecords[i].key, vecIn[i].key) << "record " << i;
        EXPECT_EQ(kSchemeRecords[i].value, vecIn[i].value) << "record " << i;
    }
}

TEST_F(VectorTest, SchemeFileIsWrittenByteForByte) {
    std::vector<KeyVal> vecOut = kSchemeRecords;
    std::string strPath = path(kScheme);
    ASSERT_EQ(SNS_SUCCESS, keyValToFile(&strPath[0], vecOut.data(), (u32)vecOut.size()));
    EXPECT_EQ(hex(vector("sensor0.cfg")), hex(root->read(kScheme)));
}

TEST_F(VectorTest, VersionFileReadsAsItsNumber) {
    root->write(kVersion, vector("snsversion.cfg"));
    u32 nVersion = 0;
    ASSERT_EQ(0, getVersion(&nVersion));
    EXPECT_EQ(kVersionNumber, nVersion);
}

TEST_F(VectorTest, VersionFileIsWrittenByteForByte) {
    ASSERT_EQ(0, setVersion(kVersionNumber));
    EXPECT_EQ(hex(vector("snsversion.cfg")), hex(root->read(kVersion)));
}

}  // namespace
