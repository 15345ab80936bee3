/*
 * Limits the speed of a range of particles, either as a whole or per axis, and bleeds off the
 * excess over time. What is limited is the total velocity, the particle's own plus its module
 * velocity, and only the particle's own part is written back. Particles are handled in groups of
 * up to four, with limits sampled from curves at each one's age and random numbers derived from
 * its seed.
 */
#include "Runtime/Particles/Modules/ClampVelocityModule.h"

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Particles/Curves/MinMaxCurveEvaluation.h"
#include "Runtime/Particles/Modules/InitialModule.h"
#include "Runtime/Particles/Modules/ParticleModuleSupport.h"
#include "Runtime/Particles/Modules/ParticleVectorCurves.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"

#include <cmath>

namespace
{
// What is kept of the excess per 1/30 s. A dampen set above 1 through the bindings would raise a negative
// number to a fractional power, so the step takes it as 1 (and one below 0 as 0).
float KeptPerThirtieth(float dampen)
{
    // A dampen of 1 keeps 0, so a step of more than zero time removes the whole excess; 0 keeps 1
    // and removes nothing.
    return 1.0f - (dampen < 0.0f ? 0.0f : (dampen > 1.0f ? 1.0f : dampen));
}

// The part of the excess removed in a step of dt.
inline float DampingFraction(float kept, float dt)
{
    // The power makes the result independent of how time is cut up: with 0.8 kept, a step of 1/15
    // s keeps 0.8 squared, 0.64, and removes 0.36, the same as two steps of 1/30 s. A step of 0
    // removes nothing, even with kept at 0, as pow(0, 0) is 1.
    return 1.0f - std::pow(kept, 30.0f * dt);
}

// Calls body with the damping fraction as a function of the particle index: one power for a range that
// shares its delta time, else one per particle.
template <class Body>
void WithDampingFractions(float kept, ParticleDeltaTimes dt, size_t first, Body&& body)
{
    if (dt.perParticle == nullptr)
    {
        const float d = DampingFraction(kept, dt.all);
        body([d](size_t) { return d; });
    }
    else
    {
        const float* own = dt.perParticle;
        // The per-particle times begin at the range's first particle, while j counts from the
        // start of the buffer.
        body([kept, own, first](size_t j) { return DampingFraction(kept, own[j - first]); });
    }
}

inline float Pull(float value, float limit, float d)
{
    return value > limit ? value + (limit - value) * d : value;
}

// in and out must be different arrays, since each row reads all of in after earlier rows have been
// written.
void MultiplyInto(const Matrix3x3f& m, const float in[3], float out[3])
{
    for (int row = 0; row < 3; ++row)
        out[row] = m.Get(row, 0) * in[0] + m.Get(row, 1) * in[1] + m.Get(row, 2) * in[2];
}
} // namespace

void ClampVelocityModule::Update(const ParticleSystemMainSettings& settings, const ParticleRuntimeState& state,
                                 ParticleBuffer& b, size_t first, size_t end, ParticleDeltaTimes dt) const
{
    if (first >= end)
        return;
    float* vx = b.velocity.x.data();
    float* vy = b.velocity.y.data();
    float* vz = b.velocity.z.data();
    const float* mx = b.moduleVelocity.x.data();
    const float* my = b.moduleVelocity.y.data();
    const float* mz = b.moduleVelocity.z.data();
    const float* age = b.agePercent.data();
    const uint32_t* seeds = b.particleSeed.data();
    const float kept = KeptPerThirtieth(dampen);

    if (!separateAxis)
    {
        const uint16_t mode = magnitude.GetMode();
        // Only these two modes need a random number; for the others r stays 0 and the seeds are
        // not read.
        const bool draws = mode == kMinMaxCurveTwoConstants || mode == kMinMaxCurveTwoCurves;
        DispatchModuleCurve(magnitude, [&](const auto& variant) {
            WithDampingFractions(kept, dt, first, [&](const auto& fractionAt) {
                ForEachParticleGroup(first, end, [&](size_t i, auto lanes) {
                    float t[4], r[4] = {0, 0, 0, 0}, limit[4];
                    GroupTimes(age, i, lanes, t);
                    // The number comes from the seed and the salt alone, so a particle keeps its
                    // place between the two limits from step to step.
                    if (draws)
                        for (size_t k = 0; k < lanes; ++k)
                            r[k] = ModuleRandom01(seeds[i + k], kClampVelocityModuleSalt);
                    variant.Evaluate4(t, r, limit);
                    // Whole lanes side by side: loads, then the same arithmetic on all four, then stores.
                    float ax[4] = {}, ay[4] = {}, az[4] = {}, x[4] = {}, y[4] = {}, z[4] = {}, scale[4];
                    // Lanes without a particle keep their zeros, so the four-wide loop below sees
                    // them as standing still.
                    for (size_t k = 0; k < lanes; ++k)
                    {
                        const size_t j = i + k;
                        ax[k] = mx[j];
                        ay[k] = my[j];
                        az[k] = mz[j];
                        x[k] = vx[j] + ax[k];
                        y[k] = vy[j] + ay[k];
                        z[k] = vz[j] + az[k];
                    }
                    for (size_t k = 0; k < 4; ++k)
                    {
                        const float sq = x[k] * x[k] + y[k] * y[k] + z[k] * z[k];
                        const float s = std::sqrt(sq);
                        const bool moving = sq > 1e-30f;
                        // Asked only for lanes that hold a particle, because the delta time array
                        // ends with the range.
                        const float d = k < size_t(lanes) ? fractionAt(i + k) : 0.0f;
                        // Divides by 1 where the particle stands still, so every lane may divide.
                        scale[k] = (moving ? Pull(s, limit[k], d) : 0.0f) / (moving ? s : 1.0f);
                    }
                    // Scaling all three components alike keeps the direction. A total of (3, 4, 0)
                    // has speed 5; with limit 2 and d 0.5 it drops to 3.5, so the scale is 0.7 and
                    // the total becomes (2.1, 2.8, 0).
                    for (size_t k = 0; k < lanes; ++k)
                    {
                        const size_t j = i + k;
                        vx[j] = x[k] * scale[k] - ax[k];
                        vy[j] = y[k] * scale[k] - ay[k];
                        vz[j] = z[k] * scale[k] - az[k];
                    }
                });
            });
        });
        return;
    }

    Matrix3x3f toSimulation, toModule;
    // The axis limits apply along the module's axes, so the velocity is turned into that space and
    // back when it differs from the simulation's. The matrices are used only when convert is true.
    const bool convert = GetSpaceConversionMatrices(toSimulation, toModule, settings.moveWithTransform == kWorldSpace,
                                                    inWorldSpace, state.localToWorld, state.worldToLocal);
    ForEachParticleGroup(first, end, [&](size_t i, auto lanes) {
        float t[4], rx[4] = {0, 0, 0, 0}, ry[4] = {0, 0, 0, 0}, rz[4] = {0, 0, 0, 0};
        GroupTimes(age, i, lanes, t);
        for (size_t k = 0; k < lanes; ++k)
        {
            float r[3];
            ModuleRandom01x3(seeds[i + k], kClampVelocityModuleSalt, r);
            rx[k] = r[0];
            ry[k] = r[1];
            rz[k] = r[2];
        }
        float lx[4], ly[4], lz[4];
        // x, y and z are the module's limit curves here, not the lane arrays of the branch above.
        EvaluateMinMaxCurve4(x, t, rx, lx);
        EvaluateMinMaxCurve4(y, t, ry, ly);
        EvaluateMinMaxCurve4(z, t, rz, lz);
        for (size_t k = 0; k < lanes; ++k)
        {
            const size_t j = i + k;
            const float d = DampingFraction(kept, dt[j - first]);
            const float v[3] = {vx[j] + mx[j], vy[j] + my[j], vz[j] + mz[j]};
            float w[3];
            if (convert)
                MultiplyInto(toModule, v, w);
            else
                w[0] = v[0], w[1] = v[1], w[2] = v[2];
            const float limits[3] = {lx[k], ly[k], lz[k]};
            // Each axis is damped on its own, so the direction may change. A component of -6 with
            // limit 2 and d 0.5 has size 6, goes to 4, and ends as -4.
            for (int a = 0; a < 3; ++a)
            {
                const float sign = float((w[a] > 0.0f) - (w[a] < 0.0f));
                const float size = std::fabs(w[a]);
                if (size > limits[a])
                    w[a] = sign * (size + (limits[a] - size) * d);
            }
            float u[3];
            if (convert)
                MultiplyInto(toSimulation, w, u);
            else
                u[0] = w[0], u[1] = w[1], u[2] = w[2];
            // The module velocity was added in simulation space, so it comes off only after the
            // conversion back.
            vx[j] = u[0] - mx[j];
            vy[j] = u[1] - my[j];
            vz[j] = u[2] - mz[j];
        }
    });
}
