// ccInterpolation: the interpolation modes of curve points and animation keys, the search for the keys
// around a time, the blend coefficient and the key evaluation, and the Bezier segment and cubic solver.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Platform/Vectormath/Vectormath.h"

#include <cstdint>

namespace CommonCore
{
    struct ccCurve;
    struct ccCurvePoint;

    // How a key blends into the next one. Bit values: combinations are not modes (EASE names the whole
    // group of ease modes for editors and evaluates to 0 like any other non-mode).
    enum ccEInterpolationMode : uint32_t
    {
        ccEInterpolationMode_STEP = 0x1,
        ccEInterpolationMode_LINEAR = 0x2,
        ccEInterpolationMode_SPHERICAL = 0x4,
        ccEInterpolationMode_EASE_IN_P1 = 0x10,
        ccEInterpolationMode_EASE_OUT_P1 = 0x20,
        ccEInterpolationMode_EASE_INOUT_P1 = 0x40,
        ccEInterpolationMode_EASE_IN_P2 = 0x80,
        ccEInterpolationMode_EASE_OUT_P2 = 0x100,
        ccEInterpolationMode_EASE_INOUT_P2 = 0x200,
        ccEInterpolationMode_EASE_IN_P3 = 0x400,
        ccEInterpolationMode_EASE_OUT_P3 = 0x800,
        ccEInterpolationMode_EASE_INOUT_P3 = 0x1000,
        ccEInterpolationMode_EASE = 0x1ff0,
        ccEInterpolationMode_SPLINE_HERMITE_AUTO = 0x2000,
        ccEInterpolationMode_SPLINE_HERMITE_MANUAL = 0x4000,
        ccEInterpolationMode_SPLINE_BEZIER_AUTO = 0x8000,
        ccEInterpolationMode_SPLINE_BEZIER_MANUAL = 0x10000,
    };

    // A segment tangent: the control point lies `handle` time units away along the direction (1, slope).
    // Also the tangent record of float and integer key segments.
    struct ccSInterpTangent
    {
        float slope;
        float handle;
    };

    // The tangent record of vector key segments: one slope per lane, one handle for all lanes.
    struct ccSInterpTangentVector
    {
        Vectormath::Aos::Vector4 slope;
        float handle;
    };

    // The keys around a time. TKey is a curve point or a property-animation key class.
    template <typename TKey>
    struct ccSLowerUpperInterpKeysOf
    {
        // True when the search took no other key as lower before the final one.
        bool isFirstLower = false;
        // The key at or before the time (never one of negative time).
        const TKey* lower = nullptr;
        // The key before lower; searched only when upper's mode is a spline mode.
        const TKey* lowerPrevious = nullptr;
        // The key after the time.
        const TKey* upper = nullptr;
        // The key after upper; searched only when upper's mode is a spline mode.
        const TKey* upperNext = nullptr;
    };

    using ccSLowerUpperInterpKeys = ccSLowerUpperInterpKeysOf<ccCurvePoint>;

    class CC_API ccInterpolation
    {
    public:
        // The largest float: the starting upper bound of the key search and the infinite slope.
        static constexpr float s_maxFloat = 3.4028235e38f;

        // One of the four spline modes, or one of the two manual ones.
        static bool s_isSplineMode(uint32_t mode);
        static bool s_isManualSplineMode(uint32_t mode);

        // Scans every point of the curve (points need not be sorted). A null curve finds nothing.
        static void s_findLowerUpperInterpKeys(const ccCurve* curve, ccSLowerUpperInterpKeys& keys, float time);
        // The same search over an array of keys: curve points or property-animation keys (whose "easing"
        // is their mode).
        template <typename TKey>
        static void s_findLowerUpperInterpKeys(const TKey* items, uint32_t count, ccSLowerUpperInterpKeysOf<TKey>& keys, float time);

        // The blend coefficient in [0, 1]: 0 without upper, 1 without lower or when both keys share a time.
        template <typename TKey>
        static float s_computeCoefficient(float time, const ccSLowerUpperInterpKeysOf<TKey>& keys);

        // The second value component (scalar curves) or the whole value of the keys blended at the
        // coefficient. Both need a lower key.
        static float s_evaluateKeyFloat(const ccSLowerUpperInterpKeys& keys, float coefficient);
        static Vectormath::Aos::Vector3 s_evaluateKeyFloat3(const ccSLowerUpperInterpKeys& keys, float coefficient);

        // Automatic first tangents of a manual spline point from its neighbours in the curve; any other
        // mode clears both tangents. Nothing for a null curve or point.
        static void s_initialiseKeyCurveTangents(const ccCurve* curve, ccCurvePoint* point);

        // The stored (time handle, value handle) tangents of a point as segment tangents. A tangent with
        // both handles 0 leaves its output untouched (callers pass it zeroed).
        static void s_convertKeyTangents(const ccCurvePoint* point, ccSInterpTangent& incoming, ccSInterpTangent& outgoing);

        // The value of the Bezier segment from (t0, y0) to (t1, y1) at the time (1 - u) t0 + u t1, with
        // the outgoing tangent of the first point and the incoming tangent of the second; 0 when the time
        // curve has no parameter in [0, 1] for that time.
        static float s_evaluateBezierSegment(float u, float t0, float t1, float y0, float y1, const ccSInterpTangent& tangent0,
                                             const ccSInterpTangent& tangent1);

        // A root of a s^3 + b s^2 + c s + d = 0, preferring one in [0, 1]; whether the root lies there.
        // The root is returned in either case (-1 when there is none).
        static bool s_solveCubicInUnitRange(double a, double b, double c, double d, double& root);
    };

    namespace ccInterpolationDetail
    {
        // Automatic handles are this fraction of the neighbouring interval.
        inline constexpr float kHandleFraction = 0.33f;
        // Tangent searches start this long before a point, so that the point itself is the upper key.
        inline constexpr float kTangentSearchOffset = 0.01f;

        // The automatic spline tangents of a key at the time between its previous and next keys (either
        // may be null): one slope and the in and out handle lengths.
        struct SplineTangents
        {
            float slope;
            float inHandle;
            float outHandle;
        };
        SplineTangents splineTangents(float time, const ccCurvePoint* previous, const ccCurvePoint* next);

        // A key's interpolation mode: the "easing" of property-animation keys, the mode of curve points.
        template <typename TKey>
        uint32_t keyMode(const TKey& key)
        {
            if constexpr (requires { key.easing; })
                return uint32_t(key.easing);
            else
                return uint32_t(key.mode);
        }
    }

    template <typename TKey>
    void ccInterpolation::s_findLowerUpperInterpKeys(const TKey* items, uint32_t count, ccSLowerUpperInterpKeysOf<TKey>& keys, float time)
    {
        keys = ccSLowerUpperInterpKeysOf<TKey>();
        keys.isFirstLower = true;
        float bestLower = 0.0f;
        float bestUpper = s_maxFloat;
        for (uint32_t i = 0; i < count; ++i)
        {
            const TKey& key = items[i];
            float keyTime = key.time;
            if (keyTime > time && keyTime < bestUpper)
            {
                keys.upper = &key;
                bestUpper = keyTime;
            }
            // Negative times never qualify; among equal times the last key wins.
            if (time >= keyTime && keyTime >= bestLower)
            {
                if (keys.lower != nullptr)
                    keys.isFirstLower = false;
                keys.lower = &key;
                bestLower = keyTime;
            }
        }
        if (keys.upper == nullptr || !s_isSplineMode(ccInterpolationDetail::keyMode(*keys.upper)))
            return;

        // The spline modes also need the neighbours of the segment.
        float upperTime = keys.upper->time;
        float lowerTime = keys.lower != nullptr ? keys.lower->time : 0.0f;
        float bestNext = s_maxFloat;
        float bestPrevious = 0.0f;
        for (uint32_t i = 0; i < count; ++i)
        {
            const TKey& key = items[i];
            float keyTime = key.time;
            if (keyTime > time && keyTime > upperTime && keyTime < bestNext)
            {
                keys.upperNext = &key;
                bestNext = keyTime;
            }
            if (keys.lower != nullptr && keyTime <= time && keyTime < lowerTime && keyTime >= bestPrevious)
            {
                keys.lowerPrevious = &key;
                bestPrevious = keyTime;
            }
        }
    }

    template <typename TKey>
    float ccInterpolation::s_computeCoefficient(float time, const ccSLowerUpperInterpKeysOf<TKey>& keys)
    {
        if (keys.upper == nullptr)
            return 0.0f;
        if (keys.lower == nullptr)
            return 1.0f;
        float lowerTime = keys.lower->time;
        float upperTime = keys.upper->time;
        if (lowerTime == upperTime)
            return 1.0f;
        float coefficient = (time - lowerTime) / (upperTime - lowerTime);
        return coefficient < 0.0f ? 0.0f : (coefficient > 1.0f ? 1.0f : coefficient);
    }
}
