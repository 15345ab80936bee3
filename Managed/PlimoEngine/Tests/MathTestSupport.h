#pragma once

#include "Platform/Brenic/Runtime.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

// Bit-exact float checks of the math value types: the same bit pattern, or NaN on both sides.
namespace PlimoEngineTesting
{
inline const float kNaN = std::numeric_limits<float>::quiet_NaN();
inline const float kInf = std::numeric_limits<float>::infinity();

inline testing::AssertionResult SameFloat(float actual, float expected)
{
    if ((std::isnan(actual) && std::isnan(expected)) ||
        std::bit_cast<uint32_t>(actual) == std::bit_cast<uint32_t>(expected))
        return testing::AssertionSuccess();
    char text[128];
    std::snprintf(text, sizeof text, "%.9g (0x%08x) where %.9g (0x%08x) was expected", actual,
                  std::bit_cast<uint32_t>(actual), expected, std::bit_cast<uint32_t>(expected));
    return testing::AssertionFailure() << text;
}

template <typename V>
testing::AssertionResult SameVector3(const V& actual, float x, float y, float z)
{
    testing::AssertionResult r = SameFloat(actual.x, x);
    if (r)
        r = SameFloat(actual.y, y);
    if (r)
        r = SameFloat(actual.z, z);
    return r;
}

template <typename V>
testing::AssertionResult SameVector4(const V& actual, float x, float y, float z, float w)
{
    testing::AssertionResult r = SameVector3(actual, x, y, z);
    if (r)
        r = SameFloat(actual.w, w);
    return r;
}

// A value boxed as the runtime would box it for Equals or ToString.
template <typename T>
brenic::Ref<System::Object> Boxed(const T& value)
{
    return brenic::Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<T>(), &value));
}
} // namespace PlimoEngineTesting
