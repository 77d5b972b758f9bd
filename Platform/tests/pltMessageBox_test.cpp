#include "Platform/Dialog/pltMessageBox.h"

#include <gtest/gtest.h>

// File-local names stay apart from other test sources built in the same unit.
namespace pltMessageBox_test
{
using namespace Platform;

TEST(MessageBox, HeadlessAnswerIsNotShownAndRequestIsRecorded)
{
    setMessageBoxResponder(nullptr);
    uint32_t before = messageBoxRequestCount();
    EXPECT_EQ(showMessageBox("disk full", "Orvex Editor", kMbYesNo | kMbIconError), kIdNotShown);
    EXPECT_EQ(messageBoxRequestCount(), before + 1);
    MessageBoxRequest last = lastMessageBoxRequest();
    EXPECT_EQ(last.text, "disk full");
    EXPECT_EQ(last.title, "Orvex Editor");
    EXPECT_EQ(last.style, uint32_t(kMbYesNo | kMbIconError));
}

TEST(MessageBox, InstalledResponderAnswers)
{
    auto previous = setMessageBoxResponder([](const MessageBoxRequest& r) -> int32_t { return r.style == kMbYesNo ? kIdNo : kIdOk; });
    EXPECT_EQ(showMessageBox("q", "t", kMbYesNo), kIdNo);
    EXPECT_EQ(showMessageBox("q", "t", kMbOk), kIdOk);
    setMessageBoxResponder(previous);
}
} // namespace pltMessageBox_test
