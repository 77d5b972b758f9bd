#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

// File-local names stay apart from other test sources built in the same unit.
namespace ccCommon_test
{
using namespace CommonCore;

TEST(FormatErrorMessage, LongTextIsCutTo4095Characters)
{
    std::string big(5000, 'x');
    const char* text = formatErrorMessage("%s", big.c_str());
    EXPECT_EQ(std::strlen(text), 4095u);
}

TEST(FormatErrorMessage, SameThreadSharesOneBuffer)
{
    const char* first = formatErrorMessage("first %d", 1);
    const char* second = formatErrorMessage("second %s", "call");
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "second call");
}

TEST(FormatErrorMessage, ThreadsHaveTheirOwnBuffer)
{
    const char* mine = formatErrorMessage("main %d", 7);
    const char* theirs = nullptr;
    std::string theirText;
    std::thread other([&] {
        theirs = formatErrorMessage("worker %d", 9);
        theirText = theirs;
    });
    other.join();
    EXPECT_NE(mine, theirs);
    EXPECT_STREQ(mine, "main 7");
    EXPECT_EQ(theirText, "worker 9");
}

TEST(EditorMessageBox, PlainFormPassesCategoryNone)
{
    ccTestHost::reset();
    ccTestHost::setMessageBoxAnswer(ccEDialogResult_No);
    EXPECT_EQ(CC_EDITOR_MESSAGE_BOX(ccEMessageBoxButtons_YesNo, ccEMessageBoxIcon_Error, "Delete %s?", "level"), ccEDialogResult_No);
    auto boxes = ccTestHost::messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Delete level?");
    EXPECT_EQ(boxes[0].category, ccEErrorCategory_None);
    EXPECT_EQ(boxes[0].buttons, ccEMessageBoxButtons_YesNo);
    EXPECT_EQ(boxes[0].icon, ccEMessageBoxIcon_Error);
}

TEST(EditorMessageBox, CategoryFormPassesItsCategory)
{
    ccTestHost::reset();
    ccTestHost::setMessageBoxAnswer(ccEDialogResult_Retry);
    EXPECT_EQ(CC_EDITOR_MESSAGE_BOX_CAT(ccEErrorCategory_Render, ccEMessageBoxButtons_RetryCancel, ccEMessageBoxIcon_Warning, "%d", 3),
              ccEDialogResult_Retry);
    auto boxes = ccTestHost::messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].category, ccEErrorCategory_Render);
    EXPECT_EQ(boxes[0].text, "3");
}

TEST(EditorMessageBox, UnexpectedAnswerMapsToOk)
{
    ccTestHost::reset();
    ccTestHost::setMessageBoxAnswer(42);
    EXPECT_EQ(CC_EDITOR_MESSAGE_BOX(ccEMessageBoxButtons_OK, ccEMessageBoxIcon_None, "x"), ccEDialogResult_OK);
}

TEST(EditorMessageBox, UsesTheSameThreadBufferAsFormatting)
{
    ccTestHost::reset();
    const char* before = formatErrorMessage("kept");
    CC_EDITOR_MESSAGE_BOX(ccEMessageBoxButtons_OK, ccEMessageBoxIcon_None, "replaced");
    EXPECT_STREQ(before, "replaced");
}
} // namespace ccCommon_test
