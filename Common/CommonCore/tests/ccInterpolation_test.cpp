// Tests of the interpolation helpers: the key search and its neighbours, the blend coefficient, key
// evaluation of curve points, tangent conversion and initialisation, the Bezier segment and the cubic solver.
#include "Common/CommonCore/ccCurve.h"
#include "Common/CommonCore/ccInterpolation.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

// File-local names stay apart from other test sources built in the same unit.
namespace ccInterpolation_test
{
namespace
{
    using namespace CommonCore;
    using Vectormath::Aos::Vector3;

    constexpr float kTolerance = 1e-5f;

    // A scalar curve point: the value in the second component.
    ccCurvePoint point(float time, float value, ccEInterpolationMode mode = ccEInterpolationMode_LINEAR)
    {
        ccCurvePoint p;
        p.time = time;
        p.value = Vector3(0.0f, value, 0.0f);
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

    ccSLowerUpperInterpKeys search(const ccCurve& curve, float time)
    {
        ccSLowerUpperInterpKeys keys;
        ccInterpolation::s_findLowerUpperInterpKeys(&curve, keys, time);
        return keys;
    }

    // Index of a found point in the curve, -1 for none.
    int indexOf(const ccCurve& curve, const ccCurvePoint* p) { return p == nullptr ? -1 : int(p - curve.points.data()); }

    // ---- Key search and coefficient ----

    TEST(ccInterpolationSearch, KeysAroundTheTime)
    {
        ccCurve curve = curveOf({point(0.0f, 0.0f), point(1.0f, 1.0f), point(2.0f, 2.0f)});
        struct Case
        {
            float time;
            int lower;
            int upper;
            bool isFirstLower;
            float coefficient;
        };
        const Case cases[] = {
            {1.0f, 1, 2, false, 0.0f},  {1.5f, 1, 2, false, 0.5f},  {0.25f, 0, 1, true, 0.25f},
            {5.0f, 2, -1, false, 0.0f}, {-0.5f, -1, 0, true, 1.0f},
        };
        for (const Case& c : cases)
        {
            ccSLowerUpperInterpKeys keys = search(curve, c.time);
            EXPECT_EQ(indexOf(curve, keys.lower), c.lower) << "t = " << c.time;
            EXPECT_EQ(indexOf(curve, keys.upper), c.upper) << "t = " << c.time;
            EXPECT_EQ(keys.isFirstLower, c.isFirstLower) << "t = " << c.time;
            EXPECT_FLOAT_EQ(ccInterpolation::s_computeCoefficient(c.time, keys), c.coefficient) << "t = " << c.time;
            // Linear points only: no neighbours are searched.
            EXPECT_EQ(keys.lowerPrevious, nullptr);
            EXPECT_EQ(keys.upperNext, nullptr);
        }
    }

    TEST(ccInterpolationSearch, NegativeTimesNeverBecomeLower)
    {
        ccCurve curve = curveOf({point(-1.0f, 5.0f), point(1.0f, 7.0f)});
        ccSLowerUpperInterpKeys keys = search(curve, 0.0f);
        EXPECT_EQ(keys.lower, nullptr);
        EXPECT_EQ(indexOf(curve, keys.upper), 1);
        EXPECT_FLOAT_EQ(ccInterpolation::s_computeCoefficient(0.0f, keys), 1.0f);

        keys = search(curve, -0.5f);
        EXPECT_EQ(keys.lower, nullptr) << "even at or after its own time";
    }

    TEST(ccInterpolationSearch, EqualTimesTakeTheLastAsLowerAndTheFirstAsUpper)
    {
        ccCurve curve = curveOf({point(1.0f, 1.0f), point(1.0f, 2.0f), point(3.0f, 3.0f), point(3.0f, 4.0f)});
        ccSLowerUpperInterpKeys keys = search(curve, 1.0f);
        EXPECT_EQ(indexOf(curve, keys.lower), 1);
        EXPECT_EQ(indexOf(curve, keys.upper), 2);
        EXPECT_FALSE(keys.isFirstLower);

        // Both keys at one time: the coefficient is 1.
        ccCurve same = curveOf({point(1.0f, 1.0f), point(2.0f, 2.0f)});
        keys = search(same, 1.5f);
        keys.upper = keys.lower;
        EXPECT_FLOAT_EQ(ccInterpolation::s_computeCoefficient(1.5f, keys), 1.0f);
    }

    TEST(ccInterpolationSearch, UnsortedPointsAreAllScanned)
    {
        ccCurve curve = curveOf({point(2.0f, 2.0f), point(0.0f, 0.0f), point(3.0f, 3.0f), point(1.0f, 1.0f)});
        ccSLowerUpperInterpKeys keys = search(curve, 1.5f);
        EXPECT_EQ(indexOf(curve, keys.lower), 3);
        EXPECT_EQ(indexOf(curve, keys.upper), 0);
        // The point at 0 was taken as lower before the point at 1.
        EXPECT_FALSE(keys.isFirstLower);

        ccSLowerUpperInterpKeys none;
        ccInterpolation::s_findLowerUpperInterpKeys(nullptr, none, 1.0f);
        EXPECT_EQ(none.lower, nullptr);
        EXPECT_EQ(none.upper, nullptr);
        EXPECT_FLOAT_EQ(ccInterpolation::s_computeCoefficient(1.0f, none), 0.0f);
    }

    TEST(ccInterpolationSearch, SplineUpperKeysBringTheirNeighbours)
    {
        const ccEInterpolationMode spline = ccEInterpolationMode_SPLINE_HERMITE_AUTO;
        ccCurve curve = curveOf({point(3.0f, 9.0f, spline), point(0.0f, 0.0f, spline), point(2.0f, 4.0f, spline), point(1.0f, 1.0f, spline),
                                 point(4.0f, 16.0f, spline)});
        ccSLowerUpperInterpKeys keys = search(curve, 1.5f);
        EXPECT_EQ(indexOf(curve, keys.lower), 3);
        EXPECT_EQ(indexOf(curve, keys.lowerPrevious), 1);
        EXPECT_EQ(indexOf(curve, keys.upper), 2);
        EXPECT_EQ(indexOf(curve, keys.upperNext), 0);

        // Every spline mode searches the neighbours; any other upper mode does not.
        for (uint32_t mode : {0x2000u, 0x4000u, 0x8000u, 0x10000u})
        {
            curve.points[2].mode = ccEInterpolationMode(mode);
            EXPECT_NE(search(curve, 1.5f).upperNext, nullptr) << mode;
        }
        curve.points[2].mode = ccEInterpolationMode_EASE_IN_P1;
        keys = search(curve, 1.5f);
        EXPECT_EQ(keys.lowerPrevious, nullptr);
        EXPECT_EQ(keys.upperNext, nullptr);
    }

    TEST(ccInterpolationSearch, ModeGroups)
    {
        for (uint32_t mode = 1; mode <= 0x20000; mode <<= 1)
        {
            bool spline = mode >= 0x2000 && mode <= 0x10000;
            EXPECT_EQ(ccInterpolation::s_isSplineMode(mode), spline) << mode;
            EXPECT_EQ(ccInterpolation::s_isManualSplineMode(mode), mode == 0x4000 || mode == 0x10000) << mode;
        }
        EXPECT_FALSE(ccInterpolation::s_isSplineMode(ccEInterpolationMode_EASE));
    }

    // ---- Cubic solver ----

    TEST(ccInterpolationCubic, RootsOfTheCases)
    {
        struct Case
        {
            double a, b, c, d;
            double root;
            bool inRange;
        };
        const Case cases[] = {
            // Cubic with one real root: s^3 = 1/8.
            {1.0, 0.0, 0.0, -0.125, 0.5, true},
            // Quadratic s^2 = 4: the first candidate -2 lies outside, the second is 2.
            {0.0, 1.0, 0.0, -4.0, 2.0, false},
            // Linear 3 s = 1.5.
            {0.0, 0.0, 3.0, -1.5, 0.5, true},
            // d = 0: the root is 0 whatever the rest.
            {7.0, -3.0, 2.0, 0.0, 0.0, true},
            // No unknown left, or no real root: -1.
            {0.0, 0.0, 0.0, 1.0, -1.0, false},
            {0.0, 1.0, 0.0, 1.0, -1.0, false},
            // Quadratic with a double root (s - 1)^2.
            {0.0, 1.0, -2.0, 1.0, 1.0, true},
            // Three real roots 0.2, 0.5, 3: the largest is tried first, then the smallest.
            {1.0, -3.7, 2.2, -0.3, 0.2, true},
            // Three real roots -1, 0.5, 3: the last candidate is the middle root.
            {1.0, -2.5, -2.0, 1.5, 0.5, true},
            // (s - 2)^2 (s - 0.5): zero discriminant, the simple root.
            {1.0, -4.5, 6.0, -2.0, 0.5, true},
            // A hair above 1 is clamped to exactly 1; a hair below stays.
            {0.0, 0.0, 1.0, -1.000005, 1.0, true},
            {0.0, 0.0, 1.0, -0.999995, 0.999995, true},
        };
        for (const Case& c : cases)
        {
            double root = 123.0;
            bool inRange = ccInterpolation::s_solveCubicInUnitRange(c.a, c.b, c.c, c.d, root);
            EXPECT_EQ(inRange, c.inRange) << c.a << " " << c.b << " " << c.c << " " << c.d;
            EXPECT_NEAR(root, c.root, 1e-6) << c.a << " " << c.b << " " << c.c << " " << c.d;
        }
    }

    TEST(ccInterpolationCubic, SingleRealRootSolvesThePolynomial)
    {
        // s^3 + s - 0.5 = 0 has one real root near 0.4239; check the residual rather than a copied value.
        double root = -1.0;
        ASSERT_TRUE(ccInterpolation::s_solveCubicInUnitRange(1.0, 0.0, 1.0, -0.5, root));
        EXPECT_NEAR(root * root * root + root - 0.5, 0.0, 1e-12);
        // Negative radicand inside the sign-keeping cube root: 2 s^3 + 3 s^2 + 6 s - 2 = 0.
        ASSERT_TRUE(ccInterpolation::s_solveCubicInUnitRange(2.0, 3.0, 6.0, -2.0, root));
        EXPECT_NEAR(2.0 * root * root * root + 3.0 * root * root + 6.0 * root - 2.0, 0.0, 1e-12);
    }

    // ---- Bezier segment ----

    // The Bezier value at time X found by bisection on the time component (monotone test curves only).
    double bezierByBisection(double X, double t0, double t1, double y0, double y1, ccSInterpTangent a, ccSInterpTangent b)
    {
        const double px[4] = {t0, t0 + double(a.handle), t1 - double(b.handle), t1};
        const double py[4] = {y0, y0 + double(a.handle) * double(a.slope), y1 - double(b.handle) * double(b.slope), y1};
        auto bernstein = [](const double(&p)[4], double s)
        {
            double r = 1.0 - s;
            return r * r * r * p[0] + 3.0 * r * r * s * p[1] + 3.0 * r * s * s * p[2] + s * s * s * p[3];
        };
        double low = 0.0;
        double high = 1.0;
        for (int i = 0; i < 200; ++i)
        {
            double middle = 0.5 * (low + high);
            (bernstein(px, middle) < X ? low : high) = middle;
        }
        return bernstein(py, 0.5 * (low + high));
    }

    TEST(ccInterpolationBezier, StraightLineIsTheTime)
    {
        const ccSInterpTangent unit = {1.0f, 1.0f};
        EXPECT_NEAR(ccInterpolation::s_evaluateBezierSegment(0.5f, 0.0f, 3.0f, 0.0f, 3.0f, unit, unit), 1.5f, kTolerance);
        EXPECT_NEAR(ccInterpolation::s_evaluateBezierSegment(0.0f, 0.0f, 3.0f, 0.0f, 3.0f, unit, unit), 0.0f, kTolerance);
        EXPECT_NEAR(ccInterpolation::s_evaluateBezierSegment(1.0f, 0.0f, 3.0f, 0.0f, 3.0f, unit, unit), 3.0f, kTolerance);
    }

    TEST(ccInterpolationBezier, FlatHandlesOfAThirdGiveSmoothstep)
    {
        // Evenly spaced control times make the time linear in the parameter; the value is 3 s^2 - 2 s^3.
        const ccSInterpTangent flat = {0.0f, 1.0f};
        for (float u : {0.1f, 0.25f, 0.5f, 0.8f})
        {
            float expected = 3.0f * u * u - 2.0f * u * u * u;
            EXPECT_NEAR(ccInterpolation::s_evaluateBezierSegment(u, 0.0f, 3.0f, 0.0f, 1.0f, flat, flat), expected, kTolerance) << u;
        }
    }

    TEST(ccInterpolationBezier, UnevenHandlesMatchABisection)
    {
        struct Case
        {
            float t0, t1, y0, y1;
            ccSInterpTangent a, b;
        };
        const Case cases[] = {
            {1.0f, 3.0f, 2.0f, -4.0f, {1.5f, 0.9f}, {-2.0f, 0.2f}},
            {0.0f, 2.0f, 0.0f, 1.0f, {4.0f, 1.2f}, {0.5f, 1.1f}},
            {-1.0f, 0.5f, 10.0f, 10.0f, {0.0f, 0.1f}, {3.0f, 1.0f}},
        };
        for (const Case& c : cases)
        {
            for (float u : {0.05f, 0.3f, 0.5f, 0.7f, 0.95f})
            {
                double X = (1.0 - double(u)) * double(c.t0) + double(u) * double(c.t1);
                float expected = float(bezierByBisection(X, c.t0, c.t1, c.y0, c.y1, c.a, c.b));
                EXPECT_NEAR(ccInterpolation::s_evaluateBezierSegment(u, c.t0, c.t1, c.y0, c.y1, c.a, c.b), expected, 1e-4f)
                    << c.t0 << " " << u;
            }
        }
    }

    TEST(ccInterpolationBezier, TimeOutsideTheSegmentGivesZero)
    {
        // u = 2 asks for time 6 on a segment that ends at 3: the parameter 2 is out of range.
        const ccSInterpTangent unit = {1.0f, 1.0f};
        EXPECT_EQ(ccInterpolation::s_evaluateBezierSegment(2.0f, 0.0f, 3.0f, 5.0f, 8.0f, unit, unit), 0.0f);
    }

    // ---- Tangents ----

    TEST(ccInterpolationTangents, ConvertStoredHandles)
    {
        struct Case
        {
            Vector3 stored;
            ccSInterpTangent expected;
        };
        const Case cases[] = {
            {Vector3(0.5f, 1.5f, 0.0f), {3.0f, 0.5f}},
            {Vector3(-2.0f, 1.0f, 0.0f), {-0.5f, -2.0f}},
            {Vector3(0.0f, 2.0f, 0.0f), {3.4028235e38f, 0.0f}},
            {Vector3(0.0f, -2.0f, 0.0f), {-3.4028235e38f, 0.0f}},
            // Both handles 0: the output keeps what the caller put there.
            {Vector3(0.0f, 0.0f, 0.0f), {7.0f, 8.0f}},
        };
        for (const Case& c : cases)
        {
            ccCurvePoint p;
            p.inTangent = c.stored;
            p.outTangent = Vector3(c.stored.getX() * 2.0f, c.stored.getY() * 2.0f, 0.0f);
            ccSInterpTangent incoming = {7.0f, 8.0f};
            ccSInterpTangent outgoing = {7.0f, 8.0f};
            ccInterpolation::s_convertKeyTangents(&p, incoming, outgoing);
            EXPECT_FLOAT_EQ(incoming.slope, c.expected.slope);
            EXPECT_FLOAT_EQ(incoming.handle, c.expected.handle);
            // Doubling both handles keeps the slope and doubles the handle.
            EXPECT_FLOAT_EQ(outgoing.slope, c.expected.slope);
            EXPECT_FLOAT_EQ(outgoing.handle, c.stored.getX() == 0.0f && c.stored.getY() == 0.0f ? 8.0f : c.expected.handle * 2.0f);
        }
    }

    void expectVector(const Vector3& v, float x, float y, float z)
    {
        EXPECT_NEAR(v.getX(), x, kTolerance);
        EXPECT_NEAR(v.getY(), y, kTolerance);
        EXPECT_NEAR(v.getZ(), z, kTolerance);
    }

    TEST(ccInterpolationTangents, ManualPointGetsNeighbourSlope)
    {
        for (ccEInterpolationMode mode : {ccEInterpolationMode_SPLINE_HERMITE_MANUAL, ccEInterpolationMode_SPLINE_BEZIER_MANUAL})
        {
            ccCurve curve = curveOf({point(0.0f, 0.0f), point(1.0f, 1.0f, mode), point(2.0f, 4.0f)});
            ccInterpolation::s_initialiseKeyCurveTangents(&curve, &curve.points[1]);
            expectVector(curve.points[1].inTangent, 0.33f, 0.66f, 0.0f);
            expectVector(curve.points[1].outTangent, 0.33f, 0.66f, 0.0f);
        }
    }

    TEST(ccInterpolationTangents, ManualPointAtTheEnds)
    {
        const ccEInterpolationMode manual = ccEInterpolationMode_SPLINE_BEZIER_MANUAL;
        // Last point: flat, incoming handle only.
        ccCurve curve = curveOf({point(1.0f, 0.0f, manual), point(3.0f, 5.0f, manual)});
        ccInterpolation::s_initialiseKeyCurveTangents(&curve, &curve.points[1]);
        expectVector(curve.points[1].inTangent, 0.66f, 0.0f, 0.0f);
        expectVector(curve.points[1].outTangent, 0.0f, 0.0f, 0.0f);
        // First point: flat, outgoing handle only (its upper has a spline mode, so its successor is found).
        ccInterpolation::s_initialiseKeyCurveTangents(&curve, &curve.points[0]);
        expectVector(curve.points[0].inTangent, 0.0f, 0.0f, 0.0f);
        expectVector(curve.points[0].outTangent, 0.66f, 0.0f, 0.0f);
        // Alone: both handles from the missing neighbours' time 0.
        ccCurve single = curveOf({point(2.0f, 5.0f, manual)});
        ccInterpolation::s_initialiseKeyCurveTangents(&single, &single.points[0]);
        expectVector(single.points[0].inTangent, 0.66f, 0.0f, 0.0f);
        expectVector(single.points[0].outTangent, -0.66f, 0.0f, 0.0f);
    }

    TEST(ccInterpolationTangents, OtherModesAndMissingArguments)
    {
        ccCurve curve = curveOf({point(0.0f, 0.0f), point(1.0f, 1.0f, ccEInterpolationMode_SPLINE_HERMITE_AUTO), point(2.0f, 4.0f)});
        curve.points[1].inTangent = Vector3(1.0f, 2.0f, 3.0f);
        curve.points[1].outTangent = Vector3(4.0f, 5.0f, 6.0f);
        ccInterpolation::s_initialiseKeyCurveTangents(&curve, &curve.points[1]);
        expectVector(curve.points[1].inTangent, 0.0f, 0.0f, 0.0f);
        expectVector(curve.points[1].outTangent, 0.0f, 0.0f, 0.0f);

        // A manual point that the curve does not reach from before (no upper) keeps its tangents.
        ccCurve empty;
        ccCurvePoint outside = point(1.0f, 1.0f, ccEInterpolationMode_SPLINE_HERMITE_MANUAL);
        outside.inTangent = Vector3(1.0f, 2.0f, 0.0f);
        ccInterpolation::s_initialiseKeyCurveTangents(&empty, &outside);
        expectVector(outside.inTangent, 1.0f, 2.0f, 0.0f);
        ccInterpolation::s_initialiseKeyCurveTangents(nullptr, &outside);
        ccInterpolation::s_initialiseKeyCurveTangents(&curve, nullptr);
        expectVector(outside.inTangent, 1.0f, 2.0f, 0.0f);
    }

    // ---- Key evaluation of curve points ----

    float evaluateAt(const ccCurve& curve, float time)
    {
        ccSLowerUpperInterpKeys keys = search(curve, time);
        return ccInterpolation::s_evaluateKeyFloat(keys, ccInterpolation::s_computeCoefficient(time, keys));
    }

    TEST(ccInterpolationEvaluate, BlendsTheModesOfBothKeys)
    {
        struct Case
        {
            ccEInterpolationMode lower;
            ccEInterpolationMode upper;
            float expected;
        };
        // Keys (0, 0) and (1, 10) at 0.5.
        const Case cases[] = {
            {ccEInterpolationMode_LINEAR, ccEInterpolationMode_LINEAR, 5.0f},
            // 2.5 from the ease-in, 5 from the linear key: 2.5 + (5 - 2.5) x 0.5.
            {ccEInterpolationMode_EASE_IN_P1, ccEInterpolationMode_LINEAR, 3.75f},
            {ccEInterpolationMode_LINEAR, ccEInterpolationMode_EASE_IN_P1, 3.75f},
            // An upper STEP key without neighbours holds the lower value.
            {ccEInterpolationMode_LINEAR, ccEInterpolationMode_STEP, 0.0f},
            // A lower STEP key is blended: 0 + (5 - 0) x 0.5.
            {ccEInterpolationMode_STEP, ccEInterpolationMode_LINEAR, 2.5f},
            // EASE is no mode: it evaluates to 0 and is blended as such.
            {ccEInterpolationMode_EASE, ccEInterpolationMode_LINEAR, 2.5f},
        };
        for (const Case& c : cases)
        {
            ccCurve curve = curveOf({point(0.0f, 0.0f, c.lower), point(1.0f, 10.0f, c.upper)});
            EXPECT_NEAR(evaluateAt(curve, 0.5f), c.expected, kTolerance) << c.lower << " " << c.upper;
        }
    }

    TEST(ccInterpolationEvaluate, AutomaticHermiteUsesTheNeighbours)
    {
        // Points of y = t^2: slopes (4 - 0) / 2 = 2 and (9 - 1) / 2 = 4 give the parabola's 2.25 at 1.5.
        const ccEInterpolationMode hermite = ccEInterpolationMode_SPLINE_HERMITE_AUTO;
        ccCurve curve =
            curveOf({point(0.0f, 0.0f, hermite), point(1.0f, 1.0f, hermite), point(2.0f, 4.0f, hermite), point(3.0f, 9.0f, hermite)});
        EXPECT_NEAR(evaluateAt(curve, 1.5f), 2.25f, kTolerance);
    }

    TEST(ccInterpolationEvaluate, ManualKeysUseTheirStoredTangents)
    {
        // Outgoing (1, 1) at the first key and incoming (1, 1) at the second: the straight line value = time.
        const ccEInterpolationMode manual = ccEInterpolationMode_SPLINE_BEZIER_MANUAL;
        ccCurve curve = curveOf({point(0.0f, 0.0f, manual), point(3.0f, 3.0f, manual)});
        curve.points[0].outTangent = Vector3(1.0f, 1.0f, 0.0f);
        curve.points[1].inTangent = Vector3(1.0f, 1.0f, 0.0f);
        EXPECT_NEAR(evaluateAt(curve, 1.5f), 1.5f, kTolerance);
        EXPECT_NEAR(evaluateAt(curve, 0.6f), 0.6f, kTolerance);

        // The automatic Bezier mode ignores them: handles of 0.33 x 3 and flat ends give a different value.
        curve.points[0].mode = ccEInterpolationMode_SPLINE_BEZIER_AUTO;
        curve.points[1].mode = ccEInterpolationMode_SPLINE_BEZIER_AUTO;
        const ccSInterpTangent flat = {0.0f, 0.99f};
        EXPECT_NEAR(evaluateAt(curve, 0.6f), ccInterpolation::s_evaluateBezierSegment(0.2f, 0.0f, 3.0f, 0.0f, 3.0f, flat, flat),
                    kTolerance);
    }

    TEST(ccInterpolationEvaluate, ThreeComponentValues)
    {
        ccCurve curve;
        ccCurvePoint a = point(0.0f, 0.0f);
        a.value = Vector3(1.0f, 2.0f, 3.0f);
        ccCurvePoint b = point(2.0f, 0.0f);
        b.value = Vector3(3.0f, -2.0f, 7.0f);
        curve.points.push_back(a);
        curve.points.push_back(b);
        ccSLowerUpperInterpKeys keys = search(curve, 0.5f);
        expectVector(ccInterpolation::s_evaluateKeyFloat3(keys, ccInterpolation::s_computeCoefficient(0.5f, keys)), 1.5f, 1.0f, 4.0f);

        // Spherical keys: unit x of length 1 to unit y of length 3 are 90 degrees apart (cosine 0 <= 0.7),
        // so the blend is linear.
        curve.points[0].value = Vector3(1.0f, 0.0f, 0.0f);
        curve.points[1].value = Vector3(0.0f, 3.0f, 0.0f);
        curve.points[0].mode = ccEInterpolationMode_SPHERICAL;
        curve.points[1].mode = ccEInterpolationMode_SPHERICAL;
        keys = search(curve, 1.0f);
        expectVector(ccInterpolation::s_evaluateKeyFloat3(keys, 0.5f), 0.5f, 1.5f, 0.0f);

        // 30 degrees apart (cosine 0.866 > 0.7): the direction turns by 15 degrees, the length is 2.
        constexpr float kAngle = 0.52359878f;
        curve.points[1].value = Vector3(3.0f * std::cos(kAngle), 3.0f * std::sin(kAngle), 0.0f);
        keys = search(curve, 1.0f);
        expectVector(ccInterpolation::s_evaluateKeyFloat3(keys, 0.5f), 2.0f * std::cos(kAngle / 2.0f), 2.0f * std::sin(kAngle / 2.0f),
                     0.0f);
    }
}
} // namespace ccInterpolation_test
