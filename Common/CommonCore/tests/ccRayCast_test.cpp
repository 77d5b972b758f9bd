// Tests of the segment casts against spheres and capsules.
#include "Common/CommonCore/ccRayCast.h"

#include "Platform/Vectormath/Vectormath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// File-local names stay apart from other test sources built in the same unit.
namespace ccRayCast_test
{
using namespace CommonCore;
using Vectormath::Aos::Vector4;

namespace
{
    Vector4 P(float x, float y, float z) { return Vector4(x, y, z, 1.0f); }

    void expectVectorNear(const Vector4& actual, float x, float y, float z, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(actual.getX(), x, tolerance);
        EXPECT_NEAR(actual.getY(), y, tolerance);
        EXPECT_NEAR(actual.getZ(), z, tolerance);
    }

    struct Hit
    {
        bool hit = false;
        float dist = -123.0f;
        Vector4 point{-7.0f, -7.0f, -7.0f, -7.0f};
        Vector4 normal{-7.0f, -7.0f, -7.0f, -7.0f};
    };

    Hit castSphere(const Vector4& start, const Vector4& end, const Vector4& centre, float radius)
    {
        Hit h;
        h.hit = rayCastSphere(start, end, centre, radius, &h.dist, &h.point, &h.normal);
        return h;
    }

    Hit castCapsule(const Vector4& start, const Vector4& end, Vector4 a, Vector4 b, float radius)
    {
        Hit h;
        h.hit = rayCastCapsule(start, end, a, b, radius, &h.dist, &h.point, &h.normal);
        return h;
    }

    // A reported capsule hit lies on the surface, on the segment, with the outward unit normal.
    void expectOnCapsuleSurface(const Hit& h, const Vector4& start, const Vector4& end, const Vector4& a, const Vector4& b, float radius)
    {
        ASSERT_TRUE(h.hit);
        Vector4 seg = end - start;
        float segLen = std::sqrt(seg.getX() * seg.getX() + seg.getY() * seg.getY() + seg.getZ() * seg.getZ());
        EXPECT_GE(h.dist, 0.0f);
        EXPECT_LE(h.dist, segLen);
        Vector4 expectedPoint = start + seg * (h.dist / segLen);
        expectVectorNear(h.point, expectedPoint.getX(), expectedPoint.getY(), expectedPoint.getZ(), 1e-4f);

        Vector4 axis = b - a;
        Vector4 rel = h.point - a;
        float axisSqr = axis.getX() * axis.getX() + axis.getY() * axis.getY() + axis.getZ() * axis.getZ();
        float along = (rel.getX() * axis.getX() + rel.getY() * axis.getY() + rel.getZ() * axis.getZ()) / axisSqr;
        along = std::clamp(along, 0.0f, 1.0f);
        Vector4 closest = a + axis * along;
        Vector4 out = h.point - closest;
        float distance = std::sqrt(out.getX() * out.getX() + out.getY() * out.getY() + out.getZ() * out.getZ());
        EXPECT_NEAR(distance, radius, 1e-4f);
        expectVectorNear(h.normal, out.getX() / distance, out.getY() / distance, out.getZ() / distance, 1e-4f);
    }
}

TEST(ccRayCast, SphereHitThroughTheMiddle)
{
    Hit h = castSphere(P(-10, 0, 0), P(10, 0, 0), P(0, 0, 0), 1.0f);
    ASSERT_TRUE(h.hit);
    EXPECT_EQ(h.dist, 9.0f);
    expectVectorNear(h.point, -1.0f, 0.0f, 0.0f, 0.0f);
    expectVectorNear(h.normal, -1.0f, 0.0f, 0.0f, 0.0f);
    // The fourth component of the point is carried along from the segment.
    EXPECT_EQ(h.point.getW(), 1.0f);
}

TEST(ccRayCast, SphereOffCentreHitGivesTheSurfaceNormal)
{
    Vector4 centre = P(3, 2, -1);
    Hit h = castSphere(P(-5, 2.5f, -1), P(10, 2.5f, -1), centre, 2.0f);
    ASSERT_TRUE(h.hit);
    float x = 3.0f - std::sqrt(4.0f - 0.25f);
    EXPECT_NEAR(h.dist, x + 5.0f, 1e-5f);
    expectVectorNear(h.point, x, 2.5f, -1.0f);
    expectVectorNear(h.normal, (x - 3.0f) / 2.0f, 0.25f, 0.0f);
}

TEST(ccRayCast, SphereMisses)
{
    struct Case
    {
        const char* what;
        Vector4 start, end;
        float radius;
    };
    const Case cases[] = {
        {"starts inside", P(0, 0, 0), P(10, 0, 0), 1.0f},
        {"ends before the sphere", P(-10, 0, 0), P(-2, 0, 0), 1.0f},
        {"zero-length segment", P(-10, 0, 0), P(-10, 0, 0), 1.0f},
        {"zero radius", P(-10, 0, 0), P(10, 0, 0), 0.0f},
        {"negative radius", P(-10, 0, 0), P(10, 0, 0), -1.0f},
        {"passes beside", P(-10, 1.5f, 0), P(10, 1.5f, 0), 1.0f},
        {"grazes the surface", P(-10, 1.0f, 0), P(10, 1.0f, 0), 1.0f},
        {"points away", P(-10, 0, 0), P(-20, 0, 0), 1.0f},
        {"segment shorter than the smallest normal float", P(0, 0, 0), P(1e-20f, 0, 0), 1.0f},
    };
    for (const Case& c : cases)
    {
        Hit h = castSphere(c.start, c.end, P(0, 0, 0), c.radius);
        EXPECT_FALSE(h.hit) << c.what;
        EXPECT_EQ(h.dist, -123.0f) << c.what << ": outputs untouched on a miss";
    }
}

TEST(ccRayCast, OutputsAreOptional)
{
    EXPECT_TRUE(rayCastSphere(P(-10, 0, 0), P(10, 0, 0), P(0, 0, 0), 1.0f, nullptr, nullptr, nullptr));
    Vector4 a = P(0, 0, 0), b = P(0, 0, 2);
    EXPECT_TRUE(rayCastCapsule(P(-10, 0, 1), P(10, 0, 1), a, b, 1.0f, nullptr, nullptr, nullptr));
    float dist = 0.0f;
    EXPECT_TRUE(rayCastCapsule(P(-10, 0, 1), P(10, 0, 1), a, b, 1.0f, &dist, nullptr, nullptr));
    EXPECT_FLOAT_EQ(dist, 9.0f);
}

TEST(ccRayCast, CapsuleSideHit)
{
    Hit h = castCapsule(P(-10, 0, 1), P(10, 0, 1), P(0, 0, 0), P(0, 0, 2), 1.0f);
    ASSERT_TRUE(h.hit);
    EXPECT_FLOAT_EQ(h.dist, 9.0f);
    expectVectorNear(h.point, -1.0f, 0.0f, 1.0f);
    expectVectorNear(h.normal, -1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(h.point.getW(), 1.0f);
}

TEST(ccRayCast, CapsuleOfZeroLengthIsASphere)
{
    Hit h = castCapsule(P(-10, 0, 0), P(10, 0, 0), P(0, 0, 0), P(0, 0, 0), 1.0f);
    ASSERT_TRUE(h.hit);
    EXPECT_EQ(h.dist, 9.0f);
    expectVectorNear(h.normal, -1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(castCapsule(P(0, 0, 0), P(10, 0, 0), P(0, 0, 0), P(0, 0, 0), 1.0f).hit);
}

TEST(ccRayCast, CapsuleMissesForDegenerateSegmentsAndRadii)
{
    EXPECT_FALSE(castCapsule(P(-10, 0, 1), P(-10, 0, 1), P(0, 0, 0), P(0, 0, 2), 1.0f).hit);
    EXPECT_FALSE(castCapsule(P(-10, 0, 1), P(10, 0, 1), P(0, 0, 0), P(0, 0, 2), 0.0f).hit);
    EXPECT_FALSE(castCapsule(P(-10, 3, 1), P(10, 3, 1), P(0, 0, 0), P(0, 0, 2), 1.0f).hit) << "passes beside";
    EXPECT_FALSE(castCapsule(P(-10, 0, 1), P(-3, 0, 1), P(0, 0, 0), P(0, 0, 2), 1.0f).hit) << "ends before the side";
}

TEST(ccRayCast, CapsuleParallelSegmentMeetsTheNearerCap)
{
    // Along the axis: the cap at capsuleStart.
    Vector4 a = P(0, 0, 0), b = P(0, 0, 5);
    Hit h;
    h.hit = rayCastCapsule(P(0, 0, -10), P(0, 0, 10), a, b, 1.0f, &h.dist, &h.point, &h.normal);
    ASSERT_TRUE(h.hit);
    EXPECT_FLOAT_EQ(h.dist, 9.0f);
    expectVectorNear(h.point, 0.0f, 0.0f, -1.0f);
    expectVectorNear(h.normal, 0.0f, 0.0f, -1.0f);
    EXPECT_EQ(a.getZ(), 0.0f) << "ends kept when the segment runs with the axis";
    EXPECT_EQ(b.getZ(), 5.0f);

    // Against the axis: the ends are exchanged in the caller's storage, the cap at the old
    // capsuleEnd is met first.
    h.hit = rayCastCapsule(P(0, 0, 10), P(0, 0, -10), a, b, 1.0f, &h.dist, &h.point, &h.normal);
    ASSERT_TRUE(h.hit);
    EXPECT_FLOAT_EQ(h.dist, 4.0f);
    expectVectorNear(h.point, 0.0f, 0.0f, 6.0f);
    expectVectorNear(h.normal, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(a.getZ(), 5.0f);
    EXPECT_EQ(b.getZ(), 0.0f);
}

TEST(ccRayCast, CapsuleEndsAreExchangedWhenTheSegmentPointsAgainstTheAxis)
{
    Vector4 a = P(0, 0, 0), b = P(0, 0, 2);
    Hit h;
    // Crosses obliquely downward: cosine with the axis negative.
    h.hit = rayCastCapsule(P(-10, 0, 6), P(10, 0, -4), a, b, 1.0f, &h.dist, &h.point, &h.normal);
    EXPECT_EQ(a.getZ(), 2.0f);
    EXPECT_EQ(b.getZ(), 0.0f);
    expectOnCapsuleSurface(h, P(-10, 0, 6), P(10, 0, -4), a, b, 1.0f);
}

TEST(ccRayCast, CapsuleBeyondTheEndWithinOneRadiusUsesTheEndSphere)
{
    // Crosses the infinite cylinder at height 2.5, half a radius beyond capsuleEnd.
    Hit h = castCapsule(P(-10, 0, 2.5f), P(10, 0, 2.5f), P(0, 0, 0), P(0, 0, 2), 1.0f);
    ASSERT_TRUE(h.hit);
    float x = -std::sqrt(1.0f - 0.25f);
    EXPECT_NEAR(h.dist, 10.0f + x, 1e-5f);
    expectVectorNear(h.point, x, 0.0f, 2.5f);
    expectVectorNear(h.normal, x, 0.0f, 0.5f);

    // Below capsuleStart: the start sphere.
    Hit below = castCapsule(P(-10, 0, -0.5f), P(10, 0, -0.5f), P(0, 0, 0), P(0, 0, 2), 1.0f);
    ASSERT_TRUE(below.hit);
    expectVectorNear(below.point, x, 0.0f, -0.5f);

    // One radius or more beyond the end: a miss.
    EXPECT_FALSE(castCapsule(P(-10, 0, 3.0f), P(10, 0, 3.0f), P(0, 0, 0), P(0, 0, 2), 1.0f).hit);
    EXPECT_FALSE(castCapsule(P(-10, 0, 3.5f), P(10, 0, 3.5f), P(0, 0, 0), P(0, 0, 2), 1.0f).hit);
}

TEST(ccRayCast, CapsuleObliqueCasts)
{
    // Expected distances come from stepping along the segment in 1/100000 steps and measuring
    // the distance to the axis segment; a negative distance is a miss.
    struct Case
    {
        Vector4 start, end, a, b;
        float radius;
        float expectedDist;
    };
    const Case cases[] = {
        {P(2, -5, 3), P(2, 5, -3), P(0, 0, 0), P(4, 0, 0), 1.0f, 4.83106f},            // side
        {P(-3, -2, 2), P(6, 5, 0), P(1, 1, 1), P(2, 3, 0), 0.7f, 4.41306f},            // oblique axis
        {P(-6, 0.2f, 0), P(6, 0.2f, 0.1f), P(0, 0, -2), P(0, 0, 2), 1.5f, 4.51360f},   // side
        {P(2, 1.2f, 1.5f), P(-2, 1.0f, 1.2f), P(0, 0, 0), P(1, 1, 1), 0.5f, 0.82324f}, // the cap at capsuleEnd
        {P(-1, -0.2f, -1), P(1, 0.3f, 0.5f), P(0, 0, 0), P(1, 1, 1), 0.5f, 0.96055f},  // the cap at capsuleStart
        {P(3, -2, 0.2f), P(-3, 2, 0.1f), P(0, 0, 0), P(0, 0, 0.5f), 0.4f, 3.20586f},   // short capsule
        {P(-3, -4, 1), P(6, 5, 0), P(1, 1, 1), P(2, 3, 0), 0.7f, -1.0f},
        {P(8, 1, 9), P(-4, -0.5f, -2), P(0, 0, 0), P(1, 1, 1), 0.5f, -1.0f},
    };
    for (const Case& c : cases)
    {
        Vector4 a = c.a, b = c.b;
        Hit h;
        h.hit = rayCastCapsule(c.start, c.end, a, b, c.radius, &h.dist, &h.point, &h.normal);
        if (c.expectedDist < 0.0f)
        {
            EXPECT_FALSE(h.hit);
            continue;
        }
        EXPECT_NEAR(h.dist, c.expectedDist, 2e-3f);
        expectOnCapsuleSurface(h, c.start, c.end, c.a, c.b, c.radius);
    }
}

// A segment that starts inside the cylinder reports the point where its line entered the side,
// behind the start: the distance is negative.
TEST(ccRayCast, CapsuleStartInsideTheCylinderReportsTheSideEntryBehindIt)
{
    struct Case
    {
        const char* what;
        Vector4 start, end;
        float dist;
        float px, py, pz;
        float nx, ny, nz;
    };
    const float slant = std::sqrt(101.0f); // length of the segment (0, 0, 1) .. (10, 0, 2)
    const Case cases[] = {
        {"on the axis", P(0, 0, 1), P(10, 0, 1), -1.0f, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f},
        {"off the axis", P(0.5f, 0, 1), P(10, 0, 1), -1.5f, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f},
        {"rising", P(0, 0, 1), P(10, 0, 2), -slant / 10.0f, -1.0f, 0.0f, 0.9f, -1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Hit h = castCapsule(c.start, c.end, P(0, 0, 0), P(0, 0, 2), 1.0f);
        ASSERT_TRUE(h.hit);
        EXPECT_NEAR(h.dist, c.dist, 1e-5f);
        expectVectorNear(h.point, c.px, c.py, c.pz);
        expectVectorNear(h.normal, c.nx, c.ny, c.nz);
    }

    // Inside the cylinder but with the entry point beyond an end: the cap sphere there is tested,
    // and a start inside that sphere finds no hit.
    EXPECT_FALSE(castCapsule(P(0, 0, 2.5f), P(10, 0, 3), P(0, 0, 0), P(0, 0, 2), 1.0f).hit);
    EXPECT_FALSE(castCapsule(P(0, 0, -0.5f), P(10, 0, -1), P(0, 0, 0), P(0, 0, 2), 1.0f).hit);
}

// A segment that starts outside the cylinder and moves away from it crossed the cylinder only
// behind its start: that crossing is never a hit.
TEST(ccRayCast, CapsuleStartOutsideNeverReportsAHitBehindIt)
{
    struct Case
    {
        const char* what;
        Vector4 start, end;
    };
    const Case cases[] = {
        {"straight away across the axis", P(5, 0, 1), P(10, 0, 1)},
        {"away and upward", P(2, 0, 0.5f), P(10, 0, 4)},
        {"away, oblique", P(2, 2, 1), P(8, 6, 1.5f)},
        {"away on the far side", P(-1.5f, 0.2f, 1), P(-10, 1, 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Vector4 a = P(0, 0, 0), b = P(0, 0, 2);
        float dist = -123.0f;
        EXPECT_FALSE(rayCastCapsule(c.start, c.end, a, b, 1.0f, &dist, nullptr, nullptr));
        EXPECT_EQ(dist, -123.0f);
    }
}

TEST(ccRayCast, CapsuleStartingInsideTheCylinderBeyondTheEndMeetsThatCap)
{
    // The start is within the cylinder's radius but beyond capsuleEnd and outside its cap; the
    // segment crosses toward the axis and enters the cap sphere just ahead.
    Vector4 start = P(0.95f, 0, 2.35f);
    Vector4 end = P(-1.5f, 0, 2.6f);
    Vector4 a = P(0, 0, 0), b = P(0, 0, 2);
    Hit h;
    h.hit = rayCastCapsule(start, end, a, b, 1.0f, &h.dist, &h.point, &h.normal);
    expectOnCapsuleSurface(h, start, end, P(0, 0, 0), P(0, 0, 2), 1.0f);
    EXPECT_GT(h.point.getZ(), 2.0f) << "on the cap";
}
} // namespace ccRayCast_test
