// Tests of the vector-math value types: layouts, arithmetic, matrix and quaternion conversions
// and the spherical interpolation.
#include "Platform/Vectormath/Vectormath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

// File-local names stay apart from other test sources built in the same unit.
namespace Vectormath_test
{
using namespace Vectormath::Aos;

namespace
{
    constexpr float kPi = 3.14159265f;

    void expectQuatNear(const Quat& a, const Quat& b, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(a.getX(), b.getX(), tolerance);
        EXPECT_NEAR(a.getY(), b.getY(), tolerance);
        EXPECT_NEAR(a.getZ(), b.getZ(), tolerance);
        EXPECT_NEAR(a.getW(), b.getW(), tolerance);
    }

    // Same rotation: q and -q are equal rotations.
    void expectSameRotation(const Quat& a, const Quat& b, float tolerance = 1e-5f) { EXPECT_NEAR(std::fabs(dot(a, b)), 1.0f, tolerance); }

    template <typename T>
    const float* floatsOf(const T& value)
    {
        return reinterpret_cast<const float*>(&value);
    }
}

TEST(Vectormath, LayoutsAreFourFloatLanes)
{
    EXPECT_EQ(sizeof(Vector3), 16u);
    EXPECT_EQ(sizeof(Vector4), 16u);
    EXPECT_EQ(sizeof(Point3), 16u);
    EXPECT_EQ(sizeof(Quat), 16u);
    EXPECT_EQ(sizeof(Matrix3), 48u);
    EXPECT_EQ(sizeof(Matrix4), 64u);
    EXPECT_EQ(sizeof(Transform3), 64u);
    EXPECT_EQ(sizeof(DAZE::PMatrix4), 64u);
    EXPECT_EQ(alignof(Vector3), 16u);
    EXPECT_EQ(alignof(Vector4), 16u);
    EXPECT_EQ(alignof(Point3), 16u);
    EXPECT_EQ(alignof(Quat), 16u);
    EXPECT_EQ(alignof(Matrix3), 16u);
    EXPECT_EQ(alignof(Matrix4), 16u);
    EXPECT_EQ(alignof(Transform3), 16u);
    EXPECT_EQ(alignof(DAZE::PMatrix4), 16u);

    Vector4 v(1.0f, 2.0f, 3.0f, 4.0f);
    const float expected[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    EXPECT_EQ(std::memcmp(floatsOf(v), expected, sizeof(expected)), 0);
    Quat q(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(std::memcmp(floatsOf(q), expected, sizeof(expected)), 0);
    Vector3 v3(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(std::memcmp(floatsOf(v3), expected, 12), 0);
    Point3 p3(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(std::memcmp(floatsOf(p3), expected, 12), 0);
}

TEST(Vectormath, MatricesAreColumnMajor)
{
    Matrix4 m4 = Matrix4::identity();
    m4.setElem(3, 0, 7.0f); // column 3, row 0: the x of the translation
    EXPECT_EQ(floatsOf(m4)[12], 7.0f);
    EXPECT_EQ(m4.getTranslation().getX(), 7.0f);
    EXPECT_EQ(m4.getRow(0).getW(), 7.0f);

    Matrix3 m3 = Matrix3::identity();
    m3.setElem(1, 2, 5.0f); // column 1, row 2
    EXPECT_EQ(floatsOf(m3)[4 + 2], 5.0f);

    Transform3 t = Transform3::identity();
    t.setTranslation(Vector3(8.0f, 9.0f, 10.0f));
    EXPECT_EQ(floatsOf(t)[12], 8.0f);
    EXPECT_EQ(floatsOf(t)[13], 9.0f);
    EXPECT_EQ(floatsOf(t)[14], 10.0f);

    DAZE::PMatrix4 p = DAZE::PMatrix4::identity();
    p.setCol3(Vector4(1.0f, 2.0f, 3.0f, 1.0f));
    EXPECT_EQ(floatsOf(p)[12], 1.0f);
    EXPECT_EQ(floatsOf(p)[15], 1.0f);
    Matrix4 back = p;
    EXPECT_EQ(back.getTranslation().getZ(), 3.0f);
}

TEST(Vectormath, VectorArithmetic)
{
    Vector3 a(1.0f, 2.0f, 3.0f);
    Vector3 b(4.0f, -5.0f, 6.0f);
    Vector3 sum = a + b;
    EXPECT_EQ(sum.getX(), 5.0f);
    EXPECT_EQ(sum.getY(), -3.0f);
    EXPECT_EQ(sum.getZ(), 9.0f);
    Vector3 diff = a - b;
    EXPECT_EQ(diff.getX(), -3.0f);
    EXPECT_EQ(diff.getY(), 7.0f);
    EXPECT_EQ(diff.getZ(), -3.0f);
    Vector3 scaled = a * 2.0f;
    EXPECT_EQ(scaled.getZ(), 6.0f);
    EXPECT_EQ((2.0f * a).getY(), 4.0f);
    EXPECT_EQ((-a).getX(), -1.0f);
    EXPECT_FLOAT_EQ((b / 2.0f).getZ(), 3.0f);
    EXPECT_EQ(dot(a, b), 4.0f - 10.0f + 18.0f);
    EXPECT_EQ(lengthSqr(a), 14.0f);
    EXPECT_FLOAT_EQ(length(Vector3(3.0f, 4.0f, 12.0f)), 13.0f);

    Vector3 c = cross(Vector3::xAxis(), Vector3::yAxis());
    EXPECT_EQ(c.getX(), 0.0f);
    EXPECT_EQ(c.getY(), 0.0f);
    EXPECT_EQ(c.getZ(), 1.0f);
    Vector3 general = cross(a, b);
    EXPECT_EQ(general.getX(), 2.0f * 6.0f - 3.0f * -5.0f);
    EXPECT_EQ(general.getY(), 3.0f * 4.0f - 1.0f * 6.0f);
    EXPECT_EQ(general.getZ(), 1.0f * -5.0f - 2.0f * 4.0f);

    Vector3 n = normalize(Vector3(0.0f, 3.0f, 4.0f));
    EXPECT_FLOAT_EQ(n.getY(), 0.6f);
    EXPECT_FLOAT_EQ(n.getZ(), 0.8f);
    EXPECT_FLOAT_EQ(length(n), 1.0f);

    Vector4 v(1.0f, 2.0f, 2.0f, 4.0f);
    EXPECT_EQ(dot(v, v), 25.0f);
    EXPECT_FLOAT_EQ(length(v), 5.0f);
    EXPECT_FLOAT_EQ(normalize(v).getW(), 0.8f);
    Vector4 w = v * 2.0f - Vector4(1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(w.getW(), 7.0f);
    EXPECT_EQ(w.getXYZ().getZ(), 3.0f);
}

TEST(Vectormath, FourthLaneIsCarriedThroughVector3Arithmetic)
{
    Vector4 source(1.0f, 2.0f, 3.0f, 9.0f);
    Vector3 v = source.getXYZ();
    Vector4 back(0.0f, 0.0f, 0.0f, 5.0f);
    back.setXYZ(v + Vector3(1.0f, 1.0f, 1.0f));
    // setXYZ writes three lanes and keeps the destination's fourth.
    EXPECT_EQ(back.getX(), 2.0f);
    EXPECT_EQ(back.getW(), 5.0f);
    EXPECT_EQ(floatsOf(v)[3], 9.0f);
}

TEST(Vectormath, PointsAndVectors)
{
    Point3 p(1.0f, 2.0f, 3.0f);
    Point3 q(4.0f, 6.0f, 3.0f);
    Vector3 d = q - p;
    EXPECT_EQ(d.getX(), 3.0f);
    EXPECT_EQ(d.getY(), 4.0f);
    EXPECT_FLOAT_EQ(dist(p, q), 5.0f);
    EXPECT_EQ(distSqr(p, q), 25.0f);
    Point3 moved = p + d;
    EXPECT_EQ(moved.getX(), 4.0f);
    EXPECT_EQ(moved.getY(), 6.0f);
    EXPECT_EQ((q - d).getY(), 2.0f);
    EXPECT_EQ(Vector4(p).getW(), 1.0f);
    EXPECT_EQ(Vector4(d).getW(), 0.0f);
}

TEST(Vectormath, MatrixProducts)
{
    // 90 degrees about Z: x -> y, y -> -x.
    Matrix3 rz(Vector3(0.0f, 1.0f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f));
    Vector3 r = rz * Vector3(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(r.getX(), -2.0f);
    EXPECT_EQ(r.getY(), 1.0f);
    EXPECT_EQ(r.getZ(), 3.0f);
    Matrix3 twice = rz * rz;
    EXPECT_EQ(twice.getElem(0, 0), -1.0f);
    EXPECT_EQ(twice.getElem(1, 1), -1.0f);

    Matrix4 m(rz, Vector3(10.0f, 20.0f, 30.0f));
    Vector4 moved = m * Point3(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(moved.getX(), 10.0f);
    EXPECT_EQ(moved.getY(), 21.0f);
    EXPECT_EQ(moved.getW(), 1.0f);
    Vector4 turned = m * Vector3(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(turned.getX(), 0.0f);
    EXPECT_EQ(turned.getY(), 1.0f);
    EXPECT_EQ(turned.getW(), 0.0f);
    Matrix4 same = m * Matrix4::identity();
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(same.getElem(c, row), m.getElem(c, row));

    Transform3 t(rz, Vector3(10.0f, 20.0f, 30.0f));
    Point3 tp = t * Point3(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(tp.getX(), 10.0f);
    EXPECT_EQ(tp.getY(), 21.0f);
    EXPECT_EQ(tp.getZ(), 30.0f);
    Vector3 tv = t * Vector3(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(tv.getY(), 1.0f);
    EXPECT_EQ(tv.getX(), 0.0f);
    Transform3 tt = t * t; // rotate 180, translation = rz * (10, 20, 30) + (10, 20, 30)
    EXPECT_EQ(tt.getTranslation().getX(), -20.0f + 10.0f);
    EXPECT_EQ(tt.getTranslation().getY(), 10.0f + 20.0f);
    EXPECT_EQ(tt.getTranslation().getZ(), 60.0f);
    Matrix4 asMatrix = toMatrix4(t);
    EXPECT_EQ(asMatrix.getCol3().getW(), 1.0f);
    EXPECT_EQ(asMatrix.getCol0().getW(), 0.0f);
    EXPECT_EQ(asMatrix.getElem(1, 0), -1.0f);
}

TEST(Vectormath, QuaternionProductAndRotation)
{
    Quat qz = Quat::rotation(kPi / 2.0f, Vector3::zAxis());
    Vector3 r = rotate(qz, Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(r.getX(), 0.0f, 1e-6f);
    EXPECT_NEAR(r.getY(), 1.0f, 1e-6f);
    // Two quarter turns make a half turn: (0, 0, 1, 0) up to rounding.
    expectQuatNear(qz * qz, Quat(0.0f, 0.0f, 1.0f, 0.0f));
    // The product applies the right-hand rotation first: about X, then about Z.
    Quat qx = Quat::rotation(kPi / 2.0f, Vector3::xAxis());
    Vector3 y = rotate(qz * qx, Vector3::yAxis()); // y -> z (by X), z stays (by Z)
    EXPECT_NEAR(y.getZ(), 1.0f, 1e-6f);
    Vector3 back = rotate(conj(qz), r);
    EXPECT_NEAR(back.getX(), 1.0f, 1e-6f);
    EXPECT_NEAR(back.getY(), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(length(normalize(Quat(1.0f, 2.0f, 2.0f, 4.0f))), 1.0f);
    EXPECT_EQ(norm(Quat(1.0f, 2.0f, 2.0f, 4.0f)), 25.0f);
}

TEST(Vectormath, Matrix3OfQuatRotatesAsTheQuat)
{
    Quat q = normalize(Quat(0.3f, -0.5f, 0.2f, 0.8f));
    Matrix3 m(q);
    Vector3 v(0.7f, -1.3f, 2.1f);
    Vector3 byMatrix = m * v;
    Vector3 byQuat = rotate(q, v);
    EXPECT_NEAR(byMatrix.getX(), byQuat.getX(), 1e-5f);
    EXPECT_NEAR(byMatrix.getY(), byQuat.getY(), 1e-5f);
    EXPECT_NEAR(byMatrix.getZ(), byQuat.getZ(), 1e-5f);
}

TEST(Vectormath, QuatFromMatrix3RoundTripsEveryBranch)
{
    // Small angles take the trace branch; half turns about each axis take the x, y and z branches.
    const Quat cases[] = {
        Quat::identity(),
        normalize(Quat(0.1f, 0.2f, 0.3f, 0.9f)),
        Quat::rotation(3.1f, Vector3::xAxis()),
        Quat::rotation(3.1f, Vector3::yAxis()),
        Quat::rotation(3.1f, Vector3::zAxis()),
        Quat(1.0f, 0.0f, 0.0f, 0.0f),
        Quat(0.0f, 1.0f, 0.0f, 0.0f),
        Quat(0.0f, 0.0f, 1.0f, 0.0f),
        normalize(Quat(0.6f, -0.7f, 0.3f, -0.1f)),
    };
    for (const Quat& q : cases)
    {
        Quat back = quatFromMatrix3(Matrix3(q));
        EXPECT_NEAR(length(back), 1.0f, 1e-5f);
        expectSameRotation(back, q);
    }
    // The standard conversion of a known matrix: 90 degrees about Z.
    Matrix3 rz(Vector3(0.0f, 1.0f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f));
    float h = std::sqrt(0.5f);
    expectQuatNear(quatFromMatrix3(rz), Quat(0.0f, 0.0f, h, h));
}

TEST(Vectormath, QuatSlerp)
{
    Quat a = Quat::identity();
    Quat b = Quat::rotation(kPi / 2.0f, Vector3::zAxis());
    expectQuatNear(quatSlerp(0.0f, a, b, 0.999f), a);
    expectQuatNear(quatSlerp(1.0f, a, b, 0.999f), b);
    // Spherical: the midpoint is the 45-degree turn (a linear blend would give the same
    // direction, but a quarter point separates them).
    expectQuatNear(quatSlerp(0.5f, a, b, 0.999f), Quat::rotation(kPi / 4.0f, Vector3::zAxis()));
    expectQuatNear(quatSlerp(0.25f, a, b, 0.999f), Quat::rotation(kPi / 8.0f, Vector3::zAxis()));

    // The shorter arc: -b is the same rotation; the result ends at -b.
    Quat negB = -b;
    expectQuatNear(quatSlerp(1.0f, a, negB, 0.999f), negB);
    expectQuatNear(quatSlerp(0.5f, a, negB, 0.999f), -Quat::rotation(kPi / 4.0f, Vector3::zAxis()));
}

TEST(Vectormath, QuatSlerpFallsBackToNormalisedLerpAtTheTolerance)
{
    Quat a = Quat::identity();
    Quat b = Quat::rotation(0.02f, Vector3::xAxis()); // cosine 0.99995
    Quat lerp = normalize(a * 0.7f + b * 0.3f);
    Quat result = quatSlerp(0.3f, a, b, 0.999f);
    EXPECT_EQ(result.getX(), lerp.getX());
    EXPECT_EQ(result.getW(), lerp.getW());
    EXPECT_FLOAT_EQ(length(result), 1.0f);

    // With a wide tolerance, quaternions 90 degrees apart are blended linearly and normalised.
    Quat c = Quat::rotation(kPi / 2.0f, Vector3::zAxis());
    Quat wide = quatSlerp(0.25f, a, c, 0.5f);
    Quat expected = normalize(a * 0.75f + c * 0.25f);
    EXPECT_EQ(wide.getZ(), expected.getZ());
    EXPECT_EQ(wide.getW(), expected.getW());

    // A tolerance above 1 with equal quaternions must not divide by the sine of a zero angle.
    Quat same = quatSlerp(0.5f, a, a, 2.0f);
    EXPECT_FALSE(std::isnan(same.getW()));
    expectQuatNear(same, a);
}
} // namespace Vectormath_test
