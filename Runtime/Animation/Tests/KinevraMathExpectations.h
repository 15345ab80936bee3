#pragma once

#include "Runtime/Animation/Kinevra/Constants/Math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kinevra_test
{
constexpr float kMathTolerance = 1e-5f;

// Component-wise to float precision; withW false skips the fourth component of a float3 slot.
template <typename V>
void ExpectNear(const V& a, const V& b, bool withW = true)
{
    EXPECT_NEAR(a.x, b.x, kMathTolerance);
    EXPECT_NEAR(a.y, b.y, kMathTolerance);
    EXPECT_NEAR(a.z, b.z, kMathTolerance);
    if (withW)
        EXPECT_NEAR(a.w, b.w, kMathTolerance);
}

// The rotation by angle (radians) about the unit axis (x, y, z).
inline kinevra::float4 AxisAngle(float x, float y, float z, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return kinevra::float4(x * s, y * s, z * s, std::cos(angle * 0.5f));
}

// One rotation, whichever of its two quaternions each side holds.
inline void ExpectSameRotation(const kinevra::float4& a, const kinevra::float4& b, float tolerance = 1e-5f)
{
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    EXPECT_NEAR(dot < 0 ? -dot : dot, 1.0f, tolerance)
        << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", " << b.y << ", "
        << b.z << ", " << b.w << ")";
}
} // namespace kinevra_test
