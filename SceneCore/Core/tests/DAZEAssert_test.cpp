#include "SceneCore/Core/DAZEAssert.h"

#include "Platform/Debug/pltDebugOutput.h"

#include <gtest/gtest.h>

#include <string>

// File-local names stay apart from other test sources built in the same unit.
namespace DAZEAssert_test
{
namespace
{
    // Restores the assertion switches after each test.
    class DAZEAssertTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_break = DAZEAssertBreak;
            m_suppress = DAZEAssertSuppress;
            Platform::clearDebugOutputRecord();
        }
        void TearDown() override
        {
            DAZEAssertBreak = m_break;
            DAZEAssertSuppress = m_suppress;
            Platform::clearDebugOutputRecord();
        }
        uint8_t m_break = 0;
        uint8_t m_suppress = 0;
    };
}

TEST_F(DAZEAssertTest, SwitchesStartWithBreakOnAndSuppressionOff)
{
    EXPECT_EQ(DAZEAssertBreak, 1);
    EXPECT_EQ(DAZEAssertSuppress, 0);
}

TEST_F(DAZEAssertTest, BreakIsRequestedOnlyWhenOnAndNotSuppressed)
{
    if (Platform::isDebuggerPresent())
        GTEST_SKIP() << "a debugger would take the trap";
    struct Case
    {
        uint8_t breakOn;
        uint8_t suppress;
        uint64_t breaks;
    };
    const Case cases[] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 1}};
    for (const Case& c : cases)
    {
        Platform::clearDebugOutputRecord();
        DAZEAssertBreak = c.breakOn;
        DAZEAssertSuppress = c.suppress;
        EXPECT_EQ(DAZEAssertFailed("index %d out of %d", 5, 4), 1);
        EXPECT_EQ(Platform::debugBreakCount(), c.breaks) << int(c.breakOn) << int(c.suppress);
        // The message goes to the debug trace, which writes nothing.
        EXPECT_EQ(Platform::debugOutputCount(), 0u);
    }
}

TEST_F(DAZEAssertTest, LongMessageIsCutAndStillReturnsOne)
{
    DAZEAssertBreak = 0;
    std::string text(20000, 'a');
    EXPECT_EQ(DAZEAssertFailed("%s", text.c_str()), 1);
    EXPECT_EQ(DAZEAssertFailed("%s", std::string(16383, 'b').c_str()), 1);
    // Usable inside an expression.
    int value = 3;
    int result = (value > 2 && DAZEAssertFailed("value %d", value)) ? 10 : 20;
    EXPECT_EQ(result, 10);
}

TEST_F(DAZEAssertTest, LocationWritesNothing)
{
    testing::internal::CaptureStdout();
    DAZEAssertLocation("PDatabase.cpp", 120);
    DAZEAssertLocation(nullptr, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(Platform::debugOutputCount(), 0u);
}
} // namespace DAZEAssert_test
