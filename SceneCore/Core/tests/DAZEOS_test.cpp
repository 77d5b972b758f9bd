// The operating-system layer's local-time text.
#include "SceneCore/Core/DAZEOS.h"

#include "Platform/Clock/pltClock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace DAZE;

namespace
{
    std::string expectedAt(int64_t seconds)
    {
        Platform::pltLocalTime t;
        EXPECT_TRUE(Platform::localTime(seconds, t));
        char text[64];
        std::snprintf(text, sizeof(text), "%02d:%02d:%02d on %02d/%02d/%04d", t.hour, t.minute, t.second, t.day, t.month, t.year);
        return text;
    }
}

TEST(DAZEOS, FormatLocalTimeWritesTimeThenDate)
{
    char buffer[256];
    std::memset(buffer, 'x', sizeof(buffer));
    // The same clock as the layer's: time() may read a coarser clock that lags a second boundary.
    constexpr int64_t kFileTimeUnixEpoch = 116444736000000000LL;
    int64_t before = (Platform::preciseSystemFileTime() - kFileTimeUnixEpoch) / 10000000LL;
    uint32_t length = DAZEOS::formatLocalTime(buffer, sizeof(buffer));
    int64_t after = (Platform::preciseSystemFileTime() - kFileTimeUnixEpoch) / 10000000LL;

    // "23:59:58 on 31/12/2025": 22 characters, separators at fixed places.
    ASSERT_EQ(length, 22u);
    EXPECT_EQ(std::strlen(buffer), 22u);
    EXPECT_EQ(buffer[2], ':');
    EXPECT_EQ(buffer[5], ':');
    EXPECT_EQ(std::string(buffer + 8, 4), " on ");
    EXPECT_EQ(buffer[14], '/');
    EXPECT_EQ(buffer[17], '/');
    std::string text(buffer);
    EXPECT_TRUE(text == expectedAt(before) || text == expectedAt(after)) << text;
}

TEST(DAZEOS, FormatLocalTimeCutsToTheBuffer)
{
    char small[9];
    std::memset(small, 'x', sizeof(small));
    EXPECT_EQ(DAZEOS::formatLocalTime(small, sizeof(small)), 8u);
    EXPECT_EQ(std::strlen(small), 8u);
    EXPECT_EQ(small[2], ':');

    char one = 'x';
    EXPECT_EQ(DAZEOS::formatLocalTime(&one, 1), 0u);
    EXPECT_EQ(one, 0);
    char untouched = 'x';
    EXPECT_EQ(DAZEOS::formatLocalTime(&untouched, 0), 0u);
    EXPECT_EQ(untouched, 'x');
    EXPECT_EQ(DAZEOS::formatLocalTime(nullptr, 16), 0u);
}
