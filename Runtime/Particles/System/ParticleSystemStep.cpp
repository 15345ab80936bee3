/*
 * Advances one particle system by a stretch of time. Step scales the time by the simulation speed
 * and adds it to an accumulator in the runtime state, which TimeSteppingLoop then spends in equal
 * steps, keeping any remainder for the next call. Within a step, existing particles move or age
 * before new ones are emitted. Emission over distance happens once per call, ahead of the loop. On
 * the procedural path the loop only records emissions, and the particles are produced from those
 * records after it.
 */
#include "Runtime/Particles/Curves/MinMaxCurveEvaluation.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/Rendering/ParticleSystemRenderer.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleEmission.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/Particles/System/ParticleSystemRegistry.h"
#include "Runtime/Particles/System/ParticleUpdateContext.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <algorithm>
#include <cmath>

namespace
{
// Without the fixed flag, a long delta is divided into a whole number of equal steps no longer
// than the maximum: 0.1 with a maximum of 0.03 needs four steps, so the result is 0.025. A shorter
// delta is returned unchanged and makes one step.
float StepSize(const ParticleSystemMainSettings& settings, bool fixed, float d)
{
    if (fixed)
    {
        // Outside play the step is constant, whichever clock the system uses.
        if (!ParticleWorldIsPlaying())
            return 0.02f;
        return settings.useUnscaledTime ? ParticleUnscaledFixedDeltaTime() : ParticleFixedDeltaTime();
    }
    const float maximum = ParticleMaximumTimestep();
    // A maximum of zero or less turns the splitting off and keeps it out of the division.
    if (maximum > 0.0f && d > maximum)
        return d / std::ceil(d / maximum);
    return d;
}

// Long gaps are caught up in coarser steps, bounded by the cycle.
float CatchUpStep(float accumulated, float s, float length)
{
    // With 12 seconds waiting, a step of 0.02 and a cycle of 5, the result is 1 second, so 12
    // steps run instead of 600. A cycle of 0.5 lowers it to 0.5. A step already coarser than the
    // limit is kept.
    if (accumulated > 10.0f)
        return s > 1.0f ? s : std::min(length, 1.0f);
    if (accumulated > 5.0f)
        return s > 0.2f ? s : std::min(length, 0.2f);
    return s;
}

// Lights scale by the cube root of a 3D size only on meshes; billboards by the square root of x and y.
bool LightsUse3DSizes(ParticleSystem& system)
{
    if (!system.GetBuffer().Has3DSize() || system.GetGameObjectPtr() == nullptr)
        return false;
    const ParticleSystemRenderer* renderer = system.GetGameObjectPtr()->QueryComponent<ParticleSystemRenderer>();
    return renderer != nullptr && renderer->GetSettings().m_RenderMode == kParticleRenderMesh;
}

// Uses a generator of its own, so the same seed gives the same value and no shared generator is
// advanced.
float FirstRandomOf(uint32_t seed)
{
    XorShiftRandom random;
    random.Seed(seed);
    return random.NextFloat01();
}

void TimeSteppingLoop(ParticleUpdateContext& c, bool procedural, float s)
{
    ParticleSystem& system = *c.system;
    ParticleRuntimeState& state = *c.state;
    const ParticleSystemMainSettings& settings = *c.settings;
    ParticleSystemModules& modules = system.GetModules();
    ParticleBuffer& buffer = system.GetBuffer();
    // Less than a whole step stays in the accumulator. With steps of 0.02 and frames of 0.016, the
    // first call does nothing and the second runs one step, leaving 0.012.
    if (state.accumulatedTime < s)
        return;
    const float t0 = state.playbackTime;
    // Chosen once from the time waiting at entry; it stays the same for the whole loop even when
    // the accumulator falls below the catch-up thresholds.
    float w = CatchUpStep(state.accumulatedTime, s, settings.lengthInSec);
    do
    {
        const float before = state.playbackTime;
        // The exact comparison works because the countdown below ends on 0.0f. Playback first
        // moves in the step after the one that uses up the delay.
        if (state.remainingStartDelay == 0.0f)
            state.AdvancePlaybackTime(settings, w);
        // Setting the flag here, ahead of the emission test below, means the step that reaches the
        // end emits nothing. The test on the flag also keeps the stop time from being overwritten
        // by later steps.
        if (!settings.looping && state.playbackTime >= settings.lengthInSec && !state.stopEmitting)
        {
            state.needRestart = true;
            state.stopEmitting = true;
            state.stopTime = ParticleEngineTime();
        }
        if (procedural)
            AgeProceduralEmissions(system, w);
        else
        {
            if (modules.shape.enabled)
                modules.shape.AdvancePhases(settings, state, w);
            // Runs before this step's emission, so particles born in this step are not advanced by
            // the full w here.
            SimulateParticles(c, buffer, 0, w);
        }
        if (!state.stopEmitting)
        {
            // The start delay is used up first; only the time beyond it emits.
            float delta = w;
            if (t0 == 0.0f && state.remainingStartDelay > 0.0f)
            {
                // With a delay of 0.03 and steps of 0.02, the first step leaves 0.01 and emits
                // nothing; the second uses that up and has 0.01 left to emit in.
                const float used = std::min(state.remainingStartDelay, w);
                state.remainingStartDelay -= used;
                delta = w - used;
                if (state.remainingStartDelay <= 0.0f)
                    state.remainingStartDelay = 0.0f;
            }
            if (delta > 0.0f && modules.emission.enabled)
            {
                uint64_t spread = 0;
                const uint64_t count = EmissionModule::EmitOverTime(state.emission, spread, modules.emission, before,
                                                                    state.playbackTime, settings.lengthInSec);
                if (count > 0)
                {
                    // The count is capped before narrowing, since a plain cast would turn 2^32
                    // into 0. The last argument of EmitParticles is how many steps of time remain
                    // after this one: 0.1 waiting with steps of 0.025 gives 3.
                    if (procedural)
                        RecordProceduralEmission(system, spread, uint32_t(std::min<uint64_t>(count, UINT32_MAX)),
                                                 state.playbackTime, delta);
                    else
                        EmitParticles(c, buffer, spread, uint32_t(std::min<uint64_t>(count, UINT32_MAX)),
                                      state.playbackTime, delta, std::max(state.accumulatedTime / w - 1.0f, 0.0f));
                }
            }
        }
        state.accumulatedTime -= w;
        // Refreshes the bounds only between steps; after the last one, Step does it.
        if (!procedural && state.accumulatedTime >= w && modules.externalForces.enabled)
            system.RecomputeBounds();
    } while (state.accumulatedTime >= w);
}
} // namespace

// Works only through the context, which is cleared on the way out even when no time passes, so a
// caller must fill it again before another step.
void ParticleSystem::Step(ParticleUpdateContext& c, int flags, int64_t budget, float t)
{
    ParticleSystem& system = *c.system;
    ParticleRuntimeState& state = *c.state;
    const ParticleSystemMainSettings& settings = *c.settings;
    ParticleSystemModules& modules = system.GetModules();
    ParticleBuffer& buffer = system.GetBuffer();

    if (c.birthCount > 0)
        buffer.SetSubEmitterAccumulatorCount(int(std::min<size_t>(c.birthCount, 2)));
    // Rounds up to a multiple of four: 5 becomes 8, while 0 and 8 stay as they are.
    state.raycastBudgetThisStep = (budget + 3) & ~int64_t(3);
    if (modules.collision.enabled)
        modules.collision.PlanesToSimulationSpace(c);
    const Vector3f emitterPosition = state.localToWorld.GetPosition();
    if (state.firstUpdate)
    {
        // Makes the first measured movement zero instead of a jump from a stale position.
        state.previousEmitterPosition = emitterPosition;
        // The delay is drawn only for a system at the very start of playback; one that resumes
        // part-way keeps what remains of its delay.
        if (state.playbackTime == 0.0f && state.cullTime == 0.0)
        {
            const float r = FirstRandomOf(uint32_t(settings.randomSeed));
            // The curve is evaluated four at a time, but only the first result is used, so all
            // lanes get the same input.
            const float times[4] = {0, 0, 0, 0};
            const float randoms[4] = {r, r, r, r};
            float out[4];
            EvaluateMinMaxCurve4(settings.startDelay, times, randoms, out);
            state.remainingStartDelay = std::max(out[0], 0.0f);
        }
        state.firstUpdate = false;
    }
    // The threshold keeps a tiny t from producing huge velocities; when it is not met, or the
    // system is not playing, the last velocity stands.
    if (t > 0.0001f && state.playState == kParticlePlaying)
    {
        // The divided term is how far the emitter moved relative to the body, so an emitter at a
        // constant offset gets exactly the body's velocity.
        if (state.rigidbodyValid)
            state.emitterVelocity = ((state.previousRigidbodyPosition - state.previousEmitterPosition) -
                                     (state.rigidbodyPosition - emitterPosition)) /
                                        t +
                                    state.rigidbodyVelocity;
        else
            state.emitterVelocity = (emitterPosition - state.previousEmitterPosition) / t;
    }
    // A negative speed counts as zero. In variable stepping s is then zero too and the update is
    // skipped; in fixed stepping s keeps its size, but no time is added.
    const float d = std::max(settings.simulationSpeed, 0.0f) * t;
    const float s = StepSize(settings, (flags & kStepFixedTimeStep) != 0, d);
    // Also protects the loop, which could not use up its time with a step of zero.
    if (s >= 0.00001f)
    {
        if (state.playState == kParticlePlaying)
        {
            state.accumulatedTime += d;
            if (!state.stopEmitting && modules.emission.enabled && modules.emission.rateOverDistance.GetScalar() > 0)
            {
                const float sum = state.accumulatedTime + state.playbackTime;
                // Where playback will stand once the waiting time is spent: with a cycle of 5,
                // playback at 4.9 and 0.3 waiting, a looping system gives 0.2 and a non-looping
                // one stops at 5.
                const float e = settings.looping ? std::fmod(sum, settings.lengthInSec)
                                                 : std::min(settings.lengthInSec, sum);
                const uint64_t count = EmissionModule::EmitOverDistance(state.emission, modules.emission,
                                                                        state.emitterVelocity, state.playbackTime,
                                                                        d, settings.lengthInSec);
                if (count > 0)
                    EmitParticles(c, buffer, 0, uint32_t(std::min<uint64_t>(count, UINT32_MAX)), e, d, 0.0f);
            }
            const bool procedural = (flags & kStepProcedural) != 0;
            TimeSteppingLoop(c, procedural, s);
            if (procedural)
                MaterialiseProceduralEmissions(c, buffer);
            UpdateParticleSizes(modules, buffer);
            if (modules.lights.enabled)
                modules.lights.Update(settings, state, modules, buffer, LightsUse3DSizes(system));
        }
        // Outside the playing test, so a paused system still gets current bounds.
        system.RecomputeBounds();
    }
    c.Clear();
}
