// Tests of the segment evaluators under every interpolation mode (float, integer and vector values), the
// property-animation player's key evaluation, and the curve helpers.
#include "Common/CommonCore/ccCurve.h"
#include "Common/CommonCore/ccPropLibAnimation.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccCurve_test
{
namespace
{
    using namespace CommonCore;
    using Vectormath::Aos::Vector3;
    using Vectormath::Aos::Vector4;

    constexpr float kTolerance = 1e-5f;

    // ---- Float segments ----

    // The easing curves in their textbook forms (fraction of the way at a), independent of the evaluator.
    float easing(uint32_t mode, float a)
    {
        auto in = [](float x, int power) { return std::pow(x, float(power)); };
        auto out = [&](float x, int power) { return 1.0f - std::pow(1.0f - x, float(power)); };
        auto inOut = [&](float x, int power)
        { return x < 0.5f ? std::pow(2.0f, float(power - 1)) * in(x, power) : 1.0f - std::pow(2.0f - 2.0f * x, float(power)) / 2.0f; };
        switch (mode)
        {
        case ccEInterpolationMode_LINEAR:
        case ccEInterpolationMode_SPHERICAL:
            return a;
        case ccEInterpolationMode_EASE_IN_P1:
            return in(a, 2);
        case ccEInterpolationMode_EASE_OUT_P1:
            return out(a, 2);
        case ccEInterpolationMode_EASE_INOUT_P1:
            return inOut(a, 2);
        case ccEInterpolationMode_EASE_IN_P2:
            return in(a, 3);
        case ccEInterpolationMode_EASE_OUT_P2:
            return out(a, 3);
        case ccEInterpolationMode_EASE_INOUT_P2:
            return inOut(a, 3);
        case ccEInterpolationMode_EASE_IN_P3:
            return in(a, 4);
        case ccEInterpolationMode_EASE_OUT_P3:
            return out(a, 4);
        case ccEInterpolationMode_EASE_INOUT_P3:
            return inOut(a, 4);
        case ccEInterpolationMode_SPLINE_HERMITE_AUTO:
        case ccEInterpolationMode_SPLINE_HERMITE_MANUAL:
            // Flat ends: smoothstep.
            return 3.0f * a * a - 2.0f * a * a * a;
        default:
            return 0.0f;
        }
    }

    struct FloatSegment
    {
        float y0;
        float y1;
        ccSKeySegmentFloat segment;

        FloatSegment(float from, float to, float t0 = 0.0f, float t1 = 1.0f) : y0(from), y1(to)
        {
            segment.t0 = t0;
            segment.t1 = t1;
            segment.y0 = &y0;
            segment.y1 = &y1;
        }
    };

    TEST(ccKeyEvaluatorFloat, EveryEaseMode)
    {
        const uint32_t modes[] = {0x2, 0x4, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000, 0x4000};
        FloatSegment s(2.0f, 10.0f);
        for (uint32_t mode : modes)
        {
            for (float a : {0.0f, 0.1f, 0.25f, 0.5f, 0.6f, 0.9f, 1.0f})
                EXPECT_NEAR(ccKeyEvaluator::s_evaluateSegment(mode, a, s.segment), 2.0f + 8.0f * easing(mode, a), 1e-4f)
                    << mode << " at " << a;
        }
    }

    TEST(ccKeyEvaluatorFloat, ExactValuesAtTheMiddle)
    {
        FloatSegment s(2.0f, 10.0f);
        // The in-out modes pass the midpoint y0 + h.
        for (uint32_t mode : {0x40u, 0x200u, 0x1000u})
            EXPECT_FLOAT_EQ(ccKeyEvaluator::s_evaluateSegment(mode, 0.5f, s.segment), 6.0f) << mode;
        EXPECT_FLOAT_EQ(ccKeyEvaluator::s_evaluateSegment(ccEInterpolationMode_EASE_OUT_P1, 0.5f, s.segment), 2.0f + 0.75f * 8.0f);
        EXPECT_FLOAT_EQ(ccKeyEvaluator::s_evaluateSegment(ccEInterpolationMode_EASE_IN_P2, 0.5f, s.segment), 2.0f + 0.125f * 8.0f);
    }

    TEST(ccKeyEvaluatorFloat, StepHoldsUntilTheEnd)
    {
        FloatSegment s(2.0f, 10.0f);
        EXPECT_EQ(ccKeyEvaluator::s_evaluateSegment(ccEInterpolationMode_STEP, 0.0f, s.segment), 2.0f);
        EXPECT_EQ(ccKeyEvaluator::s_evaluateSegment(ccEInterpolationMode_STEP, 0.999f, s.segment), 2.0f);
        EXPECT_EQ(ccKeyEvaluator::s_evaluateSegment(ccEInterpolationMode_STEP, 1.0f, s.segment), 10.0f);
    }

    TEST(ccKeyEvaluatorFloat, ValuesThatAreNoModeGiveZero)
    {
        FloatSegment s(2.0f, 10.0f);
        for (uint32_t mode : {0u, 3u, 8u, uint32_t(ccEInterpolationMode_EASE), 0x20000u})
            EXPECT_EQ(ccKeyEvaluator::s_evaluateSegment(mode, 0.5f, s.segment), 0.0f) << mode;
    }

    TEST(ccKeyEvaluatorFloat, MissingValues)
    {
        FloatSegment s(2.0f, 10.0f);
        s.segment.y1 = nullptr;
        EXPECT_EQ(ccKeyEvaluator::s_evaluateSegment(ccEInterpolationMode_LINEAR, 0.5f, s.segment), 2.0f);
        s.segment.y0 = nullptr;
        EXPECT_EQ(ccKeyEvaluator::s_evaluateSegment(ccEInterpolationMode_LINEAR, 0.5f, s.segment), 0.0f);
    }

    TEST(ccKeyEvaluatorFloat, HermiteTangents)
    {
        // Points of y = t^2 at 0, 1, 2, 3; the segment from 1 to 2 with automatic slopes 2 and 4 is exact.
        float yp = 0.0f;
        float yn = 9.0f;
        FloatSegment s(1.0f, 4.0f, 1.0f, 2.0f);
        s.segment.tp = 0.0f;
        s.segment.tn = 3.0f;
        s.segment.yp = &yp;
        s.segment.yn = &yn;
        for (float a : {0.25f, 0.5f, 0.75f})
            EXPECT_NEAR(ccKeyEvaluator::s_evaluateSegment(ccEInterpolationMode_SPLINE_HERMITE_AUTO, a, s.segment), (1.0f + a) * (1.0f + a),
                        kTolerance);

        // Records replace the automatic slopes: flat records give smoothstep whatever the neighbours.
        const ccSInterpTangent flat = {0.0f, 0.0f};
        s.segment.tangentA = &flat;
        s.segment.tangentB = &flat;
        EXPECT_NEAR(ccKeyEvaluator::s_evaluateSegment(ccEInterpolationMode_SPLINE_HERMITE_MANUAL, 0.25f, s.segment),
                    1.0f + 3.0f * (3.0f * 0.0625f - 2.0f * 0.015625f), kTolerance);

        // A neighbour at the far key's time gives no slope (no division by zero).
        s.segment.tangentA = nullptr;
        s.segment.tangentB = nullptr;
        s.segment.tp = 2.0f;
        s.segment.tn = 1.0f;
        EXPECT_NEAR(ccKeyEvaluator::s_evaluateSegment(ccEInterpolationMode_SPLINE_HERMITE_AUTO, 0.25f, s.segment),
                    1.0f + 3.0f * easing(ccEInterpolationMode_SPLINE_HERMITE_AUTO, 0.25f), kTolerance);
    }

    TEST(ccKeyEvaluatorFloat, BezierTakesItsSlopesAndHandles)
    {
        float yp = -1.0f;
        float yn = 5.0f;
        FloatSegment s(1.0f, 3.0f, 1.0f, 3.0f);
        s.segment.tp = 0.0f;
        s.segment.tn = 4.0f;
        s.segment.yp = &yp;
        s.segment.yn = &yn;
        // Automatic: slopes (3 - -1) / (3 - 0) and (5 - 1) / (4 - 1), handles 0.33 x 2.
        const ccSInterpTangent autoA = {4.0f / 3.0f, 0.66f};
        const ccSInterpTangent autoB = {4.0f / 3.0f, 0.66f};
        for (uint32_t mode : {0x8000u, 0x10000u})
            EXPECT_NEAR(ccKeyEvaluator::s_evaluateSegment(mode, 0.3f, s.segment),
                        ccInterpolation::s_evaluateBezierSegment(0.3f, 1.0f, 3.0f, 1.0f, 3.0f, autoA, autoB), kTolerance);
        // Records give both the slope and the handle.
        const ccSInterpTangent recordA = {-1.0f, 0.5f};
        const ccSInterpTangent recordB = {2.0f, 1.5f};
        s.segment.tangentA = &recordA;
        s.segment.tangentB = &recordB;
        EXPECT_NEAR(ccKeyEvaluator::s_evaluateSegment(ccEInterpolationMode_SPLINE_BEZIER_MANUAL, 0.3f, s.segment),
                    ccInterpolation::s_evaluateBezierSegment(0.3f, 1.0f, 3.0f, 1.0f, 3.0f, recordA, recordB), kTolerance);
    }

    // ---- Integer segments ----

    struct IntSegment
    {
        int32_t y0;
        int32_t y1;
        ccSKeySegmentInt segment;

        IntSegment(int32_t from, int32_t to, float t0 = 0.0f, float t1 = 1.0f) : y0(from), y1(to)
        {
            segment.t0 = t0;
            segment.t1 = t1;
            segment.y0 = &y0;
            segment.y1 = &y1;
        }
    };

    TEST(ccKeyEvaluatorInt, TruncatedTowardZero)
    {
        struct Case
        {
            uint32_t mode;
            int32_t y0;
            int32_t y1;
            float a;
            int32_t expected;
        };
        const Case cases[] = {
            // 1.5 truncated.
            {ccEInterpolationMode_LINEAR, 0, 3, 0.5f, 1},
            // -1.5 truncated toward zero.
            {ccEInterpolationMode_LINEAR, 0, -3, 0.5f, -1},
            // h = 5 / 2 = 2 (integer): 0 + 2 x 1.75 = 3.5 -> 3 (a float h of 2.5 would give 4).
            {ccEInterpolationMode_EASE_INOUT_P1, 0, 5, 0.75f, 3},
            {ccEInterpolationMode_EASE_IN_P2, 0, 100, 0.5f, 12},
            {ccEInterpolationMode_EASE_OUT_P3, 10, 20, 0.5f, 19},
            // STEP keeps integers beyond float precision exact.
            {ccEInterpolationMode_STEP, 16777217, 3, 0.5f, 16777217},
            {ccEInterpolationMode_STEP, 3, 16777217, 1.0f, 16777217},
            {ccEInterpolationMode_EASE, 1, 5, 0.5f, 0},
        };
        for (const Case& c : cases)
        {
            IntSegment s(c.y0, c.y1);
            EXPECT_EQ(ccKeyEvaluator::s_evaluateSegment(c.mode, c.a, s.segment), c.expected) << c.mode << " " << c.y0 << " " << c.y1;
        }
        IntSegment s(7, 9);
        s.segment.y1 = nullptr;
        EXPECT_EQ(ccKeyEvaluator::s_evaluateSegment(ccEInterpolationMode_LINEAR, 0.5f, s.segment), 7);
        s.segment.y0 = nullptr;
        EXPECT_EQ(ccKeyEvaluator::s_evaluateSegment(ccEInterpolationMode_LINEAR, 0.5f, s.segment), 0);
    }

    TEST(ccKeyEvaluatorInt, AutomaticSlopesAreWholeNumbers)
    {
        // Slopes 10 / 11 on both sides truncate to 0: the Hermite segment is smoothstep, 1.5625 -> 1.
        // Untruncated slopes would give about 2.41 -> 2.
        int32_t yp = 0;
        int32_t yn = 10;
        IntSegment s(0, 10, 1.0f, 11.0f);
        s.segment.tp = 0.0f;
        s.segment.tn = 12.0f;
        s.segment.yp = &yp;
        s.segment.yn = &yn;
        EXPECT_EQ(ccKeyEvaluator::s_evaluateSegment(ccEInterpolationMode_SPLINE_HERMITE_AUTO, 0.25f, s.segment), 1);
    }

    TEST(ccKeyEvaluatorInt, PairBlendIsTruncated)
    {
        // LINEAR gives 5, EASE_IN_P1 gives 2 (2.5 truncated): 5 + (2 - 5) x 0.5 = 3.5 -> 3.
        IntSegment s(0, 10);
        EXPECT_EQ(ccKeyEvaluator::s_evaluateKeyPair(ccEInterpolationMode_LINEAR, ccEInterpolationMode_EASE_IN_P1, 0.5f, s.segment), 3);
    }

    // ---- Vector segments ----

    void expectLanes(const Vector4& v, float x, float y, float z, float w, float tolerance = kTolerance)
    {
        EXPECT_NEAR(v.getX(), x, tolerance);
        EXPECT_NEAR(v.getY(), y, tolerance);
        EXPECT_NEAR(v.getZ(), z, tolerance);
        EXPECT_NEAR(v.getW(), w, tolerance);
    }

    struct VectorSegment
    {
        Vector4 y0;
        Vector4 y1;
        ccSKeySegmentVector segment;

        VectorSegment(const Vector4& from, const Vector4& to) : y0(from), y1(to)
        {
            segment.t0 = 0.0f;
            segment.t1 = 1.0f;
            segment.y0 = &y0;
            segment.y1 = &y1;
        }
    };

    TEST(ccKeyEvaluatorVector, ComponentWiseOnFourLanes)
    {
        VectorSegment s(Vector4(0.0f, 1.0f, 2.0f, 3.0f), Vector4(4.0f, 5.0f, 6.0f, 7.0f));
        Vector4 out;
        ccKeyEvaluator::s_evaluateSegment(ccEInterpolationMode_LINEAR, 0.25f, s.segment, out);
        expectLanes(out, 1.0f, 2.0f, 3.0f, 4.0f);
        // Each lane follows the scalar rule of the mode.
        for (uint32_t mode : {0x10u, 0x40u, 0x800u, 0x2000u})
        {
            ccKeyEvaluator::s_evaluateSegment(mode, 0.3f, s.segment, out);
            for (int lane = 0; lane < 4; ++lane)
                EXPECT_NEAR(out[lane], s.y0[lane] + 4.0f * easing(mode, 0.3f), kTolerance) << mode << " lane " << lane;
        }
        ccKeyEvaluator::s_evaluateSegment(ccEInterpolationMode_EASE, 0.3f, s.segment, out);
        expectLanes(out, 0.0f, 0.0f, 0.0f, 0.0f);
    }

    TEST(ccKeyEvaluatorVector, SplineRecordsPerLane)
    {
        VectorSegment s(Vector4(0.0f, 0.0f, 0.0f, 0.0f), Vector4(1.0f, 2.0f, 3.0f, 4.0f));
        ccSInterpTangentVector a = {Vector4(1.0f, -1.0f, 0.0f, 2.0f), 0.25f};
        ccSInterpTangentVector b = {Vector4(0.0f, 3.0f, 1.0f, -2.0f), 0.5f};
        s.segment.tangentA = &a;
        s.segment.tangentB = &b;
        Vector4 out;
        ccKeyEvaluator::s_evaluateSegment(ccEInterpolationMode_SPLINE_BEZIER_MANUAL, 0.4f, s.segment, out);
        for (int lane = 0; lane < 4; ++lane)
        {
            float expected =
                ccInterpolation::s_evaluateBezierSegment(0.4f, 0.0f, 1.0f, 0.0f, s.y1[lane], {a.slope[lane], 0.25f}, {b.slope[lane], 0.5f});
            EXPECT_NEAR(out[lane], expected, kTolerance) << lane;
        }
        // Hermite: (s^3 - 2 s^2 + s) m_A + (s^3 - s^2) m_B added to smoothstep, per lane.
        ccKeyEvaluator::s_evaluateSegment(ccEInterpolationMode_SPLINE_HERMITE_MANUAL, 0.4f, s.segment, out);
        for (int lane = 0; lane < 4; ++lane)
        {
            float expected =
                s.y1[lane] * (3.0f * 0.16f - 2.0f * 0.064f) + (0.064f - 0.32f + 0.4f) * a.slope[lane] + (0.064f - 0.16f) * b.slope[lane];
            EXPECT_NEAR(out[lane], expected, kTolerance) << lane;
        }
    }

    TEST(ccKeyEvaluatorVector, MissingValues)
    {
        VectorSegment s(Vector4(1.0f, 2.0f, 3.0f, 4.0f), Vector4(5.0f, 6.0f, 7.0f, 8.0f));
        s.segment.y1 = nullptr;
        Vector4 out(9.0f);
        ccKeyEvaluator::s_evaluateSegment(ccEInterpolationMode_EASE_IN_P3, 0.5f, s.segment, out);
        expectLanes(out, 1.0f, 2.0f, 3.0f, 4.0f);
        s.segment.y0 = nullptr;
        out = Vector4(9.0f);
        ccKeyEvaluator::s_evaluateSegment(ccEInterpolationMode_LINEAR, 0.5f, s.segment, out);
        expectLanes(out, 9.0f, 9.0f, 9.0f, 9.0f);
    }

    TEST(ccKeyEvaluatorVector, SphericalRule)
    {
        // Far apart (cosine 0 <= 0.7): linear on all lanes.
        VectorSegment apart(Vector4(2.0f, 0.0f, 0.0f, 1.0f), Vector4(0.0f, 4.0f, 0.0f, 3.0f));
        Vector4 out;
        ccKeyEvaluator::s_evaluateSegment(ccEInterpolationMode_SPHERICAL, 0.25f, apart.segment, out);
        expectLanes(out, 1.5f, 1.0f, 0.0f, 1.5f);

        // 30 degrees apart: the unit directions (fourth lane divided too) turn on the sphere and the
        // length of x, y, z goes from 2 to 4.
        const double angle = 0.5235987755982988;
        VectorSegment close(Vector4(2.0f, 0.0f, 0.0f, 4.0f),
                            Vector4(float(4.0 * std::cos(angle)), float(4.0 * std::sin(angle)), 0.0f, 8.0f));
        for (double a : {0.25, 0.5})
        {
            double w0 = std::sin((1.0 - a) * angle) / std::sin(angle);
            double w1 = std::sin(a * angle) / std::sin(angle);
            double length = 2.0 + 2.0 * a;
            ccKeyEvaluator::s_evaluateSegment(ccEInterpolationMode_SPHERICAL, float(a), close.segment, out);
            expectLanes(out, float(length * (w0 + w1 * std::cos(angle))), float(length * w1 * std::sin(angle)), 0.0f,
                        float(length * (w0 * 2.0 + w1 * 2.0)), 1e-5f);
            // The direction of x, y, z is at a x 30 degrees.
            EXPECT_NEAR(std::atan2(out.getY(), out.getX()), a * angle, 1e-6);
        }

        // A zero-length end has no direction: the segment is blended linearly.
        VectorSegment zero(Vector4(0.0f, 0.0f, 0.0f, 2.0f), Vector4(0.0f, 4.0f, 0.0f, 6.0f));
        ccKeyEvaluator::s_evaluateSegment(ccEInterpolationMode_SPHERICAL, 0.5f, zero.segment, out);
        expectLanes(out, 0.0f, 2.0f, 0.0f, 4.0f);
        EXPECT_FALSE(std::isnan(out.getY()));
    }

    // ---- The player's key evaluation ----

    template <typename TKey, size_t N>
    ccSLowerUpperInterpKeysOf<TKey> searchKeys(const TKey (&keys)[N], float time)
    {
        ccSLowerUpperInterpKeysOf<TKey> found;
        ccInterpolation::s_findLowerUpperInterpKeys(keys, uint32_t(N), found, time);
        return found;
    }

    template <typename TKey, typename TValue>
    void setKey(TKey& key, float time, ccEInterpolationMode easing, const TValue& value)
    {
        key.time = time;
        key.easing = easing;
        key.value = value;
    }

    TEST(ccKeyEvaluatorKeys, SearchReadsTheEasing)
    {
        ccPropLibAnimationKeyFloat keys[4]{};
        setKey(keys[0], 2.0f, ccEInterpolationMode_SPLINE_BEZIER_AUTO, 4.0f);
        setKey(keys[1], 0.0f, ccEInterpolationMode_LINEAR, 0.0f);
        setKey(keys[2], 3.0f, ccEInterpolationMode_LINEAR, 9.0f);
        setKey(keys[3], 1.0f, ccEInterpolationMode_LINEAR, 1.0f);
        ccSLowerUpperInterpKeysOf<ccPropLibAnimationKeyFloat> found = searchKeys(keys, 1.5f);
        EXPECT_EQ(found.lower, &keys[3]);
        EXPECT_EQ(found.upper, &keys[0]);
        EXPECT_EQ(found.lowerPrevious, &keys[1]);
        EXPECT_EQ(found.upperNext, &keys[2]);
        EXPECT_FALSE(found.isFirstLower);

        keys[0].easing = ccEInterpolationMode_EASE_OUT_P2;
        found = searchKeys(keys, 1.5f);
        EXPECT_EQ(found.lowerPrevious, nullptr);
        EXPECT_EQ(found.upperNext, nullptr);
    }

    TEST(ccKeyEvaluatorKeys, FloatManualKeysAreFlat)
    {
        // Both keys SPLINE_HERMITE_MANUAL: y0 + d (3a^2 - 2a^3), even with a steep neighbour after them.
        ccPropLibAnimationKeyFloat keys[3]{};
        setKey(keys[0], 0.0f, ccEInterpolationMode_SPLINE_HERMITE_MANUAL, 2.0f);
        setKey(keys[1], 1.0f, ccEInterpolationMode_SPLINE_HERMITE_MANUAL, 12.0f);
        setKey(keys[2], 2.0f, ccEInterpolationMode_SPLINE_HERMITE_MANUAL, 40.0f);
        for (float a : {0.25f, 0.5f, 0.8f})
            EXPECT_NEAR(ccKeyEvaluator::s_evaluateKeys(searchKeys(keys, a), a), 2.0f + 10.0f * (3.0f * a * a - 2.0f * a * a * a),
                        kTolerance);

        // Automatic keys take the neighbour's slope (40 - 2) / 2 at the upper key.
        for (ccPropLibAnimationKeyFloat& key : keys)
            key.easing = ccEInterpolationMode_SPLINE_HERMITE_AUTO;
        const float a = 0.5f;
        EXPECT_NEAR(ccKeyEvaluator::s_evaluateKeys(searchKeys(keys, a), a), 2.0f + 10.0f * 0.5f + (0.125f - 0.25f) * 19.0f, kTolerance);
    }

    TEST(ccKeyEvaluatorKeys, SingleKeyBeforeTheTime)
    {
        ccPropLibAnimationKeyFloat floats[1]{};
        setKey(floats[0], 1.0f, ccEInterpolationMode_EASE_IN_P1, 3.5f);
        ccSLowerUpperInterpKeysOf<ccPropLibAnimationKeyFloat> found = searchKeys(floats, 4.0f);
        ASSERT_EQ(found.upper, nullptr);
        EXPECT_EQ(ccKeyEvaluator::s_evaluateKeys(found, ccInterpolation::s_computeCoefficient(4.0f, found)), 3.5f);

        ccPropLibAnimationKeyInt ints[1]{};
        setKey(ints[0], 1.0f, ccEInterpolationMode_LINEAR, 7);
        EXPECT_EQ(ccKeyEvaluator::s_evaluateKeys(searchKeys(ints, 4.0f), 0.0f), 7);

        ccPropLibAnimationKeyVector4 vectors[1]{};
        setKey(vectors[0], 1.0f, ccEInterpolationMode_LINEAR, Vector4(1.0f, 2.0f, 3.0f, 4.0f));
        Vector4 out;
        ccKeyEvaluator::s_evaluateKeys(searchKeys(vectors, 4.0f), 0.0f, out);
        expectLanes(out, 1.0f, 2.0f, 3.0f, 4.0f);
    }

    TEST(ccKeyEvaluatorKeys, IntegerLinear)
    {
        ccPropLibAnimationKeyInt keys[2]{};
        setKey(keys[0], 0.0f, ccEInterpolationMode_LINEAR, 0);
        setKey(keys[1], 1.0f, ccEInterpolationMode_LINEAR, 3);
        EXPECT_EQ(ccKeyEvaluator::s_evaluateKeys(searchKeys(keys, 0.5f), 0.5f), 1);
        // An upper STEP key is blended for integers: 1 + (0 - 1) x 0.5 = 0.5 -> 0.
        keys[1].easing = ccEInterpolationMode_STEP;
        EXPECT_EQ(ccKeyEvaluator::s_evaluateKeys(searchKeys(keys, 0.5f), 0.5f), 0);
        // EASE evaluates to 0 on its own key: 0 + (1 - 0) x 0.5.
        keys[0].easing = ccEInterpolationMode_EASE;
        keys[1].easing = ccEInterpolationMode_LINEAR;
        EXPECT_EQ(ccKeyEvaluator::s_evaluateKeys(searchKeys(keys, 0.5f), 0.5f), 0);
    }

    TEST(ccKeyEvaluatorKeys, UpperStepHoldsFloatsAndVector3sButBlendsVector4s)
    {
        ccPropLibAnimationKeyFloat floats[2]{};
        setKey(floats[0], 0.0f, ccEInterpolationMode_LINEAR, 0.0f);
        setKey(floats[1], 1.0f, ccEInterpolationMode_STEP, 8.0f);
        EXPECT_EQ(ccKeyEvaluator::s_evaluateKeys(searchKeys(floats, 0.5f), 0.5f), 0.0f);

        ccPropLibAnimationKeyVector3 vector3s[2]{};
        setKey(vector3s[0], 0.0f, ccEInterpolationMode_LINEAR, Vector3(0.0f, 0.0f, 0.0f));
        setKey(vector3s[1], 1.0f, ccEInterpolationMode_STEP, Vector3(8.0f, 4.0f, 2.0f));
        Vector3 out3(9.0f, 9.0f, 9.0f);
        ccKeyEvaluator::s_evaluateKeys(searchKeys(vector3s, 0.5f), 0.5f, out3);
        EXPECT_EQ(out3.getX(), 0.0f);
        EXPECT_EQ(out3.getY(), 0.0f);
        EXPECT_EQ(out3.getZ(), 0.0f);

        // Linear 4 blended toward the held 0 at 0.5: 2.
        ccPropLibAnimationKeyVector4 vector4s[2]{};
        setKey(vector4s[0], 0.0f, ccEInterpolationMode_LINEAR, Vector4(0.0f));
        setKey(vector4s[1], 1.0f, ccEInterpolationMode_STEP, Vector4(8.0f, 4.0f, 2.0f, 16.0f));
        Vector4 out4;
        ccKeyEvaluator::s_evaluateKeys(searchKeys(vector4s, 0.5f), 0.5f, out4);
        expectLanes(out4, 2.0f, 1.0f, 0.5f, 4.0f);

        // Without a lower key the vector forms leave their output alone.
        out4 = Vector4(9.0f);
        ccKeyEvaluator::s_evaluateKeys(searchKeys(vector4s, -1.0f), 1.0f, out4);
        expectLanes(out4, 9.0f, 9.0f, 9.0f, 9.0f);
    }

    TEST(ccKeyEvaluatorKeys, ColorStatesBlendTheResolvedColours)
    {
        ccPropLibAnimationKeyString keys[2]{};
        keys[0].time = 0.0f;
        keys[0].easing = ccEInterpolationMode_LINEAR;
        keys[1].time = 2.0f;
        keys[1].easing = ccEInterpolationMode_EASE_IN_P1;
        // Colours of lower, lowerPrevious, upper, upperNext; the absent neighbours' entries are ignored.
        const Vector4 colors[4] = {Vector4(0.0f, 100.0f, 200.0f, 255.0f), Vector4(-1.0f), Vector4(200.0f, 100.0f, 0.0f, 255.0f),
                                   Vector4(-1.0f)};
        Vector4 out;
        ccKeyEvaluator::s_evaluateColorKeys(searchKeys(keys, 1.0f), colors, 0.5f, out);
        // Linear gives the middle (100, 100, 100), the ease-in a quarter (50, 100, 150); blended at 0.5.
        expectLanes(out, 75.0f, 100.0f, 125.0f, 255.0f);
    }

    // ---- Curves ----

    ccCurvePoint point(float time, float value, ccEInterpolationMode mode = ccEInterpolationMode_LINEAR)
    {
        ccCurvePoint p;
        p.time = time;
        p.value = Vector3(value * 10.0f, value, value * 100.0f);
        p.mode = mode;
        return p;
    }

    ccCurve curveOf(std::initializer_list<ccCurvePoint> points)
    {
        ccCurve curve;
        for (const ccCurvePoint& p : points)
            curve.points.push_back(p);
        return curve;
    }

    TEST(ccCurveHelperEvaluate, PointsCarryTheVectorTag)
    {
        ccTestHost::reset();
        int64_t live = ccTestHost::liveBlocks();
        {
            ccCurve curve = curveOf({point(0.0f, 1.0f)});
            std::vector<ccTestHost::Allocation> allocations = ccTestHost::allocations();
            ASSERT_FALSE(allocations.empty());
            EXPECT_EQ(allocations[0].tag, "CommonCore::ccCurvePoint");
            EXPECT_EQ(allocations[0].file, "Common/CommonCore/ccVector");
        }
        EXPECT_EQ(ccTestHost::liveBlocks(), live);
    }

    TEST(ccCurveHelperEvaluate, ScalarCurve)
    {
        ccCurve curve = curveOf({point(0.0f, 1.0f), point(2.0f, 5.0f), point(4.0f, 3.0f)});
        struct Case
        {
            float time;
            float expected;
        };
        const Case cases[] = {{-1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 3.0f}, {3.0f, 4.0f}};
        for (const Case& c : cases)
            EXPECT_FLOAT_EQ(ccCurveHelper::s_evaluate(&curve, c.time), c.expected) << c.time;
        EXPECT_EQ(ccCurveHelper::s_evaluate(nullptr, 1.0f), 0.0f);
        ccCurve empty;
        EXPECT_EQ(ccCurveHelper::s_evaluate(&empty, 1.0f), 0.0f);
    }

    TEST(ccCurveHelperEvaluate, HoldsTheLastValue)
    {
        // At and after the last point the curve keeps the last value, as the three-component evaluation does.
        ccCurve curve = curveOf({point(0.0f, 1.0f), point(2.0f, 5.0f), point(4.0f, 3.0f)});
        EXPECT_FLOAT_EQ(ccCurveHelper::s_evaluate(&curve, 4.0f), 3.0f);
        EXPECT_FLOAT_EQ(ccCurveHelper::s_evaluate(&curve, 100.0f), 3.0f);

        // A one-point curve reads its value from its time on, and 0 before it.
        ccCurve single = curveOf({point(1.0f, 6.0f, ccEInterpolationMode_EASE_IN_P2)});
        EXPECT_EQ(ccCurveHelper::s_evaluate(&single, 0.5f), 0.0f);
        EXPECT_FLOAT_EQ(ccCurveHelper::s_evaluate(&single, 1.0f), 6.0f);
        EXPECT_FLOAT_EQ(ccCurveHelper::s_evaluate(&single, 7.0f), 6.0f);
        ccCurve atZero = curveOf({point(0.0f, 6.0f)});
        for (float t : {0.0f, 0.5f, 1000.0f})
            EXPECT_FLOAT_EQ(ccCurveHelper::s_evaluate(&atZero, t), 6.0f) << t;
    }

    void expectVector(const Vector3& v, float x, float y, float z)
    {
        EXPECT_NEAR(v.getX(), x, kTolerance);
        EXPECT_NEAR(v.getY(), y, kTolerance);
        EXPECT_NEAR(v.getZ(), z, kTolerance);
    }

    TEST(ccCurveHelperEvaluate, ThreeComponentCurve)
    {
        ccCurve single = curveOf({point(1.0f, 6.0f)});
        Vector3 out(-1.0f, -2.0f, -3.0f);
        const float before = 0.5f;
        EXPECT_FALSE(ccCurveHelper::s_evaluateFloat3(single, before, out));
        expectVector(out, -1.0f, -2.0f, -3.0f);
        for (float t : {1.0f, 3.0f})
        {
            EXPECT_TRUE(ccCurveHelper::s_evaluateFloat3(single, t, out));
            expectVector(out, 60.0f, 6.0f, 600.0f);
        }

        ccCurve curve = curveOf({point(0.0f, 1.0f), point(2.0f, 5.0f)});
        const float middle = 1.5f;
        EXPECT_TRUE(ccCurveHelper::s_evaluateFloat3(curve, middle, out));
        expectVector(out, 40.0f, 4.0f, 400.0f);
    }

    TEST(ccCurveHelperEvaluate, SplittedCurves)
    {
        ccStaticArray<ccCurve, 3> curves;
        curves[0] = curveOf({point(0.0f, 1.0f), point(2.0f, 3.0f)});
        curves[2] = curveOf({point(0.0f, 7.0f)});
        Vector3 out(-1.0f, -2.0f, -3.0f);
        const float time = 1.0f;
        EXPECT_FALSE(ccCurveHelper::s_evaluateSplittedFloat3(curves, time, out));
        expectVector(out, 2.0f, -2.0f, -3.0f);

        curves[1] = curveOf({point(0.0f, 4.0f), point(4.0f, 8.0f)});
        EXPECT_TRUE(ccCurveHelper::s_evaluateSplittedFloat3(curves, time, out));
        expectVector(out, 2.0f, 5.0f, 7.0f);
    }

    TEST(ccCurveHelperTangents, SplineModes)
    {
        for (ccEInterpolationMode mode : {ccEInterpolationMode_SPLINE_HERMITE_AUTO, ccEInterpolationMode_SPLINE_HERMITE_MANUAL,
                                          ccEInterpolationMode_SPLINE_BEZIER_AUTO, ccEInterpolationMode_SPLINE_BEZIER_MANUAL})
        {
            ccCurve curve = curveOf({point(0.0f, 0.0f), point(1.0f, 1.0f, mode), point(2.0f, 4.0f)});
            Vector3 in;
            Vector3 out;
            ccCurveHelper::s_computeTangentsAt(&curve, &curve.points[1], mode, in, out);
            expectVector(in, 0.33f, 0.66f, 0.0f);
            expectVector(out, 0.33f, 0.66f, 0.0f);
        }
        // The last point: flat, incoming handle only; the first: outgoing handle only.
        const ccEInterpolationMode spline = ccEInterpolationMode_SPLINE_BEZIER_AUTO;
        ccCurve curve = curveOf({point(0.0f, 0.0f, spline), point(3.0f, 6.0f, spline)});
        Vector3 in;
        Vector3 out;
        ccCurveHelper::s_computeTangentsAt(&curve, &curve.points[1], spline, in, out);
        expectVector(in, 0.99f, 0.0f, 0.0f);
        expectVector(out, 0.0f, 0.0f, 0.0f);
        ccCurveHelper::s_computeTangentsAt(&curve, &curve.points[0], spline, in, out);
        expectVector(in, 0.0f, 0.0f, 0.0f);
        expectVector(out, 0.99f, 0.0f, 0.0f);
    }

    TEST(ccCurveHelperTangents, LinearAndOtherModes)
    {
        ccCurve curve = curveOf({point(0.0f, 2.0f), point(3.0f, 5.0f), point(5.0f, 4.0f)});
        Vector3 in;
        Vector3 out;
        // A value difference of 3 over unit handles.
        ccCurveHelper::s_computeTangentsAt(&curve, &curve.points[1], ccEInterpolationMode_LINEAR, in, out);
        expectVector(in, 1.0f, 3.0f, 0.0f);
        expectVector(out, 1.0f, 3.0f, 0.0f);
        ccCurveHelper::s_computeTangentsAt(&curve, &curve.points[0], ccEInterpolationMode_LINEAR, in, out);
        expectVector(in, 0.0f, 0.0f, 0.0f);
        expectVector(out, 0.0f, 0.0f, 0.0f);
        in = Vector3(7.0f, 7.0f, 7.0f);
        ccCurveHelper::s_computeTangentsAt(&curve, &curve.points[1], ccEInterpolationMode_EASE_IN_P1, in, out);
        expectVector(in, 0.0f, 0.0f, 0.0f);
        expectVector(out, 0.0f, 0.0f, 0.0f);
        // No upper point: zero.
        ccCurve empty;
        in = Vector3(7.0f, 7.0f, 7.0f);
        ccCurveHelper::s_computeTangentsAt(&empty, &curve.points[1], ccEInterpolationMode_LINEAR, in, out);
        expectVector(in, 0.0f, 0.0f, 0.0f);
    }

    TEST(ccCurveHelperStep, StepPoints)
    {
        ccCurve curve = curveOf({point(1.0f, 0.0f), point(2.0f, 1.0f, ccEInterpolationMode_STEP), point(3.0f, 2.0f)});
        ccSLowerUpperInterpKeys keys;
        ccInterpolation::s_findLowerUpperInterpKeys(&curve, keys, 1.5f);
        EXPECT_TRUE(ccCurveHelper::s_isStepAt(keys, curve, 1.5f)) << "upper is STEP";
        ccInterpolation::s_findLowerUpperInterpKeys(&curve, keys, 2.5f);
        EXPECT_FALSE(ccCurveHelper::s_isStepAt(keys, curve, 2.5f)) << "upper is LINEAR";
        curve.points[2].mode = ccEInterpolationMode_STEP;
        ccInterpolation::s_findLowerUpperInterpKeys(&curve, keys, 9.0f);
        EXPECT_TRUE(ccCurveHelper::s_isStepAt(keys, curve, 9.0f)) << "no upper: the lower point decides";

        // Before the lower point, when it is the curve's first point.
        ccInterpolation::s_findLowerUpperInterpKeys(&curve, keys, 1.0f);
        keys.upper = nullptr;
        EXPECT_TRUE(ccCurveHelper::s_isStepAt(keys, curve, 0.5f));
        EXPECT_FALSE(ccCurveHelper::s_isStepAt(keys, curve, 1.0f));

        ccSLowerUpperInterpKeys none;
        EXPECT_FALSE(ccCurveHelper::s_isStepAt(none, curve, 0.5f));
    }
}
} // namespace ccCurve_test
