/*
 * Lights surfaces for the solve in two ways. AddDirectLight turns a light record into light at a
 * point, multiplying N.L by the falloff and, for spots, by the cone factor. Sky and other distant
 * radiance goes through 27 coefficients: a caller clears them, adds radiance by direction or a
 * whole environment, then evaluates them for a normal. Projection and evaluation share one set of
 * polynomials, so a change of their order or scale affects both. No state is kept between calls.
 */
#include "Platform/Enlighten/EnlightenSolver.h"

#include "Platform/Enlighten/EnlightenLights.h"
#include "Platform/Enlighten/EnlightenUpdateManager.h"

#include <algorithm>
#include <cmath>

namespace Enlighten
{
// Strictly falling, as EvaluateFalloff needs: it stops at the first entry not above t, and equal
// neighbours would make it divide by zero.
const float kFalloffSampleDistances[kFalloffSampleCount] = {
    0.68138516f, 0.5345225f,  0.44320264f, 0.37796447f, 0.32732683f, 0.2857143f, 0.25f,
    0.2182179f,  0.18898223f, 0.1611646f,  0.13363062f, 0.10482848f, 0.071428575f};

namespace
{
constexpr float kPi = 3.14159265358979f;

float Dot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

float Length(const float v[3])
{
    return std::sqrt(Dot(v, v));
}

// The basis as plain polynomials, in coefficient order.
void Polynomials(const float d[3], float p[9])
{
    // p[6] is the harmonic only on the unit sphere, so d must come in normalised.
    const float x = d[0], y = d[1], z = d[2];
    p[0] = 1.0f;
    p[1] = y;
    p[2] = z;
    p[3] = x;
    p[4] = x * y;
    p[5] = y * z;
    p[6] = 3.0f * z * z - 1.0f;
    p[7] = x * z;
    p[8] = x * x - y * y;
}

// Squared normalisation of each real harmonic times its band's cosine convolution over pi.
constexpr float kProjection[9] = {
    0.0795774715f,                                                                 // 1 / 4pi
    0.238732415f * 2.0f / 3.0f, 0.238732415f * 2.0f / 3.0f, 0.238732415f * 2.0f / 3.0f, // 3 / 4pi
    1.19366207f * 0.25f,        1.19366207f * 0.25f,                                // 15 / 4pi
    0.0994718394f * 0.25f,                                                          // 5 / 16pi
    1.19366207f * 0.25f,        0.298415518f * 0.25f};                              // 15 / 16pi

// View axes of the six faces (right, up, forward); a face looks along -forward.
constexpr float kFaceAxes[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

float SpotFactor(const Spotlight& spot, const float towardsLight[3])
{
    float axis[3] = {spot.direction[0], spot.direction[1], spot.direction[2]};
    const float length = Length(axis);
    if (length <= 0.0f)
        return 0.0f;
    // The axis points away from the light and towardsLight points to it; the minus makes the
    // cosine 1 for a point straight ahead.
    const float cosine = -Dot(towardsLight, axis) / length;
    const float outer = std::cos(spot.spotAngle * 0.5f);
    const float inner = std::cos(spot.innerConeAngle * 0.5f);
    // An inner cone as wide as the outer gives a hard edge, which also keeps the division below
    // from a zero or negative width.
    if (inner <= outer)
        return cosine >= outer ? 1.0f : 0.0f;
    // With a spotAngle of 90 degrees and an inner angle of 0, outer is 0.707 and inner 1; a cosine
    // of 0.85 then gives 0.143 / 0.293, about 0.49.
    return std::clamp((cosine - outer) / (inner - outer), 0.0f, 1.0f);
}
} // namespace

float EvaluateFalloff(const InputLightFalloffTable* table, float t)
{
    // Written as a negation so that a NaN distance also gives no light.
    if (!(t < 1.0f))
        return 0.0f;
    if (table == nullptr)
        return 1.0f;
    // Keeps t within the last segment, which ends at 0, so the loop finds a segment for it.
    t = std::max(t, 0.0f);
    // Samples run from far to near; the ends are 0 at the range and 1 at the light.
    float farT = 1.0f, farValue = 0.0f;
    for (int32_t i = 0; i <= kFalloffSampleCount; ++i)
    {
        const float nearT = i < kFalloffSampleCount ? kFalloffSampleDistances[i] : 0.0f;
        const float nearValue = i < kFalloffSampleCount ? table->samples[i] : 1.0f;
        if (t >= nearT)
        {
            // For t = 0.6 the segment is 0.534 to 0.681 and f is about 0.45, so the result is 55%
            // of the second sample and 45% of the first, times the scale.
            const float f = (t - nearT) / (farT - nearT);
            return (nearValue + (farValue - nearValue) * f) * table->scale;
        }
        farT = nearT;
        farValue = nearValue;
    }
    return table->scale;
}

void AddDirectLight(const StoredLight& light, const float position[3], const float normal[3], float rgb[3])
{
    float towardsLight[3];
    float attenuation = 1.0f;
    const float* colour = nullptr;
    if (light.type == kLightDirectional)
    {
        const float* forward = light.directional.direction;
        const float length = Length(forward);
        if (length <= 0.0f)
            return;
        for (int i = 0; i < 3; ++i)
            towardsLight[i] = -forward[i] / length;
        colour = light.directional.colour;
    }
    else
    {
        // A type that is neither directional nor spot is read as a point light.
        const bool spot = light.type == kLightSpot;
        const float* at = spot ? light.spot.position : light.point.position;
        const float range = spot ? light.spot.range : light.point.range;
        float offset[3] = {at[0] - position[0], at[1] - position[1], at[2] - position[2]};
        const float distance = Length(offset);
        // A point exactly at the light has no direction to normalise, and a zero, negative or NaN
        // range has no usable ratio.
        if (distance <= 0.0f || !(range > 0.0f))
            return;
        for (int i = 0; i < 3; ++i)
            towardsLight[i] = offset[i] / distance;
        attenuation = EvaluateFalloff(spot ? light.spot.falloff : light.point.falloff, distance / range);
        if (spot)
            attenuation *= SpotFactor(light.spot, towardsLight);
        colour = spot ? light.spot.colour : light.point.colour;
    }
    const float facing = Dot(normal, towardsLight) * attenuation;
    // Surfaces facing away add nothing; the negated test drops NaN too.
    if (!(facing > 0.0f))
        return;
    for (int i = 0; i < 3; ++i)
        rgb[i] += colour[i] * facing;
}

void ClearSH(float sh[kShFloats])
{
    std::fill(sh, sh + kShFloats, 0.0f);
}

void AddRadianceToSH(float sh[kShFloats], const float direction[3], const float rgb[3], float solidAngle)
{
    float p[9];
    Polynomials(direction, p);
    // Radiance 1 from the whole sphere sums to 4pi times 1 / 4pi = 1 in the constant term while
    // the other terms cancel, which keeps the result in the engine's units.
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 9; ++k)
            sh[c * 9 + k] += rgb[c] * solidAngle * kProjection[k] * p[k];
}

void AddEnvironmentToSH(float sh[kShFloats], const StoredEnvironment& environment, float weight)
{
    const uint32_t r = environment.resolution;
    if (environment.values == nullptr || r == 0 || weight == 0.0f)
        return;
    // The texels' solid angles, summed to the whole sphere so that a uniform sky projects exactly.
    float total = 0.0f;
    // All six faces have the same layout, so one face is summed and counted six times.
    for (uint32_t row = 0; row < r; ++row)
        for (uint32_t col = 0; col < r; ++col)
        {
            const float s = 2.0f * (float(col) + 0.5f) / float(r) - 1.0f;
            const float t = 2.0f * (float(row) + 0.5f) / float(r) - 1.0f;
            total += 6.0f / std::pow(1.0f + s * s + t * t, 1.5f);
        }
    // At resolution 2 every s and t is 0.5 or -0.5, total is about 13.06 and each of the 24 texels
    // gets 0.5236 steradians, 4pi together at weight 1.
    const float scale = weight * 4.0f * kPi / total;
    const float* texel = environment.values;
    for (int face = 0; face < 6; ++face)
    {
        const float(&axes)[3][3] = kFaceAxes[face];
        for (uint32_t row = 0; row < r; ++row)
            for (uint32_t col = 0; col < r; ++col, texel += 4)
            {
                const float s = 2.0f * (float(col) + 0.5f) / float(r) - 1.0f;
                const float t = 2.0f * (float(row) + 0.5f) / float(r) - 1.0f;
                float d[3];
                // For the first face this gives (1, -t, -s), so its centre looks along +x.
                for (int i = 0; i < 3; ++i)
                    d[i] = -axes[2][i] + s * axes[0][i] + t * axes[1][i];
                const float length = Length(d);
                for (float& v : d)
                    v /= length;
                // Only three of the texel's four floats are used. Results are added to sh, so the
                // caller clears it first.
                AddRadianceToSH(sh, d, texel, scale / std::pow(1.0f + s * s + t * t, 1.5f));
            }
    }
}

void EvaluateIrradiance(const float sh[kShFloats], const float normal[3], float rgb[3])
{
    float p[9];
    Polynomials(normal, p);
    for (int c = 0; c < 3; ++c)
    {
        float sum = 0.0f;
        for (int k = 0; k < 9; ++k)
            sum += sh[c * 9 + k] * p[k];
        // Second order rings below zero on the dark side of a bright sky.
        rgb[c] = std::max(sum, 0.0f);
    }
}
} // namespace Enlighten
