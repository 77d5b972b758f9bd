#include "SceneCore/Core/PMessageHandler.h"

#include "Platform/Debug/pltDebugOutput.h"

#include <gtest/gtest.h>

#include <string>

// File-local names stay apart from other test sources built in the same unit.
namespace PMessageHandler_test
{
using namespace DAZE;

namespace
{
    class RecordingHandler : public PMessageHandler
    {
    public:
        void output(const char* text) override { m_text += text; }
        void flush() override { ++m_flushes; }
        std::string m_text;
        int m_flushes = 0;
    };

    class PMessageHandlerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            PMessageHandler::s_reset();
            Platform::clearDebugOutputRecord();
        }
        void TearDown() override
        {
            PMessageHandler::s_reset();
            Platform::clearDebugOutputRecord();
        }
    };
}

TEST_F(PMessageHandlerTest, DefaultHandlerWritesToTheDebuggerOutput)
{
    PMessageHandler* handler = PMessageHandler::s_get();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(*PMessageHandler::s_getSlot(), handler);
    PMessageHandler::s_output("core message\n");
    PMessageHandler::s_flush();
    EXPECT_EQ(Platform::debugOutputRecord(), "core message\n");
}

TEST_F(PMessageHandlerTest, InstalledHandlerTakesOverUntilReset)
{
    PMessageHandler* defaultHandler = PMessageHandler::s_get();
    RecordingHandler handler;
    PMessageHandler::s_set(&handler);
    EXPECT_EQ(PMessageHandler::s_get(), &handler);
    PMessageHandler::s_output("to the log");
    PMessageHandler::s_flush();
    EXPECT_EQ(handler.m_text, "to the log");
    EXPECT_EQ(handler.m_flushes, 1);
    EXPECT_EQ(Platform::debugOutputCount(), 0u);

    PMessageHandler::s_reset();
    EXPECT_EQ(PMessageHandler::s_get(), defaultHandler);
    PMessageHandler::s_output("debugger again");
    EXPECT_EQ(handler.m_text, "to the log");
    EXPECT_EQ(Platform::debugOutputRecord(), "debugger again");
}

TEST_F(PMessageHandlerTest, NullHandlerInstallsTheDefault)
{
    PMessageHandler* defaultHandler = PMessageHandler::s_get();
    RecordingHandler handler;
    PMessageHandler::s_set(&handler);
    PMessageHandler::s_set(nullptr);
    EXPECT_EQ(PMessageHandler::s_get(), defaultHandler);
    PMessageHandler::s_output("safe");
    EXPECT_EQ(Platform::debugOutputRecord(), "safe");
}

TEST_F(PMessageHandlerTest, DebugTraceWritesNothing)
{
    RecordingHandler handler;
    PMessageHandler::s_set(&handler);
    testing::internal::CaptureStdout();
    debugPrintf("Freelist for type %s has %d unfreed elements\n", "T", 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(handler.m_text, "");
    EXPECT_EQ(Platform::debugOutputCount(), 0u);
}

TEST_F(PMessageHandlerTest, ConsolePrintfWritesToStandardOutput)
{
    testing::internal::CaptureStdout();
    consolePrintf("%s %d%c", "out of memory", 13, '\n');
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "out of memory 13\n");
}
} // namespace PMessageHandler_test
