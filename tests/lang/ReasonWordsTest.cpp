// Every reason the host can give has its words in every language file, with
// the same arguments, and English says what the command line says.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "ApiWire.h"
#include "LangText.h"
#include "Reason.h"

namespace {

using sensorctl::LangText;

// Collects the names in braces that consist of lower-case letters and underscores. As a set it
// ignores order and repetition, so a translation may move its arguments: "{value} is out of range
// {min}..{max}" gives max, min and value.
std::set<std::string> argsOf(const std::string& p_strText) {
    std::set<std::string> setArgs;
    // The search resumes just after the last opening brace, not after its closing one, so a name
    // nested in other braces is still found.
    for (size_t nOpen = p_strText.find('{'); nOpen != std::string::npos;
         nOpen = p_strText.find('{', nOpen + 1)) {
        const size_t nClose = p_strText.find('}', nOpen);
        // With no closing brace after this point, no later opening brace can have one either.
        if (nClose == std::string::npos) break;
        const std::string strName = p_strText.substr(nOpen + 1, nClose - nOpen - 1);
        if (strName.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") == std::string::npos)
            setArgs.insert(strName);
    }
    return setArgs;
}

TEST(ReasonWordsTest, EveryLanguageFileWordsEveryReasonWithItsArguments) {
    const std::filesystem::path dir = std::string(SENSOR_SAMPLE_STYLE_DIR) + "/language";
    int nFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        // The words for reasons are in the common texts; the ".lang" files are skipped.
        if (entry.path().extension() != ".common") continue;
        ++nFiles;
        const std::string strFile = entry.path().filename().string();
        std::string strText, strWhy;
        LangText stText;
        ASSERT_TRUE(sensorctl::readLangFile(entry.path().string(), strText, stText, strWhy))
            << strFile << ": " << strWhy;
        for (const sensorctl::ReasonRow& stRow : sensorctl::reasonTable()) {
            const std::optional<std::string> optWords =
                stText.find(std::string("refusal_") + stRow.code);
            if (!optWords) {
                // Recorded without ending the test, so one run lists every reason a file lacks.
                ADD_FAILURE() << strFile << " lacks refusal_" << stRow.code;
                continue;
            }
            EXPECT_EQ(argsOf(stRow.english), argsOf(*optWords)) << strFile << ": " << stRow.code;
            if (strFile == "en.common") {
                EXPECT_EQ(stRow.english, *optWords) << stRow.code;
            }
        }
    }
    // Without this count, a folder with no common texts would pass with nothing compared.
    EXPECT_GE(nFiles, 2);
}

// The code forms the key "refusal_" plus code in the language files, so two reasons with one code
// would have to share their words.
TEST(ReasonWordsTest, NoCodeNamesTwoReasons) {
    std::set<std::string> setCodes;
    for (const sensorctl::ReasonRow& stRow : sensorctl::reasonTable())
        EXPECT_TRUE(setCodes.insert(stRow.code).second) << stRow.code;
}

TEST(ReasonWordsTest, ArgumentsFillTheirPlacesOnlyAndAWrappedReasonIsKept) {
    struct Case {
        const char* pattern;
        std::map<std::string, std::string> args;
        const char* filled;
    };
    // The last case has an argument named "short", yet its brace is never closed, so the text
    // stays as it is.
    const Case kCases[] = {
        {"{value} is out of range {min}..{max}",
         {{"value", "9"}, {"min", "0"}, {"max", "4"}},
         "9 is out of range 0..4"},
        // A brace that names no argument stays, and a value's own braces are not read again.
        {"a {\"key\", \"value\"} object", {}, "a {\"key\", \"value\"} object"},
        {"\"{text}\" is not a number", {{"text", "{text}{x}"}}, "\"{text}{x}\" is not a number"},
        {"cut {short", {{"short", "no"}}, "cut {short"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(c.filled, sensorctl::fillArgs(c.pattern, c.args)) << c.pattern;

    const sensorctl::Reason stInner = sensorctl::because(
        sensorctl::Why::OutOfRange, {{"value", "9"}, {"min", "0"}, {"max", "4"}});
    const sensorctl::Reason stOuter =
        sensorctl::because(sensorctl::Why::SchemeRange, {{"factory", "4"}}, stInner);
    // The inner reason's text is worked into the outer one: 9, 0 and 4 fill the inner pattern, and
    // the factory argument 4 fills the rest.
    EXPECT_EQ("9 is out of range 0..4 (4 is the factory set)", stOuter.text);
    EXPECT_EQ("scheme_range", stOuter.code);
    // The inner reason is not kept as a "why" argument but whole in the inner list, with its own
    // code and arguments.
    EXPECT_EQ(0u, stOuter.args.count("why"));
    ASSERT_EQ(1u, stOuter.inner.size());
    EXPECT_EQ("out_of_range", stOuter.inner[0].code);

    // Attached clients get the reason over the owner's socket as it was.
    const sensorctl::Reason stBack = nlohmann::json(stOuter).get<sensorctl::Reason>();
    EXPECT_EQ(nlohmann::json(stOuter), nlohmann::json(stBack));
    // A field that the conversion to JSON left out would be absent on both sides above, so the
    // inner arguments are also compared directly.
    EXPECT_EQ(stInner.args, stBack.inner.at(0).args);
    // A reason made of words alone is written with its text only, without empty fields for code,
    // arguments or inner reasons.
    EXPECT_EQ(nlohmann::json({{"text", "words only"}}),
              nlohmann::json(sensorctl::said("words only")));
}

}  // namespace
