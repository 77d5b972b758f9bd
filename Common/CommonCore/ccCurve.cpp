// ccCurve: the segment evaluators of every interpolation mode, the property-animation player's key
// evaluation, and the curve helpers.
#include "Common/CommonCore/ccCurve.h"

#include "Common/CommonCore/ccPropLibAnimation.h"
#include "Engine/Display/DisplayAnim/danMath.h"

#include <cmath>

namespace CommonCore
{
    using Vectormath::Aos::Vector3;
    using Vectormath::Aos::Vector4;
    using ccInterpolationDetail::kHandleFraction;
    using ccInterpolationDetail::kTangentSearchOffset;

    namespace
    {
        // Squared lengths at or below the smallest normal float count as zero.
        constexpr float kSmallestNormal = 1.1754944e-38f;
        // Spherical blending needs unit vectors closer than this cosine.
        constexpr float kSphericalCosine = 0.7f;
        constexpr float kSlerpTolerance = 0.999f;

        // One lane of a segment: the values of the four keys (present or not), the times and the tangent
        // records of this lane.
        struct Lane
        {
            float t0;
            float t1;
            float tp;
            float tn;
            float y0;
            float y1;
            float yp;
            float yn;
            bool hasPrevious;
            bool hasNext;
            const ccSInterpTangent* tangentA;
            const ccSInterpTangent* tangentB;
            // Integer values: the half difference and the automatic slopes are whole numbers.
            bool integer;
        };

        float square(float x) { return x * x; }

        // The value of one lane under a mode at the fraction a; both y0 and y1 are present.
        float evaluateLane(uint32_t mode, float a, const Lane& lane)
        {
            float y0 = lane.y0;
            float y1 = lane.y1;
            float d = y1 - y0;
            float w = 2.0f * a;
            float h = lane.integer ? std::trunc(d / 2.0f) : d / 2.0f;
            switch (mode)
            {
            case ccEInterpolationMode_STEP:
                return a < 1.0f ? y0 : y1;
            case ccEInterpolationMode_LINEAR:
            case ccEInterpolationMode_SPHERICAL:
                return y0 + d * a;
            case ccEInterpolationMode_EASE_IN_P1:
                return y0 + d * square(a);
            case ccEInterpolationMode_EASE_OUT_P1:
                return y0 - d * (a - 2.0f) * a;
            case ccEInterpolationMode_EASE_INOUT_P1:
                return w < 1.0f ? y0 + h * square(w) : y0 - h * ((w - 1.0f) * (w - 3.0f) - 1.0f);
            case ccEInterpolationMode_EASE_IN_P2:
                return y0 + d * a * a * a;
            case ccEInterpolationMode_EASE_OUT_P2:
                return y0 + d * ((a - 1.0f) * (a - 1.0f) * (a - 1.0f) + 1.0f);
            case ccEInterpolationMode_EASE_INOUT_P2:
                return w < 1.0f ? y0 + h * w * w * w : y0 + h * ((w - 2.0f) * (w - 2.0f) * (w - 2.0f) + 2.0f);
            case ccEInterpolationMode_EASE_IN_P3:
                return y0 + d * square(square(a));
            case ccEInterpolationMode_EASE_OUT_P3:
                return y0 - d * (square(square(a - 1.0f)) - 1.0f);
            case ccEInterpolationMode_EASE_INOUT_P3:
                return w < 1.0f ? y0 + h * square(square(w)) : y0 - h * (square(square(w - 2.0f)) - 2.0f);
            case ccEInterpolationMode_SPLINE_HERMITE_AUTO:
            case ccEInterpolationMode_SPLINE_HERMITE_MANUAL:
            case ccEInterpolationMode_SPLINE_BEZIER_AUTO:
            case ccEInterpolationMode_SPLINE_BEZIER_MANUAL:
                break;
            default:
                return 0.0f;
            }

            // Spline tangents: a record's, else from the neighbour beyond the other key.
            float dt = lane.t1 - lane.t0;
            float slopeA = 0.0f;
            if (lane.tangentA != nullptr)
                slopeA = lane.tangentA->slope;
            else if (lane.hasPrevious && lane.t1 - lane.tp != 0.0f)
                slopeA = (y1 - lane.yp) / (lane.t1 - lane.tp);
            float slopeB = 0.0f;
            if (lane.tangentB != nullptr)
                slopeB = lane.tangentB->slope;
            else if (lane.hasNext && lane.tn - lane.t0 != 0.0f)
                slopeB = (lane.yn - y0) / (lane.tn - lane.t0);
            if (lane.integer)
            {
                if (lane.tangentA == nullptr)
                    slopeA = std::trunc(slopeA);
                if (lane.tangentB == nullptr)
                    slopeB = std::trunc(slopeB);
            }

            if (mode == ccEInterpolationMode_SPLINE_HERMITE_AUTO || mode == ccEInterpolationMode_SPLINE_HERMITE_MANUAL)
            {
                float s = a;
                float s2 = s * s;
                float s3 = s2 * s;
                return (2.0f * s3 - 3.0f * s2 + 1.0f) * y0 + (3.0f * s2 - 2.0f * s3) * y1 + (s3 - 2.0f * s2 + s) * dt * slopeA +
                       (s3 - s2) * dt * slopeB;
            }
            float handleA = lane.tangentA != nullptr ? lane.tangentA->handle : kHandleFraction * dt;
            float handleB = lane.tangentB != nullptr ? lane.tangentB->handle : kHandleFraction * dt;
            return ccInterpolation::s_evaluateBezierSegment(a, lane.t0, lane.t1, y0, y1, {slopeA, handleA}, {slopeB, handleB});
        }

        template <typename TValue, typename TTangent>
        Lane laneOf(const ccSKeySegment<TValue, TTangent>& segment, bool integer)
        {
            return {segment.t0, segment.t1, segment.tp, segment.tn, 0.0f, 0.0f, 0.0f, 0.0f, segment.yp != nullptr, segment.yn != nullptr,
                    nullptr,    nullptr,    integer};
        }

        float scalarLane(const ccSKeySegmentFloat& segment, uint32_t mode, float a)
        {
            Lane lane = laneOf(segment, false);
            lane.y0 = *segment.y0;
            lane.y1 = *segment.y1;
            lane.yp = segment.yp != nullptr ? *segment.yp : 0.0f;
            lane.yn = segment.yn != nullptr ? *segment.yn : 0.0f;
            lane.tangentA = segment.tangentA;
            lane.tangentB = segment.tangentB;
            return evaluateLane(mode, a, lane);
        }

        float length3(const Vector4& v) { return std::sqrt(v.getX() * v.getX() + v.getY() * v.getY() + v.getZ() * v.getZ()); }

        // The spherical rule: unit directions blended on the sphere when they are close, lengths blended
        // linearly. A zero-length end has no direction, so the segment is then blended linearly.
        Vector4 sphericalBlend(const Vector4& y0, const Vector4& y1, float a)
        {
            float squared0 = y0.getX() * y0.getX() + y0.getY() * y0.getY() + y0.getZ() * y0.getZ();
            float squared1 = y1.getX() * y1.getX() + y1.getY() * y1.getY() + y1.getZ() * y1.getZ();
            if (squared0 <= kSmallestNormal || squared1 <= kSmallestNormal)
                return y0 + (y1 - y0) * a;
            float length0 = length3(y0);
            float length1 = length3(y1);
            Vector4 u0 = y0 / length0;
            Vector4 u1 = y1 / length1;
            float cosine = u0.getX() * u1.getX() + u0.getY() * u1.getY() + u0.getZ() * u1.getZ();
            if (cosine <= kSphericalCosine)
                return y0 + (y1 - y0) * a;
            Vector4 direction;
            Korrin::slerp(direction, a, u0, u1, Vector4(kSlerpTolerance));
            return direction * (length0 + (length1 - length0) * a);
        }

        Vector4 lanesOf(const Vector3& v) { return Vector4(v[0], v[1], v[2], v[3]); }

        // A segment of property-animation keys: times and value pointers of the four keys of a search.
        template <typename TKey, typename TSegment, typename TValue>
        void fillSegment(const ccSLowerUpperInterpKeysOf<TKey>& keys, TSegment& segment, const TValue (&values)[4])
        {
            segment.t0 = keys.lower != nullptr ? keys.lower->time : 0.0f;
            segment.t1 = keys.upper != nullptr ? keys.upper->time : 0.0f;
            segment.tp = keys.lowerPrevious != nullptr ? keys.lowerPrevious->time : 0.0f;
            segment.tn = keys.upperNext != nullptr ? keys.upperNext->time : 0.0f;
            segment.y0 = keys.lower != nullptr ? &values[0] : nullptr;
            segment.yp = keys.lowerPrevious != nullptr ? &values[1] : nullptr;
            segment.y1 = keys.upper != nullptr ? &values[2] : nullptr;
            segment.yn = keys.upperNext != nullptr ? &values[3] : nullptr;
        }

        // The values of lower, lowerPrevious, upper and upperNext (a default value for absent keys).
        template <typename TKey, typename TValue, typename TConvert>
        void keyValues(const ccSLowerUpperInterpKeysOf<TKey>& keys, TValue (&values)[4], TConvert convert)
        {
            const TKey* found[4] = {keys.lower, keys.lowerPrevious, keys.upper, keys.upperNext};
            for (int i = 0; i < 4; ++i)
                values[i] = found[i] != nullptr ? convert(found[i]->value) : TValue();
        }

        template <typename TKey>
        uint32_t lowerMode(const ccSLowerUpperInterpKeysOf<TKey>& keys)
        {
            return keys.lower != nullptr ? uint32_t(keys.lower->easing) : uint32_t(ccEInterpolationMode_STEP);
        }

        template <typename TKey>
        uint32_t upperMode(const ccSLowerUpperInterpKeysOf<TKey>& keys)
        {
            return keys.upper != nullptr ? uint32_t(keys.upper->easing) : uint32_t(ccEInterpolationMode_STEP);
        }

        template <typename TSegment>
        bool takesStepShortcut(uint32_t upperMode, const TSegment& segment)
        {
            return upperMode == ccEInterpolationMode_STEP && segment.yp == nullptr && segment.yn == nullptr;
        }
    }

    // ---- Segments ----

    float ccKeyEvaluator::s_evaluateSegment(uint32_t mode, float a, const ccSKeySegmentFloat& segment)
    {
        if (segment.y0 == nullptr)
            return 0.0f;
        if (segment.y1 == nullptr)
            return *segment.y0;
        return scalarLane(segment, mode, a);
    }

    int32_t ccKeyEvaluator::s_evaluateSegment(uint32_t mode, float a, const ccSKeySegmentInt& segment)
    {
        if (segment.y0 == nullptr)
            return 0;
        if (segment.y1 == nullptr)
            return *segment.y0;
        // The held values stay exact whatever their size.
        if (mode == ccEInterpolationMode_STEP)
            return a < 1.0f ? *segment.y0 : *segment.y1;
        Lane lane = laneOf(segment, true);
        lane.y0 = float(*segment.y0);
        lane.y1 = float(*segment.y1);
        lane.yp = segment.yp != nullptr ? float(*segment.yp) : 0.0f;
        lane.yn = segment.yn != nullptr ? float(*segment.yn) : 0.0f;
        lane.tangentA = segment.tangentA;
        lane.tangentB = segment.tangentB;
        // The half difference is an integer division of the integer difference.
        float value = evaluateLane(mode, a, lane);
        return int32_t(std::trunc(value));
    }

    void ccKeyEvaluator::s_evaluateSegment(uint32_t mode, float a, const ccSKeySegmentVector& segment, Vector4& out)
    {
        if (segment.y0 == nullptr)
            return;
        if (segment.y1 == nullptr)
        {
            out = *segment.y0;
            return;
        }
        if (mode == ccEInterpolationMode_SPHERICAL)
        {
            out = sphericalBlend(*segment.y0, *segment.y1, a);
            return;
        }
        Lane lane = laneOf(segment, false);
        for (int i = 0; i < 4; ++i)
        {
            ccSInterpTangent tangentA = {0.0f, 0.0f};
            ccSInterpTangent tangentB = {0.0f, 0.0f};
            if (segment.tangentA != nullptr)
                tangentA = {segment.tangentA->slope[i], segment.tangentA->handle};
            if (segment.tangentB != nullptr)
                tangentB = {segment.tangentB->slope[i], segment.tangentB->handle};
            lane.y0 = (*segment.y0)[i];
            lane.y1 = (*segment.y1)[i];
            lane.yp = segment.yp != nullptr ? (*segment.yp)[i] : 0.0f;
            lane.yn = segment.yn != nullptr ? (*segment.yn)[i] : 0.0f;
            lane.tangentA = segment.tangentA != nullptr ? &tangentA : nullptr;
            lane.tangentB = segment.tangentB != nullptr ? &tangentB : nullptr;
            out[i] = evaluateLane(mode, a, lane);
        }
    }

    // ---- Two keys ----

    float ccKeyEvaluator::s_evaluateKeyPair(uint32_t lowerMode, uint32_t upperMode, float a, const ccSKeySegmentFloat& segment,
                                            bool stepShortcut)
    {
        if (stepShortcut && takesStepShortcut(upperMode, segment))
            return s_evaluateSegment(ccEInterpolationMode_STEP, a, segment);
        float fromLower = s_evaluateSegment(lowerMode, a, segment);
        float fromUpper = s_evaluateSegment(upperMode, a, segment);
        return fromLower + (fromUpper - fromLower) * a;
    }

    int32_t ccKeyEvaluator::s_evaluateKeyPair(uint32_t lowerMode, uint32_t upperMode, float a, const ccSKeySegmentInt& segment)
    {
        float fromLower = float(s_evaluateSegment(lowerMode, a, segment));
        float fromUpper = float(s_evaluateSegment(upperMode, a, segment));
        return int32_t(std::trunc(fromLower + (fromUpper - fromLower) * a));
    }

    void ccKeyEvaluator::s_evaluateKeyPair(uint32_t lowerMode, uint32_t upperMode, float a, const ccSKeySegmentVector& segment,
                                           bool stepShortcut, Vector4& out)
    {
        if (segment.y0 == nullptr)
            return;
        if (stepShortcut && takesStepShortcut(upperMode, segment))
        {
            s_evaluateSegment(ccEInterpolationMode_STEP, a, segment, out);
            return;
        }
        Vector4 fromLower;
        Vector4 fromUpper;
        s_evaluateSegment(lowerMode, a, segment, fromLower);
        s_evaluateSegment(upperMode, a, segment, fromUpper);
        out = fromLower + (fromUpper - fromLower) * a;
    }

    // ---- Property-animation keys ----

    float ccKeyEvaluator::s_evaluateKeys(const ccSLowerUpperInterpKeysOf<ccPropLibAnimationKeyFloat>& keys, float a)
    {
        float values[4];
        keyValues(keys, values, [](float value) { return value; });
        ccSKeySegmentFloat segment;
        fillSegment(keys, segment, values);
        // Manual spline keys carry no stored tangents: they get flat records of zero handle.
        static const ccSInterpTangent s_flat = {0.0f, 0.0f};
        if (keys.lower != nullptr && ccInterpolation::s_isManualSplineMode(keys.lower->easing))
            segment.tangentA = &s_flat;
        if (keys.upper != nullptr && ccInterpolation::s_isManualSplineMode(keys.upper->easing))
            segment.tangentB = &s_flat;
        return s_evaluateKeyPair(lowerMode(keys), upperMode(keys), a, segment, true);
    }

    int32_t ccKeyEvaluator::s_evaluateKeys(const ccSLowerUpperInterpKeysOf<ccPropLibAnimationKeyInt>& keys, float a)
    {
        int32_t values[4];
        keyValues(keys, values, [](int32_t value) { return value; });
        ccSKeySegmentInt segment;
        fillSegment(keys, segment, values);
        return s_evaluateKeyPair(lowerMode(keys), upperMode(keys), a, segment);
    }

    void ccKeyEvaluator::s_evaluateKeys(const ccSLowerUpperInterpKeysOf<ccPropLibAnimationKeyVector3>& keys, float a, Vector3& out)
    {
        Vector4 values[4];
        keyValues(keys, values, [](const Vector3& value) { return lanesOf(value); });
        ccSKeySegmentVector segment;
        fillSegment(keys, segment, values);
        Vector4 result = lanesOf(out);
        s_evaluateKeyPair(lowerMode(keys), upperMode(keys), a, segment, true, result);
        out = Vector3(result.getX(), result.getY(), result.getZ());
        out[3] = result.getW();
    }

    void ccKeyEvaluator::s_evaluateKeys(const ccSLowerUpperInterpKeysOf<ccPropLibAnimationKeyVector4>& keys, float a, Vector4& out)
    {
        Vector4 values[4];
        keyValues(keys, values, [](const Vector4& value) { return value; });
        ccSKeySegmentVector segment;
        fillSegment(keys, segment, values);
        s_evaluateKeyPair(lowerMode(keys), upperMode(keys), a, segment, false, out);
    }

    void ccKeyEvaluator::s_evaluateColorKeys(const ccSLowerUpperInterpKeysOf<ccPropLibAnimationKeyString>& keys, const Vector4 (&colors)[4],
                                             float a, Vector4& out)
    {
        ccSKeySegmentVector segment;
        fillSegment(keys, segment, colors);
        s_evaluateKeyPair(lowerMode(keys), upperMode(keys), a, segment, false, out);
    }

    // ---- Curves ----

    float ccCurveHelper::s_evaluate(const ccCurve* curve, float time)
    {
        if (curve == nullptr)
            return 0.0f;
        ccSLowerUpperInterpKeys keys;
        ccInterpolation::s_findLowerUpperInterpKeys(curve, keys, time);
        // From the last point on there is no upper point: the coefficient is 0 and the last value holds.
        if (keys.lower == nullptr)
            return 0.0f;
        float coefficient = ccInterpolation::s_computeCoefficient(time, keys);
        return ccInterpolation::s_evaluateKeyFloat(keys, coefficient);
    }

    bool ccCurveHelper::s_evaluateFloat3(const ccCurve& curve, const float& time, Vector3& out)
    {
        ccSLowerUpperInterpKeys keys;
        ccInterpolation::s_findLowerUpperInterpKeys(&curve, keys, time);
        if (keys.lower == nullptr)
            return false;
        float coefficient = ccInterpolation::s_computeCoefficient(time, keys);
        out = ccInterpolation::s_evaluateKeyFloat3(keys, coefficient);
        return true;
    }

    bool ccCurveHelper::s_evaluateSplittedFloat3(const ccStaticArray<ccCurve, 3>& curves, const float& time, Vector3& out)
    {
        for (uint32_t i = 0; i < 3; ++i)
        {
            ccSLowerUpperInterpKeys keys;
            ccInterpolation::s_findLowerUpperInterpKeys(&curves[i], keys, time);
            if (keys.lower == nullptr)
                return false;
            float coefficient = ccInterpolation::s_computeCoefficient(time, keys);
            out.setElem(int(i), ccInterpolation::s_evaluateKeyFloat(keys, coefficient));
        }
        return true;
    }

    void ccCurveHelper::s_computeTangentsAt(const ccCurve* curve, const ccCurvePoint* point, ccEInterpolationMode mode, Vector3& inTangent,
                                            Vector3& outTangent)
    {
        inTangent = Vector3(0.0f, 0.0f, 0.0f);
        outTangent = Vector3(0.0f, 0.0f, 0.0f);
        if (point == nullptr)
            return;
        ccSLowerUpperInterpKeys keys;
        ccInterpolation::s_findLowerUpperInterpKeys(curve, keys, point->time - kTangentSearchOffset);
        if (keys.upper == nullptr)
            return;
        float slope = 0.0f;
        float inHandle = 0.0f;
        float outHandle = 0.0f;
        if (mode == ccEInterpolationMode_LINEAR)
        {
            // A value difference per unit handle, not a slope over time.
            if (keys.lower != nullptr)
            {
                slope = point->value.getY() - keys.lower->value.getY();
                inHandle = 1.0f;
                outHandle = 1.0f;
            }
        }
        else if (ccInterpolation::s_isSplineMode(mode))
        {
            ccInterpolationDetail::SplineTangents tangents = ccInterpolationDetail::splineTangents(point->time, keys.lower, keys.upperNext);
            slope = tangents.slope;
            inHandle = tangents.inHandle;
            outHandle = tangents.outHandle;
        }
        inTangent = Vector3(1.0f, slope, 0.0f) * inHandle;
        outTangent = Vector3(1.0f, slope, 0.0f) * outHandle;
    }

    bool ccCurveHelper::s_isStepAt(const ccSLowerUpperInterpKeys& keys, const ccCurve& curve, float time)
    {
        const ccCurvePoint* point = keys.upper != nullptr ? keys.upper : keys.lower;
        if (point == nullptr)
            return false;
        if (point->mode == ccEInterpolationMode_STEP)
            return true;
        return keys.lower != nullptr && time < keys.lower->time && !curve.points.empty() && keys.lower == &curve.points[0];
    }
}
