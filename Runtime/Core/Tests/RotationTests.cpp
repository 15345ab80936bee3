/*
 * Checks the rotation conversions against references that the tests build themselves: products of
 * axis-angle matrices, known quarter turns and lengths worked by hand. ComposeEuler supplies the
 * expected matrix for an Euler order, and ToMatrix brings a quaternion into the same form, so that
 * the ExpectNear overloads can compare the two element by element. Comparing matrices also avoids
 * the sign question, since q and -q give one matrix. The tests share only constants, so they can
 * run in any order.
 */
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rotation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const float kPi = 3.14159265f;

// Builds a unit vector along the axis (0 = x, 1 = y, 2 = z) and turns about it by an angle in
// radians.
Matrix3x3f AxisRotation(int axis, float angle)
{
    Vector3f v(0.0f, 0.0f, 0.0f);
    v[axis] = 1.0f;
    Matrix3x3f m;
    m.SetAxisAngle(v, angle);
    return m;
}

Matrix3x3f ToMatrix(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    return m;
}

void ExpectNear(const Matrix3x3f& a, const Matrix3x3f& b, float eps)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(a[i], b[i], eps) << "element " << i;
}

// Compares component by component, so q and -q count as different here. A caller that may get
// either sign must align the signs first.
void ExpectNear(const Quaternionf& a, const Quaternionf& b, float eps)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
    EXPECT_NEAR(a.w, b.w, eps);
}

void ExpectNear(const Vector3f& a, const Vector3f& b, float eps)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The axes applied first, second and third by each order.
const int kOrderAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};

// Each step multiplies the new rotation in on the left. Order 4 has the axes 2, 0, 1, so m grows
// from Rz to Rx * Rz and ends as Ry * Rx * Rz.
Matrix3x3f ComposeEuler(const Vector3f& e, int order)
{
    Matrix3x3f m;
    m.SetIdentity();
    // Points are column vectors: the axis applied first stands rightmost.
    for (int step = 0; step < 3; ++step)
    {
        // The angle is looked up by axis, not by step: e always holds x, y, z, whatever the order.
        const int axis = kOrderAxes[order][step];
        Matrix3x3f r = AxisRotation(axis, e[axis]);
        r *= m;
        m = r;
    }
    return m;
}
} // namespace

TEST(Rotation, EulerToQuaternionAppliesTheAxesInOrder)
{
    const Vector3f e(0.3f, -0.7f, 1.1f);
    for (int order = 0; order < 6; ++order)
    {
        SCOPED_TRACE(order);
        ExpectNear(ToMatrix(EulerToQuaternion(e, order)), ComposeEuler(e, order), 2e-6f);
    }
    // A quaternion holds the half angle: 90 degrees about y gives y = sin 45 and w = cos 45, both
    // 0.7071.
    ExpectNear(EulerToQuaternion(Vector3f(0.0f, kPi / 2, 0.0f), kOrderZXY),
               Quaternionf(0, 0.70710677f, 0, 0.70710677f), 1e-6f);
}

TEST(Rotation, EulerRoundTripInEveryOrder)
{
    // Inside the principal ranges the angles come back; beyond them an equivalent set does.
    const Vector3f angles[] = {
        {0.3f, -0.7f, 1.1f}, {-1.2f, 0.4f, 1.5f}, {0.0f, 0.0f, 0.0f}, {1.4f, -1.4f, -0.2f}};
    // The middle angle is limited to a quarter turn either way (1.5708). For each order at least
    // one of these vectors exceeds that: x = 2.0 when x is in the middle, z = -3.0 when z is, y =
    // 2.5 when y is. The angles then come back different, so the composed matrices are compared
    // instead.
    const Vector3f wide[] = {{2.0f, -1.4f, -3.0f}, {-2.9f, 2.5f, 0.1f}};
    for (int order = 0; order < 6; ++order)
    {
        SCOPED_TRACE(order);
        for (const Vector3f& e : angles)
            ExpectNear(QuaternionToEuler(EulerToQuaternion(e, order), order), e, 2e-5f);
        for (const Vector3f& e : wide)
            ExpectNear(ComposeEuler(QuaternionToEuler(EulerToQuaternion(e, order), order), order),
                       ComposeEuler(e, order), 2e-5f);
    }
    ExpectNear(QuaternionToEuler(Quaternionf(0, 0.70710677f, 0, 0.70710677f), kOrderZXY),
               Vector3f(0, kPi / 2, 0), 1e-6f);
}

TEST(Rotation, GimbalLockZeroesOneAngleAndKeepsTheRotation)
{
    // Angle that the gimbal branch sets to 0, per order.
    const int zeroed[6] = {0, 0, 1, 1, 2, 2};
    for (int order = 0; order < 6; ++order)
    {
        SCOPED_TRACE(order);
        const int middle = kOrderAxes[order][1];
        for (float sign : {1.0f, -1.0f})
        {
            Vector3f e(0.4f, -0.9f, 0.6f);
            // With the middle angle at a quarter turn, the first and last axes line up. Only the
            // sum or difference of their angles still matters, so one can be set to 0 without
            // changing the rotation.
            e[middle] = sign * kPi / 2;
            const Quaternionf q = EulerToQuaternion(e, order);
            const Vector3f back = QuaternionToEuler(q, order);
            // In each order the zeroed angle belongs to the axis applied first. The comparison is
            // exact because a computed angle would only come close to 0.
            EXPECT_EQ(back[zeroed[order]], 0.0f);
            EXPECT_NEAR(back[middle], sign * kPi / 2, 1e-3f);
            // asin near +-1 loses about half the bits of its argument.
            ExpectNear(ComposeEuler(back, order), ToMatrix(q), 1e-3f);
        }
        // NaN also takes the gimbal branch.
        const Vector3f nan = QuaternionToEuler(Quaternionf(NAN, NAN, NAN, NAN), order);
        // Ordered comparisons with NaN are false, so how the gimbal condition is phrased decides
        // which branch NaN reaches.
        EXPECT_EQ(nan[zeroed[order]], 0.0f);
    }

    // Quarter turn about X in the default order: g = -0.5.
    const Vector3f quarterX = QuaternionToEuler(Quaternionf(0.70710677f, 0, 0, 0.70710677f), kOrderZXY);
    EXPECT_NEAR(quarterX.x, kPi / 2, 1e-3f);
    EXPECT_EQ(quarterX.y, 0.0f);
    EXPECT_EQ(quarterX.z, 0.0f);
}

TEST(Rotation, MatrixToQuaternionInEveryBranch)
{
    // Small rotations take the trace branch; half turns about each axis take the other three.
    const Quaternionf cases[] = {
        Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f)),
        Normalize(Quaternionf(0.99f, 0.1f, 0.05f, 0.02f)),
        Normalize(Quaternionf(0.1f, -0.98f, 0.05f, 0.02f)),
        Normalize(Quaternionf(0.05f, 0.1f, 0.97f, -0.03f)),
        Quaternionf(1, 0, 0, 0),
    };
    // The trace of a rotation matrix is 4w² - 1. The first case has w² = 0.81 / 0.95, which gives
    // a trace of about 2.41; the others have w near 0 and a trace near -1, so the largest diagonal
    // element has to decide.
    for (const Quaternionf& q : cases)
    {
        Quaternionf back;
        Matrix3x3ToQuaternion(ToMatrix(q).m_Data, back);
        // q and -q are the same rotation.
        if (Dot(back, q) < 0.0f)
            back = -back;
        ExpectNear(back, q, 1e-6f);
        EXPECT_NEAR(Magnitude(back), 1.0f, 1e-6f);

        Matrix4x4f m4;
        // The translation of 9 on each axis would show up in the result if the conversion read
        // anything beyond the 3x3 rotation part.
        m4.SetTR(Vector3f(9, 9, 9), q);
        Matrix4x4RotationToQuaternion(m4, back);
        // The absolute value accepts either sign, so no flip is needed here.
        EXPECT_NEAR(std::fabs(Dot(back, q)), 1.0f, 1e-6f);
    }

    Matrix4x4f m;
    QuaternionToMatrix4x4(cases[0], m);
    // Elements are stored by column: 12 is the x translation, 3 the bottom of the first column and
    // 15 the corner. The conversion has to fill these as well as the rotation part.
    EXPECT_EQ(m[12], 0.0f);
    EXPECT_EQ(m[3], 0.0f);
    EXPECT_EQ(m[15], 1.0f);
}

TEST(Rotation, FromToRotation)
{
    const Vector3f pairs[][2] = {
        {{1, 0, 0}, {0, 1, 0}},
        {Normalize(Vector3f(1, 2, 3)), Normalize(Vector3f(-2, 0.5f, 1))},
        // Opposite directions, including one along x where the first perpendicular choice degenerates.
        {Normalize(Vector3f(0.2f, 0.6f, -0.3f)), -Normalize(Vector3f(0.2f, 0.6f, -0.3f))},
        {{1, 0, 0}, {-1, 0, 0}},
    };
    for (const auto& p : pairs)
    {
        Matrix3x3f m;
        m.SetFromToRotation(p[0], p[1]);
        ExpectNear(m.MultiplyVector3(p[0]), p[1], 1e-6f);
        Matrix4x4f m4;
        m4.FromMatrix3x3(m);
        // A mirror could also carry p[0] onto p[1], but its determinant would be -1.
        EXPECT_NEAR(m4.Determinant(), 1.0f, 1e-5f);

        // The matrix version is given unit vectors, whereas the quaternion version must cope with
        // other lengths, here 3 and 0.5.
        const Quaternionf q = FromToRotationQuaternion(p[0] * 3.0f, p[1] * 0.5f);
        Matrix3x3f fromQ = ToMatrix(q);
        ExpectNear(fromQ.MultiplyVector3(p[0]), p[1], 1e-5f);
    }

    Matrix3x3f same;
    same.SetFromToRotation(Vector3f(0, 0, 1), Vector3f(0, 0, 1));
    Matrix3x3f identity;
    identity.SetIdentity();
    ExpectNear(same, identity, 0.0f);
    // A zero vector has no direction to turn from, and the result is the identity.
    EXPECT_EQ(FromToRotationQuaternion(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), Quaternionf::Identity());
}

TEST(Rotation, LookRotation)
{
    // The odd starting value shows that a failed call leaves q as it was. A view parallel to up
    // fails because the two span no plane, and a zero view because it has no direction.
    Quaternionf q(1, 2, 3, 4);
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 2, 0), Vector3f(0, 1, 0), q));
    EXPECT_EQ(q, Quaternionf(1, 2, 3, 4));
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 0, 0), Vector3f(0, 1, 0), q));
    EXPECT_EQ(q, Quaternionf(1, 2, 3, 4));

    Matrix3x3f m;
    m.SetZero();
    EXPECT_FALSE(LookRotationToMatrix3x3(Vector3f(0, 0, 0), Vector3f(0, 1, 0), m));
    // Unlike the quaternion version, this one writes its output even when it returns false:
    // element (1, 1) goes from 0 to 1.
    EXPECT_EQ(m.Get(1, 1), 1.0f);

    const Vector3f view(1, 0.5f, -2);
    ASSERT_TRUE(LookRotationToQuaternion(view, Vector3f(0, 1, 0), q));
    const Matrix3x3f r = ToMatrix(q);
    ExpectNear(r.MultiplyVector3(Vector3f(0, 0, 1)), Normalize(view), 1e-6f);
    // Up is only a hint. The rotated y axis must lean towards it, while the rotated x axis must be
    // exactly at right angles to it.
    EXPECT_GT(r.MultiplyVector3(Vector3f(0, 1, 0)).y, 0.0f);
    EXPECT_NEAR(Dot(r.MultiplyVector3(Vector3f(1, 0, 0)), Vector3f(0, 1, 0)), 0.0f, 1e-6f);
}

TEST(Rotation, QuaternionSlerp)
{
    // a and -a are the same rotation, so the path between them has no length and every t must give
    // a, even t = 1.
    const Quaternionf a = Normalize(Quaternionf(0.1f, 0.7f, -0.2f, 0.6f));
    for (float t : {0.0f, 0.3f, 1.0f})
        ExpectNear(QuaternionSlerp(a, -a, t), a, 1e-6f);

    // 90 degrees about z: halfway is 45 degrees.
    const Quaternionf quarter(0, 0, std::sin(kPi / 4), std::cos(kPi / 4));
    ExpectNear(QuaternionSlerp(Quaternionf::Identity(), quarter, 0.5f),
               Quaternionf(0, 0, std::sin(kPi / 8), std::cos(kPi / 8)), 1e-6f);
    ExpectNear(QuaternionSlerp(Quaternionf::Identity(), quarter, 0.25f),
               Quaternionf(0, 0, std::sin(kPi / 16), std::cos(kPi / 16)), 1e-6f);

    // Dot 0.96 takes the normalised linear form, which differs from the true slerp.
    const Quaternionf b(0, 0, std::sqrt(1.0f - 0.96f * 0.96f), 0.96f);
    const Quaternionf q = QuaternionSlerp(Quaternionf::Identity(), b, 0.25f);
    const Quaternionf lerped = Normalize(Quaternionf::Identity() + (b - Quaternionf::Identity()) * 0.25f);
    EXPECT_EQ(q, lerped);
    // The true slerp gives z = sin(0.2838 / 4) = 0.0709. The linear form gives (z, w) = (0.07,
    // 0.99), which normalises to z = 0.0705, so the two can be told apart.
    const float halfAngle = std::acos(0.96f) * 0.25f;
    EXPECT_GT(std::fabs(q.z - std::sin(halfAngle)), 1e-5f);

    EXPECT_NEAR(QuaternionAngleBetween(Quaternionf::Identity(), quarter), kPi / 2, 1e-6f);
    // The tolerance is looser because acos is very sensitive to rounding when its argument is near
    // 1.
    EXPECT_NEAR(QuaternionAngleBetween(quarter, -quarter), 0.0f, 1e-3f);
}

TEST(Rotation, Vector3Slerp)
{
    // Lengths are interpolated apart from directions: halfway between 1 and 2 is 1.5. Opposite
    // vectors fix no plane of rotation, so only the length and the right angle to x are checked.
    const Vector3f opposite = Vector3Slerp(Vector3f(1, 0, 0), Vector3f(-2, 0, 0), 0.5f);
    EXPECT_NEAR(Magnitude(opposite), 1.5f, 1e-6f);
    EXPECT_NEAR(opposite.x, 0.0f, 1e-6f);

    const Vector3f quarter = Vector3Slerp(Vector3f(1, 0, 0), Vector3f(0, 2, 0), 0.5f);
    ExpectNear(quarter, Vector3f(1.5f * 0.70710677f, 1.5f * 0.70710677f, 0.0f), 1e-6f);

    // Parallel and tiny inputs fall back to linear interpolation.
    ExpectNear(Vector3Slerp(Vector3f(1, 0, 0), Vector3f(3, 0, 0), 0.5f), Vector3f(2, 0, 0), 0.0f);
    ExpectNear(Vector3Slerp(Vector3f(0, 0, 0), Vector3f(0, 4, 0), 0.25f), Vector3f(0, 1, 0), 0.0f);
}

TEST(Rotation, PerpendicularAndNormalizeByLargestComponent)
{
    for (const Vector3f& v : {Vector3f(0, 0, 1), Vector3f(1, 0, 0), Normalize(Vector3f(1, 2, 3)),
                              Normalize(Vector3f(-0.2f, 0.1f, -0.9f))})
    {
        const Vector3f p = AnyPerpendicularVector(v);
        EXPECT_NEAR(Dot(p, v), 0.0f, 1e-6f);
        EXPECT_NEAR(Magnitude(p), 1.0f, 1e-6f);
    }

    // The zero vector yields (0, 1, 0) with an inverse length of 0. In the last case, squaring
    // 4e20 would overflow a float; dividing by the largest component first gives (0.75, 1, 0) of
    // length 1.25, so the full length is 5e20 and its inverse 2e-21.
    struct
    {
        Vector3f in;
        Vector3f out;
        float inverseLength;
    } cases[] = {
        {{0, 0, 0}, {0, 1, 0}, 0.0f},
        {{1e-6f, 3, 4}, {0, 0.6f, 0.8f}, 0.2f},
        {{0, 0, -4}, {0, 0, -1}, 0.25f},
        {{-3, 4, 0}, {-0.6f, 0.8f, 0}, 0.2f},
        {{2, 2, 1}, {2.0f / 3, 2.0f / 3, 1.0f / 3}, 1.0f / 3},
        {{3e20f, 4e20f, 0}, {0.6f, 0.8f, 0}, 2e-21f},
    };
    for (const auto& c : cases)
    {
        // No expected inverse length is negative, so a call that failed to write the value would
        // be noticed.
        float inverseLength = -1.0f;
        ExpectNear(NormalizeByLargestComponent(c.in, inverseLength), c.out, 1e-6f);
        EXPECT_FLOAT_EQ(inverseLength, c.inverseLength);
    }
}
