/*
 * Works out the drawn size of particles from their birth size. UpdateParticleSizes runs the size
 * module first, then size by speed, then noise, and tells each later stage whether an earlier one
 * has written scaledSize. Both UpdateSizes methods share one shape: for each axis, pick the
 * curve's variant, walk the particles in groups of up to four, and multiply the source size by the
 * curve value. Neither does anything when the buffer has no scaled sizes or holds no particles.
 */
#include "Runtime/Particles/Modules/SizeModule.h"

#include "Runtime/Particles/Curves/ModuleRandom.h"
#include "Runtime/Particles/Modules/ParticleModuleSupport.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/Modules/ParticleVectorCurves.h"
#include "Runtime/Particles/Modules/SizeBySpeedModule.h"
#include "Runtime/Particles/System/ParticleBuffer.h"

#include <cmath>

namespace
{
// The axes a size setting writes: x alone without 3D sizes; with them x, y and z, from one curve unless
// the axes are separate. Body gets the axis's curve, source and destination arrays.
template <class Body>
void ForEachSizeAxis(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, bool separateAxes,
                     ParticleBuffer& b, const ParticleVectorArrays& source, Body&& body)
{
    body(x, source.x.data(), b.scaledSize.x.data());
    if (!b.Has3DSize())
        return;
    body(separateAxes ? y : x, source.y.data(), b.scaledSize.y.data());
    body(separateAxes ? z : x, source.z.data(), b.scaledSize.z.data());
}

// Gives each particle of the group a random number from its seed and the module's salt. The axis
// plays no part, so x, y and z of one particle share the same blend between their curves.
template <class Lanes>
void GroupBlends(const uint32_t* seeds, size_t i, Lanes lanes, uint32_t salt, float out[4])
{
    uint32_t group[4];
    GroupSeeds(seeds, i, lanes, group);
    ModuleRandom01x4(group, salt, out);
}
} // namespace

void SizeModule::UpdateSizes(ParticleBuffer& b, size_t count) const
{
    if (!b.HasScaledSize() || count == 0)
        return;
    const float* age = b.agePercent.data();
    const uint32_t* seeds = b.particleSeed.data();
    ForEachSizeAxis(curve, y, z, separateAxes, b, b.birthSize,
                    [&](const MinMaxCurve& axis, const float* from, float* to) {
                        // The curve's variant is settled once per axis, outside the particle loop,
                        // so the loop itself has no mode to test.
                        DispatchModuleCurve(axis, [&](const auto& variant) {
                            ForEachParticleGroup(0, count, [&](size_t i, auto lanes) {
                                float t[4], r[4], v[4];
                                GroupTimes(age, i, lanes, t);
                                GroupBlends(seeds, i, lanes, kSizeModuleSalt, r);
                                variant.Evaluate4(t, r, v);
                                // The test is written so that NaN gives 0 as well as negative
                                // factors. A birth size of 2 becomes 3 with a factor of 1.5 and 0
                                // with -0.5.
                                for (size_t k = 0; k < lanes; ++k)
                                    to[i + k] = from[i + k] * (v[k] > 0.0f ? v[k] : 0.0f);
                            });
                        });
                    });
}

void SizeBySpeedModule::UpdateSizes(ParticleBuffer& b, size_t count, bool sizeWritten) const
{
    if (!b.HasScaledSize() || count == 0)
        return;
    // Equal speeds would make the scale infinite: they map as the consistency check would leave them.
    Vector2f mapped = range;
    // A range of 5 to 5 becomes 4.999 to 5, which has a width to divide by.
    if (mapped.x == mapped.y)
        mapped.x = mapped.y - 0.001f;
    float scale, offset;
    ComputeRangeScaleOffset(mapped, scale, offset);
    const float* vx = b.velocity.x.data();
    const float* vy = b.velocity.y.data();
    const float* vz = b.velocity.z.data();
    const float* mx = b.moduleVelocity.x.data();
    const float* my = b.moduleVelocity.y.data();
    const float* mz = b.moduleVelocity.z.data();
    const uint32_t* seeds = b.particleSeed.data();
    // After the size module the source and destination are the same arrays. That works because
    // each element is read just before it is overwritten and no other element depends on it.
    // Without the size module the source must be birthSize, or the factor would compound on the
    // previous step's result.
    ForEachSizeAxis(curve, y, z, separateAxes, b, sizeWritten ? b.scaledSize : b.birthSize,
                    [&](const MinMaxCurve& axis, const float* from, float* to) {
                        DispatchModuleCurve(axis, [&](const auto& variant) {
                            ForEachParticleGroup(0, count, [&](size_t i, auto lanes) {
                                // Zeroed because a group may have fewer than four lanes while
                                // Evaluate4 takes all four times.
                                float t[4] = {}, r[4], v[4];
                                for (size_t k = 0; k < lanes; ++k)
                                {
                                    const size_t j = i + k;
                                    // Speed counts the particle's own velocity and what modules
                                    // add: (3, 0, 0) and (0, 4, 0) give 5.
                                    const float sx = vx[j] + mx[j], sy = vy[j] + my[j], sz = vz[j] + mz[j];
                                    t[k] = SpeedCurveTime(std::sqrt(sx * sx + sy * sy + sz * sz), scale, offset);
                                }
                                GroupBlends(seeds, i, lanes, kSizeBySpeedModuleSalt, r);
                                variant.Evaluate4(t, r, v);
                                for (size_t k = 0; k < lanes; ++k)
                                    to[i + k] = from[i + k] * (v[k] > 0.0f ? v[k] : 0.0f);
                            });
                        });
                    });
}

void UpdateParticleSizes(const ParticleSystemModules& modules, ParticleBuffer& b)
{
    const size_t count = b.GetParticleCount();
    if (modules.size.enabled)
        modules.size.UpdateSizes(b, count);
    if (modules.sizeBySpeed.enabled)
        modules.sizeBySpeed.UpdateSizes(b, count, modules.size.enabled);
    // Noise comes last and needs to know whether either module has already written scaledSize this
    // step.
    if (modules.noise.enabled)
        modules.noise.ApplySize(b, modules.size.enabled || modules.sizeBySpeed.enabled, 0, count);
}
