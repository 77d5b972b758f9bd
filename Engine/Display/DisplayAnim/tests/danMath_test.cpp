// Tests of the animation math helpers: spherical interpolation with its linear fallback, and the
// quaternion of Euler angles in every rotation order.
#include "Engine/Display/DisplayAnim/danMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

// File-local names stay apart from other test sources built in the same unit.
namespace danMath_test
{
namespace
{
    using Korrin::eulerToQuaternion;
    using Korrin::slerp;
    using Vectormath::Aos::Quat;
    using Vectormath::Aos::Vector3;
    using Vectormath::Aos::Vector4;

    constexpr float kTolerance = 1e-6f;
    const Vector4 kSlerpTolerance(0.999f);

    void expectLanes(const Vector4& actual, float x, float y, float z, float w, float tolerance = kTolerance)
    {
        EXPECT_NEAR(actual.getX(), x, tolerance);
        EXPECT_NEAR(actual.getY(), y, tolerance);
        EXPECT_NEAR(actual.getZ(), z, tolerance);
        EXPECT_NEAR(actual.getW(), w, tolerance);
    }

    TEST(danMathSlerp, QuarterTurnFollowsTheSineWeights)
    {
        Vector4 out;
        slerp(out, 0.5f, Vector4(1.0f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 1.0f, 0.0f, 0.0f), kSlerpTolerance);
        expectLanes(out, 0.70710678f, 0.70710678f, 0.0f, 0.0f);

        // At a third of a right angle: sin(60 degrees) and sin(30 degrees).
        slerp(out, 1.0f / 3.0f, Vector4(1.0f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 1.0f, 0.0f, 0.0f), kSlerpTolerance);
        expectLanes(out, 0.8660254f, 0.5f, 0.0f, 0.0f);
    }

    TEST(danMathSlerp, EndsGiveTheInputs)
    {
        Vector4 u0(0.6f, 0.8f, 0.0f, 0.0f);
        Vector4 u1(0.0f, 0.6f, 0.8f, 0.0f);
        Vector4 out;
        slerp(out, 0.0f, u0, u1, kSlerpTolerance);
        expectLanes(out, 0.6f, 0.8f, 0.0f, 0.0f);
        slerp(out, 1.0f, u0, u1, kSlerpTolerance);
        expectLanes(out, 0.0f, 0.6f, 0.8f, 0.0f);
    }

    TEST(danMathSlerp, ParallelInputsBlendLinearly)
    {
        // Identical unit directions: the cosine 1 reaches the tolerance; the blend equals the input.
        Vector4 u(0.0f, 0.6f, 0.8f, 0.0f);
        Vector4 out;
        slerp(out, 0.3f, u, u, kSlerpTolerance);
        expectLanes(out, 0.0f, 0.6f, 0.8f, 0.0f);

        // A tolerance above 1 must not divide by the sine of a zero angle.
        slerp(out, 0.3f, u, u, Vector4(2.0f));
        expectLanes(out, 0.0f, 0.6f, 0.8f, 0.0f);
    }

    TEST(danMathSlerp, CosineIgnoresTheFourthLane)
    {
        // Two equal quaternions with a scalar part: the cosine is 1 - w^2 = 0.36, so the sine weights apply
        // and the result is the input scaled by (sin((1 - a) t) + sin(a t)) / sin(t).
        Vector4 q(0.6f, 0.0f, 0.0f, 0.8f);
        double angle = std::acos(0.36);
        double scale = (std::sin(0.5 * angle) + std::sin(0.5 * angle)) / std::sin(angle);
        Vector4 out;
        slerp(out, 0.5f, q, q, kSlerpTolerance);
        expectLanes(out, float(0.6 * scale), 0.0f, 0.0f, float(0.8 * scale), 1e-5f);
    }

    TEST(danMathSlerp, NeverFlipsToTheShorterArc)
    {
        // The cosine -0.6 keeps its sign: the path goes through the obtuse angle.
        Vector4 u0(1.0f, 0.0f, 0.0f, 0.0f);
        Vector4 u1(-0.6f, 0.8f, 0.0f, 0.0f);
        double angle = std::acos(-0.6);
        double w = std::sin(0.5 * angle) / std::sin(angle);
        Vector4 out;
        slerp(out, 0.5f, u0, u1, kSlerpTolerance);
        expectLanes(out, float(w * (1.0 - 0.6)), float(w * 0.8), 0.0f, 0.0f, 1e-5f);
        EXPECT_NEAR(std::sqrt(out.getX() * out.getX() + out.getY() * out.getY()), 1.0f, 1e-5f);

        // Opposite directions reach the tolerance in magnitude and blend linearly.
        slerp(out, 0.5f, u0, Vector4(-1.0f, 0.0f, 0.0f, 0.0f), kSlerpTolerance);
        expectLanes(out, 0.0f, 0.0f, 0.0f, 0.0f);
    }

    TEST(danMathSlerp, ToleranceSelectsPerLane)
    {
        // Cosine 0.6: below 0.999 (spherical lanes x and z), not below 0.5 (linear lanes y and w).
        Vector4 u0(1.0f, 0.0f, 0.0f, 1.0f);
        Vector4 u1(0.6f, 0.8f, 0.0f, 5.0f);
        double angle = std::acos(0.6);
        double w0 = std::sin(0.75 * angle) / std::sin(angle);
        double w1 = std::sin(0.25 * angle) / std::sin(angle);
        Vector4 out;
        slerp(out, 0.25f, u0, u1, Vector4(0.999f, 0.5f, 0.999f, 0.5f));
        expectLanes(out, float(w0 + w1 * 0.6), 0.2f, 0.0f, 2.0f, 1e-5f);
    }

    // The rotation of the angles applied axis by axis in the order, as rotations of a vector.
    Vector3 rotateInOrder(const Vector3& v, const Vector3& angles, const int (&axes)[3])
    {
        const Vector3 axis[3] = {Vector3::xAxis(), Vector3::yAxis(), Vector3::zAxis()};
        Vector3 result = v;
        for (int i : axes)
            result = Vectormath::Aos::rotate(Quat::rotation(angles[i], axis[i]), result);
        return result;
    }

    TEST(danMathEulerToQuaternion, EveryOrderAppliesItsFirstAxisFirst)
    {
        struct Case
        {
            uint32_t order;
            int axes[3];
        };
        const Case cases[] = {
            {Korrin::danERotationOrder_XYZ, {0, 1, 2}},
            {Korrin::danERotationOrder_YZX, {1, 2, 0}},
            {Korrin::danERotationOrder_ZXY, {2, 0, 1}},
            {Korrin::danERotationOrder_XZY, {0, 2, 1}},
            {Korrin::danERotationOrder_YXZ, {1, 0, 2}},
            {Korrin::danERotationOrder_ZYX, {2, 1, 0}},
            // Orders without a meaning are taken as the first.
            {6, {0, 1, 2}},
        };
        const Vector3 angles(0.3f, -1.1f, 2.0f);
        const Vector3 probes[] = {Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), Vector3(0.2f, -0.5f, 0.9f)};
        for (const Case& c : cases)
        {
            Quat q;
            eulerToQuaternion(q, angles, c.order);
            EXPECT_NEAR(Vectormath::Aos::length(q), 1.0f, 1e-6f) << "order " << c.order;
            for (const Vector3& probe : probes)
            {
                Vector3 expected = rotateInOrder(probe, angles, c.axes);
                Vector3 actual = Vectormath::Aos::rotate(q, probe);
                EXPECT_NEAR(actual.getX(), expected.getX(), 1e-5f) << "order " << c.order;
                EXPECT_NEAR(actual.getY(), expected.getY(), 1e-5f) << "order " << c.order;
                EXPECT_NEAR(actual.getZ(), expected.getZ(), 1e-5f) << "order " << c.order;
            }
        }
    }

    TEST(danMathEulerToQuaternion, ExactComponents)
    {
        Quat q;
        for (uint32_t order = 0; order < 6; ++order)
        {
            eulerToQuaternion(q, Vector3(0.0f, 0.0f, 0.0f), order);
            EXPECT_EQ(q.getX(), 0.0f);
            EXPECT_EQ(q.getY(), 0.0f);
            EXPECT_EQ(q.getZ(), 0.0f);
            EXPECT_EQ(q.getW(), 1.0f);
        }

        // One axis: the half-angle sine in that lane.
        eulerToQuaternion(q, Vector3(0.0f, 1.0f, 0.0f), 0);
        EXPECT_NEAR(q.getY(), std::sin(0.5f), kTolerance);
        EXPECT_NEAR(q.getW(), std::cos(0.5f), kTolerance);
        EXPECT_EQ(q.getX(), 0.0f);
        EXPECT_EQ(q.getZ(), 0.0f);

        // Quarter turns about X then Y: qY x qX = (1/2, 1/2, -1/2, 1/2), which takes +Y to +X.
        constexpr float kQuarter = std::numbers::pi_v<float> / 2.0f;
        eulerToQuaternion(q, Vector3(kQuarter, kQuarter, 0.0f), 0);
        EXPECT_NEAR(q.getX(), 0.5f, kTolerance);
        EXPECT_NEAR(q.getY(), 0.5f, kTolerance);
        EXPECT_NEAR(q.getZ(), -0.5f, kTolerance);
        EXPECT_NEAR(q.getW(), 0.5f, kTolerance);
        Vector3 turned = Vectormath::Aos::rotate(q, Vector3(0.0f, 1.0f, 0.0f));
        EXPECT_NEAR(turned.getX(), 1.0f, kTolerance);
        EXPECT_NEAR(turned.getY(), 0.0f, kTolerance);
        EXPECT_NEAR(turned.getZ(), 0.0f, kTolerance);
    }
}
} // namespace danMath_test
