// ccInterpolation: key search over curves, key evaluation of curve points, the automatic first tangents of
// manual spline points, and the Bezier segment with its cubic solver.
#include "Common/CommonCore/ccInterpolation.h"

#include "Common/CommonCore/ccCurve.h"

#include <cmath>

namespace CommonCore
{
    using Vectormath::Aos::Vector3;
    using Vectormath::Aos::Vector4;
    using ccInterpolationDetail::kHandleFraction;
    using ccInterpolationDetail::kTangentSearchOffset;

    namespace
    {
        // The two further angles of the three-root case: 2 pi and 4 pi as single-precision values.
        constexpr double kTwoPi = 6.2831854820251465;
        constexpr double kFourPi = 12.566370964050293;

        // The cube root that keeps the sign of its argument.
        double signedCubeRoot(double x) { return x < 0.0 ? -std::pow(-x, 1.0 / 3.0) : std::pow(x, 1.0 / 3.0); }

        bool inUnitRange(double x) { return x >= 0.0 && x <= 1.0; }

        float lerp(float a, float b, double s) { return float(double(a) + double(b - a) * s); }
    }

    namespace ccInterpolationDetail
    {
        SplineTangents splineTangents(float time, const ccCurvePoint* previous, const ccCurvePoint* next)
        {
            float dtIn = time - (previous != nullptr ? previous->time : 0.0f);
            float dtOut = (next != nullptr ? next->time : 0.0f) - time;
            SplineTangents tangents = {0.0f, dtIn * kHandleFraction, dtOut * kHandleFraction};
            if (previous != nullptr && next != nullptr)
            {
                float span = dtOut + dtIn;
                tangents.slope = span != 0.0f ? (next->value.getY() - previous->value.getY()) / span : 0.0f;
            }
            else if (previous != nullptr)
                tangents.outHandle = 0.0f;
            else if (next != nullptr)
                tangents.inHandle = 0.0f;
            return tangents;
        }
    }

    bool ccInterpolation::s_isSplineMode(uint32_t mode)
    {
        return mode == ccEInterpolationMode_SPLINE_HERMITE_AUTO || mode == ccEInterpolationMode_SPLINE_HERMITE_MANUAL ||
               mode == ccEInterpolationMode_SPLINE_BEZIER_AUTO || mode == ccEInterpolationMode_SPLINE_BEZIER_MANUAL;
    }

    bool ccInterpolation::s_isManualSplineMode(uint32_t mode)
    {
        return mode == ccEInterpolationMode_SPLINE_HERMITE_MANUAL || mode == ccEInterpolationMode_SPLINE_BEZIER_MANUAL;
    }

    void ccInterpolation::s_findLowerUpperInterpKeys(const ccCurve* curve, ccSLowerUpperInterpKeys& keys, float time)
    {
        if (curve == nullptr)
        {
            keys = ccSLowerUpperInterpKeys();
            return;
        }
        s_findLowerUpperInterpKeys(curve->points.data(), curve->points.size(), keys, time);
    }

    float ccInterpolation::s_evaluateKeyFloat(const ccSLowerUpperInterpKeys& keys, float coefficient)
    {
        float y0 = keys.lower != nullptr ? keys.lower->value.getY() : 0.0f;
        float y1 = keys.upper != nullptr ? keys.upper->value.getY() : 0.0f;
        float yp = keys.lowerPrevious != nullptr ? keys.lowerPrevious->value.getY() : 0.0f;
        float yn = keys.upperNext != nullptr ? keys.upperNext->value.getY() : 0.0f;

        ccSKeySegmentFloat segment;
        segment.t0 = keys.lower != nullptr ? keys.lower->time : 0.0f;
        segment.t1 = keys.upper != nullptr ? keys.upper->time : 0.0f;
        segment.tp = keys.lowerPrevious != nullptr ? keys.lowerPrevious->time : 0.0f;
        segment.tn = keys.upperNext != nullptr ? keys.upperNext->time : 0.0f;
        segment.y0 = keys.lower != nullptr ? &y0 : nullptr;
        segment.y1 = keys.upper != nullptr ? &y1 : nullptr;
        segment.yp = keys.lowerPrevious != nullptr ? &yp : nullptr;
        segment.yn = keys.upperNext != nullptr ? &yn : nullptr;

        // Manual keys bring their stored tangents: the lower key's outgoing and the upper key's incoming.
        ccSInterpTangent unused = {0.0f, 0.0f};
        ccSInterpTangent tangentA = {0.0f, 0.0f};
        ccSInterpTangent tangentB = {0.0f, 0.0f};
        if (keys.lower != nullptr && s_isManualSplineMode(keys.lower->mode))
        {
            s_convertKeyTangents(keys.lower, unused, tangentA);
            segment.tangentA = &tangentA;
        }
        if (keys.upper != nullptr && s_isManualSplineMode(keys.upper->mode))
        {
            s_convertKeyTangents(keys.upper, tangentB, unused);
            segment.tangentB = &tangentB;
        }

        uint32_t lowerMode = keys.lower != nullptr ? uint32_t(keys.lower->mode) : uint32_t(ccEInterpolationMode_STEP);
        uint32_t upperMode = keys.upper != nullptr ? uint32_t(keys.upper->mode) : uint32_t(ccEInterpolationMode_STEP);
        return ccKeyEvaluator::s_evaluateKeyPair(lowerMode, upperMode, coefficient, segment, true);
    }

    Vector3 ccInterpolation::s_evaluateKeyFloat3(const ccSLowerUpperInterpKeys& keys, float coefficient)
    {
        auto lanes = [](const ccCurvePoint* point)
        { return point != nullptr ? Vector4(point->value[0], point->value[1], point->value[2], point->value[3]) : Vector4(); };
        Vector4 y0 = lanes(keys.lower);
        Vector4 y1 = lanes(keys.upper);
        Vector4 yp = lanes(keys.lowerPrevious);
        Vector4 yn = lanes(keys.upperNext);

        ccSKeySegmentVector segment;
        segment.t0 = keys.lower != nullptr ? keys.lower->time : 0.0f;
        segment.t1 = keys.upper != nullptr ? keys.upper->time : 0.0f;
        segment.tp = keys.lowerPrevious != nullptr ? keys.lowerPrevious->time : 0.0f;
        segment.tn = keys.upperNext != nullptr ? keys.upperNext->time : 0.0f;
        segment.y0 = keys.lower != nullptr ? &y0 : nullptr;
        segment.y1 = keys.upper != nullptr ? &y1 : nullptr;
        segment.yp = keys.lowerPrevious != nullptr ? &yp : nullptr;
        segment.yn = keys.upperNext != nullptr ? &yn : nullptr;

        uint32_t lowerMode = keys.lower != nullptr ? uint32_t(keys.lower->mode) : uint32_t(ccEInterpolationMode_STEP);
        uint32_t upperMode = keys.upper != nullptr ? uint32_t(keys.upper->mode) : uint32_t(ccEInterpolationMode_STEP);
        Vector4 result;
        ccKeyEvaluator::s_evaluateKeyPair(lowerMode, upperMode, coefficient, segment, true, result);
        return Vector3(result.getX(), result.getY(), result.getZ());
    }

    void ccInterpolation::s_initialiseKeyCurveTangents(const ccCurve* curve, ccCurvePoint* point)
    {
        if (curve == nullptr || point == nullptr)
            return;
        if (!s_isManualSplineMode(point->mode))
        {
            point->inTangent = Vector3(0.0f, 0.0f, 0.0f);
            point->outTangent = Vector3(0.0f, 0.0f, 0.0f);
            return;
        }
        ccSLowerUpperInterpKeys keys;
        s_findLowerUpperInterpKeys(curve, keys, point->time - kTangentSearchOffset);
        if (keys.upper == nullptr)
            return;
        ccInterpolationDetail::SplineTangents tangents =
            ccInterpolationDetail::splineTangents(keys.upper->time, keys.lower, keys.upperNext);
        point->inTangent = Vector3(1.0f, tangents.slope, 0.0f) * tangents.inHandle;
        point->outTangent = Vector3(1.0f, tangents.slope, 0.0f) * tangents.outHandle;
    }

    void ccInterpolation::s_convertKeyTangents(const ccCurvePoint* point, ccSInterpTangent& incoming, ccSInterpTangent& outgoing)
    {
        auto convert = [](const Vector3& stored, ccSInterpTangent& tangent)
        {
            float timeHandle = stored.getX();
            float valueHandle = stored.getY();
            if (timeHandle != 0.0f)
                tangent = {valueHandle / timeHandle, timeHandle};
            else if (valueHandle != 0.0f)
                tangent = {valueHandle > 0.0f ? s_maxFloat : -s_maxFloat, 0.0f};
        };
        convert(point->inTangent, incoming);
        convert(point->outTangent, outgoing);
    }

    float ccInterpolation::s_evaluateBezierSegment(float u, float t0, float t1, float y0, float y1, const ccSInterpTangent& tangent0,
                                                   const ccSInterpTangent& tangent1)
    {
        float p0x = t0;
        float p0y = y0;
        float p1x = t0 + tangent0.handle;
        float p1y = y0 + tangent0.handle * tangent0.slope;
        float p3x = t1;
        float p3y = y1;
        float p2x = t1 - tangent1.handle;
        float p2y = y1 - tangent1.handle * tangent1.slope;

        // Find the curve parameter whose time is the wanted time.
        float wanted = (1.0f - u) * t0 + u * t1;
        double a = double(p3x) - 3.0 * double(p2x) + 3.0 * double(p1x) - double(p0x);
        double b = 3.0 * double(p0x) - 6.0 * double(p1x) + 3.0 * double(p2x);
        double c = 3.0 * double(p1x) - 3.0 * double(p0x);
        double d = double(p0x) - double(wanted);
        double s = 0.0;
        if (!s_solveCubicInUnitRange(a, b, c, d, s))
            return 0.0f;

        // de Casteljau on the value component.
        float q0 = lerp(p0y, p1y, s);
        float q1 = lerp(p1y, p2y, s);
        float q2 = lerp(p2y, p3y, s);
        float r0 = lerp(q0, q1, s);
        float r1 = lerp(q1, q2, s);
        return lerp(r0, r1, s);
    }

    bool ccInterpolation::s_solveCubicInUnitRange(double a, double b, double c, double d, double& root)
    {
        if (d == 0.0)
            root = 0.0;
        else if (a != 0.0)
        {
            double B = b / a;
            double C = c / a;
            double D = d / a;
            double Q = (3.0 * C - B * B) / 9.0;
            double R = ((9.0 * C - 2.0 * B * B) * B - 27.0 * D) / 54.0;
            double discriminant = Q * Q * Q + R * R;
            if (discriminant > 0.0)
            {
                double rootOfDiscriminant = std::sqrt(discriminant);
                root = signedCubeRoot(R + rootOfDiscriminant) + signedCubeRoot(R - rootOfDiscriminant) - B / 3.0;
            }
            else if (discriminant < 0.0)
            {
                // Three real roots: take the first that lies in [0, 1], else the last candidate.
                double theta = std::acos(R / std::sqrt(-Q * Q * Q));
                double scale = 2.0 * std::sqrt(-Q);
                root = scale * std::cos(theta / 3.0) - B / 3.0;
                if (!inUnitRange(root))
                    root = scale * std::cos((theta + kTwoPi) / 3.0) - B / 3.0;
                if (!inUnitRange(root))
                    root = scale * std::cos((theta + kFourPi) / 3.0) - B / 3.0;
            }
            else
                root = double(float(2.0 * signedCubeRoot(R) - B / 3.0));
        }
        else if (b != 0.0)
        {
            double discriminant = c * c - 4.0 * b * d;
            if (discriminant > 0.0)
            {
                double rootOfDiscriminant = std::sqrt(discriminant);
                root = (-c - rootOfDiscriminant) / (2.0 * b);
                if (!inUnitRange(root))
                    root = (rootOfDiscriminant - c) / (2.0 * b);
            }
            else if (discriminant < 0.0)
                root = -1.0;
            else
                root = -c / (2.0 * b);
        }
        else
            root = c != 0.0 ? -d / c : -1.0;

        // A root a hair away from 1 is the end of the segment.
        if (std::fabs(root - 1.0) < 0.00001)
            root = root < 0.0 ? 0.0 : (root > 1.0 ? 1.0 : root);
        return inUnitRange(root);
    }
}
