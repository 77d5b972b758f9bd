// Rigid transforms, quaternion blending and the yaw-pitch angle helpers, in single precision on
// the vector-math types.
#include "Common/CommonCore/ccRigidTransform.h"

#include "Common/CommonCore/ccSmoothedValue.h"

#include <algorithm>
#include <cmath>
#include <limits>

using Vectormath::Aos::Matrix3;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

namespace CommonCore
{
    namespace
    {
        // Cosine above which two quaternions are blended linearly; the spherical blend in turn
        // falls back to linear at this tolerance.
        constexpr float s_linearBlendCosine = 0.7f;
        constexpr float s_slerpTolerance = 0.999f;
        // Directions with less horizontal extent than this (1 - z squared) count as vertical.
        constexpr float s_verticalEpsilon = 0.000001f;

        // The reciprocal square root estimate refined by two Newton steps.
        float refinedRsqrt(float x)
        {
            float y = Vectormath::Aos::rsqrtf(x);
            y = y * (3.0f - x * y * y) * 0.5f;
            y = y * (3.0f - x * y * y) * 0.5f;
            return y;
        }

        Quat normalizeRefined(const Quat& q) { return q * refinedRsqrt(Vectormath::Aos::norm(q)); }

        // An asin that tolerates arguments pushed just past +-1 by rounding (unit vectors and
        // quaternions built from rounded components) instead of returning NaN.
        float asinClamped(float v) { return std::asin(std::clamp(v, -1.0f, 1.0f)); }

        float yawOf(const Vector3& v)
        {
            if (!(Vectormath::Aos::lengthSqr(v) > 0.0f))
                return 0.0f;
            const Vector3 n = Vectormath::Aos::normalize(v);
            return 1.0f - n.getZ() * n.getZ() > s_verticalEpsilon ? std::atan2(n.getY(), n.getX()) : 0.0f;
        }

        // Sine and cosine of four lanes at once by the vector-math library's single-precision
        // method: reduce by the nearest multiple j of pi/2 (pi/2 split in two parts for accuracy),
        // evaluate the sine or cosine polynomial on the remainder by the parity of j, and negate
        // when bit 1 of j is set (the cosine uses j + 1).
        void sinCos4(const float (&x)[4], float (&sinOut)[4], float (&cosOut)[4])
        {
            for (int lane = 0; lane < 4; ++lane)
            {
                const float v = x[lane];
                const float j = std::round(v * 0.63661975f);
                const float r = v - 1.5707963f * j - 7.5497894e-8f * j;
                const float r2 = r * r;
                const float s = r + r * r2 * (-0.16666652f + r2 * (0.008332076f - 0.0001950727f * r2));
                const float c = 1.0f + r2 * (-0.49999902f + r2 * (0.041656695f - 0.0013602249f * r2));
                // j modulo 4 taken on the float, equal to the low two bits of j in two's complement
                // and free of integer overflow for large angles.
                const float quadrant = j - 4.0f * std::floor(j * 0.25f);
                if (!(quadrant >= 0.0f && quadrant < 4.0f))
                {
                    sinOut[lane] = std::numeric_limits<float>::quiet_NaN();
                    cosOut[lane] = std::numeric_limits<float>::quiet_NaN();
                    continue;
                }
                const unsigned sinQuadrant = static_cast<unsigned>(quadrant);
                const unsigned cosQuadrant = sinQuadrant + 1u;
                const float sinValue = (sinQuadrant & 1u) ? c : s;
                const float cosValue = (cosQuadrant & 1u) ? c : s;
                sinOut[lane] = (sinQuadrant & 2u) ? -sinValue : sinValue;
                cosOut[lane] = (cosQuadrant & 2u) ? -cosValue : cosValue;
            }
        }
    }

    Quat ccQuatInterpolate(float t, const Quat& q0, const Quat& q1)
    {
        Quat from = q0;
        float cosine = Vectormath::Aos::dot(q0, q1);
        if (cosine < 0.0f)
        {
            cosine = -cosine;
            from = -q0;
        }
        if (cosine > s_linearBlendCosine)
            return normalizeRefined(from + (q1 - from) * t);
        return Vectormath::Aos::quatSlerp(t, from, q1, s_slerpTolerance);
    }

    void ccRigidTransform::fromMatrix4(const Matrix4& m)
    {
        translation = m.getTranslation();
        rotation = Vectormath::Aos::quatFromMatrix3(m.getUpper3x3());
    }

    void ccRigidTransform::fromMatrix3(const Matrix3& m, const Vector3& newTranslation)
    {
        rotation = Vectormath::Aos::quatFromMatrix3(m);
        translation = newTranslation;
    }

    Matrix4 ccRigidTransform::toMatrix4() const { return Matrix4(Matrix3(rotation), translation); }

    Vector3 ccRigidTransform::toEulerAngles() const
    {
        const float x = rotation.getX();
        const float y = rotation.getY();
        const float z = rotation.getZ();
        const float w = rotation.getW();
        return Vector3(std::atan2(x * z + y * w, x * w - y * z), asinClamped(w * w - x * x - y * y + z * z),
                       std::atan2(x * z - y * w, y * z + x * w));
    }

    ccRigidTransform ccRigidTransform::multiply(const ccRigidTransform& other) const
    {
        return ccRigidTransform(rotation * other.rotation, Vectormath::Aos::rotate(rotation, other.translation) + translation);
    }

    void ccRigidTransform::multiplyInPlace(const ccRigidTransform& other) { *this = multiply(other); }

    Vector3 ccRigidTransform::rotateVector(const Vector3& v) const { return Vectormath::Aos::rotate(rotation, v); }

    Vector3 ccRigidTransform::transformPoint(const Vector3& p) const { return Vectormath::Aos::rotate(rotation, p) + translation; }

    ccRigidTransform ccRigidTransform::inverse() const
    {
        const Quat inverseRotation = normalizeRefined(Vectormath::Aos::conj(rotation));
        return ccRigidTransform(inverseRotation, -Vectormath::Aos::rotate(inverseRotation, translation));
    }

    void ccRigidTransform::interpolate(float t, const ccRigidTransform& a, const ccRigidTransform& b)
    {
        translation = a.translation + (b.translation - a.translation) * t;
        rotation = ccQuatInterpolate(t, a.rotation, b.rotation);
    }

    ccRigidTransform ccRigidTransform::scaled(float s) const { return ccRigidTransform(rotation * s, translation * s); }

    void ccRigidTransform::scaleInPlace(float s)
    {
        translation *= s;
        rotation *= s;
    }

    ccRigidTransform ccRigidTransform::added(const ccRigidTransform& other) const
    {
        return ccRigidTransform(rotation + other.rotation, translation + other.translation);
    }

    void ccRigidTransform::addInPlace(const ccRigidTransform& other)
    {
        translation += other.translation;
        rotation += other.rotation;
    }

    ccYawPitch ccYawPitch::difference(const ccYawPitch& to, const ccYawPitch& from)
    {
        return ccYawPitch(ccSmoothing::wrapAngle(to.yaw - from.yaw), ccSmoothing::wrapAngle(to.pitch - from.pitch));
    }

    ccYawPitch ccYawPitch::lerp(const ccYawPitch& from, float t, const ccYawPitch& to)
    {
        return from.added(difference(to, from).scaled(t));
    }

    bool ccYawPitch::isNear(const ccYawPitch& a, const ccYawPitch& b, float yawTolerance, float pitchTolerance)
    {
        const ccYawPitch d = difference(a, b);
        return std::fabs(d.yaw) < yawTolerance && std::fabs(d.pitch) < pitchTolerance;
    }

    ccYawPitch ccYawPitch::negated() const { return difference(ccYawPitch(0.0f, 0.0f), *this); }

    ccYawPitch ccYawPitch::added(const ccYawPitch& other) const { return ccYawPitch(yaw + other.yaw, pitch + other.pitch); }

    ccYawPitch ccYawPitch::scaled(float s) const { return ccYawPitch(yaw * s, pitch * s); }

    namespace ccAngles
    {
        float difference(float a, float b) { return ccSmoothing::wrapAngle(b - a); }

        float yawDifference(const Vector3& u, const Vector3& v) { return ccSmoothing::wrapAngle(yawOf(v) - yawOf(u)); }

        void directionFromYawPitch(float yaw, float pitch, Vector3& out)
        {
            const float cosPitch = std::cos(pitch);
            out.setX(std::cos(yaw) * cosPitch);
            out.setY(std::sin(yaw) * cosPitch);
            out.setZ(std::sin(pitch));
        }

        ccYawPitch yawPitchFromDirection(const Vector3& d)
        {
            const float z = d.getZ();
            const float yaw = 1.0f - z * z > s_verticalEpsilon ? std::atan2(d.getY(), d.getX()) : 0.0f;
            return ccYawPitch(yaw, asinClamped(z));
        }

        float clampAround(float center, float angle, float min, float max, bool* clamped)
        {
            float offset = ccSmoothing::wrapAngle(angle - center);
            bool limited = true;
            if (offset > max)
                offset = max;
            else if (offset < min)
                offset = min;
            else
                limited = false;
            if (clamped)
                *clamped = limited;
            return center + offset;
        }

        Matrix4 matrixFromYawPitchRoll(const ccYawPitch& yawPitch, float roll)
        {
            // Rz(psi) * Ry(theta) * Rx(phi), with the yaw measured from the Y axis.
            const float angles[4] = {yawPitch.yaw - 1.5707964f, -yawPitch.pitch, roll, 0.0f};
            float sines[4];
            float cosines[4];
            sinCos4(angles, sines, cosines);
            const float sinPsi = sines[0], cosPsi = cosines[0];
            const float sinTheta = sines[1], cosTheta = cosines[1];
            const float sinPhi = sines[2], cosPhi = cosines[2];
            return Matrix4(Vector4(cosTheta * cosPsi, cosTheta * sinPsi, -sinTheta, 0.0f),
                           Vector4(sinPhi * sinTheta * cosPsi - cosPhi * sinPsi, sinPhi * sinTheta * sinPsi + cosPhi * cosPsi,
                                   sinPhi * cosTheta, 0.0f),
                           Vector4(cosPhi * sinTheta * cosPsi + sinPhi * sinPsi, cosPhi * sinTheta * sinPsi - sinPhi * cosPsi,
                                   cosPhi * cosTheta, 0.0f),
                           Vector4(0.0f, 0.0f, 0.0f, 1.0f));
        }
    }
}
