/*
 * Runs the quaternion and matrix operators on small literal inputs and compares the results with
 * values worked out by hand or rebuilt from the formula. Quaternions come from bare components or
 * from Euler and pass through products, Angle, Lerp and the like; SameFloat and its vector forms
 * check plain arithmetic, EXPECT_NEAR the results that went through sines or roots. The matrix
 * cases share Sample(), which also initialises the Matrix4x4 class, so it has to run before
 * identityMatrix or zeroMatrix is read.
 */
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Tests/MathTestSupport.h"
#include "Managed/PlimoEngine/Tests/TestSupport.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Metadata.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <bit>
#include <cmath>

// Quaternions and matrices: product order, point rotation as given, the sign of a rotation, the
// positive-angle bounds, and the matrix members with the engine's inverse and composition.

using PlimoEngine::Matrix4x4;
using PlimoEngine::Quaternion;
using PlimoEngine::Vector3;
using PlimoEngine::Vector4;
using PlimoEngineTesting::Boxed;
using PlimoEngineTesting::kNaN;
using PlimoEngineTesting::SameFloat;
using PlimoEngineTesting::SameVector3;
using PlimoEngineTesting::SameVector4;
using PlimoEngineTesting::Utf8;

namespace
{
TEST(Quaternions, HamiltonProductIsLeftTimesRightAndRotatesByTheRightFirst)
{
    struct Case
    {
        Quaternion lhs, rhs;
        Quaternion expected;
    };
    // i j = k, j i = -k, and a general pair written out term by term.
    const Quaternion l{0.1f, -0.7f, 0.3f, 0.9f}, r{-0.4f, 0.2f, 0.6f, 0.5f};
    const Case cases[] = {
        {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}},
        {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, -1, 0}},
        {l,
         r,
         {l.w * r.x + l.x * r.w + l.y * r.z - l.z * r.y, l.w * r.y + l.y * r.w + l.z * r.x - l.x * r.z,
          l.w * r.z + l.z * r.w + l.x * r.y - l.y * r.x, l.w * r.w - l.x * r.x - l.y * r.y - l.z * r.z}},
    };
    for (const Case& c : cases)
    {
        const Quaternion product = Quaternion::op_Multiply(c.lhs, c.rhs);
        EXPECT_TRUE(SameVector4(product, c.expected.x, c.expected.y, c.expected.z, c.expected.w));
    }
    // Rotating by (a b) turns by b first: 90 degrees about y, then about x.
    const Quaternion aboutX = Quaternion::Euler(90, 0, 0), aboutY = Quaternion::Euler(0, 90, 0);
    // The y turn takes +z to +x and the x turn then leaves +x alone, so x ends at 1. Applied the
    // other way round, the x turn would take +z to -y, the y turn would leave it there, and x
    // would be 0.
    const Vector3 turned = Quaternion::op_Multiply(Quaternion::op_Multiply(aboutX, aboutY), Vector3{0, 0, 1});
    const Vector3 stepwise =
        Quaternion::op_Multiply(aboutX, Quaternion::op_Multiply(aboutY, Vector3{0, 0, 1}));
    EXPECT_NEAR(turned.x, stepwise.x, 1e-6f);
    EXPECT_NEAR(turned.y, stepwise.y, 1e-6f);
    EXPECT_NEAR(turned.z, stepwise.z, 1e-6f);
    EXPECT_NEAR(turned.x, 1.0f, 1e-6f);
}

// Both literal cases would come out differently with another formula. The full product q p q*
// would scale the point by 4 for (0, 0, 0, 2), and (0, 0, 2, 0) brought to unit length would give
// (-1, -2, 3).
TEST(Quaternions, PointRotationUsesTheQuaternionUnnormalised)
{
    // (0, 0, 0, 2): every doubled product is w-free except w x2 ..., all zero here, so the point stays.
    EXPECT_TRUE(SameVector3(Quaternion::op_Multiply(Quaternion{0, 0, 0, 2}, Vector3{1, 2, 3}), 1, 2, 3));
    // (0, 0, 2, 0): zz = 8, so x and y scale by 1 - 8 = -7 and z stays.
    EXPECT_TRUE(SameVector3(Quaternion::op_Multiply(Quaternion{0, 0, 2, 0}, Vector3{1, 2, 3}), -7, -14, 3));
    const Vector3 r = Quaternion::op_Multiply(Quaternion::Euler(0, 90, 0), Vector3{0, 0, 1});
    EXPECT_NEAR(r.x, 1.0f, 1e-6f);
    EXPECT_NEAR(r.y, 0.0f, 1e-6f);
    EXPECT_NEAR(r.z, 0.0f, 1e-6f);
}

TEST(Quaternions, ARotationAndItsNegationAreNotEqualButZeroDegreesApart)
{
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    const Quaternion minus{-q.x, -q.y, -q.z, -q.w};
    EXPECT_TRUE(Quaternion::op_Equality(q, q));
    EXPECT_FALSE(Quaternion::op_Equality(q, minus));
    EXPECT_TRUE(Quaternion::op_Inequality(q, minus));
    // The comparison is with Angle(q, q) and not with 0, because the dot product of q with itself
    // may round to just under 1. At 0.99999994 the arc cosine is about 0.00035 radians, which
    // comes to roughly 0.04 degrees once doubled.
    EXPECT_TRUE(SameFloat(Quaternion::Angle(q, minus), Quaternion::Angle(q, q)));
    EXPECT_TRUE(SameFloat(Quaternion::Angle({0, 0, 0, 1}, {0, 0, 0, -1}), 0.0f));
    const Quaternion quarter = Quaternion::Euler(0, 90, 0);
    const float d = Quaternion::Dot(Quaternion::get_identity(), quarter);
    // The dot is the cosine of 45 degrees, about 0.7071, so the doubled arc cosine is 90 degrees.
    // The double result is narrowed to float before the two multiplications, which fixes where
    // rounding happens.
    EXPECT_TRUE(SameFloat(Quaternion::Angle(Quaternion::get_identity(), quarter),
                          static_cast<float>(std::acos(static_cast<double>(d))) * 2.0f * 57.29578f));
    EXPECT_FALSE(q.Equals(Boxed(minus)));
    EXPECT_TRUE((Quaternion{kNaN, 0, 0, 1}.Equals(Boxed(Quaternion{kNaN, 0, 0, 1}))));
    EXPECT_FALSE(q.Equals(Boxed(Vector4{q.x, q.y, q.z, q.w})));
}

TEST(Quaternions, MakePositiveAppliesOneCorrectionPerAngle)
{
    struct Case
    {
        Vector3 in, out;
    };
    // The rows close in on both bounds: -0.005 stays and -0.006 gains 360, while 359.99 stays and
    // 359.999 loses 360, ending near -0.001. In the last row one correction leaves -400 at -40 and
    // 720 at 360, both still outside the usual range.
    const Case cases[] = {
        {{-1, 0.001f, 359.999f}, {-1 + 360.0f, 0.001f, 359.999f - 360.0f}},
        {{-0.005f, -0.006f, 359.99f}, {-0.005f, -0.006f + 360.0f, 359.99f}},
        {{-400, 720, 0}, {-400 + 360.0f, 720 - 360.0f, 0}},
    };
    for (const Case& c : cases)
    {
        const Vector3 out = Quaternion::Internal_MakePositive(c.in);
        EXPECT_TRUE(SameVector3(out, c.out.x, c.out.y, c.out.z));
    }
    // The engine's conversion may give -0 here; both zeros are (0, 0, 0).
    const Vector3 identity = Quaternion::get_identity().get_eulerAngles();
    EXPECT_EQ(identity.x, 0.0f);
    EXPECT_EQ(identity.y, 0.0f);
    EXPECT_EQ(identity.z, 0.0f);
}

TEST(Quaternions, EngineConstructionsAndTheirEdges)
{
    // The signs of x, y and z change and nothing is divided by the squared length, 30 here, so the
    // result undoes a rotation only when the input has unit length.
    EXPECT_TRUE(SameVector4(Quaternion::Inverse({1, 2, 3, 4}), -1, -2, -3, 4));
    // A direction of length 1e-6 is too short to define a turn, so identity comes back and not the
    // quarter turn from +z to +x.
    EXPECT_TRUE(SameVector4(Quaternion::FromToRotation({0, 0, 1e-6f}, {1, 0, 0}), 0, 0, 0, 1));

    {
        LogCapture log;
        EXPECT_TRUE(SameVector4(Quaternion::LookRotation({0, 0, 0}), 0, 0, 0, 1));
        EXPECT_EQ(log.Count("Look rotation viewing vector is zero"), 1);
    }
    const Quaternion ahead = Quaternion::LookRotation({0, 0, 5});
    EXPECT_TRUE(Quaternion::op_Equality(ahead, Quaternion::get_identity()));
    // Forward along the up axis: no basis, the rotation that turns +z onto it.
    const Vector3 up = Quaternion::op_Multiply(Quaternion::LookRotation({0, 3, 0}), Vector3{0, 0, 1});
    EXPECT_NEAR(up.y, 1.0f, 1e-6f);

    const Vector3 euler = Quaternion::Euler(30, 45, 60).get_eulerAngles();
    EXPECT_NEAR(euler.x, 30.0f, 1e-4f);
    EXPECT_NEAR(euler.y, 45.0f, 1e-4f);
    EXPECT_NEAR(euler.z, 60.0f, 1e-4f);
    const Vector3 negative = Quaternion::Euler(-10, 0, 0).get_eulerAngles();
    EXPECT_NEAR(negative.x, 350.0f, 1e-3f);

    const Quaternion a = Quaternion::get_identity(), b = Quaternion::Euler(0, 90, 0);
    // The factor is clamped to 0..1: here -1 acts as 0 and gives a, and in the Lerp below 2 acts
    // as 1 and gives b.
    EXPECT_TRUE(SameVector4(Quaternion::Slerp(a, b, -1), a.x, a.y, a.z, a.w));
    // Lerp divides by its own length, so b comes back within rounding.
    EXPECT_TRUE(Quaternion::op_Equality(Quaternion::Lerp(a, b, 2), b));
    // Lerp takes the short way: against -b it comes out as b.
    const Quaternion halfway = Quaternion::Lerp(a, {-b.x, -b.y, -b.z, -b.w}, 0.5f);
    EXPECT_GT(halfway.w, 0.0f);
}

TEST(Quaternions, HashAndText)
{
    const Quaternion q{1, -2, 3, -4};
    EXPECT_EQ(q.GetHashCode(), (Vector4{1, -2, 3, -4}.GetHashCode()));
    EXPECT_EQ(Utf8(q.ToString()), "(1, -2, 3, -4)");
}

// New takes columns, and the digits of a member are row then column, so m21 is 7 and m03 is 13.
// The columns are evenly spaced (column 0 plus column 2 is twice column 1), which makes the matrix
// singular; the inverse test depends on that.
Matrix4x4 Sample()
{
    // The statics the cases read directly are set by the class initialisation.
    brenic::EnsureClassInitialized(brenic::ClassOf<Matrix4x4>());
    return Matrix4x4::New({1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16});
}

TEST(Matrices, ColumnsProductsAndPoints)
{
    const Matrix4x4 m = Sample();
    EXPECT_TRUE(SameFloat(m.m21, 7));
    EXPECT_TRUE(SameFloat(m.m03, 13));
    EXPECT_TRUE(SameVector4(m.GetColumn(2), 9, 10, 11, 12));
    for (int32_t index : {4, -1})
        EXPECT_EQ(PlimoEngineTesting::RaisedClass([&] { m.GetColumn(index); }),
                  brenic::ClassOf<System::IndexOutOfRangeException>());

    const Matrix4x4 product = Matrix4x4::op_Multiply(m, m);
    // Row 1, column 2: m10 m02 + m11 m12 + m12 m22 + m13 m32.
    EXPECT_TRUE(SameFloat(product.m12, 2.0f * 9 + 6.0f * 10 + 10.0f * 11 + 14.0f * 12));
    EXPECT_TRUE(Matrix4x4::op_Multiply(m, Matrix4x4::identityMatrix).Equals(Boxed(m)));

    // A bottom row (0, 0, 0, 2) halves the transformed point.
    Matrix4x4 halving = Matrix4x4::New({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {3, 4, 5, 2});
    // Adding the translation gives (4, 6, 8), and w = 2 divides it to (2, 3, 4). MultiplyVector
    // uses neither the translation nor w.
    EXPECT_TRUE(SameVector3(halving.MultiplyPoint({1, 2, 3}), 2, 3, 4));
    EXPECT_TRUE(SameVector3(halving.MultiplyVector({1, 2, 3}), 1, 2, 3));
    halving.m33 = 0;
    // Now w comes to 0 and the division is still carried out, so x turns infinite and nothing is
    // raised.
    const Vector3 infinite = halving.MultiplyPoint({1, 2, 3});
    EXPECT_TRUE(std::isinf(infinite.x));
}

TEST(Matrices, EngineInverseAndComposition)
{
    const Matrix4x4 trs = Matrix4x4::TRS({1, 2, 3}, Quaternion::get_identity(), {2, 2, 2});
    EXPECT_TRUE(SameFloat(trs.m00, 2) && SameFloat(trs.m11, 2) && SameFloat(trs.m22, 2) &&
                SameFloat(trs.m33, 1));
    EXPECT_TRUE(SameVector4(trs.GetColumn(3), 1, 2, 3, 1));
    EXPECT_TRUE(SameVector3(trs.MultiplyPoint({1, 1, 1}), 3, 4, 5));

    const Matrix4x4 inverse = trs.get_inverse();
    EXPECT_TRUE(SameVector3(inverse.MultiplyPoint({3, 4, 5}), 1, 1, 1));
    // A singular matrix gives the zero matrix. Sample() is evaluated before the argument of
    // Equals, so zeroMatrix is already set when it is read.
    EXPECT_TRUE(Matrix4x4::Inverse(Sample()).Equals(Boxed(Matrix4x4::zeroMatrix)));
}

TEST(Matrices, EqualityHashAndText)
{
    const Matrix4x4 m = Sample();
    Matrix4x4 other = m;
    EXPECT_TRUE(m.Equals(Boxed(other)));
    other.m32 = kNaN;
    EXPECT_FALSE(m.Equals(Boxed(other)));
    EXPECT_TRUE(other.Equals(Boxed(other)));
    EXPECT_FALSE(m.Equals(Boxed(Vector4{1, 2, 3, 4})));
    const int32_t h0 = Vector4{1, 2, 3, 4}.GetHashCode(), h1 = Vector4{5, 6, 7, 8}.GetHashCode();
    const int32_t h2 = Vector4{9, 10, 11, 12}.GetHashCode(), h3 = Vector4{13, 14, 15, 16}.GetHashCode();
    // Each column hashes as a Vector4 and the four are mixed with different shifts. The left shift
    // goes through uint32_t so that high bits simply drop out; the right shifts stay signed and
    // copy the sign bit down.
    EXPECT_EQ(m.GetHashCode(),
              h0 ^ static_cast<int32_t>(static_cast<uint32_t>(h1) << 2) ^ (h2 >> 2) ^ (h3 >> 1));
    // The text runs row by row although the matrix was built from columns, and the last row ends
    // in a newline too.
    EXPECT_EQ(Utf8(m.ToString()), "1\t5\t9\t13\n2\t6\t10\t14\n3\t7\t11\t15\n4\t8\t12\t16\n");
    EXPECT_TRUE(SameVector4(Matrix4x4::identityMatrix.GetColumn(1), 0, 1, 0, 0));
}
} // namespace
