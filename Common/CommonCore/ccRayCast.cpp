// Segment against sphere and segment against capsule, in single precision on four-float vectors.
#include "Common/CommonCore/ccRayCast.h"

#include "Platform/Vectormath/Vectormath.h"

#include <cfloat>
#include <cmath>

using Vectormath::Aos::Vector4;

namespace CommonCore
{
    namespace
    {
        float dot3(const Vector4& a, const Vector4& b) { return a.getX() * b.getX() + a.getY() * b.getY() + a.getZ() * b.getZ(); }

        // A squared length not above the smallest normal float counts as length 0.
        float length3(const Vector4& v)
        {
            float squared = dot3(v, v);
            return squared > FLT_MIN ? std::sqrt(squared) : 0.0f;
        }

        // Scales all four lanes by the reciprocal of the x, y, z length.
        Vector4 normalize3(const Vector4& v) { return v * Vectormath::Aos::rsqrtf(dot3(v, v)); }

        void writeHit(float t, const Vector4& point, const Vector4& normal, float* out_hitDist, Vector4* out_hitPoint,
                      Vector4* out_hitNormal)
        {
            if (out_hitDist)
                *out_hitDist = t;
            if (out_hitPoint)
                *out_hitPoint = point;
            if (out_hitNormal)
                *out_hitNormal = normal;
        }
    }

    bool rayCastSphere(const Vector4& rayStart, const Vector4& rayEnd, const Vector4& capsuleStart, float capsuleRadius, float* out_hitDist,
                       Vector4* out_hitPoint, Vector4* out_hitNormal)
    {
        Vector4 segment = rayEnd - rayStart;
        float segmentLength = length3(segment);
        if (!(segmentLength > 0.0f && capsuleRadius > 0.0f))
            return false;

        Vector4 direction = segment * Vectormath::Aos::recipf(segmentLength);
        Vector4 toCentre = capsuleStart - rayStart;
        float closest = dot3(direction, toCentre);
        Vector4 across = toCentre - direction * closest;
        float radiusSqr = capsuleRadius * capsuleRadius;
        float acrossSqr = dot3(across, across);
        if (!(radiusSqr > acrossSqr))
            return false;

        float t = closest - std::sqrt(radiusSqr - acrossSqr);
        if (!(t >= 0.0f && t <= segmentLength))
            return false;

        Vector4 point = rayStart + direction * t;
        writeHit(t, point, normalize3(point - capsuleStart), out_hitDist, out_hitPoint, out_hitNormal);
        return true;
    }

    bool rayCastCapsule(const Vector4& rayStart, const Vector4& rayEnd, Vector4& capsuleStart, Vector4& capsuleEnd, float capsuleRadius,
                        float* out_hitDist, Vector4* out_hitPoint, Vector4* out_hitNormal)
    {
        Vector4 axis = capsuleEnd - capsuleStart;
        float axisLength = length3(axis);
        if (axisLength == 0.0f)
            return rayCastSphere(rayStart, rayEnd, capsuleStart, capsuleRadius, out_hitDist, out_hitPoint, out_hitNormal);

        Vector4 segment = rayEnd - rayStart;
        float segmentLength = length3(segment);
        if (!(segmentLength > 0.0f && capsuleRadius > 0.0f))
            return false;

        Vector4 u = axis * Vectormath::Aos::recipf(axisLength);
        Vector4 d = segment * Vectormath::Aos::recipf(segmentLength);
        float c = dot3(u, d);
        if (c < 0.0f)
        {
            // Orient the axis along the segment: capsuleStart becomes the end the segment meets first.
            u = -u;
            c = -c;
            Vector4 swap = capsuleStart;
            capsuleStart = capsuleEnd;
            capsuleEnd = swap;
        }

        // Running along the axis, the segment meets the cap at capsuleStart first.
        if (c >= 0.99999f)
            return rayCastSphere(rayStart, rayEnd, capsuleStart, capsuleRadius, out_hitDist, out_hitPoint, out_hitNormal);

        Vector4 w = d - u * c; // the part of d across the axis
        float acrossLength = length3(w);
        Vector4 n = w * Vectormath::Aos::recipf(acrossLength);
        Vector4 q = capsuleStart - rayStart;
        float h = dot3(u, q);
        Vector4 qAcross = q - u * h;
        float s = dot3(qAcross, n);
        Vector4 e = n * s - qAcross;
        float radiusSqr = capsuleRadius * capsuleRadius;
        float eSqr = dot3(e, e);
        if (!(eSqr < radiusSqr))
            return false;

        // Distance along the segment at which it enters the infinite cylinder.
        float k = std::sqrt(radiusSqr - eSqr);
        float t = (s - k) / acrossLength;
        if (t > segmentLength)
            return false;
        // The line also leaves the cylinder behind the start: the start lies outside it and the
        // segment moves away, so nothing ahead can be hit. A start inside the cylinder (entry
        // behind, exit ahead) goes on and may report its entry point behind the start.
        if ((s + k) / acrossLength < 0.0f)
            return false;

        Vector4 point = rayStart + d * t;
        float a = dot3(u, point - capsuleStart);
        if (a >= 0.0f && a <= axisLength)
        {
            writeHit(t, point, normalize3((point - capsuleStart) - u * a), out_hitDist, out_hitPoint, out_hitNormal);
            return true;
        }
        if (a >= axisLength + capsuleRadius)
            return false;
        if (a > axisLength)
            return rayCastSphere(rayStart, rayEnd, capsuleEnd, capsuleRadius, out_hitDist, out_hitPoint, out_hitNormal);
        return rayCastSphere(rayStart, rayEnd, capsuleStart, capsuleRadius, out_hitDist, out_hitPoint, out_hitNormal);
    }
}
