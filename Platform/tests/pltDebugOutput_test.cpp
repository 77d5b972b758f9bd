#include "Platform/Debug/pltDebugOutput.h"

#include <gtest/gtest.h>

#include <string>

// File-local names stay apart from other test sources built in the same unit.
namespace pltDebugOutput_test
{
TEST(DebugOutput, RecordsEveryTextInOrder)
{
    Platform::clearDebugOutputRecord();
    Platform::outputDebugString("first ");
    Platform::outputDebugString(nullptr);
    Platform::outputDebugString("second\n");
    EXPECT_EQ(Platform::debugOutputCount(), 2u);
    EXPECT_EQ(Platform::debugOutputRecord(), "first second\n");
    Platform::clearDebugOutputRecord();
    EXPECT_EQ(Platform::debugOutputCount(), 0u);
    EXPECT_EQ(Platform::debugOutputRecord(), "");
}

TEST(DebugOutput, RecordKeepsTheNewestText)
{
    Platform::clearDebugOutputRecord();
    std::string old(Platform::kDebugOutputRecordSize, 'o');
    Platform::outputDebugString(old.c_str());
    Platform::outputDebugString("newest");
    std::string record = Platform::debugOutputRecord();
    EXPECT_EQ(record.size(), Platform::kDebugOutputRecordSize);
    EXPECT_EQ(record.substr(record.size() - 6), "newest");
    EXPECT_EQ(record[0], 'o');
    Platform::clearDebugOutputRecord();
}

TEST(DebugOutput, BreakWithoutDebuggerIsRecordedAndDoesNotStop)
{
    if (Platform::isDebuggerPresent())
        GTEST_SKIP() << "a debugger would take the trap";
    Platform::clearDebugOutputRecord();
    Platform::debugBreak();
    Platform::debugBreak();
    EXPECT_EQ(Platform::debugBreakCount(), 2u);
    Platform::clearDebugOutputRecord();
}
} // namespace pltDebugOutput_test
