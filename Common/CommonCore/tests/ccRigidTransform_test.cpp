// Tests of the rigid transforms, the quaternion blend and the yaw-pitch angle helpers.
#include "Common/CommonCore/ccRigidTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>

// File-local names stay apart from other test sources built in the same unit.
namespace ccRigidTransform_test
{
using namespace CommonCore;
using Vectormath::Aos::Matrix3;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

namespace
{
    constexpr float kPi = 3.1415927f;
    constexpr double kPiD = 3.14159265358979323846;

    Quat axisAngle(double radians, double x, double y, double z)
    {
        double length = std::sqrt(x * x + y * y + z * z);
        double s = std::sin(radians / 2.0) / length;
        return Quat(float(x * s), float(y * s), float(z * s), float(std::cos(radians / 2.0)));
    }

    // The rotation matrix of an axis and angle by Rodrigues' formula, in double.
    Matrix3 rodrigues(double radians, double x, double y, double z)
    {
        double length = std::sqrt(x * x + y * y + z * z);
        x /= length;
        y /= length;
        z /= length;
        double c = std::cos(radians), s = std::sin(radians), k = 1.0 - c;
        return Matrix3(Vector3(float(c + x * x * k), float(y * x * k + z * s), float(z * x * k - y * s)),
                       Vector3(float(x * y * k - z * s), float(c + y * y * k), float(z * y * k + x * s)),
                       Vector3(float(x * z * k + y * s), float(y * z * k - x * s), float(c + z * z * k)));
    }

    void expectVector(const Vector3& actual, double x, double y, double z, double tolerance = 1e-6)
    {
        EXPECT_NEAR(actual.getX(), x, tolerance);
        EXPECT_NEAR(actual.getY(), y, tolerance);
        EXPECT_NEAR(actual.getZ(), z, tolerance);
    }

    // Quaternions q and -q are the same rotation.
    void expectSameRotation(const Quat& actual, const Quat& expected, double tolerance = 1e-6)
    {
        double sign = Vectormath::Aos::dot(actual, expected) < 0.0f ? -1.0 : 1.0;
        EXPECT_NEAR(actual.getX(), sign * double(expected.getX()), tolerance);
        EXPECT_NEAR(actual.getY(), sign * double(expected.getY()), tolerance);
        EXPECT_NEAR(actual.getZ(), sign * double(expected.getZ()), tolerance);
        EXPECT_NEAR(actual.getW(), sign * double(expected.getW()), tolerance);
    }

    void expectQuat(const Quat& actual, const Quat& expected, double tolerance = 1e-6)
    {
        EXPECT_NEAR(actual.getX(), expected.getX(), tolerance);
        EXPECT_NEAR(actual.getY(), expected.getY(), tolerance);
        EXPECT_NEAR(actual.getZ(), expected.getZ(), tolerance);
        EXPECT_NEAR(actual.getW(), expected.getW(), tolerance);
    }

    ccRigidTransform sampleTransform() { return ccRigidTransform(axisAngle(1.1, 1.0, -2.0, 0.5), Vector3(3.0f, -1.0f, 2.5f)); }
}

TEST(ccRigidTransform, LayoutAndConstruction)
{
    EXPECT_EQ(sizeof(ccRigidTransform), 32u);
    EXPECT_EQ(alignof(ccRigidTransform), 16u);
    EXPECT_EQ(offsetof(ccRigidTransform, translation), 0u);
    EXPECT_EQ(offsetof(ccRigidTransform, rotation), 16u);

    // The rotation comes first among the arguments, the translation first in memory.
    ccRigidTransform transform(Quat(0.0f, 0.6f, 0.0f, 0.8f), Vector3(1.0f, 2.0f, 3.0f));
    expectQuat(transform.rotation, Quat(0.0f, 0.6f, 0.0f, 0.8f), 0.0);
    expectVector(transform.translation, 1.0, 2.0, 3.0, 0.0);

    ccRigidTransform identity;
    expectQuat(identity.rotation, Quat::identity(), 0.0);
    expectVector(identity.translation, 0.0, 0.0, 0.0, 0.0);
}

TEST(ccRigidTransform, FromMatricesUsesTheRotationQuaternion)
{
    struct Case
    {
        double angle, x, y, z;
    };
    // Half turns take the other branches of the matrix-to-quaternion conversion.
    const Case cases[] = {{0.0, 0.0, 0.0, 1.0},  {0.7, 0.0, 0.0, 1.0},  {-1.9, 1.0, 2.0, -3.0}, {kPiD, 1.0, 0.0, 0.0},
                          {kPiD, 0.0, 1.0, 0.0}, {kPiD, 0.0, 0.0, 1.0}, {3.0, -1.0, 1.0, 1.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.angle << " about " << c.x << ", " << c.y << ", " << c.z);
        Matrix3 rotation = rodrigues(c.angle, c.x, c.y, c.z);
        Matrix4 m(rotation, Vector3(4.0f, -5.0f, 6.0f));
        m.setElem(3, 3, 1.0f);

        ccRigidTransform fromFour;
        fromFour.fromMatrix4(m);
        expectSameRotation(fromFour.rotation, axisAngle(c.angle, c.x, c.y, c.z));
        expectVector(fromFour.translation, 4.0, -5.0, 6.0, 0.0);

        ccRigidTransform fromThree;
        fromThree.fromMatrix3(rotation, Vector3(-1.0f, 0.5f, 2.0f));
        expectSameRotation(fromThree.rotation, axisAngle(c.angle, c.x, c.y, c.z));
        expectVector(fromThree.translation, -1.0, 0.5, 2.0, 0.0);

        // The transform moves points as the matrix does.
        Vector3 point(0.3f, -2.0f, 1.25f);
        Vector4 viaMatrix = m * Vectormath::Aos::Point3(point);
        Vector3 viaTransform = fromFour.transformPoint(point);
        expectVector(viaTransform, viaMatrix.getX(), viaMatrix.getY(), viaMatrix.getZ(), 2e-6);
    }
}

TEST(ccRigidTransform, ToMatrix4)
{
    // A quarter turn about Z maps X to Y and Y to -X.
    ccRigidTransform transform(axisAngle(kPiD / 2.0, 0.0, 0.0, 1.0), Vector3(7.0f, 8.0f, 9.0f));
    Matrix4 m = transform.toMatrix4();
    const float expected[4][4] = {{0.0f, 1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {7.0f, 8.0f, 9.0f, 1.0f}};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            EXPECT_NEAR(m.getElem(col, row), expected[col][row], 1e-6) << "column " << col << " row " << row;

    // Back through fromMatrix4.
    ccRigidTransform back;
    back.fromMatrix4(transform.multiply(sampleTransform()).toMatrix4());
    ccRigidTransform direct = transform.multiply(sampleTransform());
    expectSameRotation(back.rotation, direct.rotation, 2e-6);
    expectVector(back.translation, direct.translation.getX(), direct.translation.getY(), direct.translation.getZ(), 1e-5);
}

TEST(ccRigidTransform, ToEulerAngles)
{
    // The three angles of rotations about each axis, worked out by hand from the quaternion
    // (x, y, z, w) = (sin(a/2) axis, cos(a/2)): the middle angle is asin(cos a) for X and Y turns.
    struct Case
    {
        Quat rotation;
        double first, second, third;
    };
    const double a = 0.8;
    const Case cases[] = {
        {Quat::identity(), 0.0, kPiD / 2.0, 0.0},
        {axisAngle(a, 1.0, 0.0, 0.0), 0.0, kPiD / 2.0 - a, 0.0},
        {axisAngle(a, 0.0, 1.0, 0.0), kPiD / 2.0, kPiD / 2.0 - a, -kPiD / 2.0},
        // Turns about Z keep the middle angle at pi/2 (components exact in float: 0.6 and 0.8).
        {Quat(0.0f, 0.0f, 0.6f, 0.8f), 0.0, kPiD / 2.0, 0.0},
        // A half turn about X: w = 0, the middle angle is asin(-1).
        {Quat(1.0f, 0.0f, 0.0f, 0.0f), 0.0, -kPiD / 2.0, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rotation.getX() << ", " << c.rotation.getY() << ", " << c.rotation.getZ() << ", "
                                        << c.rotation.getW());
        ccRigidTransform transform(c.rotation, Vector3(0.0f, 0.0f, 0.0f));
        expectVector(transform.toEulerAngles(), c.first, c.second, c.third, 2e-6);
    }
}

TEST(ccRigidTransform, ToEulerAnglesOfARoundedQuaternionIsNotNaN)
{
    // Components rounded up push w^2 + z^2 just past 1; the middle angle is then pi/2, not NaN.
    const float c = 0.70710683f;
    ASSERT_GT(c * c + c * c, 1.0f);
    ccRigidTransform transform(Quat(0.0f, 0.0f, c, c), Vector3(0.0f, 0.0f, 0.0f));
    Vector3 angles = transform.toEulerAngles();
    EXPECT_FLOAT_EQ(angles.getY(), kPi / 2.0f);
    EXPECT_FALSE(std::isnan(angles.getX()));
    EXPECT_FALSE(std::isnan(angles.getZ()));
}

TEST(ccRigidTransform, MultiplyComposesThisAfterOther)
{
    ccRigidTransform outer(axisAngle(kPiD / 2.0, 0.0, 0.0, 1.0), Vector3(1.0f, 0.0f, 0.0f));
    ccRigidTransform inner(axisAngle(kPiD / 2.0, 1.0, 0.0, 0.0), Vector3(0.0f, 2.0f, 0.0f));
    ccRigidTransform composed = outer.multiply(inner);

    // Hamilton product of the two quarter turns, and the inner translation turned by the outer rotation.
    expectQuat(composed.rotation, Quat(0.5f, 0.5f, 0.5f, 0.5f));
    expectVector(composed.translation, 1.0 - 2.0, 0.0, 0.0);

    // Applying the product is applying inner, then outer: X -> X -> Y, then moved by (1, 0, 0)
    // and the turned inner translation.
    expectVector(composed.rotateVector(Vector3(1.0f, 0.0f, 0.0f)), 0.0, 1.0, 0.0);
    expectVector(composed.rotateVector(Vector3(0.0f, 1.0f, 0.0f)), 0.0, 0.0, 1.0);
    Vector3 point(0.5f, -1.0f, 2.0f);
    Vector3 stepwise = outer.transformPoint(inner.transformPoint(point));
    expectVector(composed.transformPoint(point), stepwise.getX(), stepwise.getY(), stepwise.getZ(), 2e-6);

    ccRigidTransform inPlace = outer;
    inPlace.multiplyInPlace(inner);
    expectQuat(inPlace.rotation, composed.rotation, 0.0);
    expectVector(inPlace.translation, composed.translation.getX(), composed.translation.getY(), composed.translation.getZ(), 0.0);
}

TEST(ccRigidTransform, RotateVectorAndTransformPoint)
{
    ccRigidTransform transform(axisAngle(kPiD / 2.0, 0.0, 0.0, 1.0), Vector3(10.0f, 20.0f, 30.0f));
    expectVector(transform.rotateVector(Vector3(1.0f, 2.0f, 3.0f)), -2.0, 1.0, 3.0);
    expectVector(transform.transformPoint(Vector3(1.0f, 2.0f, 3.0f)), 8.0, 21.0, 33.0, 2e-6);
}

TEST(ccRigidTransform, InverseUndoesTheTransform)
{
    ccRigidTransform transform = sampleTransform();
    ccRigidTransform inverse = transform.inverse();
    for (const ccRigidTransform& product : {inverse.multiply(transform), transform.multiply(inverse)})
    {
        expectSameRotation(product.rotation, Quat::identity(), 1e-6);
        expectVector(product.translation, 0.0, 0.0, 0.0, 2e-6);
    }
    Vector3 point(1.0f, -4.0f, 0.5f);
    expectVector(inverse.transformPoint(transform.transformPoint(point)), 1.0, -4.0, 0.5, 4e-6);

    // The inverse rotation is normalised even when the rotation is not.
    ccRigidTransform scaled(Quat(0.0f, 0.0f, 1.2f, 1.6f), Vector3(1.0f, 0.0f, 0.0f));
    ccRigidTransform scaledInverse = scaled.inverse();
    expectQuat(scaledInverse.rotation, Quat(0.0f, 0.0f, -0.6f, 0.8f));
    // The unit rotation turns (1, 0, 0) by -2 atan(0.75) about Z; the result is negated.
    const double angle = -2.0 * std::atan2(0.6, 0.8);
    expectVector(scaledInverse.translation, -std::cos(angle), -std::sin(angle), 0.0);
}

TEST(ccRigidTransform, QuatInterpolateNearbyRotationsLinearly)
{
    // Cosine above 0.7: the normalised blend of the two quaternions.
    Quat q0 = axisAngle(0.2, 0.0, 0.0, 1.0);
    Quat q1 = axisAngle(0.9, 1.0, 1.0, 0.0);
    ASSERT_GT(Vectormath::Aos::dot(q0, q1), 0.7f);
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(t);
        double blend[4], lengthSqr = 0.0;
        for (int i = 0; i < 4; ++i)
        {
            blend[i] = double(q0[i]) + (double(q1[i]) - double(q0[i])) * double(t);
            lengthSqr += blend[i] * blend[i];
        }
        double scale = 1.0 / std::sqrt(lengthSqr);
        expectQuat(ccQuatInterpolate(t, q0, q1),
                   Quat(float(blend[0] * scale), float(blend[1] * scale), float(blend[2] * scale), float(blend[3] * scale)));
    }

    // The blend of rotations on opposite sides takes the shorter arc (q0 is negated first).
    Quat flipped = ccQuatInterpolate(0.5f, -q0, q1);
    expectQuat(flipped, ccQuatInterpolate(0.5f, q0, q1));
}

TEST(ccRigidTransform, QuatInterpolateDistantRotationsSpherically)
{
    // 0 and 150 degrees about Z: cosine cos(75 degrees) = 0.26, so the arc is followed at a constant
    // rate, including on the far side where the dot product is negative.
    Quat q0 = Quat::identity();
    Quat q1 = axisAngle(150.0 * kPiD / 180.0, 0.0, 0.0, 1.0);
    for (float t : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f})
    {
        SCOPED_TRACE(t);
        expectSameRotation(ccQuatInterpolate(t, q0, q1), axisAngle(double(t) * 150.0 * kPiD / 180.0, 0.0, 0.0, 1.0), 2e-6);
        expectSameRotation(ccQuatInterpolate(t, -q0, q1), axisAngle(double(t) * 150.0 * kPiD / 180.0, 0.0, 0.0, 1.0), 2e-6);
        expectQuat(ccQuatInterpolate(t, q0, q1), Vectormath::Aos::quatSlerp(t, q0, q1, 0.999f), 1e-6);
    }
}

TEST(ccRigidTransform, QuatInterpolateOfOppositeSignsReturnsTheEnd)
{
    // q1 = -q0 is the same rotation: after the sign flip both ends are q1.
    Quat q1 = axisAngle(2.0, 1.0, -1.0, 2.0);
    Quat q0 = -q1;
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
    {
        SCOPED_TRACE(t);
        expectQuat(ccQuatInterpolate(t, q0, q1), q1, 1e-7);
    }
}

TEST(ccRigidTransform, Interpolate)
{
    ccRigidTransform a(Quat::identity(), Vector3(0.0f, 2.0f, -4.0f));
    ccRigidTransform b(axisAngle(kPiD / 2.0, 0.0, 1.0, 0.0), Vector3(8.0f, -2.0f, 4.0f));
    ccRigidTransform blend;
    blend.interpolate(0.25f, a, b);
    expectVector(blend.translation, 2.0, 1.0, -2.0);
    expectQuat(blend.rotation, ccQuatInterpolate(0.25f, a.rotation, b.rotation), 0.0);

    blend.interpolate(1.0f, a, b);
    expectVector(blend.translation, 8.0, -2.0, 4.0);
    expectSameRotation(blend.rotation, b.rotation);
}

TEST(ccRigidTransform, ComponentWiseArithmetic)
{
    ccRigidTransform a(Quat(0.1f, 0.2f, 0.3f, 0.4f), Vector3(1.0f, 2.0f, 3.0f));
    ccRigidTransform b(Quat(1.0f, -1.0f, 0.5f, 2.0f), Vector3(-4.0f, 0.5f, 1.0f));

    ccRigidTransform scaled = a.scaled(2.0f);
    expectQuat(scaled.rotation, Quat(0.2f, 0.4f, 0.6f, 0.8f), 0.0);
    expectVector(scaled.translation, 2.0, 4.0, 6.0, 0.0);

    ccRigidTransform sum = a.added(b);
    expectQuat(sum.rotation, Quat(1.1f, -0.8f, 0.8f, 2.4f), 1e-6);
    expectVector(sum.translation, -3.0, 2.5, 4.0, 0.0);

    ccRigidTransform inPlace = a;
    inPlace.scaleInPlace(2.0f);
    inPlace.addInPlace(b);
    expectQuat(inPlace.rotation, Quat(1.2f, -0.6f, 1.1f, 2.8f), 1e-6);
    expectVector(inPlace.translation, -2.0, 4.5, 7.0, 0.0);
}

TEST(ccAngles, Difference)
{
    struct Case
    {
        float a, b;
        double expected;
    };
    const Case cases[] = {
        {3.0f, -3.0f, -6.0 + 2.0 * kPiD},
        {-3.0f, 3.0f, 6.0 - 2.0 * kPiD},
        {1.0f, 2.0f, 1.0},
        {0.5f, 0.5f, 0.0},
        {0.0f, kPi, kPi},
        {0.0f, -kPi, kPi},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a << " -> " << c.b);
        EXPECT_NEAR(ccAngles::difference(c.a, c.b), c.expected, 1e-6);
    }
    EXPECT_NEAR(ccAngles::difference(3.0f, -3.0f), 0.2831855f, 1e-7f);
}

TEST(ccAngles, YawDifference)
{
    struct Case
    {
        Vector3 u, v;
        double expected;
    };
    const double deg = kPiD / 180.0;
    const Case cases[] = {
        {Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 2.0f, 0.0f), kPiD / 2.0},
        // Across the back: 170 to -170 degrees is +20 degrees.
        {Vector3(float(std::cos(170 * deg)), float(std::sin(170 * deg)), 0.0f),
         Vector3(float(std::cos(-170 * deg)), float(std::sin(-170 * deg)), 0.0f), 20.0 * deg},
        // Elevation does not change the yaw.
        {Vector3(1.0f, 1.0f, 5.0f), Vector3(-3.0f, 0.0f, -1.0f), 3.0 * kPiD / 4.0},
        // A vertical or zero vector has yaw 0.
        {Vector3(0.0f, 0.0f, 5.0f), Vector3(-1.0f, -1.0f, 0.0f), -3.0 * kPiD / 4.0},
        {Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, -2.0f), -kPiD / 2.0},
        {Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), kPiD / 2.0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(ccAngles::yawDifference(cases[i].u, cases[i].v), cases[i].expected, 2e-6);
    }
}

TEST(ccAngles, DirectionFromYawPitchKeepsTheFourthComponent)
{
    struct Case
    {
        float yaw, pitch;
        double x, y, z;
    };
    const double r = std::sqrt(0.5);
    const Case cases[] = {
        {0.0f, 0.0f, 1.0, 0.0, 0.0},     {kPi / 2.0f, 0.0f, 0.0, 1.0, 0.0},       {0.0f, kPi / 4.0f, r, 0.0, r},
        {kPi, -kPi / 4.0f, -r, 0.0, -r}, {kPi / 4.0f, kPi / 2.0f, 0.0, 0.0, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.yaw << ", " << c.pitch);
        Vector3 out(9.0f, 9.0f, 9.0f);
        out[3] = 7.0f;
        ccAngles::directionFromYawPitch(c.yaw, c.pitch, out);
        expectVector(out, c.x, c.y, c.z);
        EXPECT_EQ(out[3], 7.0f);

        // And back (vertical directions report yaw 0).
        ccYawPitch angles = ccAngles::yawPitchFromDirection(out);
        EXPECT_NEAR(angles.pitch, c.pitch, 2e-6);
        if (std::fabs(c.pitch) < 1.0f)
        {
            EXPECT_NEAR(ccAngles::difference(angles.yaw, c.yaw), 0.0, 2e-6);
        }
    }
}

TEST(ccAngles, YawPitchFromDirection)
{
    struct Case
    {
        Vector3 d;
        double yaw, pitch;
    };
    const Case cases[] = {
        {Vector3(0.0f, 0.0f, 1.0f), 0.0, kPiD / 2.0},
        {Vector3(0.0f, 0.0f, -1.0f), 0.0, -kPiD / 2.0},
        {Vector3(0.0f, 1.0f, 0.0f), kPiD / 2.0, 0.0},
        {Vector3(-1.0f, 0.0f, 0.0f), kPiD, 0.0},
        // 1 - z^2 = 0.0000002 is below the vertical threshold: yaw 0.
        {Vector3(0.0003f, 0.0003f, 0.9999999f), 0.0, std::asin(double(0.9999999f))},
        // Rounding past a unit z still gives the vertical pitch, not NaN.
        {Vector3(0.0f, 0.0f, 1.0000001f), 0.0, kPiD / 2.0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(i);
        ccYawPitch angles = ccAngles::yawPitchFromDirection(cases[i].d);
        EXPECT_NEAR(angles.yaw, cases[i].yaw, 1e-6);
        EXPECT_NEAR(angles.pitch, cases[i].pitch, 1e-6);
    }
}

TEST(ccAngles, ClampAround)
{
    struct Case
    {
        float center, angle, min, max;
        double expected;
        bool clamped;
    };
    const Case cases[] = {
        {0.0f, 2.0f, -1.0f, 1.0f, 1.0, true},
        {0.0f, -7.0f, -1.0f, 1.0f, -7.0 + 2.0 * kPiD, false},
        {0.0f, -2.0f, -1.0f, 1.0f, -1.0, true},
        {0.0f, 0.5f, -1.0f, 1.0f, 0.5, false},
        // The offset from the center is wrapped; the result is center plus offset, not wrapped.
        {3.0f, -3.0f, -0.5f, 0.5f, 3.0 + (-6.0 + 2.0 * kPiD), false},
        {3.0f, -2.0f, -0.5f, 0.5f, 3.5, true},
        // Limits reached exactly are not clamping.
        {0.0f, 1.0f, -1.0f, 1.0f, 1.0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.center << ", " << c.angle);
        bool clamped = !c.clamped;
        EXPECT_NEAR(ccAngles::clampAround(c.center, c.angle, c.min, c.max, &clamped), c.expected, 1e-6);
        EXPECT_EQ(clamped, c.clamped);
        EXPECT_NEAR(ccAngles::clampAround(c.center, c.angle, c.min, c.max, nullptr), c.expected, 1e-6);
    }
    EXPECT_NEAR(ccAngles::clampAround(0.0f, -7.0f, -1.0f, 1.0f, nullptr), -0.7168145f, 1e-7f);
}

TEST(ccYawPitch, DifferenceLerpAndNegation)
{
    ccYawPitch d = ccYawPitch::difference(ccYawPitch(-3.0f, 0.5f), ccYawPitch(3.0f, -0.25f));
    EXPECT_NEAR(d.yaw, -6.0 + 2.0 * kPiD, 1e-6);
    EXPECT_NEAR(d.pitch, 0.75, 1e-7);

    // Halfway the short way round from 3 to -3 is pi, left unwrapped.
    ccYawPitch half = ccYawPitch::lerp(ccYawPitch(3.0f, 0.0f), 0.5f, ccYawPitch(-3.0f, 1.0f));
    EXPECT_NEAR(half.yaw, 3.0 + 0.5 * (-6.0 + 2.0 * kPiD), 1e-6);
    EXPECT_NEAR(half.pitch, 0.5, 1e-7);
    ccYawPitch past = ccYawPitch::lerp(ccYawPitch(3.0f, 0.0f), 1.0f, ccYawPitch(-3.0f, 0.0f));
    EXPECT_NEAR(past.yaw, 3.0 + (-6.0 + 2.0 * kPiD), 1e-6);

    ccYawPitch negated = ccYawPitch(1.0f, -0.5f).negated();
    EXPECT_FLOAT_EQ(negated.yaw, -1.0f);
    EXPECT_FLOAT_EQ(negated.pitch, 0.5f);
    ccYawPitch wrapped = ccYawPitch(-4.0f, 0.0f).negated();
    EXPECT_NEAR(wrapped.yaw, 4.0 - 2.0 * kPiD, 1e-6);
}

TEST(ccYawPitch, AddedAndScaledDoNotWrap)
{
    ccYawPitch sum = ccYawPitch(3.0f, 1.0f).added(ccYawPitch(1.0f, 1.5f));
    EXPECT_FLOAT_EQ(sum.yaw, 4.0f);
    EXPECT_FLOAT_EQ(sum.pitch, 2.5f);
    ccYawPitch scaled = ccYawPitch(3.0f, -1.0f).scaled(3.0f);
    EXPECT_FLOAT_EQ(scaled.yaw, 9.0f);
    EXPECT_FLOAT_EQ(scaled.pitch, -3.0f);
}

TEST(ccYawPitch, IsNearIsStrictAndWrapsAround)
{
    struct Case
    {
        ccYawPitch a, b;
        float yawTolerance, pitchTolerance;
        bool near;
    };
    const Case cases[] = {
        {{0.5f, 0.0f}, {0.0f, 0.0f}, 0.5f, 0.1f, false},
        {{0.5f, 0.0f}, {0.0f, 0.0f}, 0.5001f, 0.1f, true},
        {{0.0f, 0.25f}, {0.0f, 0.0f}, 0.1f, 0.25f, false},
        {{0.0f, -0.25f}, {0.0f, 0.0f}, 0.1f, 0.3f, true},
        // 3.1 and -3.1 lie 0.083 apart across pi.
        {{3.1f, 0.0f}, {-3.1f, 0.0f}, 0.1f, 0.1f, true},
        {{3.1f, 0.0f}, {-3.1f, 0.0f}, 0.08f, 0.1f, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        EXPECT_EQ(ccYawPitch::isNear(c.a, c.b, c.yawTolerance, c.pitchTolerance), c.near);
    }
}

namespace
{
    // Rz(psi) * Ry(theta) * Rx(phi) multiplied out in double from the three elementary rotations.
    void referenceRotation(double psi, double theta, double phi, double (&out)[3][3])
    {
        const double rz[3][3] = {{std::cos(psi), -std::sin(psi), 0.0}, {std::sin(psi), std::cos(psi), 0.0}, {0.0, 0.0, 1.0}};
        const double ry[3][3] = {{std::cos(theta), 0.0, std::sin(theta)}, {0.0, 1.0, 0.0}, {-std::sin(theta), 0.0, std::cos(theta)}};
        const double rx[3][3] = {{1.0, 0.0, 0.0}, {0.0, std::cos(phi), -std::sin(phi)}, {0.0, std::sin(phi), std::cos(phi)}};
        double zy[3][3] = {};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k)
                    zy[r][c] += rz[r][k] * ry[k][c];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
            {
                out[r][c] = 0.0;
                for (int k = 0; k < 3; ++k)
                    out[r][c] += zy[r][k] * rx[k][c];
            }
    }
}

TEST(ccAngles, MatrixFromYawPitchRollOfTheForwardYawIsTheIdentity)
{
    Matrix4 m = ccAngles::matrixFromYawPitchRoll(ccYawPitch(kPi / 2.0f, 0.0f), 0.0f);
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(m.getElem(col, row), col == row ? 1.0f : 0.0f) << "column " << col << " row " << row;
}

TEST(ccAngles, MatrixFromYawPitchRoll)
{
    struct Case
    {
        float yaw, pitch, roll;
    };
    // Angles over every quadrant of the range reduction, negative and beyond a full turn.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f},   {0.3f, 0.2f, -0.1f},   {2.5f, -1.2f, 3.0f},     {-2.0f, 1.5f, -2.9f},
        {7.0f, -0.6f, 10.0f}, {-12.0f, 2.2f, 4.75f}, {100.0f, -5.0f, -50.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.yaw << ", " << c.pitch << ", " << c.roll);
        Matrix4 m = ccAngles::matrixFromYawPitchRoll(ccYawPitch(c.yaw, c.pitch), c.roll);
        double expected[3][3];
        // psi is the yaw less pi/2 in single precision, theta the negated pitch, phi the roll.
        const float psi = c.yaw - 1.5707964f;
        referenceRotation(psi, -c.pitch, c.roll, expected);
        // The single-precision range reduction loses accuracy as the quadrant count grows.
        const bool large = std::fabs(psi) > 15.0f || std::fabs(c.pitch) > 15.0f || std::fabs(c.roll) > 15.0f;
        const double tolerance = large ? 2e-5 : 2e-6;
        for (int col = 0; col < 3; ++col)
        {
            for (int row = 0; row < 3; ++row)
                EXPECT_NEAR(m.getElem(col, row), expected[row][col], tolerance) << "column " << col << " row " << row;
            EXPECT_EQ(m.getElem(col, 3), 0.0f);
            EXPECT_EQ(m.getElem(3, col), 0.0f);
        }
        EXPECT_EQ(m.getElem(3, 3), 1.0f);
    }
}

TEST(ccAngles, MatrixFromYawPitchRollAxesFollowTheAngles)
{
    // Without pitch and roll the second column is the yaw direction and the third the up axis.
    for (float yaw : {0.0f, 1.0f, -2.5f, 3.0f})
    {
        SCOPED_TRACE(yaw);
        Matrix4 m = ccAngles::matrixFromYawPitchRoll(ccYawPitch(yaw, 0.0f), 0.0f);
        Vector3 forward;
        ccAngles::directionFromYawPitch(yaw, 0.0f, forward);
        expectVector(m.getCol1().getXYZ(), forward.getX(), forward.getY(), forward.getZ(), 1e-6);
        expectVector(m.getCol2().getXYZ(), 0.0, 0.0, 1.0, 1e-6);
    }
}
} // namespace ccRigidTransform_test
