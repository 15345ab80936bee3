#pragma once

#include "Runtime/SceneGraph/GameObjects/Component.h"

#include <cmath>
#include <cstdint>
#include <limits>

class Transform;

namespace audiosource
{
// Limited to minimum..maximum; NaN becomes the minimum.
template <typename T>
T Clamped(T value, T minimum, T maximum)
{
    if (!(value >= minimum))
        return minimum;
    return value > maximum ? maximum : value;
}

// Seconds times a rate as a sample count, saturated: negative and NaN give 0, what does not fit the
// largest count.
inline uint64_t SecondsToSamples(double seconds, double rate)
{
    const double samples = seconds * rate;
    if (!(samples > 0.0))
        return 0;
    if (samples >= 18446744073709551616.0)
        return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(samples);
}

inline uint64_t SaturatingAdd(uint64_t a, uint64_t b)
{
    return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

// The game object's transform, null for a component without one.
Transform* TransformOf(const Component& component);
} // namespace audiosource
