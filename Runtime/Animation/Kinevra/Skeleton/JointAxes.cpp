/*
 * Converts a joint's local rotation to three values and back. Reading strips the pre and post
 * rotations of the joint's axes, splits the rest according to the axes type and divides by the
 * limits. Writing builds a rotation from the triple and puts the pre and post rotations back.
 * Except for Euler axes, both directions work on half-angle tangents, where a quaternion is its x,
 * y, z divided by w.
 */
#include "Runtime/Animation/Kinevra/Skeleton/JointAxes.h"

#include "Runtime/Animation/Kinevra/Math/FastMath.h"
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"

#include <cmath>

namespace kinevra
{
using namespace math;

namespace
{
constexpr float kTinyW = 1e-6f;
constexpr float kGimbalLimit = 0.99999595f;
constexpr float kHalfAngleLimit = 1.5707954f;

// Keeps the division by w finite near a half turn. With x = 1 and w = 0 the tangent becomes 1e6,
// and twice its arctangent is just short of pi. The replacement is positive whatever the sign of
// w.
inline float SafeW(float w)
{
    return std::fabs(w) < kTinyW ? kTinyW : w;
}

// Looks at the sign bit alone: the size of sign does not matter, and a negative zero flips the
// value.
inline float SignedBy(float value, float sign)
{
    return std::signbit(sign) ? -value : value;
}

// Limit units back to angles; a zero limit on the value's side pins the component.
inline float Project(float v, float mn, float mx)
{
    // The negative side is scaled by -mn, which keeps the sign: v = -1 with mn = -0.5 gives -0.5.
    // A limit lying on the other side of zero lets v through unscaled.
    if (v < 0.0f)
        return mn < 0.0f ? v * -mn : (mn > 0.0f ? v : 0.0f);
    return mx > 0.0f ? v * mx : (mx < 0.0f ? v : 0.0f);
}

// Undoes Project: -0.25 with mn = -0.5 gives -0.5. Nothing is clamped, so an angle past its limit
// yields more than one unit. A zero limit returns 0 rather than dividing by it.
inline float Unproject(float v, float mn, float mx)
{
    if (v < 0.0f)
        return mn < 0.0f ? v / -mn : (mn > 0.0f ? v : 0.0f);
    return mx > 0.0f ? v / mx : (mx < 0.0f ? v : 0.0f);
}

// Into (-pi, pi], halved and kept just inside +-pi/2 so its tangent stays finite.
inline float WrappedHalfAngle(float u)
{
    const float twoPi = 2.0f * kPi;
    // For u = 3pi/2, a is 5pi/2; taking off one full turn and pi leaves -pi/2, so the result is
    // -pi/4.
    const float a = std::fabs(u) + kPi;
    float w = (a - std::trunc(a / twoPi) * twoPi) - kPi;
    w = std::signbit(u) ? -w : w;
    float h = w * 0.5f;
    h = h < -kHalfAngleLimit ? -kHalfAngleLimit : (h > kHalfAngleLimit ? kHalfAngleLimit : h);
    return h;
}

float4 EulerToDof(const float4& p)
{
    // For a unit quaternion s is minus the sine of the y angle. A turn of 60 degrees about y has y
    // = 0.5 and w = 0.866, so s = -0.866 and beta = atan(0.866 / 0.5), again 60 degrees.
    const float s = 2.0f * (p.x * p.z - p.w * p.y);
    if (s * s < kGimbalLimit)
    {
        const float alpha =
            FastAtan2(2.0f * (p.y * p.z + p.w * p.x), p.w * p.w + p.z * p.z - p.x * p.x - p.y * p.y);
        const float beta = -FastAtan(s / std::sqrt(1.0f - s * s));
        const float gamma =
            FastAtan2(2.0f * (p.x * p.y + p.w * p.z), p.w * p.w + p.x * p.x - p.y * p.y - p.z * p.z);
        return float4(alpha, beta, gamma, 0);
    }
    // Gimbal lock: the whole twist goes on x.
    const float clamped = s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s);
    // Exactly one in size is handled apart, because the square root would be zero and the division
    // would fail.
    const float beta =
        clamped >= 1.0f
            ? -kHalfPi
            : (clamped <= -1.0f ? kHalfPi : -FastAtan(clamped / std::sqrt(1.0f - clamped * clamped)));
    const float zx = 2.0f * p.z * p.x, zw = 2.0f * p.z * p.w, yw = 2.0f * p.y * p.w, xy = 2.0f * p.x * p.y;
    const float alpha = FastAtan2(2.0f * (zx * zw + yw * xy), yw * yw + zw * zw - zx * zx - xy * xy);
    return float4(alpha, beta, 0, 0);
}

float4 EulerToRotation(const float4& v)
{
    const float hx = v.x * 0.5f, hy = v.y * 0.5f, hz = v.z * 0.5f;
    const float sx = FastSin(hx), cx = FastCos(hx);
    const float sy = FastSin(hy), cy = FastCos(hy);
    const float sz = FastSin(hz), cz = FastCos(hz);
    const float4& a = kEulerSignTable[0];
    const float4& b = kEulerSignTable[1];
    return float4(a.x * sx * cy * cz + b.x * cx * sy * sz, a.y * sx * cy * sz + b.y * cx * sy * cz,
                  a.z * cx * cy * sz + b.z * sx * sy * cz, a.w * cx * cy * cz + b.w * sx * sy * sz);
}
} // namespace

float4 RotationToDof(const Skeleton& skeleton, const SkeletonPose& pose, int32_t node)
{
    const float4& q = pose.m_X[node].q;
    const int32_t axesId = skeleton.m_Node[node].m_AxesId;
    if (axesId == -1)
    {
        // A turn of 90 degrees about x has x = w = 0.707 and gives 1; DofToRotation normalises (1,
        // 0, 0, 1) and gets 0.707 back.
        const float w = SafeW(q.w);
        return float4(q.x / w, q.y / w, q.z / w, 0);
    }
    const Axes& axes = skeleton.m_AxesArray[axesId];
    // The exact reverse of the last step of DofToRotation, so both must change together.
    const float4 p = Normalize(Mul(Mul(Conj(axes.m_PreQ), q), axes.m_PostQ));
    float4 v;
    if (axes.m_Type == kAxesEulerAngles)
        v = EulerToDof(p);
    else
    {
        const float w = SafeW(p.w);
        const float x = p.x / w, y = p.y / w, z = p.z / w;
        float a = x, b = y, c = z;
        // Solves the products in DofToRotation for b and c. With a = 1, b = 0.5 and c = 0 that
        // function makes y = 0.5 and z = -0.5; here k = 0.5 gives back b = 0.5 and c = 0. The
        // divisor is at least 1.
        if (axes.m_Type == kAxesSwingAfterRoll)
        {
            const float k = 1.0f / (1.0f + x * x);
            b = (y - z * x) * k;
            c = (z + y * x) * k;
        }
        else if (axes.m_Type == kAxesRollAfterSwing)
        {
            const float k = 1.0f / (1.0f + x * x);
            b = (y + z * x) * k;
            c = (z - y * x) * k;
        }
        v = float4(2.0f * std::atan(SignedBy(a, axes.m_Sgn.x)), 2.0f * std::atan(SignedBy(b, axes.m_Sgn.y)),
                   2.0f * std::atan(SignedBy(c, axes.m_Sgn.z)), 0);
    }
    const Limit& limit = axes.m_Limit;
    return float4(Unproject(v.x, limit.m_Min.x, limit.m_Max.x), Unproject(v.y, limit.m_Min.y, limit.m_Max.y),
                  Unproject(v.z, limit.m_Min.z, limit.m_Max.z), 0);
}

void DofToRotation(const Skeleton& skeleton, SkeletonPose& pose, const float4& dof, int32_t node)
{
    const int32_t axesId = skeleton.m_Node[node].m_AxesId;
    if (axesId == -1)
    {
        pose.m_X[node].q = Normalize(float4(dof.x, dof.y, dof.z, 1));
        return;
    }
    const Axes& axes = skeleton.m_AxesArray[axesId];
    float4 q;
    if (axes.m_Type == kAxesEulerAngles)
        q = EulerToRotation(dof);
    else
    {
        const Limit& limit = axes.m_Limit;
        const float a =
            SignedBy(std::tan(WrappedHalfAngle(Project(dof.x, limit.m_Min.x, limit.m_Max.x))), axes.m_Sgn.x);
        const float b =
            SignedBy(std::tan(WrappedHalfAngle(Project(dof.y, limit.m_Min.y, limit.m_Max.y))), axes.m_Sgn.y);
        const float c =
            SignedBy(std::tan(WrappedHalfAngle(Project(dof.z, limit.m_Min.z, limit.m_Max.z))), axes.m_Sgn.z);
        float x = a, y = b, z = c;
        // The product of a roll (a, 0, 0, 1) and a swing (0, b, c, 1): the cross terms change sign
        // with the order of the factors. w stays 1 because the swing has no x part.
        if (axes.m_Type == kAxesSwingAfterRoll)
        {
            y = b + a * c;
            z = c - a * b;
        }
        else if (axes.m_Type == kAxesRollAfterSwing)
        {
            y = b - a * c;
            z = c + a * b;
        }
        q = Normalize(float4(x, y, z, 1));
    }
    pose.m_X[node].q = Normalize(Mul(Mul(axes.m_PreQ, q), Conj(axes.m_PostQ)));
}
} // namespace kinevra
