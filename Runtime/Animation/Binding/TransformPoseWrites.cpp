/*
 * Passes pose conversions and world pose writes on to TransformHierarchy, and turns quaternions
 * into Euler angles in radians. The angles rest on a polynomial arctangent for -1 to 1, which the
 * helpers around it extend to larger ratios, the full circle and the arcsine.
 */
#include "Runtime/Animation/Binding/TransformPoseWrites.h"

#include "Runtime/Core/Math/Matrix3x3.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float kHalfPi = 1.57079632679f;
constexpr float kPi = 3.14159265359f;
// Beyond this d^2 the pitch is within about 0.1 degree of a quarter turn.
constexpr float kGimbalThreshold = 0.9999959468841553f;

float SignOf(float v)
{
    return v < 0.0f ? -1.0f : 1.0f;
}

// -asin(d) as -atan(d / sqrt(1 - d^2)), so that |d| = 1 gives a quarter turn.
float NegatedArcSine(float d)
{
    // Rounding can push d * d just past 1; the clamp keeps the root real. A root of 0 then makes
    // the ratio infinite, which gives the quarter turn.
    const float root = std::sqrt(std::max(0.0f, 1.0f - d * d));
    const float ratio = root > 0.0f ? d / root : SignOf(d) * std::numeric_limits<float>::infinity();
    return -PolynomialAtan(ratio);
}
} // namespace

void InverseTransformThroughParents(const TransformHierarchy& hierarchy, uint32_t node, Vector3f& position,
                                    Quaternionf& rotation)
{
    TransformHierarchy::InverseTransformPositionAndRotation(hierarchy, node, position, rotation);
}

bool SetWorldPositionAndRotation(TransformHierarchy& hierarchy, uint32_t node, const Vector3f& position,
                                 const Quaternionf& rotation, const Vector4f scaleColumns[3])
{
    Matrix3x3f scale;
    for (int column = 0; column < 3; ++column)
    {
        scale.Get(0, column) = scaleColumns[column].x;
        scale.Get(1, column) = scaleColumns[column].y;
        scale.Get(2, column) = scaleColumns[column].z;
    }
    return TransformHierarchy::SetWorldTRSPreservingScale(hierarchy, node, position, rotation, scale);
}

float PolynomialAtan(float t)
{
    // Larger values go through the reciprocal, one level deep: t = 2 gives 1.5708 - atan(0.5),
    // about 1.1071.
    if (std::fabs(t) > 1.0f)
        return SignOf(t) * kHalfPi - PolynomialAtan(1.0f / t);
    const float t2 = t * t;
    return t *
           (0.99999946f +
            t2 * (-0.3332646f +
                  t2 * (0.19881524f + t2 * (-0.13487266f +
                                            t2 * (0.08387136f + t2 * (-0.037013143f + t2 * 0.007862508f))))));
}

float PolynomialAtan2(float y, float x)
{
    float ratio = 0.0f;
    if (x != 0.0f)
        ratio = std::fabs(y / x);
    else if (y != 0.0f)
        ratio = std::numeric_limits<float>::infinity();
    const float angle = PolynomialAtan(ratio);
    // The angle belongs to |y / x| and the signs pick the quadrant: y = 1, x = -1 gives pi - pi/4
    // = 3pi/4. Two zeros give 0.
    return SignOf(y) * (x >= 0.0f ? angle : kPi - angle);
}

Vector3f QuaternionToEulerXYZ(const Quaternionf& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float d = 2.0f * (x * z - y * w);
    if (d * d < kGimbalThreshold)
        return Vector3f(PolynomialAtan2(2.0f * (y * z + x * w), w * w - x * x - y * y + z * z),
                        NegatedArcSine(d),
                        PolynomialAtan2(2.0f * (x * y + z * w), w * w + x * x - y * y - z * z));
    // With the pitch near a quarter turn, the x and z angles turn about the same axis, so z is set
    // to 0 and x takes the whole turn.
    const float clamped = std::min(1.0f, std::max(-1.0f, d));
    const float yz = y * y + z * z;
    return Vector3f(PolynomialAtan2(8.0f * x * w * yz, 4.0f * (w * w - x * x) * yz), NegatedArcSine(clamped),
                    0.0f);
}
