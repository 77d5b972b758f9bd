// Tests of the smoothed values: every motion of ccSmoothedFloat, the vector spring, the spring
// step and the angle wrap, against values worked out independently in double precision.
#include "Common/CommonCore/ccSmoothedValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccSmoothedValue_test
{
using namespace CommonCore;
using Vectormath::Aos::Vector4;

namespace
{
    constexpr float kPi = 3.1415927f;
    constexpr double kPiD = 3.14159265358979323846;

    // The critically damped spring worked out in double: exp(-x) approximated by
    // 1 / (1 + x + 0.48 x^2 + 0.235 x^3) with x = 8 dt / smoothTime.
    double referenceSpring(double current, double target, double smoothTime, double& velocity, double dt)
    {
        double omega = 8.0 / smoothTime;
        double x = omega * dt;
        double decay = 1.0 / (1.0 + x + 0.48 * x * x + 0.235 * x * x * x);
        double change = current - target;
        double carried = (velocity + omega * change) * dt;
        velocity = (velocity - omega * carried) * decay;
        return target + (change + carried) * decay;
    }

    // The value of the Bezier segment (t0, y0) .. (t1, y1) with tangents {slope, 1} at the time
    // (1 - u) t0 + u t1, its time curve solved by bisection (the tests use monotonic ones).
    double referenceBezier(double u, double t0, double t1, double y0, double y1, double slope0, double slope1)
    {
        const double px[4] = {t0, t0 + 1.0, t1 - 1.0, t1};
        const double py[4] = {y0, y0 + slope0, y1 - slope1, y1};
        auto cubic = [](const double(&p)[4], double s)
        {
            double r = 1.0 - s;
            return r * r * r * p[0] + 3.0 * r * r * s * p[1] + 3.0 * r * s * s * p[2] + s * s * s * p[3];
        };
        double wanted = (1.0 - u) * t0 + u * t1;
        double lo = 0.0, hi = 1.0;
        for (int i = 0; i < 200; ++i)
        {
            double mid = 0.5 * (lo + hi);
            (cubic(px, mid) < wanted ? lo : hi) = mid;
        }
        return cubic(py, 0.5 * (lo + hi));
    }

    ccSmoothedFloat makeValue(float value, float smoothTime, ccESmoothingMode mode, int32_t kind = ccSmoothedFloat::s_kindValue)
    {
        ccSmoothedFloat smoothed(value, smoothTime);
        smoothed.mode = mode;
        smoothed.kind = kind;
        return smoothed;
    }

    // Records the targets handed to the virtual setTarget.
    class RecordingSmoothedFloat : public ccSmoothedFloat
    {
    public:
        using ccSmoothedFloat::ccSmoothedFloat;
        using ccSmoothedFloat::setTarget;
        void setTarget(const float& value) override
        {
            received.push_back(value);
            ccSmoothedFloat::setTarget(value);
        }
        std::vector<float> received;
    };
}

TEST(ccSmoothing, WrapAngleIntoHalfOpenRange)
{
    struct Case
    {
        float angle;
        double expected;
        double tolerance;
    };
    const Case cases[] = {
        {0.0f, 0.0, 0.0},
        {1.0f, 1.0, 0.0},
        {-1.0f, -1.0, 0.0},
        {7.0f, 7.0 - 2.0 * kPiD, 1e-6},
        {-7.0f, -7.0 + 2.0 * kPiD, 1e-6},
        {4.0f, 4.0 - 2.0 * kPiD, 1e-6},
        {-4.0f, -4.0 + 2.0 * kPiD, 1e-6},
        {-6.0f, -6.0 + 2.0 * kPiD, 1e-6},
        {100.0f, 100.0 - 16.0 * 2.0 * kPiD, 1e-5},
        {6.2831855f, 0.0, 0.0},
        {kPi, kPi, 0.0},
        // The lower end is open: -pi wraps to pi.
        {-kPi, kPi, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.angle);
        float wrapped = ccSmoothing::wrapAngle(c.angle);
        EXPECT_NEAR(wrapped, c.expected, c.tolerance);
        EXPECT_GT(wrapped, -kPi);
        EXPECT_LE(wrapped, kPi);
    }
    EXPECT_NEAR(ccSmoothing::wrapAngle(7.0f), 0.7168145f, 1e-7f);
}

TEST(ccSmoothing, SmoothDampFirstStepOfTheSpring)
{
    // omega 8, x 0.1333333: the documented first step from 0 toward 1.
    float velocity = 0.0f;
    float next = ccSmoothing::smoothDamp(0.0f, 1.0f, 1.0f, velocity, 1.0f / 60.0f);
    EXPECT_NEAR(next, 0.0079572f, 1e-7f);
    EXPECT_NEAR(velocity, 0.9336874f, 1e-6f);
}

TEST(ccSmoothing, SmoothDampFollowsTheClosedFormStep)
{
    struct Case
    {
        float current, target, smoothTime, velocity, dt;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 1.0f, 0.0f, 1.0f / 60.0f}, {5.0f, -3.0f, 0.5f, 2.0f, 0.1f}, {-2.0f, 4.0f, 2.0f, -1.5f, 0.25f},
        {10.0f, 10.0f, 1.0f, 3.0f, 0.05f},      {1.0f, 0.0f, 0.1f, 0.0f, 1.0f},  {0.3f, 0.2f, 3.0f, -0.7f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target << " st " << c.smoothTime << " v " << c.velocity);
        double expectedVelocity = c.velocity;
        double expected = referenceSpring(c.current, c.target, c.smoothTime, expectedVelocity, c.dt);
        float velocity = c.velocity;
        float next = ccSmoothing::smoothDamp(c.current, c.target, c.smoothTime, velocity, c.dt);
        EXPECT_NEAR(next, expected, 1e-5);
        EXPECT_NEAR(velocity, expectedVelocity, 1e-4);
    }
}

TEST(ccSmoothing, SmoothDampWithoutSmoothTimeReturnsTheTarget)
{
    for (float smoothTime : {0.0f, -1.0f})
    {
        float velocity = 4.5f;
        EXPECT_EQ(ccSmoothing::smoothDamp(2.0f, 7.0f, smoothTime, velocity, 0.1f), 7.0f);
        EXPECT_EQ(velocity, 4.5f);
    }
}

TEST(ccSmoothedFloat, ConstructorDefaults)
{
    ccSmoothedFloat smoothed(3.5f, 0.75f);
    EXPECT_EQ(smoothed.current, 3.5f);
    EXPECT_EQ(smoothed.target, 3.5f);
    EXPECT_EQ(smoothed.smoothTime, 0.75f);
    EXPECT_EQ(smoothed.mode, ccESmoothingMode_None);
    EXPECT_EQ(smoothed.kind, 1);
    EXPECT_EQ(smoothed.start, 0.0f);
    EXPECT_EQ(smoothed.lastTarget, 0.0f);
    EXPECT_EQ(smoothed.elapsed, 0.0f);
    EXPECT_EQ(smoothed.velocity, 0.0f);
    EXPECT_FALSE(smoothed.motionActive);
    EXPECT_EQ(smoothed.motionStart, 0.0f);
    EXPECT_EQ(smoothed.anticipationSlope, 0.0f);
    EXPECT_EQ(smoothed.anticipationPercent, 0.0f);
    EXPECT_EQ(smoothed.travelSlope, 0.0f);
    EXPECT_EQ(smoothed.settlePercent, 0.0f);
    EXPECT_EQ(smoothed.motionDuration, 0.0f);
    EXPECT_TRUE(smoothed.isSettled());
}

TEST(ccSmoothedFloat, ModesZeroToThreeNeverMove)
{
    for (int32_t mode = 0; mode <= 3; ++mode)
    {
        SCOPED_TRACE(mode);
        ccSmoothedFloat smoothed = makeValue(2.0f, 1.0f, ccESmoothingMode(mode));
        smoothed.setTarget(9.0f);
        smoothed.velocity = 1.0f;
        for (int step = 0; step < 10; ++step)
            smoothed.update(0.5f);
        EXPECT_EQ(smoothed.current, 2.0f);
        EXPECT_EQ(smoothed.target, 9.0f);
        EXPECT_EQ(smoothed.elapsed, 0.0f);
        EXPECT_FALSE(smoothed.isSettled());
    }
}

TEST(ccSmoothedFloat, SetTargetWithAndWithoutRestart)
{
    ccSmoothedFloat smoothed(4.0f, 1.0f);
    smoothed.start = 1.0f;
    smoothed.elapsed = 0.5f;
    smoothed.velocity = 2.0f;

    smoothed.setTarget(6.0f, false);
    EXPECT_EQ(smoothed.target, 6.0f);
    EXPECT_EQ(smoothed.start, 1.0f);
    EXPECT_EQ(smoothed.elapsed, 0.5f);

    smoothed.setTarget(8.0f, true);
    EXPECT_EQ(smoothed.target, 8.0f);
    EXPECT_EQ(smoothed.start, 4.0f);
    EXPECT_EQ(smoothed.elapsed, 0.0f);
    EXPECT_EQ(smoothed.velocity, 2.0f);
}

TEST(ccSmoothedFloat, ResetStopsEveryMotion)
{
    ccSmoothedFloat smoothed = makeValue(0.0f, 1.0f, ccESmoothingMode_Spring);
    smoothed.setTarget(5.0f);
    smoothed.update(0.1f);
    smoothed.elapsed = 0.3f;
    ASSERT_NE(smoothed.velocity, 0.0f);

    smoothed.reset(-2.0f);
    EXPECT_EQ(smoothed.current, -2.0f);
    EXPECT_EQ(smoothed.target, -2.0f);
    EXPECT_EQ(smoothed.start, -2.0f);
    EXPECT_EQ(smoothed.lastTarget, -2.0f);
    EXPECT_EQ(smoothed.elapsed, 0.0f);
    EXPECT_EQ(smoothed.velocity, 0.0f);
    EXPECT_EQ(smoothed.mode, ccESmoothingMode_Spring);
    EXPECT_TRUE(smoothed.isSettled());
}

TEST(ccSmoothedFloat, CopyStateToGoesThroughTheVirtualSetTarget)
{
    ccSmoothedFloat source = makeValue(1.5f, 0.25f, ccESmoothingMode_Spring);
    source.target = 7.0f;
    source.velocity = 3.0f;
    source.start = 11.0f;
    source.elapsed = 0.4f;

    RecordingSmoothedFloat other(0.0f, 2.0f);
    other.mode = ccESmoothingMode_Sine;
    other.kind = ccSmoothedFloat::s_kindAngle;
    other.start = -1.0f;
    other.elapsed = 0.9f;
    source.copyStateTo(other);

    ASSERT_EQ(other.received.size(), 1u);
    EXPECT_EQ(other.received[0], 7.0f);
    EXPECT_EQ(other.target, 7.0f);
    EXPECT_EQ(other.smoothTime, 0.25f);
    EXPECT_EQ(other.current, 1.5f);
    EXPECT_EQ(other.velocity, 3.0f);
    EXPECT_EQ(other.mode, ccESmoothingMode_Sine);
    EXPECT_EQ(other.kind, ccSmoothedFloat::s_kindAngle);
    EXPECT_EQ(other.start, -1.0f);
    EXPECT_EQ(other.elapsed, 0.9f);
}

TEST(ccSmoothedFloat, LinearModeReachesTheTargetAfterSmoothTime)
{
    ccSmoothedFloat smoothed = makeValue(0.0f, 1.0f, ccESmoothingMode_Linear);
    smoothed.setTarget(10.0f);
    smoothed.velocity = 5.0f;

    smoothed.update(0.25f);
    EXPECT_FLOAT_EQ(smoothed.current, 2.5f);
    EXPECT_EQ(smoothed.start, 0.0f);
    EXPECT_EQ(smoothed.lastTarget, 10.0f);
    EXPECT_EQ(smoothed.elapsed, 0.25f);
    smoothed.update(0.25f);
    EXPECT_FLOAT_EQ(smoothed.current, 5.0f);
    smoothed.update(0.25f);
    EXPECT_FLOAT_EQ(smoothed.current, 7.5f);
    EXPECT_FALSE(smoothed.isSettled());

    smoothed.update(0.25f);
    EXPECT_EQ(smoothed.current, 10.0f);
    EXPECT_EQ(smoothed.start, 10.0f);
    EXPECT_EQ(smoothed.lastTarget, 10.0f);
    EXPECT_EQ(smoothed.elapsed, 0.0f);
    EXPECT_EQ(smoothed.velocity, 0.0f);
    EXPECT_TRUE(smoothed.isSettled());

    // A settled transition does not run again.
    smoothed.update(0.25f);
    EXPECT_EQ(smoothed.current, 10.0f);
    EXPECT_EQ(smoothed.elapsed, 0.0f);
}

TEST(ccSmoothedFloat, LinearModeOvershootingStepAndZeroSmoothTimeEndAtTheTarget)
{
    ccSmoothedFloat longStep = makeValue(0.0f, 1.0f, ccESmoothingMode_Linear);
    longStep.setTarget(10.0f);
    longStep.update(1.5f);
    EXPECT_EQ(longStep.current, 10.0f);
    EXPECT_EQ(longStep.elapsed, 0.0f);

    ccSmoothedFloat instant = makeValue(0.0f, 0.0f, ccESmoothingMode_Linear);
    instant.setTarget(-4.0f);
    instant.update(0.016f);
    EXPECT_EQ(instant.current, -4.0f);
}

TEST(ccSmoothedFloat, LinearModeRestartsFromCurrentWhenTheTargetMoves)
{
    ccSmoothedFloat smoothed = makeValue(0.0f, 1.0f, ccESmoothingMode_Linear);
    smoothed.setTarget(10.0f);
    smoothed.update(0.5f);
    ASSERT_FLOAT_EQ(smoothed.current, 5.0f);

    smoothed.setTarget(1.0f);
    smoothed.update(0.25f);
    EXPECT_FLOAT_EQ(smoothed.start, 5.0f);
    EXPECT_EQ(smoothed.lastTarget, 1.0f);
    EXPECT_FLOAT_EQ(smoothed.current, 5.0f + (1.0f - 5.0f) * 0.25f);
}

TEST(ccSmoothedFloat, LinearModeOnAnglesWrapsBothEnds)
{
    ccSmoothedFloat smoothed = makeValue(3.0f, 1.0f, ccESmoothingMode_Linear, ccSmoothedFloat::s_kindAngle);
    smoothed.setTarget(7.0f);
    smoothed.update(0.25f);
    const double wrappedTarget = 7.0 - 2.0 * kPiD;
    EXPECT_NEAR(smoothed.target, wrappedTarget, 1e-6);
    EXPECT_NEAR(smoothed.target, 0.7168145f, 1e-7f);
    EXPECT_EQ(smoothed.lastTarget, smoothed.target);
    EXPECT_EQ(smoothed.start, 3.0f);
    // Straight down from 3.0 toward 0.7168: the long way round is not avoided.
    EXPECT_NEAR(smoothed.current, 3.0 + (wrappedTarget - 3.0) * 0.25, 1e-6);

    smoothed.update(0.75f);
    EXPECT_NEAR(smoothed.current, wrappedTarget, 1e-6);
    EXPECT_EQ(smoothed.elapsed, 0.0f);
}

TEST(ccSmoothedFloat, SineModeEasesOut)
{
    ccSmoothedFloat smoothed = makeValue(0.0f, 2.0f, ccESmoothingMode_Sine);
    smoothed.setTarget(10.0f);
    smoothed.update(0.5f);
    EXPECT_NEAR(smoothed.current, 10.0 * std::sin(0.25 * kPiD * 0.5), 1e-5);
    EXPECT_EQ(smoothed.lastTarget, 10.0f);
    smoothed.update(0.5f);
    EXPECT_NEAR(smoothed.current, 10.0 * std::sin(0.5 * kPiD * 0.5), 1e-5);
    smoothed.update(0.5f);
    EXPECT_NEAR(smoothed.current, 10.0 * std::sin(0.75 * kPiD * 0.5), 1e-5);
    smoothed.update(0.5f);
    EXPECT_EQ(smoothed.current, 10.0f);
    EXPECT_EQ(smoothed.start, 10.0f);
    EXPECT_EQ(smoothed.elapsed, 0.0f);
    EXPECT_TRUE(smoothed.isSettled());
}

TEST(ccSmoothedFloat, SineModeTakesTheShorterWayForAngles)
{
    // From 3.0 to -3.0 as plain values the path crosses 0; as angles it crosses pi (delta 0.2831855).
    ccSmoothedFloat plain = makeValue(3.0f, 1.0f, ccESmoothingMode_Sine);
    plain.setTarget(-3.0f);
    plain.update(0.5f);
    EXPECT_NEAR(plain.current, 3.0 - 6.0 * std::sin(kPiD / 4.0), 1e-5);

    ccSmoothedFloat angle = makeValue(3.0f, 1.0f, ccESmoothingMode_Sine, ccSmoothedFloat::s_kindAngle);
    angle.setTarget(-3.0f);
    angle.update(0.5f);
    const double delta = -6.0 + 2.0 * kPiD;
    EXPECT_NEAR(delta, 0.2831855, 1e-6);
    EXPECT_NEAR(angle.current, 3.0 + delta * std::sin(kPiD / 4.0), 1e-5);
    EXPECT_GT(angle.current, kPi);
    angle.update(0.5f);
    EXPECT_EQ(angle.current, -3.0f);
    EXPECT_EQ(angle.start, -3.0f);
}

TEST(ccSmoothedFloat, OwnerManagedTimedSteps)
{
    // updateLinear and updateSine step without looking at lastTarget.
    ccSmoothedFloat linear = makeValue(0.0f, 1.0f, ccESmoothingMode_None);
    linear.start = 2.0f;
    linear.target = 4.0f;
    linear.lastTarget = 99.0f;
    linear.updateLinear(0.5f);
    EXPECT_FLOAT_EQ(linear.current, 3.0f);
    EXPECT_EQ(linear.lastTarget, 99.0f);
    EXPECT_EQ(linear.start, 2.0f);
    linear.velocity = 1.0f;
    linear.updateLinear(0.5f);
    EXPECT_EQ(linear.current, 4.0f);
    EXPECT_EQ(linear.start, 4.0f);
    EXPECT_EQ(linear.lastTarget, 4.0f);
    EXPECT_EQ(linear.velocity, 0.0f);
    EXPECT_EQ(linear.elapsed, 0.0f);

    ccSmoothedFloat sine = makeValue(0.0f, 1.0f, ccESmoothingMode_None);
    sine.start = 1.0f;
    sine.target = 5.0f;
    sine.lastTarget = -8.0f;
    sine.updateSine(1.0f / 3.0f, 2.0f);
    EXPECT_NEAR(sine.current, 1.0 + 2.0 * std::sin(kPiD / 6.0), 1e-6);
    EXPECT_EQ(sine.lastTarget, -8.0f);
    sine.updateSine(1.0f, 2.0f);
    EXPECT_EQ(sine.current, 5.0f);
    EXPECT_EQ(sine.start, 5.0f);
    EXPECT_EQ(sine.lastTarget, -8.0f);
    EXPECT_EQ(sine.elapsed, 0.0f);
}

TEST(ccSmoothedFloat, ExponentialModeApproachesAtItsRate)
{
    ccSmoothedFloat smoothed = makeValue(0.0f, 2.0f, ccESmoothingMode_Exponential);
    smoothed.setTarget(10.0f);
    smoothed.update(0.1f);
    EXPECT_FLOAT_EQ(smoothed.current, 2.0f);
    smoothed.update(0.1f);
    EXPECT_FLOAT_EQ(smoothed.current, 3.6f);

    // min(1, 20 * 0.1): the target is reached in one step.
    ccSmoothedFloat fast = makeValue(0.0f, 20.0f, ccESmoothingMode_Exponential);
    fast.setTarget(10.0f);
    fast.update(0.1f);
    EXPECT_EQ(fast.current, 10.0f);
}

TEST(ccSmoothedFloat, ExponentialModeSettlesWithinItsTolerance)
{
    struct Case
    {
        int32_t kind;
        float offset;
        bool settled;
    };
    const Case cases[] = {
        {0, 0.00005f, true}, {0, 0.0002f, false}, {1, 0.005f, true}, {1, 0.02f, false}, {2, 0.005f, true}, {2, 0.02f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " offset " << c.offset);
        ccSmoothedFloat smoothed = makeValue(1.0f, 1.0f, ccESmoothingMode_Exponential, c.kind);
        smoothed.setTarget(1.0f + c.offset);
        EXPECT_EQ(smoothed.isSettled(), c.settled);
    }

    // Every other mode asks for equality.
    ccSmoothedFloat spring = makeValue(1.0f, 1.0f, ccESmoothingMode_Spring);
    spring.setTarget(1.00001f);
    EXPECT_FALSE(spring.isSettled());
}

TEST(ccSmoothedFloat, SpringModeFirstStepAndSettling)
{
    ccSmoothedFloat smoothed = makeValue(0.0f, 1.0f, ccESmoothingMode_Spring);
    smoothed.setTarget(1.0f);
    smoothed.update(1.0f / 60.0f);
    EXPECT_NEAR(smoothed.current, 0.0079572f, 1e-7f);
    EXPECT_NEAR(smoothed.velocity, 0.9336874f, 1e-6f);

    // Further steps follow the closed form until the value comes within 0.01 and snaps.
    double current = smoothed.current;
    double velocity = smoothed.velocity;
    int steps = 1;
    while (std::fabs(1.0 - current) >= 0.01)
    {
        current = referenceSpring(current, 1.0, 1.0, velocity, 1.0 / 60.0);
        smoothed.update(1.0f / 60.0f);
        ++steps;
        if (std::fabs(1.0 - current) >= 0.01)
        {
            ASSERT_NEAR(smoothed.current, current, 1e-5) << "step " << steps;
        }
    }
    EXPECT_EQ(smoothed.current, 1.0f);
    EXPECT_EQ(smoothed.velocity, 0.0f);
    EXPECT_TRUE(smoothed.isSettled());
    EXPECT_LT(steps, 120);
}

TEST(ccSmoothedFloat, SpringModeWithoutSmoothTimeJumps)
{
    ccSmoothedFloat smoothed = makeValue(0.0f, 0.0f, ccESmoothingMode_Spring);
    smoothed.velocity = 3.0f;
    smoothed.setTarget(6.0f);
    smoothed.update(0.1f);
    EXPECT_EQ(smoothed.current, 6.0f);
    EXPECT_EQ(smoothed.velocity, 0.0f);
}

TEST(ccSmoothedFloat, SpringModeOnAnglesCrossesPiWithoutWrapping)
{
    // 3.0 toward -3.0: the spring runs over the wrapped difference 0.2831855, so current rises past
    // pi and closes in on -3.0 + 2 pi, the target's angle a turn away. It is never wrapped back:
    // compared as plain numbers it stays a turn from the target, so the near-target test never
    // holds, the spring keeps stepping and the value never reads as settled.
    ccSmoothedFloat smoothed = makeValue(3.0f, 0.5f, ccESmoothingMode_Spring, ccSmoothedFloat::s_kindAngle);
    smoothed.setTarget(-3.0f);
    smoothed.update(0.1f);
    double velocity = 0.0;
    double expected = 3.0 + referenceSpring(0.0, -6.0 + 2.0 * kPiD, 0.5, velocity, 0.1);
    EXPECT_NEAR(smoothed.current, expected, 1e-5);
    EXPECT_NEAR(smoothed.velocity, velocity, 1e-4);

    for (int step = 0; step < 200; ++step)
    {
        smoothed.update(0.02f);
        ASSERT_GT(smoothed.current, 3.0f) << "step " << step;
    }
    EXPECT_NEAR(smoothed.current, -3.0 + 2.0 * kPiD, 1e-4);
    EXPECT_GT(smoothed.current, kPi);
    EXPECT_EQ(smoothed.target, -3.0f);
    EXPECT_FALSE(smoothed.isSettled());
}

TEST(ccSmoothedFloat, SpringModeOnAnglesNearTheTargetRestsWithoutStepping)
{
    // Within the tolerance of the target (0.0001 for kind 0, 0.01 for other angle kinds) the
    // value stays where it is and keeps its velocity; it is not moved onto the target.
    struct Case
    {
        int32_t kind;
        float current, target;
    };
    const Case cases[] = {
        {0, 1.0f, 1.00005f},
        {0, 1.00005f, 1.0f},
        // Kinds other than 0 and 1 are springs over angles with the plain tolerance.
        {2, 1.0f, 1.005f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " from " << c.current);
        ccSmoothedFloat smoothed = makeValue(c.current, 1.0f, ccESmoothingMode_Spring, c.kind);
        smoothed.velocity = 0.5f;
        smoothed.setTarget(c.target);
        smoothed.update(0.1f);
        EXPECT_EQ(smoothed.current, c.current);
        EXPECT_EQ(smoothed.velocity, 0.5f);
        EXPECT_FALSE(smoothed.isSettled());
    }

    // A whole turn away is the same angle but not near as a number: the spring steps over the
    // wrapped difference and the value stays a turn from the target.
    const float turnAway = 1.0f + 6.2831855f;
    ccSmoothedFloat turned = makeValue(turnAway, 1.0f, ccESmoothingMode_Spring, ccSmoothedFloat::s_kindAngle);
    turned.velocity = 0.5f;
    turned.setTarget(1.00005f);
    turned.update(0.1f);
    const float difference = ccSmoothing::wrapAngle(1.00005f - turnAway);
    EXPECT_NEAR(difference, 0.00005f, 1e-6f);
    double velocity = 0.5;
    EXPECT_NEAR(turned.current, double(turnAway) + referenceSpring(0.0, difference, 1.0, velocity, 0.1), 1e-5);
    EXPECT_NEAR(turned.velocity, velocity, 1e-5);
    EXPECT_GT(turned.current, 7.0f);
    EXPECT_FALSE(turned.isSettled());

    // Kind 2 takes the short way like an angle.
    ccSmoothedFloat other = makeValue(3.0f, 1.0f, ccESmoothingMode_Spring, 2);
    other.setTarget(-3.0f);
    other.update(0.1f);
    EXPECT_GT(other.current, 3.0f);
}

namespace
{
    // One step of the anticipation motion with the value and velocity given, from the elapsed
    // time t - dt. The motion starts at 0.5 s and lasts 5 s: wind-up to 1.5 s, travel to 4.5 s,
    // follow-through to 5.5 s (the travel's time handles then lie evenly along the time axis).
    struct MotionStep
    {
        float start, target, t;
        double goal;
        const char* phase;
    };

    ccSmoothedFloat runMotionStep(const MotionStep& m, float current, float velocity, float dt)
    {
        ccSmoothedFloat smoothed = makeValue(current, 0.3f, ccESmoothingMode_Anticipation);
        smoothed.start = m.start;
        smoothed.target = m.target;
        smoothed.velocity = velocity;
        smoothed.elapsed = m.t - dt;
        smoothed.motionActive = true;
        smoothed.motionStart = 0.5f;
        smoothed.motionDuration = 5.0f;
        smoothed.anticipationPercent = 20.0f;
        smoothed.settlePercent = 20.0f;
        smoothed.anticipationSlope = 1.5f;
        smoothed.travelSlope = std::fabs(m.target - m.start) < 0.5f ? 0.1f : 0.8f;
        smoothed.update(dt);
        return smoothed;
    }
}

TEST(ccSmoothedFloat, AnticipationMotionSpringsTowardThePhaseGoal)
{
    const float dt = 0.1f;
    const MotionStep steps[] = {
        // Wind-up: the curve from (0.5, 1) to (1.5, 1) leaves flat and arrives with slope 1.5, so
        // midway it has moved away from the target.
        {1.0f, 3.0f, 1.0f, referenceBezier(0.5, 0.5, 1.5, 1.0, 1.0, 0.0, 1.5), "wind-up"},
        {1.0f, 3.0f, 1.25f, referenceBezier(0.75, 0.5, 1.5, 1.0, 1.0, 0.0, 1.5), "late wind-up"},
        // Travel with slopes +0.8 and -0.8; midway 20.8 / 8.
        {1.0f, 3.0f, 3.0f, 2.6, "travel"},
        // Near the end of the travel the curve overshoots and the goal is clamped to the target.
        {1.0f, 3.0f, 4.3f, 3.0, "clamped travel"},
        // Downward: the slopes change sign; midway 11.2 / 8.
        {3.0f, 1.0f, 3.0f, 1.4, "downward travel"},
        // Follow-through on the unit time range from (0, 3) to (1, 3): midway 26.4 / 8.
        {1.0f, 3.0f, 5.0f, 3.3, "follow-through"},
        {3.0f, 1.0f, 5.0f, 0.7, "downward follow-through"},
        // Before the motion begins the goal holds at start.
        {1.0f, 3.0f, 0.3f, 1.0, "before the motion"},
    };
    for (const MotionStep& m : steps)
    {
        SCOPED_TRACE(m.phase);
        const float current = 0.5f;
        const float velocity = 0.2f;
        ccSmoothedFloat smoothed = runMotionStep(m, current, velocity, dt);
        double expectedVelocity = velocity;
        double expected = referenceSpring(current, m.goal, 1.0, expectedVelocity, dt);
        EXPECT_NEAR(smoothed.current, expected, 1e-5);
        EXPECT_NEAR(smoothed.velocity, expectedVelocity, 1e-4);
        EXPECT_TRUE(smoothed.motionActive);
        EXPECT_EQ(smoothed.mode, ccESmoothingMode_Anticipation);
    }
    // The wind-up moves away from the target before heading to it.
    EXPECT_LT(referenceBezier(0.5, 0.5, 1.5, 1.0, 1.0, 0.0, 1.5), 1.0);
}

TEST(ccSmoothedFloat, AnticipationMotionOfASmallDistance)
{
    // Below thirty degrees the goal holds at start during the wind-up and is the target itself
    // during the follow-through; the travel still follows its curve.
    const float dt = 0.1f;
    const MotionStep steps[] = {
        {1.0f, 1.3f, 1.0f, 1.0, "wind-up"},
        {1.0f, 1.3f, 3.0f, 9.8 / 8.0, "travel"},
        {1.0f, 1.3f, 5.0f, 1.3, "follow-through"},
    };
    for (const MotionStep& m : steps)
    {
        SCOPED_TRACE(m.phase);
        EXPECT_NEAR(referenceBezier(0.5, 1.5, 4.5, 1.0, 1.3, 0.1, -0.1), 9.8 / 8.0, 1e-9);
        ccSmoothedFloat smoothed = runMotionStep(m, 0.0f, 0.0f, dt);
        double velocity = 0.0;
        EXPECT_NEAR(smoothed.current, referenceSpring(0.0, m.goal, 1.0, velocity, dt), 1e-5);
    }

    // Starting at rest on start, the wind-up leaves the value where it is.
    ccSmoothedFloat resting = runMotionStep(steps[0], 1.0f, 0.0f, dt);
    EXPECT_EQ(resting.current, 1.0f);
    EXPECT_EQ(resting.velocity, 0.0f);
}

TEST(ccSmoothedFloat, AnticipationMotionHoldsAtStartUntilItBegins)
{
    // The motion begins at 1 s. Before that the goal is start itself, with or without a wind-up
    // phase: the value resting on start stays there (the curve has no point before its first
    // time, and aiming at 0 instead would pull 100 down to 80.8 in the first tenth of a second).
    for (float anticipationPercent : {20.0f, 0.0f})
    {
        SCOPED_TRACE(anticipationPercent);
        ccSmoothedFloat smoothed = makeValue(100.0f, 0.3f, ccESmoothingMode_Anticipation);
        smoothed.start = 100.0f;
        smoothed.target = 101.0f;
        smoothed.motionActive = true;
        smoothed.motionStart = 1.0f;
        smoothed.motionDuration = 2.0f;
        smoothed.anticipationPercent = anticipationPercent;
        smoothed.settlePercent = 20.0f;
        smoothed.anticipationSlope = 1.5f;
        smoothed.travelSlope = 0.8f;
        for (int step = 0; step < 9; ++step)
        {
            smoothed.update(0.1f);
            ASSERT_EQ(smoothed.current, 100.0f) << "at " << smoothed.elapsed;
            ASSERT_EQ(smoothed.velocity, 0.0f);
        }
        EXPECT_TRUE(smoothed.motionActive);
    }
}

TEST(ccSmoothedFloat, AnticipationMotionEndsInTheLinearMode)
{
    const MotionStep end = {1.0f, 3.0f, 6.0f, 3.0, "end"};
    ccSmoothedFloat smoothed = runMotionStep(end, 2.5f, 0.4f, 0.1f);
    double velocity = 0.4;
    EXPECT_NEAR(smoothed.current, referenceSpring(2.5, 3.0, 1.0, velocity, 0.1), 1e-5);
    EXPECT_FALSE(smoothed.motionActive);
    EXPECT_EQ(smoothed.mode, ccESmoothingMode_Linear);

    // A later target change is a timed linear transition.
    smoothed.setTarget(5.0f);
    const float from = smoothed.current;
    smoothed.update(0.15f);
    EXPECT_NEAR(smoothed.current, from + (5.0f - from) * 0.5f, 1e-5f);
}

TEST(ccSmoothedVector3, SpringStepPerComponent)
{
    ccSmoothedVector3 smoothed;
    smoothed.smoothTime = 0.5f;
    smoothed.current = Vector4(0.0f, 1.0f, -2.0f, 0.0f);
    smoothed.velocity = Vector4(0.5f, 0.0f, -1.0f, 0.0f);
    smoothed.setTarget(Vector4(1.0f, -2.0f, 4.0f, 0.0f));
    smoothed.update(0.05f);

    const double from[3] = {0.0, 1.0, -2.0};
    const double to[3] = {1.0, -2.0, 4.0};
    const double startVelocity[3] = {0.5, 0.0, -1.0};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        double velocity = startVelocity[i];
        double expected = referenceSpring(from[i], to[i], 0.5, velocity, 0.05);
        EXPECT_NEAR(smoothed.current[i], expected, 1e-5);
        EXPECT_NEAR(smoothed.velocity[i], velocity, 1e-4);
    }
}

TEST(ccSmoothedVector3, SnapsWhenWithinTheSquaredDistance)
{
    // 0.005 apart in x, y and z: squared distance 0.000075, below 0.0001 after the next step.
    ccSmoothedVector3 smoothed;
    smoothed.smoothTime = 1.0f;
    smoothed.current = Vector4(1.0f, 2.0f, 3.0f, 0.0f);
    smoothed.setTarget(Vector4(1.005f, 2.005f, 3.005f, 0.0f));
    smoothed.update(1.0f / 60.0f);
    EXPECT_EQ(smoothed.current.getX(), 1.005f);
    EXPECT_EQ(smoothed.current.getY(), 2.005f);
    EXPECT_EQ(smoothed.current.getZ(), 3.005f);
    EXPECT_EQ(smoothed.velocity.getX(), 0.0f);
    EXPECT_EQ(smoothed.velocity.getY(), 0.0f);
    EXPECT_EQ(smoothed.velocity.getZ(), 0.0f);

    // 0.01 apart in each stays short of the snap after one step.
    ccSmoothedVector3 farther;
    farther.smoothTime = 1.0f;
    farther.current = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    farther.setTarget(Vector4(0.01f, 0.01f, 0.01f, 0.0f));
    farther.update(1.0f / 60.0f);
    EXPECT_NE(farther.current.getX(), 0.01f);
    EXPECT_NE(farther.velocity.getX(), 0.0f);
}

TEST(ccSmoothedVector3, WithoutSmoothTimeJumpsAndAtTheTargetStays)
{
    ccSmoothedVector3 instant;
    instant.velocity = Vector4(3.0f, 3.0f, 3.0f, 0.0f);
    instant.setTarget(Vector4(4.0f, -5.0f, 6.0f, 0.0f));
    instant.update(0.1f);
    EXPECT_EQ(instant.current.getX(), 4.0f);
    EXPECT_EQ(instant.current.getY(), -5.0f);
    EXPECT_EQ(instant.current.getZ(), 6.0f);
    EXPECT_EQ(instant.velocity.getX(), 0.0f);

    // Equal in x, y and z: nothing moves, whatever the velocity.
    ccSmoothedVector3 resting;
    resting.smoothTime = 1.0f;
    resting.current = Vector4(1.0f, 2.0f, 3.0f, 0.0f);
    resting.target = Vector4(1.0f, 2.0f, 3.0f, 9.0f);
    resting.velocity = Vector4(2.0f, 2.0f, 2.0f, 0.0f);
    resting.update(0.1f);
    EXPECT_EQ(resting.current.getX(), 1.0f);
    EXPECT_EQ(resting.velocity.getX(), 2.0f);
}
} // namespace ccSmoothedValue_test
