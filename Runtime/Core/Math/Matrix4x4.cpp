/*
 * Builds, combines and inverts column-major 4x4 matrices: element (r, c) sits at index 4c + r and
 * the translation at 12 to 14. The setters overwrite the matrix and return it for chaining, while
 * Scale, Translate and operator*= multiply on the right, so a step added later acts on a point
 * before those already there. Of the two inverses, one eliminates on all sixteen elements and the
 * other relies on an affine last row; both zero their output and return false on failure. The
 * array functions apply one matrix to strided vectors.
 */
#include "Runtime/Core/Math/Matrix4x4.h"

#include "Runtime/Core/Math/Kernels/MatrixKernels.h"
#include "Runtime/Core/Math/Rotation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    SetZero();
    m_Data[0] = m_Data[5] = m_Data[10] = m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    for (float& e : m_Data)
        e = 0.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    SetZero();
    m_Data[0] = s.x;
    m_Data[5] = s.y;
    m_Data[10] = s.z;
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    m_Data[12] = t.x;
    m_Data[13] = t.y;
    m_Data[14] = t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasisColumns(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    return SetBasisColumnsAndPosition(Vector3f(0.0f, 0.0f, 0.0f), x, y, z);
}

// The axes become rows, so for orthonormal axes this is the inverse of SetBasisColumns.
Matrix4x4f& Matrix4x4f::SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    SetZero();
    const Vector3f* rows[3] = {&x, &y, &z};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            Get(r, c) = (*rows[r])[c];
    m_Data[15] = 1.0f;
    return *this;
}

// The position comes first in the arguments but last among the columns. The loop clears the whole
// bottom row, so element 15 has to be set after it.
Matrix4x4f& Matrix4x4f::SetBasisColumnsAndPosition(const Vector3f& p, const Vector3f& x, const Vector3f& y,
                                                   const Vector3f& z)
{
    const Vector3f* columns[4] = {&x, &y, &z, &p};
    for (int c = 0; c < 4; ++c)
    {
        m_Data[c * 4 + 0] = columns[c]->x;
        m_Data[c * 4 + 1] = columns[c]->y;
        m_Data[c * 4 + 2] = columns[c]->z;
        m_Data[c * 4 + 3] = 0.0f;
    }
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::FromMatrix3x3(const Matrix3x3f& m)
{
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
        Get(3, c) = 0.0f;
    }
    m_Data[12] = m_Data[13] = m_Data[14] = 0.0f;
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& p, const Quaternionf& q)
{
    QuaternionToMatrix4x4(q, *this);
    m_Data[12] = p.x;
    m_Data[13] = p.y;
    m_Data[14] = p.z;
    return *this;
}

// Scaling the rotation's columns gives rotation * scale, so a point is scaled first, then rotated,
// then moved. The position is written last and is therefore not scaled.
Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& p, const Quaternionf& q, const Vector3f& s)
{
    QuaternionToMatrix4x4(q, *this);
    for (int r = 0; r < 4; ++r)
    {
        m_Data[r] *= s.x;
        m_Data[4 + r] *= s.y;
        m_Data[8 + r] *= s.z;
    }
    m_Data[12] = p.x;
    m_Data[13] = p.y;
    m_Data[14] = p.z;
    return *this;
}

// Conjugation inverts a unit quaternion. Translate multiplies on the right, so a point is first
// moved by -p and then rotated back, which undoes SetTR.
Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& p, const Quaternionf& q)
{
    QuaternionToMatrix4x4(Conjugate(q), *this);
    return Translate(-p);
}

// Converts half the vertical field of view to radians: 90 degrees gives pi / 4 and a cotangent of
// 1. Aspect 2 then makes element 0 equal 0.5.
Matrix4x4f& Matrix4x4f::SetPerspective(float fovYDegrees, float aspect, float zNear, float zFar)
{
    const float halfAngle = ((fovYDegrees * 0.5f) / 360.0f) * 2.0f * 3.1415927f;
    const float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    SetPerspectiveFromCotangent(cotangent, zNear, zFar);
    m_Data[0] = cotangent / aspect;
    return *this;
}

// Looks down -z, with w = -z, and maps the near plane to -1 and the far plane to 1. For zNear 1
// and zFar 3, elements 10 and 14 are -2 and -3: z = -1 gives (2 - 3) / 1 = -1, and z = -3 gives (6
// - 3) / 3 = 1.
Matrix4x4f& Matrix4x4f::SetPerspectiveFromCotangent(float cotangent, float zNear, float zFar)
{
    SetZero();
    m_Data[0] = cotangent;
    m_Data[5] = cotangent;
    m_Data[10] = (zNear + zFar) / (zNear - zFar);
    m_Data[11] = -1.0f;
    m_Data[14] = 2.0f * zNear * zFar / (zNear - zFar);
    return *this;
}

// Maps the box to -1..1 on each axis with w left at 1. For zNear 1 and zFar 3, elements 10 and 14
// are -1 and -2, so z = -1 gives -1 and z = -3 gives 1.
Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    m_Data[0] = 2.0f / (right - left);
    m_Data[5] = 2.0f / (top - bottom);
    m_Data[10] = -2.0f / (zFar - zNear);
    m_Data[12] = -(left + right) / (right - left);
    m_Data[13] = -(bottom + top) / (top - bottom);
    m_Data[14] = -(zNear + zFar) / (zFar - zNear);
    m_Data[15] = 1.0f;
    return *this;
}

// Takes top before bottom, the reverse of SetOrtho; swapping them negates elements 5 and 9.
Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar)
{
    SetZero();
    m_Data[0] = 2.0f * zNear / (right - left);
    m_Data[5] = 2.0f * zNear / (top - bottom);
    m_Data[8] = (left + right) / (right - left);
    m_Data[9] = (top + bottom) / (top - bottom);
    m_Data[10] = -(zNear + zFar) / (zFar - zNear);
    m_Data[11] = -1.0f;
    m_Data[14] = -(2.0f * zFar * zNear) / (zFar - zNear);
    return *this;
}

// Changes the depth range of a projection and keeps its field of view and off-centre shift.
// origNear must be the near distance the matrix was built with; the affine branch does not use it.
Matrix4x4f& Matrix4x4f::RebuildForDepthRange(float origNear, float newNear, float newFar)
{
    if (IsAffine())
    {
        m_Data[10] = -2.0f / (newFar - newNear);
        m_Data[14] = -(newNear + newFar) / (newFar - newNear);
        return *this;
    }
    // Undoes SetFrustum: width is right - left at the old near plane, and cx is right / width.
    // With element 0 equal to 1, element 8 equal to 0 and origNear 1, width is 2 and cx 0.5;
    // newNear 2 gives left -2 and right 2, so element 0 is again 4 / 4 = 1.
    const float width = 2.0f * origNear / m_Data[0];
    const float height = 2.0f * origNear / m_Data[5];
    const float cx = (m_Data[8] + 1.0f) * 0.5f;
    const float cy = (m_Data[9] + 1.0f) * 0.5f;
    const float k = newNear / origNear;
    return SetFrustum(k * width * (cx - 1.0f), k * width * cx, k * height * cy, k * height * (cy - 1.0f),
                      newNear, newFar);
}

// Multiplies by a scale on the right: columns 0 to 2 change and the translation stays.
Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    for (int r = 0; r < 4; ++r)
    {
        m_Data[r] *= s.x;
        m_Data[4 + r] *= s.y;
        m_Data[8 + r] *= s.z;
    }
    return *this;
}

// Moves along the matrix's own axes: after a scale of 2, t = (1, 0, 0) shifts the translation by
// 2. Only columns 0 to 2 are read and only column 3 changes, so no temporary is needed.
Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    for (int r = 0; r < 4; ++r)
        m_Data[12 + r] += m_Data[r] * t.x + m_Data[4 + r] * t.y + m_Data[8 + r] * t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& other)
{
    Matrix4x4f product;
    MultiplyMatrices4x4(*this, other, product);
    CopyMatrix4x4(product, *this);
    return *this;
}

Matrix4x4f& Matrix4x4f::TransposeInPlace()
{
    // Visits only the elements above the diagonal; going over all of them would swap each pair
    // back.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(Get(r, c), Get(c, r));
    return *this;
}

float Matrix4x4f::Determinant() const
{
    // Works in double so that the products of floats lose less when they cancel.
    double m[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = Get(r, c);
    // Cofactor expansion along the first row over 2x2 minors of the lower rows: the 24 terms.
    const double s0 = m[2][0] * m[3][1] - m[2][1] * m[3][0];
    // s0 to s5 pair columns 01, 02, 03, 12, 13 and 23 of the lower two rows; c0 to c3 below are
    // the 3x3 minors that leave out the column of their number.
    const double s1 = m[2][0] * m[3][2] - m[2][2] * m[3][0];
    const double s2 = m[2][0] * m[3][3] - m[2][3] * m[3][0];
    const double s3 = m[2][1] * m[3][2] - m[2][2] * m[3][1];
    const double s4 = m[2][1] * m[3][3] - m[2][3] * m[3][1];
    const double s5 = m[2][2] * m[3][3] - m[2][3] * m[3][2];
    const double c0 = m[1][1] * s5 - m[1][2] * s4 + m[1][3] * s3;
    const double c1 = m[1][0] * s5 - m[1][2] * s2 + m[1][3] * s1;
    const double c2 = m[1][0] * s4 - m[1][1] * s2 + m[1][3] * s0;
    const double c3 = m[1][0] * s3 - m[1][1] * s1 + m[1][2] * s0;
    return static_cast<float>(m[0][0] * c0 - m[0][1] * c1 + m[0][2] * c2 - m[0][3] * c3);
}

// Answers 0 for axes of unit length, 1 for uniform scale and 2 for non-uniform scale. A scale of
// (2, 2, 2) gives 1, (1, 1, 2) gives 2. Lengths alone are compared, so shear and mirroring go
// unnoticed.
int Matrix4x4f::ClassifyAxisScale(float eps) const
{
    const float l0 = SqrMagnitude(GetAxisX());
    const float l1 = SqrMagnitude(GetAxisY());
    const float l2 = SqrMagnitude(GetAxisZ());
    const float lo = std::min(std::min(l0, l1), l2);
    const float hi = std::max(std::max(l0, l1), l2);
    // Here eps bounds the squared lengths; in the last test it bounds the ratio of the lengths
    // themselves.
    if (lo >= 1.0f - eps && hi <= 1.0f + eps)
        return 0;
    // Keeps a collapsed axis out of the division below.
    if (lo == 0.0f)
        return 2;
    return std::sqrt(hi) / std::sqrt(lo) < 1.0f + eps ? 1 : 2;
}

bool MatricesNearlyEqual4x4(const Matrix4x4f& a, const Matrix4x4f& b, float eps)
{
    // The tolerance is absolute and applies to each element. Written as a negated <= so that a NaN
    // makes the matrices unequal.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) <= eps))
            return false;
    return true;
}

// The input is copied to local storage before out is touched, so both may be the same matrix, as
// Matrix3x3f::Invert relies on.
bool InvertMatrix4x4Full(const Matrix4x4f& in, Matrix4x4f& out)
{
    // Gauss-Jordan on the rows augmented with the identity, partial pivoting.
    float storage[4][8];
    // Pivoting swaps these pointers instead of moving eight floats per row.
    float* rows[4];
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            storage[r][c] = in.Get(r, c);
            storage[r][4 + c] = r == c ? 1.0f : 0.0f;
        }
        rows[r] = storage[r];
    }

    for (int col = 0; col < 4; ++col)
    {
        // One pass from the bottom up carries the largest remaining entry of the column to the
        // pivot row.
        for (int r = 3; r > col; --r)
            if (std::fabs(rows[r][col]) > std::fabs(rows[r - 1][col]))
                std::swap(rows[r], rows[r - 1]);
        // Only an exactly zero pivot counts as singular, so a nearly singular matrix still
        // succeeds, with very large elements.
        if (rows[col][col] == 0.0f)
        {
            out.SetZero();
            return false;
        }
        for (int r = col + 1; r < 4; ++r)
        {
            const float factor = rows[r][col] / rows[col][col];
            // Starts right of the pivot column: the entries below the pivot would become 0 but are
            // never read again.
            for (int k = col + 1; k < 8; ++k)
                rows[r][k] -= factor * rows[col][k];
        }
    }

    // Back substitution from the last row up. Each row must be scaled before it is subtracted from
    // those above, and only the right half, which becomes the inverse, needs updating.
    for (int col = 3; col >= 0; --col)
    {
        const float scale = 1.0f / rows[col][col];
        for (int k = 4; k < 8; ++k)
            rows[col][k] *= scale;
        for (int r = 0; r < col; ++r)
        {
            const float factor = rows[r][col];
            for (int k = 4; k < 8; ++k)
                rows[r][k] -= factor * rows[col][k];
        }
    }

    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.Get(r, c) = rows[r][4 + c];
    return true;
}

// Inverts the 3x3 part by cofactors and derives the translation from it. The last row of the input
// is never read, so the result is right only when that row is 0, 0, 0, 1.
bool InvertAffineMatrix4x4(const Matrix4x4f& in, Matrix4x4f& out)
{
    const float a00 = in.Get(0, 0), a01 = in.Get(0, 1), a02 = in.Get(0, 2);
    const float a10 = in.Get(1, 0), a11 = in.Get(1, 1), a12 = in.Get(1, 2);
    const float a20 = in.Get(2, 0), a21 = in.Get(2, 1), a22 = in.Get(2, 2);

    // Positive and negative terms summed apart to keep the cancellation in one place.
    float positive = 0.0f;
    float negative = 0.0f;
    const float added[3] = {a00 * a11 * a22, a01 * a12 * a20, a02 * a10 * a21};
    for (float term : added)
    {
        if (term >= 0.0f)
            positive += term;
        else
            negative += term;
    }
    const float subtracted[3] = {a02 * a11 * a20, a01 * a10 * a22, a00 * a12 * a21};
    for (float term : subtracted)
    {
        if (term > 0.0f)
            negative -= term;
        else
            positive -= term;
    }
    const float det = positive + negative;

    // Squaring drops the sign, so the limit is a determinant of about 3.2e-13 either way. A
    // uniform scale of 1e-4 has determinant 1e-12 and passes; 5e-5 gives 1.25e-13 and fails.
    if (static_cast<double>(det) * static_cast<double>(det) < 1e-25)
    {
        out.SetZero();
        return false;
    }

    const float i00 = (a11 * a22 - a12 * a21) / det;
    const float i01 = -(a01 * a22 - a02 * a21) / det;
    const float i02 = (a01 * a12 - a02 * a11) / det;
    const float i10 = -(a10 * a22 - a12 * a20) / det;
    const float i11 = (a00 * a22 - a02 * a20) / det;
    const float i12 = -(a00 * a12 - a02 * a10) / det;
    const float i20 = (a10 * a21 - a11 * a20) / det;
    const float i21 = -(a00 * a21 - a01 * a20) / det;
    const float i22 = (a00 * a11 - a01 * a10) / det;

    // Read before the first write to out, which may be the same matrix as in.
    const float tx = in.Get(0, 3), ty = in.Get(1, 3), tz = in.Get(2, 3);

    out.Get(0, 0) = i00;
    out.Get(0, 1) = i01;
    out.Get(0, 2) = i02;
    out.Get(1, 0) = i10;
    out.Get(1, 1) = i11;
    out.Get(1, 2) = i12;
    out.Get(2, 0) = i20;
    out.Get(2, 1) = i21;
    out.Get(2, 2) = i22;
    // The inverse of R * p + t is R^-1 * p - R^-1 * t, hence the negated product.
    out.Get(0, 3) = -(i00 * tx + i01 * ty + i02 * tz);
    out.Get(1, 3) = -(i10 * tx + i11 * ty + i12 * tz);
    out.Get(2, 3) = -(i20 * tx + i21 * ty + i22 * tz);
    out.Get(3, 0) = 0.0f;
    out.Get(3, 1) = 0.0f;
    out.Get(3, 2) = 0.0f;
    out.Get(3, 3) = 1.0f;
    return true;
}

// Takes both last rows as 0, 0, 0, 1 without reading them, so a projection needs the full
// multiply. The local result lets out be either input.
void MultiplyAffineMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    Matrix4x4f result;
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            result.Get(i, j) =
                a.Get(i, 0) * b.Get(0, j) + a.Get(i, 1) * b.Get(1, j) + a.Get(i, 2) * b.Get(2, j);
        // The translation of b goes through the 3x3 part of a before the translation of a is
        // added.
        result.Get(i, 3) =
            a.Get(i, 3) + a.Get(i, 0) * b.Get(0, 3) + a.Get(i, 1) * b.Get(1, 3) + a.Get(i, 2) * b.Get(2, 3);
    }
    result.Get(3, 0) = result.Get(3, 1) = result.Get(3, 2) = 0.0f;
    result.Get(3, 3) = 1.0f;
    out = result;
}

namespace
{
// Strides are in bytes, so the vectors may sit inside larger vertices; the bytes between them are
// not written.
template <bool kTranslate>
void TransformArray(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride,
                    size_t count)
{
    const unsigned char* src = static_cast<const unsigned char*>(in);
    unsigned char* dst = static_cast<unsigned char*>(out);
    for (size_t i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        Vector3f v;
        // Copying through locals allows unaligned data, and transforming in place when both
        // strides are equal.
        std::memcpy(&v, src, sizeof(v));
        const Vector3f r = kTranslate ? m.MultiplyPoint3(v) : m.MultiplyVector3(v);
        std::memcpy(dst, &r, sizeof(r));
    }
}
} // namespace

void TransformPointArrayAffine(const Matrix4x4f& m, const void* in, size_t inStride, void* out,
                               size_t outStride, size_t count)
{
    TransformArray<true>(m, in, inStride, out, outStride, count);
}

void TransformDirectionArray3x3(const Matrix4x4f& m, const void* in, size_t inStride, void* out,
                                size_t outStride, size_t count)
{
    TransformArray<false>(m, in, inStride, out, outStride, count);
}
