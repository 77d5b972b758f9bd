#include "Platform/Dialog/pltErrorOutput.h"
#include "Platform/Dialog/pltMessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace pltErrorOutput_test
{
using namespace Platform;

namespace
{
    std::vector<std::string> s_received;
    void receive(const char* text) { s_received.emplace_back(text); }
}

TEST(ErrorOutput, ListenerReceivesEachTextWholeAndCounted)
{
    s_received.clear();
    ErrorOutputListener previous = setErrorOutputListener(&receive);
    uint32_t before = errorOutputWriteCount();
    writeErrorOutput("first line\n");
    writeErrorOutput(nullptr);
    writeErrorOutput("second");
    setErrorOutputListener(previous);
    EXPECT_EQ(errorOutputWriteCount(), before + 2);
    ASSERT_EQ(s_received.size(), 2u);
    EXPECT_EQ(s_received[0], "first line\n");
    EXPECT_EQ(s_received[1], "second");
}

TEST(ErrorOutput, HeadlessMessageBoxIsWrittenToTheErrorOutput)
{
    s_received.clear();
    MessageBoxResponder responder = setMessageBoxResponder(nullptr);
    ErrorOutputListener previous = setErrorOutputListener(&receive);
    EXPECT_EQ(showMessageBox("disk full", "Orvex Editor", kMbOk), kIdNotShown);
    setErrorOutputListener(previous);
    setMessageBoxResponder(responder);
    ASSERT_EQ(s_received.size(), 1u);
    EXPECT_EQ(s_received[0], "[Orvex Editor] disk full\n");
}

TEST(ErrorOutput, StandardErrorReceivesTheTextWithoutListener)
{
    testing::internal::CaptureStderr();
    writeErrorOutput("to standard error\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to standard error\n");
}

TEST(ErrorOutput, ConcurrentWritersAreCountedAndDoNotInterleave)
{
    s_received.clear();
    ErrorOutputListener previous = setErrorOutputListener(&receive);
    uint32_t before = errorOutputWriteCount();
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back(
            [t]
            {
                std::string text(64, char('a' + t));
                for (int i = 0; i < 50; ++i)
                    writeErrorOutput(text.c_str());
            });
    for (std::thread& writer : writers)
        writer.join();
    setErrorOutputListener(previous);
    EXPECT_EQ(errorOutputWriteCount(), before + 200);
    ASSERT_EQ(s_received.size(), 200u);
    for (const std::string& text : s_received)
        EXPECT_EQ(text, std::string(64, text[0]));
}
} // namespace pltErrorOutput_test
