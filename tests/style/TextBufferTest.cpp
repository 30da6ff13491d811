// Heap texts of the whole-file readers and the merge: sizes beyond the bound.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "ReportText.h"
#include "SensorTest.h"
#include "style/TextBuffer.h"

namespace {

class TextBufferTest : public SensorTest {};

// A refusal names the function that was asked and leaves the text as it was.
TEST_F(TextBufferTest, OversizeTextsAreRefused) {
    char* szNone = reinterpret_cast<char*>(1);
    std::string strOut = captureStdout([&] { szNone = text_alloc(SNS_TEXT_MAX_LEN + 1); });
    EXPECT_EQ(nullptr, szNone);
    EXPECT_TRUE(failedCheckIn(strOut, "text_alloc", "p_nLen <= SNS_TEXT_MAX_LEN")) << strOut;

    char* szText = strdup("kept");
    char* const szBefore = szText;
    strOut = captureStdout([&] { EXPECT_FALSE(text_resize(&szText, SNS_TEXT_MAX_LEN + 1)); });
    EXPECT_EQ(szBefore, szText);
    EXPECT_STREQ("kept", szText);
    EXPECT_TRUE(failedCheckIn(strOut, "text_resize", "p_nLen <= SNS_TEXT_MAX_LEN")) << strOut;
    EXPECT_NE(std::string::npos,
              strOut.find(checkDetail("text of 16777217 bytes refused, at most 16777216\n")));
    free(szText);
}

}  // namespace
