#pragma once

#include "Runtime/Core/Math/Random.h"

#include <cstdint>

// One step of all four lanes, inline: the shape kernels draw several words per group.
inline void ShapeRandomStep(XorShiftRandom4& r, uint32_t out[4])
{
    for (int k = 0; k < 4; ++k)
    {
        const uint32_t t = r.x[k] ^ (r.x[k] << 11);
        r.x[k] = r.y[k];
        r.y[k] = r.z[k];
        r.z[k] = r.w[k];
        r.w[k] = r.w[k] ^ (r.w[k] >> 19) ^ t ^ (t >> 8);
        out[k] = r.w[k];
    }
}

inline void ShapeRandomFloats(XorShiftRandom4& r, float out[4])
{
    uint32_t w[4];
    ShapeRandomStep(r, w);
    for (int k = 0; k < 4; ++k)
        out[k] = XorShiftRandom::ToFloat01(w[k]);
}
