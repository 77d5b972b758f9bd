// ccCurve: keyed curves and their evaluation (ccCurveHelper), and the evaluation of one segment between
// two keys under each interpolation mode for float, integer and vector values (ccKeyEvaluator).
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccInterpolation.h"
#include "Common/CommonCore/ccStaticArray.h"
#include "Common/CommonCore/ccVector.h"
#include "Platform/Vectormath/Vectormath.h"

#include <cstdint>

namespace CommonCore
{
    class ccPropLibAnimationKeyFloat;
    class ccPropLibAnimationKeyInt;
    class ccPropLibAnimationKeyString;
    class ccPropLibAnimationKeyVector3;
    class ccPropLibAnimationKeyVector4;

    // One keyed point of a curve.
    struct ccCurvePoint
    {
        float time = 0.0f;
        // Scalar curves use the second component.
        Vectormath::Aos::Vector3 value;
        // (handle length in time, handle length x slope, 0).
        Vectormath::Aos::Vector3 inTangent;
        Vectormath::Aos::Vector3 outTangent;
        ccEInterpolationMode mode = ccEInterpolationMode_LINEAR;
    };

    // Points in any order: every search scans them all.
    struct ccCurve
    {
        ccVector<ccCurvePoint> points;
    };

    // The keys of one segment as the segment evaluators take them: the lower (0) and upper (1) keys,
    // their neighbours before (p) and after (n), times 0 and values null for absent keys, and optional
    // tangent records at the lower (A) and upper (B) key; without a record the tangent is automatic.
    template <typename TValue, typename TTangent>
    struct ccSKeySegment
    {
        float t0 = 0.0f;
        float t1 = 0.0f;
        float tp = 0.0f;
        float tn = 0.0f;
        const TValue* y0 = nullptr;
        const TValue* y1 = nullptr;
        const TValue* yp = nullptr;
        const TValue* yn = nullptr;
        const TTangent* tangentA = nullptr;
        const TTangent* tangentB = nullptr;
    };

    using ccSKeySegmentFloat = ccSKeySegment<float, ccSInterpTangent>;
    using ccSKeySegmentInt = ccSKeySegment<int32_t, ccSInterpTangent>;
    // Vector3 and vector4 values, four lanes each.
    using ccSKeySegmentVector = ccSKeySegment<Vectormath::Aos::Vector4, ccSInterpTangentVector>;

    class CC_API ccKeyEvaluator
    {
    public:
        // One segment at the fraction a (0..1) under one mode. Without y0 the scalar forms give 0 and the
        // vector form leaves out untouched; without y1 the result is y0; a value that is no mode gives 0.
        static float s_evaluateSegment(uint32_t mode, float a, const ccSKeySegmentFloat& segment);
        // Computed in float and truncated toward zero; half differences and automatic slopes are integers.
        static int32_t s_evaluateSegment(uint32_t mode, float a, const ccSKeySegmentInt& segment);
        static void s_evaluateSegment(uint32_t mode, float a, const ccSKeySegmentVector& segment, Vectormath::Aos::Vector4& out);

        // The segment under the lower key's mode blended toward the segment under the upper key's mode at
        // a. With stepShortcut, an upper STEP key without neighbours gives the STEP segment alone.
        static float s_evaluateKeyPair(uint32_t lowerMode, uint32_t upperMode, float a, const ccSKeySegmentFloat& segment,
                                       bool stepShortcut);
        static int32_t s_evaluateKeyPair(uint32_t lowerMode, uint32_t upperMode, float a, const ccSKeySegmentInt& segment);
        static void s_evaluateKeyPair(uint32_t lowerMode, uint32_t upperMode, float a, const ccSKeySegmentVector& segment,
                                      bool stepShortcut, Vectormath::Aos::Vector4& out);

        // The property-animation player's key evaluation at the fraction a of a key search. Float keys with
        // a manual spline easing get zero tangent records; every other key gets automatic tangents. The
        // vector forms leave out untouched without a lower key.
        static float s_evaluateKeys(const ccSLowerUpperInterpKeysOf<ccPropLibAnimationKeyFloat>& keys, float a);
        static int32_t s_evaluateKeys(const ccSLowerUpperInterpKeysOf<ccPropLibAnimationKeyInt>& keys, float a);
        static void s_evaluateKeys(const ccSLowerUpperInterpKeysOf<ccPropLibAnimationKeyVector3>& keys, float a,
                                   Vectormath::Aos::Vector3& out);
        static void s_evaluateKeys(const ccSLowerUpperInterpKeysOf<ccPropLibAnimationKeyVector4>& keys, float a,
                                   Vectormath::Aos::Vector4& out);
        // Colour-state keys: colors holds the colours of lower, lowerPrevious, upper and upperNext (read
        // only for the keys present), evaluated as four-float vectors.
        static void s_evaluateColorKeys(const ccSLowerUpperInterpKeysOf<ccPropLibAnimationKeyString>& keys,
                                        const Vectormath::Aos::Vector4 (&colors)[4], float a, Vectormath::Aos::Vector4& out);
    };

    class CC_API ccCurveHelper
    {
    public:
        // The scalar curve (second value component) at the time: 0 for a null curve and before the first
        // point; from the last point on, the last point's value.
        static float s_evaluate(const ccCurve* curve, float time);
        // The three-component curve at the time; false, out unchanged, before the first point.
        static bool s_evaluateFloat3(const ccCurve& curve, const float& time, Vectormath::Aos::Vector3& out);
        // Component i from curve i, in order; false at the first curve that has no point at or before the
        // time (the components already written stay written).
        static bool s_evaluateSplittedFloat3(const ccStaticArray<ccCurve, 3>& curves, const float& time, Vectormath::Aos::Vector3& out);
        // Automatic tangents of a point of the curve under the mode, as (handle, handle x slope, 0).
        static void s_computeTangentsAt(const ccCurve* curve, const ccCurvePoint* point, ccEInterpolationMode mode,
                                        Vectormath::Aos::Vector3& inTangent, Vectormath::Aos::Vector3& outTangent);
        // Whether the curve holds its value at the time: the found upper (else lower) point is a STEP
        // point, or the time lies before the lower point and that point is the curve's first.
        static bool s_isStepAt(const ccSLowerUpperInterpKeys& keys, const ccCurve& curve, float time);
    };
}
