#pragma once

#include "Runtime/Core/Math/Random.h"

#include <bit>
#include <cstdint>

// Per-particle random numbers: a module setting adds its salt to the particle's birth seed and takes the
// draws of a generator seeded with the sum, so a particle keeps its choice for its whole life without
// storing it.

enum ModuleRandomSalt : uint32_t
{
    kSizeModuleSalt = 0x8D2C8431u,
    kSizeBySpeedModuleSalt = 0xF3857F6Fu,
    kVelocityModuleSalt = 0xE0FBD834u,
    kUVModuleStartFrameSalt = 0x56B3DBB0u,
    kUVModuleFrameOverTimeSalt = 0x13740583u,
    kUVModuleRandomRowSalt = 0xAF502044u,
    kTrailModuleLifetimeSalt = 0x34BBAB1Bu,
    kTrailModuleRatioSalt = 0x8ABFF360u,
    kStartRotationSignSalt = 0xFF2BB1A4u,
    kGravityModifierSalt = 0xE2B7C3C3u,
    kStartSpeedSalt = 0x96AA4DE3u,
    kInheritVelocitySalt = 3401255u,
    kForceModuleSalt = 306581307u,
    kClampVelocityModuleSalt = 322376503u,
    kRotationModuleSalt = 0x6AED452Eu,
    kRotationBySpeedModuleSalt = 0xDEC4AEA1u,
    kColorModuleSalt = 0x591BC05Cu,
    kColorBySpeedModuleSalt = 0x40EB95E4u,
    kLightsRangeSalt = 0xAAA0982Au,
    kLightsIntensitySalt = 0x5B5B290Au,
    kNoiseStrengthSalt = 1054653076u,
    kNoisePositionSalt = 3078415258u,
    kNoiseRotationSalt = 2838228427u,
    kNoiseSizeSalt = 946354863u,
    kCustomDataVectorSalt = 0x73A7F7BBu,
    kCustomDataColorSalt = 0x73A7F7BAu,
    kTrailWidthSalt = uint32_t(-19123109),
    kTrailColorOverLifetimeSalt = 1494990940u,
    kTrailColorOverTrailSalt = 1827843104u,
};

// The first draw of XorShiftRandom seeded with x, without stepping a generator: its w word is
// 1790253981 x + 1900727103.
inline uint32_t ModuleRandomFirstDraw(uint32_t x)
{
    const uint32_t u = x ^ (x << 11);
    const uint32_t w = x * 1790253981u + 1900727103u;
    return w ^ (w >> 19) ^ u ^ (u >> 8);
}

// [0, 1], both ends reachable.
inline float ModuleRandom01(uint32_t seed, uint32_t salt)
{
    return XorShiftRandom::ToFloat01(ModuleRandomFirstDraw(seed + salt));
}

// The first three draws of the generator of seed + salt, as unit numbers: one per axis of a vector
// setting.
inline void ModuleRandom01x3(uint32_t seed, uint32_t salt, float out[3])
{
    XorShiftRandom random;
    random.Seed(seed + salt);
    for (int k = 0; k < 3; ++k)
        out[k] = random.NextFloat01();
}

// The same for four particles side by side, one lane each, so the lanes step together.
inline void ModuleRandom01x3x4(const uint32_t seeds[4], uint32_t salt, float first[4], float second[4],
                               float third[4])
{
    uint32_t x[4], y[4], z[4], w[4];
    for (int k = 0; k < 4; ++k)
    {
        x[k] = seeds[k] + salt;
        y[k] = x[k] * 1812433253u + 1u;
        z[k] = y[k] * 1812433253u + 1u;
        w[k] = z[k] * 1812433253u + 1u;
    }
    float* out[3] = {first, second, third};
    for (float* draw : out)
        for (int k = 0; k < 4; ++k)
        {
            const uint32_t t = x[k] ^ (x[k] << 11);
            x[k] = y[k];
            y[k] = z[k];
            z[k] = w[k];
            w[k] = w[k] ^ (w[k] >> 19) ^ t ^ (t >> 8);
            draw[k] = XorShiftRandom::ToFloat01(w[k]);
        }
}

inline void ModuleRandom01x4(const uint32_t seeds[4], uint32_t salt, float out[4])
{
    for (int k = 0; k < 4; ++k)
        out[k] = ModuleRandom01(seeds[k], salt);
}

// A module's own fourfold generator, lane k seeded with seed + 367 k.
typedef XorShiftRandom4 FourWayRandom;

inline void SeedFourWayRandom(FourWayRandom& random, uint32_t seed)
{
    random.Seed(seed);
}
