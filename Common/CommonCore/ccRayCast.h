// Analytic ray casts of the common library: where a segment first enters a sphere or a
// capsule (a cylinder with hemispherical caps).
#pragma once

#include "Common/CommonCore/ccExport.h"

namespace Vectormath
{
    namespace Aos
    {
        class Vector4;
    }
}

namespace CommonCore
{
    // Only x, y and z of the vectors take part; the fourth component of a written point is carried
    // along. On a hit the outputs that are not null receive the distance from rayStart along the
    // segment, the hit point and the unit surface normal there.

    // The sphere is centred at capsuleStart. A segment that starts inside the sphere finds no hit.
    CC_API bool rayCastSphere(const Vectormath::Aos::Vector4& rayStart, const Vectormath::Aos::Vector4& rayEnd,
                              const Vectormath::Aos::Vector4& capsuleStart, float capsuleRadius, float* out_hitDist,
                              Vectormath::Aos::Vector4* out_hitPoint, Vectormath::Aos::Vector4* out_hitNormal);

    // The capsule's axis runs from capsuleStart to capsuleEnd. When the segment points against the
    // axis the two ends are exchanged in the caller's storage (the capsule is the same shape). A
    // segment that starts inside the cylinder may report the point where its line entered the
    // side, behind the start (a negative distance); one that starts outside never reports a hit
    // behind its start.
    CC_API bool rayCastCapsule(const Vectormath::Aos::Vector4& rayStart, const Vectormath::Aos::Vector4& rayEnd,
                               Vectormath::Aos::Vector4& capsuleStart, Vectormath::Aos::Vector4& capsuleEnd, float capsuleRadius,
                               float* out_hitDist, Vectormath::Aos::Vector4* out_hitPoint, Vectormath::Aos::Vector4* out_hitNormal);
}
