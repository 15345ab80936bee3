/*
 * Checks the 4x4 and 3x3 float matrix routines against values worked out by hand, or against a
 * second route to the same result. Matrices are written as rows in the tests and loaded through
 * Get(row, column), while a single index runs down the columns: element = column * 4 + row, so the
 * translation sits at 12 to 14 and the bottom row at 3, 7, 11 and 15. The tests share one constant
 * rotation and no mutable state, so they can run in any order. Exact comparisons mark elements
 * that must be written as constants or copied; tolerances cover results that go through rounding.
 */
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// Lets expected matrices be laid out as they look on paper. Writing through Get(r, c) keeps the
// literals independent of the storage order, so rows[2][3] lands in element 14.
Matrix4x4f FromRows(const float (&rows)[4][4])
{
    Matrix4x4f m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.Get(r, c) = rows[r][c];
    return m;
}

Matrix4x4f Identity()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

// Compares in storage order, so a reported element i means row i % 4, column i / 4.
void ExpectNear(const Matrix4x4f& actual, const Matrix4x4f& expected, float eps)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], eps) << "element " << i;
}

// The raw components have a squared length of 0.09 + 0.25 + 0.04 + 0.64 = 1.02, so they must be
// normalized before use as a rotation. No component is zero, which brings every term of the
// rotation matrix into play.
const Quaternionf kSomeRotation = Normalize(Quaternionf(0.3f, -0.5f, 0.2f, 0.8f));
} // namespace

TEST(Matrix4x4, ProjectionElementsFollowTheClipConvention)
{
    Matrix4x4f p;
    // Half of 90 degrees has a cotangent of 1, which gives elements 0 and 5. With near 1 and far
    // 100, element 10 is -(100 + 1) / (100 - 1) and element 14 is -2 * 100 * 1 / (100 - 1).
    p.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    EXPECT_NEAR(p[0], 1.0f, 1e-6f);
    EXPECT_NEAR(p[5], 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(p[10], -101.0f / 99.0f);
    EXPECT_EQ(p[11], -1.0f);
    EXPECT_FLOAT_EQ(p[14], -200.0f / 99.0f);
    EXPECT_EQ(p[15], 0.0f);
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13})
        EXPECT_EQ(p[i], 0.0f) << i;

    // Aspect divides element 0 only; near maps to -1 and far to +1 in clip depth.
    p.SetPerspective(60.0f, 2.0f, 0.5f, 50.0f);
    // The angle is the full vertical field of view, so the cotangent is taken of half of it, 30
    // degrees: about 1.732 here, and 0.866 in element 0 after dividing by the aspect of 2.
    EXPECT_FLOAT_EQ(p[5], 1.0f / std::tan(30.0f * 3.14159265f / 180.0f));
    EXPECT_FLOAT_EQ(p[0], p[5] / 2.0f);
    for (float z : {0.5f, 50.0f})
    {
        // The camera looks down negative z, so a point at distance z has the coordinate -z. At 0.5
        // this gives clipZ = (25.25 - 50) / 49.5 = -0.5 and clipW = 0.5, hence -1; at 50 both are
        // 50, hence +1.
        const float clipZ = p[10] * -z + p[14];
        const float clipW = p[11] * -z;
        EXPECT_NEAR(clipZ / clipW, z == 0.5f ? -1.0f : 1.0f, 1e-5f);
    }

    Matrix4x4f fromCotangent;
    // The cotangent goes unchanged into both scale elements, as with an aspect of 1. The depth
    // elements must match p exactly because near and far are the same.
    fromCotangent.SetPerspectiveFromCotangent(3.0f, 0.5f, 50.0f);
    EXPECT_EQ(fromCotangent[0], 3.0f);
    EXPECT_EQ(fromCotangent[5], 3.0f);
    EXPECT_EQ(fromCotangent[10], p[10]);
    EXPECT_EQ(fromCotangent[14], p[14]);

    Matrix4x4f o;
    o.SetOrtho(-2.0f, 6.0f, -1.0f, 3.0f, 1.0f, 11.0f);
    // The box is 8 wide, 4 high and 10 deep, so the scales are 2/8, 2/4 and -2/10. The offsets are
    // -(6 - 2)/8, -(3 - 1)/4 and -(11 + 1)/10.
    const float ortho[4][4] = {{0.25f, 0, 0, -0.5f}, {0, 0.5f, 0, -0.5f}, {0, 0, -0.2f, -1.2f}, {0, 0, 0, 1}};
    ExpectNear(o, FromRows(ortho), 1e-6f);

    // The third argument of SetFrustum is the top edge.
    Matrix4x4f f;
    f.SetFrustum(-1.0f, 3.0f, 2.0f, -2.0f, 1.0f, 3.0f);
    // With near 1 and edges 4 apart, both scales are 2 * 1 / 4. The 0.5 in the third column is (3
    // - 1) / 4, the sideways shift of an off-centre view. Taking the third argument as the bottom
    // edge would turn element 5 into -0.5.
    const float frustum[4][4] = {{0.5f, 0, 0.5f, 0}, {0, 0.5f, 0, 0}, {0, 0, -2.0f, -3.0f}, {0, 0, -1, 0}};
    ExpectNear(f, FromRows(frustum), 1e-6f);
}

TEST(Matrix4x4, RebuildForDepthRangeKeepsTheFrustumShape)
{
    Matrix4x4f p, expected;
    p.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
    // The arguments are the near distance the matrix was built with, then the new near and far.
    // The old near is needed to recover the frustum edges from the matrix.
    p.RebuildForDepthRange(0.3f, 1.0f, 50.0f);
    expected.SetPerspective(60.0f, 1.5f, 1.0f, 50.0f);
    ExpectNear(p, expected, 1e-5f);

    Matrix4x4f offCentre;
    offCentre.SetFrustum(-0.1f, 0.3f, 0.2f, -0.05f, 0.1f, 100.0f);
    offCentre.RebuildForDepthRange(0.1f, 0.2f, 10.0f);
    // The edges are measured on the near plane, so moving it from 0.1 to 0.2 doubles all four
    // while the view angles stay the same.
    expected.SetFrustum(-0.2f, 0.6f, 0.4f, -0.1f, 0.2f, 10.0f);
    ExpectNear(offCentre, expected, 1e-5f);

    Matrix4x4f o;
    o.SetOrtho(-2.0f, 6.0f, -1.0f, 3.0f, 1.0f, 11.0f);
    const Matrix4x4f before = o;
    // An orthographic matrix has no perspective to preserve, so its width, height and offsets must
    // stay bit for bit. Only depth changes: -2 / (4 - 2) = -1 and -(4 + 2) / (4 - 2) = -3.
    o.RebuildForDepthRange(1.0f, 2.0f, 4.0f);
    for (int i : {0, 5, 12, 13})
        EXPECT_EQ(o[i], before[i]) << i;
    EXPECT_FLOAT_EQ(o[10], -1.0f);
    EXPECT_FLOAT_EQ(o[14], -3.0f);
}

TEST(Matrix4x4, FullInverseOfKnownMatrices)
{
    struct Case
    {
        float in[4][4];
        float inverse[4][4];
    } cases[] = {
        // Scale and translate.
        {{{2, 0, 0, 1}, {0, 4, 0, 2}, {0, 0, 8, 3}, {0, 0, 0, 1}},
         {{0.5f, 0, 0, -0.5f}, {0, 0.25f, 0, -0.5f}, {0, 0, 0.125f, -0.375f}, {0, 0, 0, 1}}},
        // Zeros on the diagonal need row exchanges.
        {{{0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {1, 0, 0, 0}},
         {{0, 0, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}},
        // A projective matrix.
        {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 1, 1}},
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -1, 1}}},
        {{{4, 7, 2, 3}, {0, 5, 0, 1}, {1, 0, 3, 0}, {2, 0, 0, 1}},
         {{7.5f, -10.5f, -5.0f, -12.0f},
          {3.0f, -4.0f, -2.0f, -5.0f},
          {-2.5f, 3.5f, 2.0f, 4.0f},
          {-15.0f, 21.0f, 10.0f, 25.0f}}},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f out;
        ASSERT_TRUE(InvertMatrix4x4Full(FromRows(c.in), out));
        ExpectNear(out, FromRows(c.inverse), 5e-5f);

        // In place gives the same.
        Matrix4x4f inPlace = FromRows(c.in);
        // The output may be the input itself. memcmp asks for identical bits, so even 0 against -0
        // would fail.
        ASSERT_TRUE(InvertMatrix4x4Full(inPlace, inPlace));
        EXPECT_EQ(std::memcmp(&inPlace, &out, sizeof(out)), 0);
    }
}

TEST(Matrix4x4, SingularMatricesAreRefusedWithZeroOutput)
{
    const float zeroRow[4][4] = {{1, 2, 3, 4}, {0, 0, 0, 0}, {5, 6, 7, 8}, {0, 0, 0, 1}};
    const float dependentRows[4][4] = {{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 1, 0, 0}, {0, 0, 0, 1}};
    for (const auto* rows : {&zeroRow, &dependentRows})
    {
        // Starting from the identity shows that the refused call writes the zeros itself. In the
        // second case row 1 is twice row 0, so no whole row is zero at the start and the
        // singularity appears during elimination.
        Matrix4x4f out = Identity();
        EXPECT_FALSE(InvertMatrix4x4Full(FromRows(*rows), out));
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(out[i], 0.0f);
    }
    // Refusal destroys the input when it is also the output, so a caller who still needs the
    // matrix must pass a separate one.
    Matrix4x4f inPlace = FromRows(zeroRow);
    EXPECT_FALSE(InvertMatrix4x4Full(inPlace, inPlace));
    EXPECT_EQ(inPlace[0], 0.0f);
}

TEST(Matrix4x4, AffineInverseRefusesNearlySingularScales)
{
    Matrix4x4f out, tiny;
    // The determinant here is about 1e-15 and the matrix is refused, though it is invertible on
    // paper. Scales of 1e-3, with a determinant of about 1e-9, must still be accepted.
    tiny.SetScale(Vector3f(1e-5f, 1e-5f, 1e-5f));
    EXPECT_FALSE(InvertAffineMatrix4x4(tiny, out));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out[i], 0.0f);

    Matrix4x4f small;
    small.SetScale(Vector3f(1e-3f, 1e-3f, 1e-3f));
    ASSERT_TRUE(InvertAffineMatrix4x4(small, out));
    EXPECT_FLOAT_EQ(out[0], 1000.0f);
    EXPECT_EQ(out[15], 1.0f);

    // Agrees with the general inverse on a transform with rotation, scale and translation.
    Matrix4x4f trs, affineInverse, fullInverse;
    // Unequal scales with one negative axis make the matrix a reflection with a determinant of -3,
    // so an inverse that merely transposed the rotation part would disagree.
    trs.SetTRS(Vector3f(3.0f, -2.0f, 7.0f), kSomeRotation, Vector3f(2.0f, 0.5f, -3.0f));
    ASSERT_TRUE(InvertAffineMatrix4x4(trs, affineInverse));
    ASSERT_TRUE(InvertMatrix4x4Full(trs, fullInverse));
    ExpectNear(affineInverse, fullInverse, 1e-5f);
    EXPECT_EQ(affineInverse[3], 0.0f);
    EXPECT_EQ(affineInverse[15], 1.0f);
}

TEST(Matrix4x4, TRInverseUndoesTR)
{
    Matrix4x4f tr, inverse;
    tr.SetTR(Vector3f(1.0f, 2.0f, -3.0f), kSomeRotation);
    inverse.SetTRInverse(Vector3f(1.0f, 2.0f, -3.0f), kSomeRotation);
    inverse *= tr;
    ExpectNear(inverse, Identity(), 1e-6f);
}

TEST(Matrix4x4, DeterminantAndScaleClassification)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(2.0f, 3.0f, 4.0f));
    // Setting the corner to 5 makes the result 2 * 3 * 4 * 5 = 120. A determinant of the upper 3x3
    // alone would give 24.
    m[15] = 5.0f;
    EXPECT_EQ(m.Determinant(), 120.0f);

    const float permutation[4][4] = {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // A single exchange of two rows of the identity flips the sign.
    EXPECT_EQ(FromRows(permutation).Determinant(), -1.0f);
    const float general[4][4] = {{4, 7, 2, 3}, {0, 5, 0, 1}, {1, 0, 3, 0}, {2, 0, 0, 1}};
    EXPECT_EQ(FromRows(general).Determinant(), 2.0f);

    m.SetTRS(Vector3f(5.0f, 6.0f, 7.0f), kSomeRotation, Vector3f(2.0f, 3.0f, 4.0f));
    EXPECT_NEAR(m.Determinant(), 24.0f, 1e-4f);

    // The expected class is 0 for unit axis lengths, 1 for equal lengths other than one, and 2 for
    // unequal lengths. Lengths carry no sign, so a mirrored axis of -1 counts as 1, and 1.000004
    // is within the tolerance of 1e-5.
    struct
    {
        Vector3f scale;
        int expected;
    } cases[] = {
        {{1, 1, 1}, 0},  {{2, 2, 2}, 1},         {{1, 2, 1}, 2},  {{0, 1, 1}, 2},
        {{-1, 1, 1}, 0}, {{1.000004f, 1, 1}, 0}, {{-3, 3, 3}, 1},
    };
    for (const auto& c : cases)
    {
        m.SetTRS(Vector3f(1.0f, 2.0f, 3.0f), Quaternionf::Identity(), c.scale);
        EXPECT_EQ(m.ClassifyAxisScale(1e-5f), c.expected)
            << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }
}

TEST(Matrix4x4, ProductsAndInPlaceEdits)
{
    Matrix4x4f a, b;
    a.SetTRS(Vector3f(1.0f, 2.0f, 3.0f), kSomeRotation, Vector3f(1.0f, 2.0f, 3.0f));
    b.SetTRS(Vector3f(-4.0f, 0.5f, 2.0f), Conjugate(kSomeRotation), Vector3f(0.5f, 0.5f, 2.0f));

    Matrix4x4f product = a;
    product *= b;
    const Vector3f p(0.7f, -1.1f, 2.5f);
    // a *= b means a times b, so the product applies b to the point first and then a.
    const Vector3f viaProduct = product.MultiplyPoint3(p);
    const Vector3f viaSteps = a.MultiplyPoint3(b.MultiplyPoint3(p));
    EXPECT_NEAR(viaProduct.x, viaSteps.x, 1e-5f);
    EXPECT_NEAR(viaProduct.y, viaSteps.y, 1e-5f);
    EXPECT_NEAR(viaProduct.z, viaSteps.z, 1e-5f);

    Matrix4x4f affine;
    MultiplyAffineMatrices4x4(a, b, affine);
    ExpectNear(affine, product, 1e-5f);
    EXPECT_EQ(affine[3], 0.0f);
    EXPECT_EQ(affine[15], 1.0f);

    // Scale and Translate multiply on the right.
    Matrix4x4f scaled = a, s;
    scaled.Scale(Vector3f(2.0f, 3.0f, 4.0f));
    s.SetScale(Vector3f(2.0f, 3.0f, 4.0f));
    Matrix4x4f expected = a;
    expected *= s;
    ExpectNear(scaled, expected, 1e-6f);

    Matrix4x4f translated = a, t;
    translated.Translate(Vector3f(1.0f, -2.0f, 0.5f));
    t.SetTranslate(Vector3f(1.0f, -2.0f, 0.5f));
    expected = a;
    expected *= t;
    ExpectNear(translated, expected, 1e-5f);

    // Self-multiplication through the aliasing-safe path.
    Matrix4x4f square = a;
    // Both operands are the object being overwritten, so the product must not read elements it has
    // already replaced.
    square *= square;
    Matrix4x4f separate;
    MultiplyAffineMatrices4x4(a, a, separate);
    ExpectNear(square, separate, 1e-4f);

    Matrix4x4f transposed = a;
    transposed.TransposeInPlace();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(transposed.Get(r, c), a.Get(c, r));
}

TEST(Matrix4x4, BasisConstructors)
{
    // Twelve different values make any swapped axis or element visible.
    const Vector3f x(1, 2, 3), y(4, 5, 6), z(7, 8, 9), p(10, 11, 12);
    Matrix4x4f columns, transposed, withPosition;
    columns.SetBasisColumns(x, y, z);
    transposed.SetBasisTransposed(x, y, z);
    withPosition.SetBasisColumnsAndPosition(p, x, y, z);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(transposed.Get(r, c), columns.Get(c, r));
    EXPECT_EQ(columns.GetAxisY(), y);
    EXPECT_EQ(withPosition.GetPosition(), p);
    EXPECT_EQ(withPosition.GetAxisZ(), z);
    for (const Matrix4x4f* m : {&columns, &transposed, &withPosition})
    {
        EXPECT_EQ(m->Get(3, 0), 0.0f);
        EXPECT_EQ(m->Get(3, 3), 1.0f);
    }
    EXPECT_EQ(transposed.GetPosition(), Vector3f(0, 0, 0));

    Matrix3x3f m3;
    // Taking the upper 3x3 drops the position, so expanding it again must give the same bits as
    // the matrix built without one.
    m3.FromMatrix3x4Padded(withPosition);
    Matrix4x4f back;
    back.FromMatrix3x3(m3);
    EXPECT_EQ(std::memcmp(&back, &columns, sizeof(back)), 0);
}

TEST(Matrix4x4, NearlyEqualTestsEveryElement)
{
    Matrix4x4f a = Identity(), b = Identity();
    // 0.5 is exact in binary, so the first check shows that a difference equal to the tolerance
    // still passes.
    b[14] = 0.5f;
    EXPECT_TRUE(MatricesNearlyEqual4x4(a, b, 0.5f));
    EXPECT_FALSE(MatricesNearlyEqual4x4(a, b, 0.4999f));
    // Comparisons with NaN are false, so the test has to accept small differences rather than
    // reject large ones; otherwise NaN would count as equal.
    b[14] = NAN;
    EXPECT_FALSE(MatricesNearlyEqual4x4(a, b, 1e30f));
}

TEST(Matrix4x4, StridedArrayTransformsWorkInPlace)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1.0f, 2.0f, 3.0f), Quaternionf::Identity(), Vector3f(2.0f, 2.0f, 2.0f));
    // Interleaved: a point, then a spare float that must survive.
    float data[2][4] = {{1, 0, 0, 99}, {0, 1, -1, 98}};
    // Strides are in bytes: 16 steps over four floats. The points become (3, 2, 3) and (1, 4, 1),
    // each doubled and then moved by (1, 2, 3).
    TransformPointArrayAffine(m, data, 16, data, 16, 2);
    EXPECT_EQ(data[0][0], 3.0f);
    EXPECT_EQ(data[1][1], 4.0f);
    EXPECT_EQ(data[1][2], 1.0f);
    EXPECT_EQ(data[0][3], 99.0f);
    EXPECT_EQ(data[1][3], 98.0f);

    float packed[6];
    // The input is the already transformed data. Directions ignore the translation, so (3, 2, 3)
    // becomes (6, 4, 6) and (1, 4, 1) becomes (2, 8, 2), written tightly with a stride of 12.
    TransformDirectionArray3x3(m, data, 16, packed, 12, 2);
    EXPECT_EQ(packed[0], 6.0f);
    EXPECT_EQ(packed[4], 8.0f);
    EXPECT_EQ(packed[5], 2.0f);
}

TEST(Matrix3x3, InvertAndInvertTranspose)
{
    Matrix3x3f m;
    m.SetZero();
    m.Get(0, 0) = 2.0f;
    m.Get(1, 1) = 4.0f;
    m.Get(2, 2) = 0.5f;
    // This off-diagonal element makes the matrix asymmetric, so a missing transpose shows. Its
    // counterpart in the inverse is -1 / (2 * 4) = -0.125, which the transpose moves from (0, 1)
    // to (1, 0).
    m.Get(0, 1) = 1.0f;
    Matrix3x3f inverse = m;
    ASSERT_TRUE(inverse.Invert());
    Matrix3x3f product = m;
    product *= inverse;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(product.Get(r, c), r == c ? 1.0f : 0.0f, 1e-6f);

    Matrix3x3f inverseTranspose = m;
    ASSERT_TRUE(inverseTranspose.InvertTranspose());
    EXPECT_EQ(inverseTranspose.Get(1, 0), inverse.Get(0, 1));
    EXPECT_FLOAT_EQ(inverseTranspose.Get(1, 0), -0.125f);

    Matrix3x3f singular;
    singular.SetIdentity();
    singular.Get(1, 1) = 0.0f;
    EXPECT_FALSE(singular.Invert());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(singular[i], 0.0f);
}
