/*
 * Steps xorshift generators, keeps one clock-seeded generator for the process, and shapes raw
 * 32-bit draws into floats, integers and points in a ball. The shaping functions advance the
 * generator they are given, so the number and order of their draws decide what a seed reproduces.
 */
#include "Runtime/Core/Math/Random.h"

#include <cmath>
#include <ctime>

void XorShiftRandom4::Seed(uint32_t seed)
{
    for (uint32_t k = 0; k < 4; ++k)
    {
        XorShiftRandom lane;
        // Seed 10 gives lanes 10, 377, 744 and 1111; the unsigned sum wraps harmlessly.
        lane.Seed(seed + 367u * k);
        x[k] = lane.x;
        y[k] = lane.y;
        z[k] = lane.z;
        w[k] = lane.w;
    }
}

void XorShiftRandom4::Next(uint32_t out[4])
{
    for (int k = 0; k < 4; ++k)
    {
        const uint32_t t = x[k] ^ (x[k] << 11);
        x[k] = y[k];
        y[k] = z[k];
        z[k] = w[k];
        w[k] = w[k] ^ (w[k] >> 19) ^ t ^ (t >> 8);
        out[k] = w[k];
    }
}

namespace
{
XorShiftRandom& GlobalRandomStorage()
{
    // A function-local static is built on first use, so a static initialiser elsewhere that runs
    // earlier still gets a seeded generator.
    static XorShiftRandom random = []
    {
        XorShiftRandom r;
        r.Seed(static_cast<uint32_t>(time(nullptr)));
        return r;
    }();
    return random;
}

// Seeds the global generator at program start, before any engine code asks for it.
struct SeedGlobalRandomAtStart
{
    SeedGlobalRandomAtStart() { GlobalRandomStorage(); }
} s_SeedGlobalRandomAtStart;
} // namespace

XorShiftRandom& GetGlobalRandom()
{
    return GlobalRandomStorage();
}

float RandomRangeFloat(XorShiftRandom& random, float min, float max)
{
    const float t = random.NextFloat01();
    // t weights min, so a draw of 0 gives max: for 2..10, t = 0.25 gives 8.
    return t * min + (1.0f - t) * max;
}

int32_t RandomRangeInt(XorShiftRandom& random, int32_t min, int32_t max)
{
    // Also keeps the modulo below from dividing by zero.
    if (min == max)
        return min;
    const uint32_t r = random.Next();
    if (min < max)
    {
        // Unsigned subtraction holds spans that overflow int32_t. For min -3 and max 4 the range
        // is 7, and r = 16 gives -3 + 2 = -1.
        const uint32_t range = static_cast<uint32_t>(max) - static_cast<uint32_t>(min);
        return static_cast<int32_t>(static_cast<uint32_t>(min) + r % range);
    }
    // Counts down from min: 5 and 2 give 5, 4 or 3.
    const uint32_t range = static_cast<uint32_t>(min) - static_cast<uint32_t>(max);
    return static_cast<int32_t>(static_cast<uint32_t>(min) - r % range);
}

Vector3f RandomInsideUnitSphere(XorShiftRandom& random)
{
    const float u1 = random.NextFloat01();
    const float u2 = random.NextFloat01();
    const float u3 = random.NextFloat01();
    const float z = 1.0f - 2.0f * u1;
    const float angle = u2 * 0.0f + (1.0f - u2) * 6.2831855f;
    // Volume grows with the cube of the radius, so the cube root keeps points from crowding the
    // centre.
    const float radius = std::pow(u3, 0.33333334f);
    const float rho = std::sqrt(1.0f - z * z);
    return Vector3f(radius * rho * std::cos(angle), radius * rho * std::sin(angle), radius * z);
}
