#pragma once

#include "Runtime/Core/Math/Vector3.h"

#include <cmath>

// A unit vector even for tiny or huge inputs: components within 1e-5 of 0 are dropped and the rest are
// scaled by the largest before the length is taken. Gives 1 / length of v in inverseLength; a vector with
// nothing left gives (0, 1, 0) and 0.
inline Vector3f RobustNormalize(const Vector3f& v, float& inverseLength)
{
    const float e = 1e-5f;
    Vector3f c(std::fabs(v.x) <= e ? 0.0f : v.x, std::fabs(v.y) <= e ? 0.0f : v.y, std::fabs(v.z) <= e ? 0.0f : v.z);
    const float largest = std::fmax(std::fabs(c.x), std::fmax(std::fabs(c.y), std::fabs(c.z)));
    if (largest == 0.0f)
    {
        inverseLength = 0.0f;
        return Vector3f(0, 1, 0);
    }
    c = c / largest;
    const float length = Magnitude(c);
    inverseLength = 1.0f / (length * largest);
    return c / length;
}
