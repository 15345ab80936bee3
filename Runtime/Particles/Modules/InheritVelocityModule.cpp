/*
 * Adds a multiple of an emitter velocity to the module velocity of particles simulated in world
 * space. Update first leaves in the cases with nothing to add, then picks the velocity source, the
 * emitter's present one or the one stored per particle, and scales it by a curve factor read at
 * each particle's age. Because it accumulates, the module velocity has to be cleared earlier in
 * the step, as InitialModule::UpdateGravity does.
 */
#include "Runtime/Particles/Modules/InheritVelocityModule.h"

#include "Runtime/Particles/Curves/MinMaxCurveEvaluation.h"
#include "Runtime/Particles/Modules/ParticleVectorCurves.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"

void InheritVelocityModule::Update(const ParticleSystemMainSettings& settings, const ParticleRuntimeState& state,
                                   ParticleBuffer& b, size_t first, size_t end) const
{
    if (settings.moveWithTransform != kWorldSpace || first >= end)
        return;
    const uint16_t mode = m_Curve.GetMode();
    // Those factors were given at birth.
    if (m_Mode == 0 && (mode == kMinMaxCurveConstant || mode == kMinMaxCurveTwoConstants))
        return;
    const bool current = m_Mode == 1;
    // Without the stored arrays there is no birth velocity to read, so the pointers below would
    // have nothing behind them.
    if (!current && !b.HasInheritedVelocity())
        return;
    const Vector3f e = state.emitterVelocity;
    const float* ex = current ? nullptr : b.inheritedVelocity.x.data();
    const float* ey = current ? nullptr : b.inheritedVelocity.y.data();
    const float* ez = current ? nullptr : b.inheritedVelocity.z.data();
    float* mx = b.moduleVelocity.x.data();
    float* my = b.moduleVelocity.y.data();
    float* mz = b.moduleVelocity.z.data();
    const float* age = b.agePercent.data();
    const uint32_t* seeds = b.particleSeed.data();
    const bool draws = mode == kMinMaxCurveTwoConstants || mode == kMinMaxCurveTwoCurves;
    DispatchModuleCurve(m_Curve, [&](const auto& variant) {
        ForEachParticleGroup(first, end, [&](size_t i, auto lanes) {
            float t[4], r[4] = {0, 0, 0, 0}, k[4];
            GroupTimes(age, i, lanes, t);
            // The random comes from the particle's own seed, so a particle keeps its place between
            // the two limits at every step.
            if (draws)
                for (size_t lane = 0; lane < lanes; ++lane)
                    r[lane] = ModuleRandom01(seeds[i + lane], kInheritVelocitySalt);
            variant.Evaluate4(t, r, k);
            for (size_t lane = 0; lane < lanes; ++lane)
            {
                const size_t j = i + lane;
                mx[j] += (current ? e.x : ex[j]) * k[lane];
                my[j] += (current ? e.y : ey[j]) * k[lane];
                mz[j] += (current ? e.z : ez[j]) * k[lane];
            }
        });
    });
}
