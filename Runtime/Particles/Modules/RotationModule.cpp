/*
 * Adds rotation to particles from two sets of curves, one read at a particle's age and one at its
 * speed. The two Update methods add into the angular velocity of a range of particles, while the
 * closed form adds straight into the rotation of the whole buffer. Each follows the same path:
 * choose the rows to write, prepare the row's curve, then walk the particles in groups of at most
 * four lanes. Direction and curve blend come from the particle's seed, so nothing is stored
 * between calls and a particle draws the same values again.
 */
#include "Runtime/Particles/Modules/RotationModule.h"

#include "Runtime/Particles/Curves/ModuleRandom.h"
#include "Runtime/Particles/Modules/ParticleModuleSupport.h"
#include "Runtime/Particles/Modules/ParticleVectorCurves.h"
#include "Runtime/Particles/Modules/RotationBySpeedModule.h"
#include "Runtime/Particles/System/ParticleBuffer.h"

#include <cmath>

namespace
{
// The rows a rotation setting writes: z alone, or x, y and z with separate axes.
template <class Body>
void ForEachRotationRow(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, bool separateAxes,
                        ParticleVectorArrays& arrays, Body&& body)
{
    if (separateAxes)
    {
        body(x, arrays.x.data());
        body(y, arrays.y.data());
    }
    body(z, arrays.z.data());
}

// Both rotation modules draw the direction from one offset, so a particle turns the same way in both.
template <class Lanes>
void GroupSignsAndBlends(const uint32_t* seeds, size_t i, Lanes lanes, float flip, uint32_t salt, float sign[4],
                         float blend[4])
{
    uint32_t group[4];
    GroupSeeds(seeds, i, lanes, group);
    float u[4];
    ModuleRandom01x4(group, kStartRotationSignSalt, u);
    // A draw equal to flip counts as flipped: with flip 0.25, draws of 0.2 and 0.25 give -1 and
    // 0.6 gives +1.
    for (int k = 0; k < 4; ++k)
        sign[k] = u[k] > flip ? 1.0f : -1.0f;
    // The blend takes the caller's salt, so it can differ between the modules while the sign stays
    // shared.
    ModuleRandom01x4(group, salt, blend);
}
} // namespace

void RotationModule::Update(ParticleBuffer& b, float flip, size_t first, size_t end) const
{
    if (!b.HasAngularVelocity() || first >= end)
        return;
    // Without 3D rotation in the buffer the x and y curves are ignored and only z is written.
    const bool axes = separateAxes && b.Has3DRotation();
    const float* age = b.agePercent.data();
    const uint32_t* seeds = b.particleSeed.data();
    ForEachRotationRow(x, y, curve, axes, b.angularVelocity, [&](const MinMaxCurve& row, float* out) {
        // The curve's kind is settled once per row, outside the particle loop. Each row repeats
        // the same draws, so a particle's axes share one sign and one blend.
        DispatchModuleCurve(row, [&](const auto& variant) {
            ForEachParticleGroup(first, end, [&](size_t i, auto lanes) {
                float t[4], s[4], r[4], v[4];
                GroupTimes(age, i, lanes, t);
                GroupSignsAndBlends(seeds, i, lanes, flip, kRotationModuleSalt, s, r);
                variant.Evaluate4(t, r, v);
                for (size_t k = 0; k < lanes; ++k)
                    out[i + k] += s[k] * v[k];
            });
        });
    });
}

// Calling this twice adds the turn twice, because it accumulates into the rotation.
void RotationModule::AddRotationSinceBirth(ParticleBuffer& b, float flip) const
{
    const size_t count = b.GetParticleCount();
    if (count == 0)
        return;
    const bool axes = separateAxes && b.Has3DRotation();
    const float* age = b.agePercent.data();
    const float* inverseLifetime = b.invStartLifetime.data();
    const uint32_t* seeds = b.particleSeed.data();
    ForEachRotationRow(x, y, curve, axes, b.rotation, [&](const MinMaxCurve& row, float* out) {
        const MinMaxCurveIntegral integral(row, row.GetMode(), row.IsOptimized());
        ForEachParticleGroup(0, count, [&](size_t i, auto lanes) {
            float t[4], s[4], r[4], v[4];
            GroupTimes(age, i, lanes, t);
            GroupSignsAndBlends(seeds, i, lanes, flip, kRotationModuleSalt, s, r);
            integral.Evaluate4(t, r, v);
            // The integral runs over normalised age, so dividing by the inverse lifetime brings it
            // to seconds. A constant 0.7853982 half way through a 4 second life gives 0.3926991 /
            // 0.25 = 1.5707963 radians.
            for (size_t k = 0; k < lanes; ++k)
                out[i + k] += s[k] * v[k] / inverseLifetime[i + k];
        });
    });
}

void RotationBySpeedModule::Update(ParticleBuffer& b, float flip, size_t first, size_t end) const
{
    if (!b.HasAngularVelocity() || first >= end)
        return;
    // Equal speeds would make the scale infinite: they map as validation would leave them. The stored
    // range stays as set.
    Vector2f mapped = range;
    if (mapped.y == mapped.x)
        mapped.y = mapped.x + 0.001f;
    float scale, offset;
    ComputeRangeScaleOffset(mapped, scale, offset);
    const bool axes = separateAxes && b.Has3DRotation();
    const float* vx = b.velocity.x.data();
    const float* vy = b.velocity.y.data();
    const float* vz = b.velocity.z.data();
    const float* mx = b.moduleVelocity.x.data();
    const float* my = b.moduleVelocity.y.data();
    const float* mz = b.moduleVelocity.z.data();
    const uint32_t* seeds = b.particleSeed.data();
    ForEachRotationRow(x, y, curve, axes, b.angularVelocity, [&](const MinMaxCurve& row, float* out) {
        DispatchModuleCurve(row, [&](const auto& variant) {
            ForEachParticleGroup(first, end, [&](size_t i, auto lanes) {
                // Evaluate4 takes four times even when the group has fewer lanes, so the unused
                // ones start at zero.
                float t[4] = {}, s[4], r[4], v[4];
                for (size_t k = 0; k < lanes; ++k)
                {
                    const size_t j = i + k;
                    const float sx = vx[j] + mx[j], sy = vy[j] + my[j], sz = vz[j] + mz[j];
                    t[k] = SpeedCurveTime(std::sqrt(sx * sx + sy * sy + sz * sz), scale, offset);
                }
                GroupSignsAndBlends(seeds, i, lanes, flip, kRotationBySpeedModuleSalt, s, r);
                variant.Evaluate4(t, r, v);
                for (size_t k = 0; k < lanes; ++k)
                    out[i + k] += s[k] * v[k];
            });
        });
    });
}
