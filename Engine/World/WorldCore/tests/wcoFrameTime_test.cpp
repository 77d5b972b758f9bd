// The frame-time record: its values at construction and how an advance treats clamping, time scales
// and the three pause flags.
#include "Engine/World/WorldCore/wcoFrameTime.h"

#include <gtest/gtest.h>

namespace wcoFrameTime_test
{
    using Korrin::wcoFrameTime;

    TEST(FrameTime, ConstructionValues)
    {
        wcoFrameTime time;
        EXPECT_EQ(time.getTime(), 0.0);
        EXPECT_EQ(time.getStep(), 0.0);
        EXPECT_EQ(time.getTimeScale(), 1.0f);
        EXPECT_EQ(time.getSecondTimeScale(), 1.0f);
        EXPECT_TRUE(time.getStepClamp());
        EXPECT_FALSE(time.isStopped());
        EXPECT_EQ(time.getMaxStep(), 30.0);
    }

    struct AdvanceCase
    {
        double elapsed;
        bool clamp;
        float scale;
        float secondScale;
        bool ignoreSecond;
        double step;
    };

    class FrameTimeAdvance : public ::testing::TestWithParam<AdvanceCase>
    {
    };

    TEST_P(FrameTimeAdvance, StepAndTime)
    {
        const AdvanceCase& c = GetParam();
        wcoFrameTime time;
        time.setTime(10.0);
        time.setStepClamp(c.clamp);
        time.setTimeScale(c.scale);
        time.setSecondTimeScale(c.secondScale);
        time.setSecondTimeScaleIgnored(c.ignoreSecond);
        time.advance(c.elapsed);
        EXPECT_DOUBLE_EQ(time.getStep(), c.step);
        EXPECT_DOUBLE_EQ(time.getTime(), 10.0 + c.step);
    }

    INSTANTIATE_TEST_SUITE_P(Table, FrameTimeAdvance,
                             ::testing::Values(AdvanceCase{0.016, true, 1.0f, 1.0f, false, 0.016},
                                               AdvanceCase{0.5, true, 1.0f, 1.0f, false, 0.0666667},
                                               AdvanceCase{0.5, false, 1.0f, 1.0f, false, 0.5},
                                               AdvanceCase{0.25, false, 2.0f, 0.5f, false, 0.25},
                                               AdvanceCase{0.25, false, 2.0f, 0.5f, true, 0.5}));

    TEST(FrameTime, AnyPauseFlagStopsTheClock)
    {
        for (int flag = 0; flag < 3; ++flag)
        {
            wcoFrameTime time;
            time.advance(0.01);
            if (flag == 0)
                time.setApplicationPause(true);
            else if (flag == 1)
                time.setPause(true);
            else
                time.setEnginePause(true);
            time.advance(0.02);
            EXPECT_EQ(time.getStep(), 0.0) << flag;
            EXPECT_DOUBLE_EQ(time.getTime(), 0.01) << flag;
        }
    }
}
