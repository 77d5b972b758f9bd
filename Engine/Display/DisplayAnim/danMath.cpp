// danMath: spherical interpolation with a linear fallback, and the quaternion of Euler angles.
#include "Engine/Display/DisplayAnim/danMath.h"

#include <cmath>

namespace Korrin
{
    using Vectormath::Aos::Quat;
    using Vectormath::Aos::Vector3;
    using Vectormath::Aos::Vector4;

    void slerp(Vector4& out, float a, const Vector4& u0, const Vector4& u1, const Vector4& tolerance)
    {
        float cosine = u0.getX() * u1.getX() + u0.getY() * u1.getY() + u0.getZ() * u1.getZ();
        float magnitude = std::fabs(cosine);
        // Only a lane that needs the sine ratio computes it; a cosine of magnitude 1 never does, even
        // under a tolerance above 1.
        bool anySpherical = false;
        for (int lane = 0; lane < 4; ++lane)
            anySpherical = anySpherical || (magnitude < tolerance[lane] && magnitude < 1.0f);
        float spherical0 = 0.0f;
        float spherical1 = 0.0f;
        if (anySpherical)
        {
            float angle = std::acos(cosine);
            float recipSine = 1.0f / std::sin(angle);
            spherical0 = std::sin((1.0f - a) * angle) * recipSine;
            spherical1 = std::sin(a * angle) * recipSine;
        }
        for (int lane = 0; lane < 4; ++lane)
        {
            bool spherical = magnitude < tolerance[lane] && magnitude < 1.0f;
            float weight0 = spherical ? spherical0 : 1.0f - a;
            float weight1 = spherical ? spherical1 : a;
            out[lane] = weight0 * u0[lane] + weight1 * u1[lane];
        }
    }

    void eulerToQuaternion(Quat& out, const Vector3& angles, uint32_t order)
    {
        auto axisRotation = [](float angle, int axis)
        {
            float half = angle * 0.5f;
            Quat q(0.0f, 0.0f, 0.0f, std::cos(half));
            q[axis] = std::sin(half);
            return q;
        };
        Quat x = axisRotation(angles.getX(), 0);
        Quat y = axisRotation(angles.getY(), 1);
        Quat z = axisRotation(angles.getZ(), 2);
        switch (order)
        {
        case danERotationOrder_YZX:
            out = x * z * y;
            break;
        case danERotationOrder_ZXY:
            out = y * x * z;
            break;
        case danERotationOrder_XZY:
            out = y * z * x;
            break;
        case danERotationOrder_YXZ:
            out = z * x * y;
            break;
        case danERotationOrder_ZYX:
            out = x * y * z;
            break;
        default:
            out = z * y * x;
            break;
        }
    }
}
