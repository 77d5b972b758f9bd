// danMath: the quaternion helpers of the animation math: spherical interpolation with a linear
// fallback for nearly parallel inputs, and the quaternion of Euler angles.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"
#include "Platform/Vectormath/Vectormath.h"

#include <cstdint>

namespace Korrin
{
    // Rotation orders of Euler angles, named by the order in which the axis rotations apply.
    enum danERotationOrder : uint32_t
    {
        danERotationOrder_XYZ = 0,
        danERotationOrder_YZX = 1,
        danERotationOrder_ZXY = 2,
        danERotationOrder_XZY = 3,
        danERotationOrder_YXZ = 4,
        danERotationOrder_ZYX = 5,
    };

    // Spherical interpolation from u0 (a = 0) to u1 (a = 1) over all four lanes. The cosine of the angle
    // is the dot product of x, y and z only, and the arc is never flipped to the other hemisphere. A lane
    // whose tolerance the cosine's magnitude reaches blends linearly instead (the sine ratio is not
    // accurate there). The result is not renormalised.
    KORRIN_API void slerp(Vectormath::Aos::Vector4& out, float a, const Vectormath::Aos::Vector4& u0, const Vectormath::Aos::Vector4& u1,
                          const Vectormath::Aos::Vector4& tolerance);

    // The rotation by the Euler angles (radians, about x, y and z) applied in the given order: with A, B,
    // C the axis quaternions in that order, the result is C x B x A. An order above 5 is taken as XYZ.
    KORRIN_API void eulerToQuaternion(Vectormath::Aos::Quat& out, const Vectormath::Aos::Vector3& angles, uint32_t order);
}
