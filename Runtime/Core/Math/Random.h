#pragma once

#include "Runtime/Core/Math/Vector3.h"

#include <bit>
#include <cstdint>

// xorshift128 on four 32-bit words, seeded with the Mersenne-Twister initialisation multiplier. The same
// seed gives the same sequence on every platform.
struct XorShiftRandom
{
    uint32_t x, y, z, w;

    void Seed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }

    uint32_t Next()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    // [0, 1], both ends reachable.
    float NextFloat01() { return ToFloat01(Next()); }

    // Inline: particle loops turn several draws per particle into floats. The low 23 bits times the float
    // nearest 1 / 8388607, so that 0x7FFFFF maps to exactly 1.
    static float ToFloat01(uint32_t value)
    {
        return static_cast<float>(value & 0x7FFFFFu) * std::bit_cast<float>(0x34000001u);
    }
};

// Four generators side by side (lane k in element k), each stepping as XorShiftRandom.
struct XorShiftRandom4
{
    uint32_t x[4], y[4], z[4], w[4];

    // Lane k is seeded with seed + 367 k.
    void Seed(uint32_t seed);
    void Next(uint32_t out[4]);
};

// The process-wide generator behind the scripting interface, seeded from the clock at start; main thread
// only.
XorShiftRandom& GetGlobalRandom();

// t min + (1 - t) max with t from NextFloat01.
float RandomRangeFloat(XorShiftRandom& random, float min, float max);
// [min, max) when min < max, (max, min] when min > max, min without a step when equal.
int32_t RandomRangeInt(XorShiftRandom& random, int32_t min, int32_t max);
// Uniform in the unit ball.
Vector3f RandomInsideUnitSphere(XorShiftRandom& random);

// The scripting interface's forms, on the global generator.
inline float RandomRangeFloat(float min, float max)
{
    return RandomRangeFloat(GetGlobalRandom(), min, max);
}
inline int32_t RandomRangeInt(int32_t min, int32_t max)
{
    return RandomRangeInt(GetGlobalRandom(), min, max);
}
inline Vector3f RandomInsideUnitSphere()
{
    return RandomInsideUnitSphere(GetGlobalRandom());
}
