// Tests of the shared circuit value types and the two colour conversions.
#include "Common/CommonCore/ccCircuitTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// File-local names stay apart from other test sources built in the same unit.
namespace ccCircuitTypes_test
{
using namespace CommonCore;
using Vectormath::Aos::Vector4;

TEST(ccCircuitTypes, SharedTypeLayouts)
{
    static_assert(sizeof(Interop::Color) == 16);
    static_assert(sizeof(apiObjectHandle) == 8);
    static_assert(sizeof(apiLibObjectHandle) == 16);
    static_assert(sizeof(ccECircuitModuleCategory) == 4);
    EXPECT_EQ(uint32_t(ccECircuitModuleCategory_GraphNode), 1u);
    EXPECT_EQ(apiLibObjectHandle{}, (apiLibObjectHandle{{0, 0}}));
}

// One channel through both conversions: rounded half away from zero, and truncated toward zero.
TEST(ccCircuitTypes, ChannelConversions)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float stored;
        int32_t rounded;
        int32_t truncated;
    } cases[] = {
        {0.0f, 0, 0},
        {127.5f, 128, 127},
        {-0.5f, -1, 0},
        {254.49f, 254, 254},
        {255.0f, 255, 255},
        {10.9f, 11, 10},
        {-1.7f, -2, -1},
        {0.49f, 0, 0},
        {-0.49f, 0, 0},
        // Stray values saturate instead of overflowing the conversion.
        {1e20f, INT32_MAX, INT32_MAX},
        {-1e20f, INT32_MIN, INT32_MIN},
        {nan, 0, 0},
    };
    for (const Case& c : cases)
    {
        Interop::Color rounded = ccCircuitColorRounded(Vector4(c.stored, c.stored, c.stored, c.stored));
        Interop::Color opaque = ccCircuitColorOpaque(Vector4(c.stored, c.stored, c.stored, c.stored));
        EXPECT_EQ(rounded, (Interop::Color{c.rounded, c.rounded, c.rounded, c.rounded})) << c.stored;
        EXPECT_EQ(opaque, (Interop::Color{c.truncated, c.truncated, c.truncated, 255})) << c.stored;
    }
}

TEST(ccCircuitTypes, RoundedKeepsAlphaOpaqueForcesIt)
{
    Vector4 stored(127.5f, -0.5f, 254.49f, 10.6f);
    EXPECT_EQ(ccCircuitColorRounded(stored), (Interop::Color{128, -1, 254, 11}));
    EXPECT_EQ(ccCircuitColorOpaque(stored), (Interop::Color{127, 0, 254, 255}));
}
} // namespace ccCircuitTypes_test
