// Scheme files of every shape, read by init and by resetToLastParameters with
// the one rule: the row is the factory layout, and each of its keys takes the
// value of the file's first whole record with that key.
#include <string.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>

#include "ScenarioTest.h"

namespace {

enum class Report { None, Warn, Check };

const char* nameOf(Report p_eReport) {
    return Report::None == p_eReport ? "none" : Report::Warn == p_eReport ? "warning" : "check";
}

std::string bytesOf(const std::vector<KeyVal>& p_vecPairs) {
    return std::string((const char*)p_vecPairs.data(), p_vecPairs.size() * sizeof(KeyVal));
}

// Keys no layout holds.
u32 foreignKey(u32 p_nIndex) { return 900000 + p_nIndex; }

struct ShapeCase {
    const char* name;
    // The file's bytes, made from the saved row.
    std::function<std::string(std::vector<KeyVal>)> make;
    // Places of the layout that keep the factory value; ignored for a file that counts as missing.
    std::function<std::set<size_t>(size_t)> fromFactory;
    bool countsAsMissing;
    // The controller's own report at init that names the file.
    Report initReport;
    // The file reader's report of a file shorter than the layout.
    bool readerReports;
};

void PrintTo(const ShapeCase& p_stCase, std::ostream* p_pOut) { *p_pOut << p_stCase.name; }

std::set<size_t> none(size_t) { return {}; }
std::set<size_t> last(size_t n) { return {n - 1}; }
size_t middle(size_t n) { return n / 2; }

const ShapeCase kShapes[] = {
    {"exact", [](std::vector<KeyVal> v) { return bytesOf(v); }, none, false, Report::None, false},
    {"one_record_short",
     [](std::vector<KeyVal> v) {
         v.pop_back();
         return bytesOf(v);
     },
     last, false, Report::Check, true},
    {"cut_inside_a_record",
     [](std::vector<KeyVal> v) { return bytesOf(v).substr(0, v.size() * sizeof(KeyVal) - 3); },
     last, false, Report::Check, true},
    {"only_the_first_record", [](std::vector<KeyVal> v) { return bytesOf({v[0]}); },
     [](size_t n) {
         std::set<size_t> s;
         for (size_t i = 1; i < n; ++i) s.insert(i);
         return s;
     },
     false, Report::Check, true},
    {"empty", [](std::vector<KeyVal>) { return std::string(); }, none, true, Report::Check, true},
    // Later records of a key already taken are dropped: the first one wins.
    {"two_records_long",
     [](std::vector<KeyVal> v) {
         v.push_back({v[7].key, v[7].value + 50});
         v.push_back({v[8].key, v[8].value + 50});
         return bytesOf(v);
     },
     none, false, Report::Check, false},
    {"one_byte_long", [](std::vector<KeyVal>) { return std::string("\x01", 1); }, none, true,
     Report::Check, true},
    {"wrong_key_in_the_middle",
     [](std::vector<KeyVal> v) {
         v[middle(v.size())].key = foreignKey(0);
         return bytesOf(v);
     },
     [](size_t n) { return std::set<size_t>{middle(n)}; }, false, Report::Check, false},
    {"keys_in_another_order",
     [](std::vector<KeyVal> v) {
         std::reverse(v.begin(), v.end());
         return bytesOf(v);
     },
     none, false, Report::Check, false},
    {"shifted_by_a_record",
     [](std::vector<KeyVal> v) {
         std::rotate(v.begin(), v.begin() + 1, v.end());
         return bytesOf(v);
     },
     none, false, Report::Check, false},
    {"one_stray_byte", [](std::vector<KeyVal> v) { return bytesOf(v) + std::string(1, '\0'); },
     none, false, Report::Check, false},
    // The layout gained a key that the file was written without.
    {"key_added_to_the_layout",
     [](std::vector<KeyVal> v) {
         v.erase(v.begin() + (long)middle(v.size()));
         return bytesOf(v);
     },
     [](size_t n) { return std::set<size_t>{middle(n)}; }, false, Report::Check, true},
    // The layout lost a key that the file still holds.
    {"key_removed_from_the_layout",
     [](std::vector<KeyVal> v) {
         v.insert(v.begin() + (long)middle(v.size()), KeyVal{foreignKey(1), 7});
         return bytesOf(v);
     },
     none, false, Report::Check, false},
    {"no_key_of_the_layout",
     [](std::vector<KeyVal> v) {
         for (size_t i = 0; i < v.size(); ++i) v[i].key = foreignKey((u32)i);
         return bytesOf(v);
     },
     none, true, Report::Check, false},
};

const int kScheme = 1;

class SchemeShapeTest : public ScenarioTest, public ::testing::WithParamInterface<ShapeCase> {
  protected:
    // The row as the rule must read the file: saved values where the file
    // gives them, the factory set elsewhere.
    std::vector<KeyVal> expectedRow(const std::vector<KeyVal>& p_vecSaved) {
        std::vector<KeyVal> vecRow = factory();
        const std::set<size_t> setFactory = GetParam().fromFactory(vecRow.size());
        for (size_t i = 0; i < vecRow.size(); ++i)
            if (!setFactory.count(i)) vecRow[i] = p_vecSaved[i];
        return vecRow;
    }

    // The tag of every report line of the error log that names the scheme
    // file, the reader's own short-file detail left out.
    Report reportOnFile() {
        std::istringstream in(errorLog());
        std::string strLine;
        Report eFound = Report::None;
        const std::string strName = "sensor" + std::to_string(kScheme) + ".cfg";
        while (std::getline(in, strLine)) {
            if (std::string::npos == strLine.find(strName) ||
                std::string::npos != strLine.find("nSize("))
                continue;
            if (0 == strLine.rfind("[sensor assert]", 0)) eFound = Report::Check;
            if (0 == strLine.rfind("[sensor warn]", 0) && Report::None == eFound)
                eFound = Report::Warn;
        }
        return eFound;
    }

    bool readerReported() { return std::string::npos != errorLog().find("fun:keyValFromFile"); }

    void freshLog() {
        root->remove("/mnt/mtd/log/SensorError.log");
        root->setDebugSign("4\n");
    }
};

TEST_P(SchemeShapeTest, InitReadsTheFileByItsKeys) {
    const ShapeCase& c = GetParam();
    createFiles(4);
    std::vector<KeyVal> vecSaved = schemeFile(kScheme);
    ASSERT_LT(10u, vecSaved.size());
    // Every value but the window's differs from the factory set, so each place shows its source.
    for (size_t i = 5; i < vecSaved.size(); ++i) vecSaved[i].value += 1;
    const std::string strFile = c.make(vecSaved);
    root->write(schemePath(kScheme), strFile);
    freshLog();

    start(4);

    const std::vector<KeyVal> vecFactory = factory();
    if (c.countsAsMissing) {
        EXPECT_EQ(bytesOf(vecFactory), root->read(schemePath(kScheme))) << "rebuilt";
        EXPECT_EQ(vecFactory, row(kScheme));
    } else {
        EXPECT_EQ(strFile, root->read(schemePath(kScheme))) << "kept until the next flush";
        EXPECT_EQ(expectedRow(vecSaved), row(kScheme));
    }
    EXPECT_EQ(nameOf(c.initReport), std::string(nameOf(reportOnFile()))) << errorLog();
    EXPECT_EQ(c.readerReports, readerReported()) << errorLog();
    for (int i : {0, 2, 3}) EXPECT_EQ(schemeFile(i), row(i)) << "scheme " << i;
}

// The scheme is flushed whole afterwards, in the layout of this start.
TEST_P(SchemeShapeTest, FlushAfterInitWritesTheRowWhole) {
    createFiles(4);
    std::vector<KeyVal> vecSaved = schemeFile(kScheme);
    for (size_t i = 5; i < vecSaved.size(); ++i) vecSaved[i].value += 1;
    root->write(schemePath(kScheme), GetParam().make(vecSaved));
    start(4);
    ASSERT_TRUE(ctrl->setParamMode(0));
    ASSERT_TRUE(ctrl->setParamScheme(kScheme));

    EXPECT_EQ(0, ctrl->flush());
    EXPECT_EQ(row(kScheme), schemeFile(kScheme));
    EXPECT_EQ(factory().size(), schemeFile(kScheme).size());
}

TEST_P(SchemeShapeTest, ResetToLastParametersAppliesWhatTheRuleReads) {
    const ShapeCase& c = GetParam();
    start(4);
    ASSERT_TRUE(ctrl->setParamMode(0));
    ASSERT_TRUE(ctrl->setParamScheme(kScheme));
    // Only keys the ISP takes as they are: the saved file changes three of them.
    std::vector<u32> vecPlain = plainKeys();
    ASSERT_LE(3u, vecPlain.size());
    std::vector<KeyVal> vecSaved = schemeFile(kScheme);
    for (KeyVal& st : vecSaved)
        for (size_t k = 0; k < 3; ++k)
            if (st.key == vecPlain[k]) st.value += 1 + (u32)k;
    const std::string strFile = c.make(vecSaved);
    root->write(schemePath(kScheme), strFile);
    // Unsaved changes in memory, which the call takes back.
    for (size_t k = 0; k < 3; ++k)
        ASSERT_EQ(0, ctrl->setParameter((int)vecPlain[k],
                                        (int)valueOf(row(kScheme), vecPlain[k]) + 9, true));
    const std::vector<KeyVal> vecBefore = row(kScheme);
    freshLog();

    const bool bRet = ctrl->resetToLastParameters();

    if (c.countsAsMissing) {
        EXPECT_FALSE(bRet) << "nothing to go back to";
        EXPECT_EQ(vecBefore, row(kScheme));
    } else {
        EXPECT_TRUE(bRet);
        EXPECT_EQ(expectedRow(vecSaved), row(kScheme));
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(valueOf(row(kScheme), vecPlain[k]), isp_sim::value(vecPlain[k]))
                << vecPlain[k];
    }
    EXPECT_EQ(strFile, root->read(schemePath(kScheme))) << "never written";
    const Report eExpected = 0 == strcmp(c.name, "exact") ? Report::None : Report::Check;
    EXPECT_EQ(nameOf(eExpected), std::string(nameOf(reportOnFile()))) << errorLog();
    EXPECT_EQ(c.readerReports, readerReported()) << errorLog();
    EXPECT_EQ(0u, peer().flags() & ISensorController::restoring_flag);
}

INSTANTIATE_TEST_SUITE_P(Shapes, SchemeShapeTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) {
                             return std::string(info.param.name);
                         });

// The example of a camera at version 8 whose file lost its tail: the saved brightness stays.
TEST_F(ScenarioTest, CutFileKeepsTheSavedBrightness) {
    createFiles(4);
    std::vector<KeyVal> vecSaved = schemeFile(1);
    for (KeyVal& st : vecSaved)
        if (34 == st.key) st.value = 62;
    ASSERT_EQ(62u, valueOf(vecSaved, 34));
    root->write(schemePath(1), bytesOf(vecSaved).substr(0, 80));
    start(4);
    EXPECT_EQ(62u, valueOf(row(1), 34));
}

}  // namespace
