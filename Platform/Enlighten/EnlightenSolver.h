#pragma once

#include <cstdint>

// The pieces of the kit's radiosity solve that systems and probe sets share: direct light from the
// light records, the sky as second-order spherical harmonics, and their evaluation. Irradiance is in
// the engine's units (a white light of colour 1 facing a surface gives 1), so a surface's exitant light
// is its albedo times what reaches it.
namespace Enlighten
{
struct InputLightFalloffTable;
struct StoredLight;
struct StoredEnvironment;

constexpr int32_t kFalloffSampleCount = 13;
// Distance over range of each falloff sample, nearest last.
extern const float kFalloffSampleDistances[kFalloffSampleCount];

// The table's attenuation at distance over range t: 1 at the light, 0 at its range, the samples
// between, linear in t. A light without a table is not attenuated within its range.
float EvaluateFalloff(const InputLightFalloffTable* table, float t);

// Adds the light reaching a point of the given unit normal (N.L, falloff, spot cone; nothing occludes).
void AddDirectLight(const StoredLight& light, const float position[3], const float normal[3], float rgb[3]);

constexpr int32_t kShFloats = 27;
// Coefficients such that EvaluateIrradiance gives, per channel, the irradiance the radiance makes.
// Channel-major, nine per channel: constant, y, z, x, xy, yz, 3z^2 - 1, xz, x^2 - y^2.
void ClearSH(float sh[kShFloats]);
// Radiance rgb arriving from the unit direction over the solid angle.
void AddRadianceToSH(float sh[kShFloats], const float direction[3], const float rgb[3], float solidAngle);
// The environment's six faces of radiance, each texel weighted by the solid angle it covers.
void AddEnvironmentToSH(float sh[kShFloats], const StoredEnvironment& environment, float weight);
void EvaluateIrradiance(const float sh[kShFloats], const float normal[3], float rgb[3]);
} // namespace Enlighten
