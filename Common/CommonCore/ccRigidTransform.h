// Rigid transforms (a rotation quaternion and a translation) and the yaw-pitch angle helpers
// that convert between directions and angles and compare, clamp and blend angles on the circle.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Platform/Vectormath/Vectormath.h"

namespace CommonCore
{
    // Interpolates unit quaternions along the shorter arc: normalised linear interpolation when
    // they are close (cosine above 0.7), spherical interpolation otherwise.
    CC_API Vectormath::Aos::Quat ccQuatInterpolate(float t, const Vectormath::Aos::Quat& q0, const Vectormath::Aos::Quat& q1);

    // Maps a point p to rotate(rotation, p) + translation. The translation's fourth component is
    // carried along. 32 bytes, 16-byte aligned (the alignment of its two vectors).
    class CC_API ccRigidTransform
    {
    public:
        // The identity.
        ccRigidTransform() : translation(0.0f, 0.0f, 0.0f), rotation(Vectormath::Aos::Quat::identity()) {}
        ccRigidTransform(const Vectormath::Aos::Quat& initialRotation, const Vectormath::Aos::Vector3& initialTranslation)
            : translation(initialTranslation), rotation(initialRotation)
        {
        }

        // Takes the translation from the fourth column and the rotation from the upper 3x3 part.
        void fromMatrix4(const Vectormath::Aos::Matrix4& m);
        void fromMatrix3(const Vectormath::Aos::Matrix3& m, const Vectormath::Aos::Vector3& newTranslation);
        Vectormath::Aos::Matrix4 toMatrix4() const;
        // Three angles (radians) read from the rotation quaternion.
        Vectormath::Aos::Vector3 toEulerAngles() const;

        // this followed after other: applying the result is applying other, then this.
        ccRigidTransform multiply(const ccRigidTransform& other) const;
        void multiplyInPlace(const ccRigidTransform& other);

        Vectormath::Aos::Vector3 rotateVector(const Vectormath::Aos::Vector3& v) const;
        Vectormath::Aos::Vector3 transformPoint(const Vectormath::Aos::Vector3& p) const;

        ccRigidTransform inverse() const;

        // Stores the blend of a (t 0) and b (t 1): translations linearly, rotations with
        // ccQuatInterpolate.
        void interpolate(float t, const ccRigidTransform& a, const ccRigidTransform& b);

        // Component-wise arithmetic on translation and rotation together (for weighted sums).
        ccRigidTransform scaled(float s) const;
        void scaleInPlace(float s);
        ccRigidTransform added(const ccRigidTransform& other) const;
        void addInPlace(const ccRigidTransform& other);

        Vectormath::Aos::Vector3 translation;
        Vectormath::Aos::Quat rotation;
    };
    static_assert(sizeof(ccRigidTransform) == 32 && alignof(ccRigidTransform) == 16);

    // Yaw about the up axis Z, measured from X toward Y, and pitch above the XY plane (radians).
    struct CC_API ccYawPitch
    {
        ccYawPitch() = default;
        ccYawPitch(float yawAngle, float pitchAngle) : yaw(yawAngle), pitch(pitchAngle) {}

        // Per component the signed shortest angle from from to to, in (-pi, pi].
        static ccYawPitch difference(const ccYawPitch& to, const ccYawPitch& from);
        // from moved by t of the short way toward to; the result is not wrapped.
        static ccYawPitch lerp(const ccYawPitch& from, float t, const ccYawPitch& to);
        // Whether both angle differences are strictly within their tolerances.
        static bool isNear(const ccYawPitch& a, const ccYawPitch& b, float yawTolerance, float pitchTolerance);

        // The wrapped opposite angles.
        ccYawPitch negated() const;
        // Component-wise sum and scale, without wrapping.
        ccYawPitch added(const ccYawPitch& other) const;
        ccYawPitch scaled(float s) const;

        float yaw = 0.0f;
        float pitch = 0.0f;
    };

    namespace ccAngles
    {
        // The signed shortest angle from a to b, in (-pi, pi].
        CC_API float difference(float a, float b);
        // The signed shortest angle from the yaw of u to the yaw of v; a vertical (or zero)
        // vector has yaw 0.
        CC_API float yawDifference(const Vectormath::Aos::Vector3& u, const Vectormath::Aos::Vector3& v);
        // Writes the unit direction of the angles into x, y and z of out (its fourth component kept).
        CC_API void directionFromYawPitch(float yaw, float pitch, Vectormath::Aos::Vector3& out);
        // The angles of a unit direction; a vertical direction has yaw 0.
        CC_API ccYawPitch yawPitchFromDirection(const Vectormath::Aos::Vector3& d);
        // center plus the wrapped offset of angle from center, limited to [min, max]; clamped (when
        // not null) tells whether a limit applied.
        CC_API float clampAround(float center, float angle, float min, float max, bool* clamped);
        // The rotation of the yaw, pitch and roll as a 4x4 matrix with zero translation; yaw pi/2
        // with zero pitch and roll is the identity.
        CC_API Vectormath::Aos::Matrix4 matrixFromYawPitchRoll(const ccYawPitch& yawPitch, float roll);
    }
}
