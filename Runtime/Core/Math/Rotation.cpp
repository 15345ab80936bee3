/*
 * Converts rotations between quaternions, matrices, Euler angles and direction vectors, and
 * interpolates them. The from-to and look routines first build a 3x3 matrix and then share
 * Matrix3x3ToQuaternion, which normalises its result. Matrices are column-major and angles are in
 * radians. Where a direction is shorter than 0.00001, the from-to, look and vector slerp routines
 * take a fallback instead of dividing by its length.
 */
#include "Runtime/Core/Math/Rotation.h"

#include "Runtime/Core/Math/Matrix4x4.h"

#include <algorithm>
#include <cmath>

namespace
{
// Shared by both matrix sizes: stride is the distance between columns, 3 or 4 floats. The formulas
// assume a unit q; any other length gives a matrix that is not a pure rotation.
void QuaternionToRotation(const Quaternionf& q, float m00[], int stride)
{
    // m00[stride * c + r] is element (r, c).
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    // A quarter turn about Z, q = (0, 0, 0.7071, 0.7071), gives a first column of about (0, 1, 0),
    // so +X goes to +Y.
    m00[0] = 1.0f - 2.0f * (y * y + z * z);
    m00[1] = 2.0f * (x * y + w * z);
    m00[2] = 2.0f * (x * z - w * y);
    m00[stride + 0] = 2.0f * (x * y - w * z);
    m00[stride + 1] = 1.0f - 2.0f * (x * x + z * z);
    m00[stride + 2] = 2.0f * (y * z + w * x);
    m00[2 * stride + 0] = 2.0f * (x * z + w * y);
    m00[2 * stride + 1] = 2.0f * (y * z - w * x);
    m00[2 * stride + 2] = 1.0f - 2.0f * (x * x + y * y);
}

// asin in double precision, the argument clamped, rounded to float.
float SafeAsin(float v)
{
    // Rounding can push a sine slightly past 1, where asin would return NaN.
    return static_cast<float>(std::asin(std::clamp(static_cast<double>(v), -1.0, 1.0)));
}
} // namespace

void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out)
{
    QuaternionToRotation(q, out.m_Data, 3);
}

void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out)
{
    QuaternionToRotation(q, out.m_Data, 4);
    // The stride of 4 skipped the last element of each column, so the bottom row and the
    // translation are filled in here.
    out.m_Data[3] = out.m_Data[7] = out.m_Data[11] = 0.0f;
    out.m_Data[12] = out.m_Data[13] = out.m_Data[14] = 0.0f;
    out.m_Data[15] = 1.0f;
}

void Matrix3x3ToQuaternion(const float m[9], Quaternionf& q)
{
    auto at = [m](int r, int c) { return m[3 * c + r]; };
    const float trace = at(0, 0) + at(1, 1) + at(2, 2);
    // For a rotation the trace is 4w^2 - 1, so a positive trace means |w| > 0.5 and the division
    // by s is well conditioned. Identity has trace 3: s = 2, w = 1.
    if (trace > 0.0f)
    {
        float s = std::sqrt(trace + 1.0f);
        q.w = 0.5f * s;
        s = 0.5f / s;
        q.x = (at(2, 1) - at(1, 2)) * s;
        q.y = (at(0, 2) - at(2, 0)) * s;
        q.z = (at(1, 0) - at(0, 1)) * s;
    }
    else
    {
        // With w small, the largest diagonal element picks the largest of x, y and z to divide by.
        // A half turn about Y has diagonal (-1, 1, -1): i = 1, s = 2, so y = 1 and w = 0.
        static const int next[3] = {1, 2, 0};
        int i = at(1, 1) > at(0, 0) ? 1 : 0;
        if (at(2, 2) > at(i, i))
            i = 2;
        const int j = next[i];
        const int k = next[j];
        float s = std::sqrt(at(i, i) - at(j, j) - at(k, k) + 1.0f);
        q[i] = 0.5f * s;
        s = 0.5f / s;
        q.w = (at(k, j) - at(j, k)) * s;
        q[j] = (at(j, i) + at(i, j)) * s;
        q[k] = (at(k, i) + at(i, k)) * s;
    }
    // Takes out the length error left by a matrix that is not exactly orthonormal.
    q = Normalize(q);
}

void Matrix4x4RotationToQuaternion(const Matrix4x4f& m, Quaternionf& q)
{
    Matrix3x3f rotation;
    // Matrix3x3ToQuaternion reads columns three floats apart, so the 4x4 matrix has to be repacked
    // first.
    rotation.FromMatrix3x4Padded(m);
    Matrix3x3ToQuaternion(rotation.m_Data, q);
}

// Builds one half-angle quaternion per axis and multiplies them with the first-applied axis
// rightmost: kOrderZXY turns about Z, then X, then Y. An unknown order gives identity.
Quaternionf EulerToQuaternion(const Vector3f& e, int order)
{
    const Quaternionf qx(std::sin(e.x * 0.5f), 0.0f, 0.0f, std::cos(e.x * 0.5f));
    const Quaternionf qy(0.0f, std::sin(e.y * 0.5f), 0.0f, std::cos(e.y * 0.5f));
    const Quaternionf qz(0.0f, 0.0f, std::sin(e.z * 0.5f), std::cos(e.z * 0.5f));
    switch (order)
    {
    case kOrderXYZ:
        return (qz * qy) * qx;
    case kOrderXZY:
        return (qy * qz) * qx;
    case kOrderYZX:
        return (qx * qz) * qy;
    case kOrderYXZ:
        return (qz * qx) * qy;
    case kOrderZXY:
        return (qy * qx) * qz;
    case kOrderZYX:
        return (qx * qy) * qz;
    default:
        return Quaternionf::Identity();
    }
}

// Reads the angles back from elements of the matrix q stands for, so each case must mirror the
// product in EulerToQuaternion. The middle angle comes from an arcsine, the outer two from
// arctangents. An unknown order gives zeros.
Vector3f QuaternionToEuler(const Quaternionf& q, int order)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float xx = x * x, xy = x * y, xz = x * z, xw = x * w;
    const float yy = y * y, yz = y * z, yw = y * w;
    const float zz = z * z, zw = z * w, ww = w * w;

    // g is half the sine of the middle angle; NaN also takes the gimbal-lock branch.
    auto locked = [](float g) { return !(std::fabs(g) < 0.499999f); };
    // When locked, the outer two axes coincide and only their combined turn is defined. The
    // first-applied angle then stays at this 0 and the last-applied one carries the whole turn.
    // The limit on g is a sine of 0.999998, about 0.11 degrees from a right angle.
    Vector3f r(0.0f, 0.0f, 0.0f);
    float g;
    switch (order)
    {
    case kOrderXYZ:
        g = xz - yw;
        r.y = -SafeAsin(2.0f * g);
        if (locked(g))
            r.z = std::atan2((xz - yw) * (xw - yz) + (yz + xw) * (xz + yw),
                             (yz + xw) * (xw - yz) - (xz - yw) * (xz + yw));
        else
        {
            r.x = std::atan2(2.0f * (yz + xw), ww - xx - yy + zz);
            r.z = std::atan2(2.0f * (xy + zw), ww + xx - yy - zz);
        }
        break;
    case kOrderXZY:
        g = xy + zw;
        r.z = SafeAsin(2.0f * g);
        if (locked(g))
            r.y = std::atan2((xy + zw) * (yz + xw) + (xw - yz) * (xy - zw),
                             (xw - yz) * (yz + xw) - (xy + zw) * (xy - zw));
        else
        {
            r.x = std::atan2(2.0f * (xw - yz), ww - xx + yy - zz);
            r.y = std::atan2(2.0f * (yw - xz), ww + xx - yy - zz);
        }
        break;
    case kOrderYZX:
        g = xy - zw;
        r.z = -SafeAsin(2.0f * g);
        if (locked(g))
            r.x = std::atan2((xy - zw) * (yw - xz) + (xz + yw) * (xy + zw),
                             (xz + yw) * (yw - xz) - (xy - zw) * (xy + zw));
        else
        {
            r.x = std::atan2(2.0f * (yz + xw), ww - xx + yy - zz);
            r.y = std::atan2(2.0f * (xz + yw), ww + xx - yy - zz);
        }
        break;
    case kOrderYXZ:
        g = yz + xw;
        r.x = SafeAsin(2.0f * g);
        if (locked(g))
            r.z = std::atan2((yz + xw) * (xz + yw) + (yw - xz) * (yz - xw),
                             (yw - xz) * (xz + yw) - (yz + xw) * (yz - xw));
        else
        {
            r.y = std::atan2(2.0f * (yw - xz), ww - xx - yy + zz);
            r.z = std::atan2(2.0f * (zw - xy), ww - xx + yy - zz);
        }
        break;
    case kOrderZXY:
        // For a quarter turn about X, xw is 0.5, so g = -0.5, r.x is a right angle and the locked
        // branch yields r.y = 0.
        g = yz - xw;
        r.x = -SafeAsin(2.0f * g);
        if (locked(g))
            r.y = std::atan2((xy + zw) * (yz + xw) + (xw - yz) * (xy - zw),
                             (xw - yz) * (yz + xw) - (xy + zw) * (xy - zw));
        else
        {
            r.y = std::atan2(2.0f * (xz + yw), ww - xx - yy + zz);
            r.z = std::atan2(2.0f * (xy + zw), ww - xx + yy - zz);
        }
        break;
    case kOrderZYX:
        g = xz + yw;
        r.y = SafeAsin(2.0f * g);
        if (locked(g))
            r.x = std::atan2((xz + yw) * (xy + zw) + (zw - xy) * (xz - yw),
                             (zw - xy) * (xy + zw) - (xz + yw) * (xz - yw));
        else
        {
            r.x = std::atan2(2.0f * (xw - yz), ww - xx - yy + zz);
            r.z = std::atan2(2.0f * (zw - xy), ww + xx - yy - zz);
        }
        break;
    default:
        break;
    }
    return r;
}

Quaternionf FromToRotationQuaternion(const Vector3f& from, const Vector3f& to)
{
    const float fromLength = Magnitude(from);
    const float toLength = Magnitude(to);
    if (fromLength < 0.00001f || toLength < 0.00001f)
        return Quaternionf::Identity();
    Matrix3x3f m;
    m.SetFromToRotation(from / fromLength, to / toLength);
    Quaternionf q;
    Matrix3x3ToQuaternion(m.m_Data, q);
    return q;
}

bool LookRotationToMatrix3x3(const Vector3f& view, const Vector3f& up, Matrix3x3f& out)
{
    const float viewLength = Magnitude(view);
    if (viewLength < 0.00001f)
    {
        out.SetIdentity();
        return false;
    }
    const Vector3f z = view / viewLength;
    Vector3f x = Cross(up, z);
    const float xLength = Magnitude(x);
    // The length is |up| times the sine of the angle to view, so a tiny up fails here just as a
    // parallel one does.
    if (xLength < 0.00001f)
    {
        out.SetIdentity();
        return false;
    }
    x = x / xLength;
    // z and x are already unit and perpendicular, so y needs no normalising. View +Z with up +Y
    // gives the identity axes.
    const Vector3f y = Cross(z, x);
    // Unlike the two failures above, this one leaves out untouched.
    if (std::fabs(Dot(y, y) - 1.0f) > 0.000001f)
        return false;
    const Vector3f* columns[3] = {&x, &y, &z};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out.Get(r, c) = (*columns[c])[r];
    return true;
}

bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf& q)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix3x3(view, up, m))
        return false;
    Matrix3x3ToQuaternion(m.m_Data, q);
    return true;
}

Quaternionf QuaternionSlerp(const Quaternionf& a, const Quaternionf& bIn, float t)
{
    Quaternionf b = bIn;
    float d = Dot(a, b);
    // q and -q are the same rotation; flipping one makes the blend take the shorter arc.
    if (d < 0.0f)
    {
        b = -b;
        d = -d;
    }
    // The limit corresponds to rotations about 36 degrees apart. For rotations 90 degrees apart, d
    // = 0.7071 and t = 0.5 weights both ends by 0.541. Unit inputs are assumed, as this branch
    // does not normalise.
    if (d < 0.95f)
    {
        const float angle = std::acos(d);
        return (a * std::sin((1.0f - t) * angle) + b * std::sin(t * angle)) / std::sin(angle);
    }
    // Nearly parallel: normalised linear interpolation avoids dividing by a tiny sine.
    return Normalize(a + (b - a) * t);
}

float QuaternionAngleBetween(const Quaternionf& a, const Quaternionf& b)
{
    // For unit inputs the dot product is the cosine of half the angle. The absolute value treats q
    // and -q alike, keeping the result within 0..pi, and the cap stops rounding from making acos
    // return NaN.
    return 2.0f * std::acos(std::min(std::fabs(Dot(a, b)), 1.0f));
}

// Turns the direction at a constant rate while the length changes linearly: lengths 2 and 4 give 3
// at t = 0.5.
Vector3f Vector3Slerp(const Vector3f& from, const Vector3f& to, float t)
{
    const float fromLength = Magnitude(from);
    const float toLength = Magnitude(to);
    if (fromLength < 0.00001f || toLength < 0.00001f)
        return from * (1.0f - t) + to * t;

    const float c = Dot(from, to) / (fromLength * toLength);
    // The cross product nearly vanishes here and would give no usable axis.
    if (c > 0.99999f)
        return from * (1.0f - t) + to * t;

    const Vector3f u = from / fromLength;
    Matrix3x3f rotation;
    // Opposite vectors leave the plane of rotation open, so any perpendicular axis serves for the
    // half turn.
    if (c < -0.99999f)
        rotation.SetAxisAngle(AnyPerpendicularVector(u), t * 3.1415927f);
    else
    {
        const Vector3f axis = Cross(from, to);
        rotation.SetAxisAngle(axis / Magnitude(axis), std::acos(c) * t);
    }
    return rotation.MultiplyVector3(u) * ((1.0f - t) * fromLength + t * toLength);
}

Vector3f AnyPerpendicularVector(const Vector3f& v)
{
    // Dropping the component that may dominate would risk a tiny divisor. For a unit v, either
    // branch divides by at least about 0.707: (0, 0, 1) gives (0, -1, 0), and (1, 0, 0) gives (0,
    // 1, 0).
    if (std::fabs(v.z) > 0.70710677f)
        return Vector3f(0.0f, -v.z, v.y) / std::sqrt(v.y * v.y + v.z * v.z);
    return Vector3f(-v.y, v.x, 0.0f) / std::sqrt(v.x * v.x + v.y * v.y);
}

Vector3f NormalizeByLargestComponent(const Vector3f& v, float& inverseLength)
{
    Vector3f c = v;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(c[i]) <= 0.00001f)
            c[i] = 0.0f;

    const float ax = std::fabs(c.x), ay = std::fabs(c.y), az = std::fabs(c.z);
    int largest;
    if (ax >= ay && ax >= az)
        largest = 0;
    else if (ay >= az)
        largest = 1;
    else
        largest = 2;

    const float m = std::fabs(c[largest]);
    // Nothing survived the cut-off; the zero inverseLength lets a caller tell this fallback from a
    // real +Y direction.
    if (m == 0.0f)
    {
        inverseLength = 0.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }

    const int i1 = (largest + 1) % 3;
    const int i2 = (largest + 2) % 3;
    const float a = c[i1] / m;
    const float b = c[i2] / m;
    // With the largest component divided out, the sum under the root lies between 1 and 3, so it
    // cannot overflow or vanish.
    const double da = a, db = b;
    const float r = static_cast<float>(1.0 / std::sqrt(da * da + db * db + 1.0));
    Vector3f result;
    // Dividing by the absolute value m kept the signs of a and b, but this component's sign must
    // be restored. For (3, 0, -4): m = 4, a = 0.75, r = 0.8, giving (0.6, 0, -0.8) and
    // inverseLength 0.2.
    result[largest] = c[largest] < 0.0f ? -r : r;
    result[i1] = a * r;
    result[i2] = b * r;
    inverseLength = r / m;
    return result;
}
