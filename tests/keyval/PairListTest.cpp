// Pair lists: "(key,value)" items written from records and read back.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "SensorKeyVal.h"
#include "SensorTest.h"

// In the records' own namespace, where the library's comparisons look.
bool operator==(const KeyVal& a, const KeyVal& b) { return a.key == b.key && a.value == b.value; }

// Lets gtest show records readably. The words print unsigned here, so a value that keyval_st2str
// writes as -1 appears as 4294967295 in a failure message.
std::ostream& operator<<(std::ostream& os, const KeyVal& kv) {
    return os << "(" << kv.key << "," << kv.value << ")";
}

namespace {

// A record counts as untouched when both its words equal this pattern, so no expected list may
// rely on such a pair.
const u32 kSentinel = 0xA5A5A5A5u;

// Reads into a sentinel-filled array of `capacity` records plus a guard band,
// so a store past the count or past the capacity shows.
struct ReadResult {
    std::vector<KeyVal> records;
    std::vector<KeyVal> untouched;  // everything behind the stored records
    u32 count;
    int result;
};

ReadResult readList(const std::string& text, u32 capacity) {
    // The four spare records take a stray store without leaving the vector: for a capacity of 3
    // the array has 7 records while the reader is told 3.
    std::vector<KeyVal> arr(capacity + 4, KeyVal{kSentinel, kSentinel});
    // Starts at a value no test expects, so a reader that fails to set the count is noticed.
    u32 count = 12345;
    ReadResult r;
    r.result = keyval_str2st(text.c_str(), arr.data(), &count, capacity);
    r.count = count;
    // Cut to the array's size, so that a wrong count fails a comparison in the test instead of
    // moving the iterators past the end.
    u32 stored = count < arr.size() ? count : (u32)arr.size();
    r.records.assign(arr.begin(), arr.begin() + stored);
    r.untouched.assign(arr.begin() + stored, arr.end());
    return r;
}

bool allSentinel(const std::vector<KeyVal>& v) {
    for (const KeyVal& kv : v)
        if (!(kv == KeyVal{kSentinel, kSentinel})) return false;
    return true;
}

class PairListTest : public SensorTest {};

TEST_F(PairListTest, RandomRecordsSurviveWriteAndRead) {
    // The fixed seed repeats the same rounds on each run with the same standard library; another
    // library's distributions may draw other numbers.
    std::mt19937 rng(20240611u);
    // Edge words mixed into the random ones: signed extremes and all ones.
    const u32 edges[] = {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFFEu};
    std::uniform_int_distribution<u32> anyWord;
    std::uniform_int_distribution<int> pick(0, 9);
    std::uniform_int_distribution<u32> length(0, 40);
    for (int round = 0; round < 300; ++round) {
        // A length of 0 can be drawn too, which takes the empty text and a capacity of 0 through
        // the round trip.
        std::vector<KeyVal> in(length(rng));
        for (KeyVal& kv : in) {
            // About one word in ten comes from the edge list, as random draws would hardly ever
            // hit those values.
            kv.key = pick(rng) == 0 ? edges[anyWord(rng) % 6] : anyWord(rng);
            kv.value = pick(rng) == 0 ? edges[anyWord(rng) % 6] : anyWord(rng);
        }
        std::string text;
        keyval_st2str(text, in.data(), (u32)in.size());
        // The capacity equals the number of records written, so the list has to fit with no slot
        // to spare.
        ReadResult r = readList(text, (u32)in.size());
        ASSERT_EQ(r.count, in.size()) << "round " << round << " text " << text;
        ASSERT_EQ(r.records, in) << "round " << round << " text " << text;
    }
}

TEST_F(PairListTest, WritesSignedItemsAndAppends) {
    // Words are written as signed 32-bit numbers: 0xFFFFFFFF becomes -1 and 0x80000000 becomes
    // -2147483648. The text starts as "head" to show that writing appends, and that a count of 0
    // adds nothing.
    const KeyVal records[] = {{2384, 1}, {145, 30}, {5, 0xFFFFFFFFu}, {0x80000000u, 0}};
    std::string text = "head";
    keyval_st2str(text, records, 0);
    EXPECT_EQ(text, "head");
    keyval_st2str(text, records, 4);
    EXPECT_EQ(text, "head(2384,1)(145,30)(5,-1)(-2147483648,0)");
}

struct ReadCase {
    const char* text;
    std::vector<KeyVal> expected;
};

std::ostream& operator<<(std::ostream& os, const ReadCase& c) {
    return os << "text \"" << c.text << "\"";
}

class PairListReadTest : public SensorTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(PairListReadTest, ReadsTheExpectedRecords) {
    const ReadCase& c = GetParam();
    // Eight slots are more than the expected lists need, so dropping for lack of room plays no
    // part in these cases.
    ReadResult r = readList(c.text, 8);
    EXPECT_EQ(r.count, c.expected.size()) << c;
    EXPECT_EQ(r.records, c.expected) << c;
    EXPECT_TRUE(allSentinel(r.untouched)) << c << ": a record was stored behind the count";
}

// Both the signed and the unsigned form of a 32-bit word are read: -1 and 4294967295 give the same
// value. Blanks may stand before a number or before the closing parenthesis, text between items is
// ignored, and a last item without its parenthesis is dropped.
INSTANTIATE_TEST_SUITE_P(
    WellFormed, PairListReadTest,
    ::testing::Values(ReadCase{"(1,2)(3,4)", {{1, 2}, {3, 4}}},
                      ReadCase{"(1,2) , (3,4)", {{1, 2}, {3, 4}}},
                      ReadCase{"(1,2)\n(3,4)", {{1, 2}, {3, 4}}},
                      ReadCase{"junk (1,2) more junk, (3,4) tail", {{1, 2}, {3, 4}}},
                      ReadCase{"", {}}, ReadCase{"no items at all", {}},
                      ReadCase{"(1,2)(3,4", {{1, 2}}}, ReadCase{"(1,2)(", {{1, 2}}},
                      ReadCase{"(5,-1)", {{5, 0xFFFFFFFFu}}},
                      ReadCase{"(5,4294967295)", {{5, 0xFFFFFFFFu}}},
                      ReadCase{"(-2147483648,2147483647)", {{0x80000000u, 0x7FFFFFFFu}}},
                      ReadCase{"( 7,\t8)", {{7, 8}}}, ReadCase{"(7,8 )", {{7, 8}}},
                      ReadCase{"(+3,-0)", {{3, 0}}}));

// Malformed items are skipped; they never take the previous item's numbers.
INSTANTIATE_TEST_SUITE_P(
    Malformed, PairListReadTest,
    ::testing::Values(ReadCase{"(1,2)(x,5)(3,4)", {{1, 2}, {3, 4}}},
                      ReadCase{"(1,2)(6,y)", {{1, 2}}}, ReadCase{"(1 ,2)", {}},
                      ReadCase{"(1,2x)(3,4)", {{3, 4}}}, ReadCase{"(1,2,3)", {}},
                      ReadCase{"()(,)(1)", {}}, ReadCase{"(-,2)", {}},
                      ReadCase{"(1,2))(3,4)", {{1, 2}, {3, 4}}}, ReadCase{")(1,2)", {{1, 2}}},
                      ReadCase{"a)b)(1,2)", {{1, 2}}}, ReadCase{"(1,(2,3)(4,5)", {{4, 5}}},
                      ReadCase{"(4294967296,1)(2,3)", {{2, 3}}}, ReadCase{"(1,-2147483649)", {}},
                      ReadCase{"(-4294967295,1)", {}},
                      ReadCase{"(99999999999999999999,1)(2,2)", {{2, 2}}}));

TEST_F(PairListTest, SurplusItemsAreDroppedWithOneWarning) {
    root->setDebugSign("4\n");
    testing::internal::CaptureStdout();
    // Items 4 and 5 are both surplus, yet the output may hold only one warning, which the second
    // search below checks.
    ReadResult r = readList("(1,1)(2,2)(3,3)(4,4)(5,5)", 3);
    std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(r.count, 3u);
    EXPECT_EQ(r.result, -2) << "the caller learns that items were dropped";
    EXPECT_EQ(r.records, (std::vector<KeyVal>{{1, 1}, {2, 2}, {3, 3}}));
    EXPECT_TRUE(allSentinel(r.untouched)) << "stored past the capacity";
    // Runs after the capture has ended, so its output is not searched. Three items in three slots
    // are no surplus.
    EXPECT_EQ(readList("(1,1)(2,2)(3,3)", 3).result, SNS_SUCCESS) << "exactly full";
    size_t first = out.find("[sensor warn]");
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find("[sensor warn]", first + 1), std::string::npos) << out;
}

TEST_F(PairListTest, NoRoomStoresNothing) {
    // The 99 must be overwritten with 0. With a capacity of 0 the array may not be touched, so
    // null is passed for it.
    u32 count = 99;
    keyval_str2st("(1,1)", nullptr, &count, 0);
    EXPECT_EQ(count, 0u);
}

TEST_F(PairListTest, MalformedItemIsReported) {
    root->setDebugSign("4\n");
    testing::internal::CaptureStdout();
    // The report has to quote the faulty item itself, so that its writer can find it in a longer
    // list.
    readList("(1,x)", 4);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("(1,x)"), std::string::npos) << out;
}

}  // namespace
