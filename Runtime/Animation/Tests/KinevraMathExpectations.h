#pragma once

#include "Runtime/Animation/Kinevra/Constants/Math.h"

#include <gtest/gtest.h>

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
} // namespace kinevra_test
