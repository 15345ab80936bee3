/*
 * Drives playback on the main thread: starting, stopping, stepping by hand, bursts, and the
 * catch-up of systems that were culled. The methods share the runtime state: needRestart makes the
 * next Play begin afresh, stopEmitting lets the living particles run out, and cullTime and
 * stopTime date the gap a culled system must make up. Play and Simulate call each other, as a
 * prewarm is a restarting Simulate and that in turn calls Play without prewarm. Methods that
 * change particles or state first take over the running job with SyncJobs, and the registry lists
 * the systems in play.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Particles/Curves/MinMaxCurveEvaluation.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleBufferRequirements.h"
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
// Seeded from the system's own seed, so the same seed gives the same delay. The evaluator works on
// four lanes; all get the same input and the first is read.
float StartDelayAtZero(const ParticleSystemMainSettings& settings)
{
    XorShiftRandom random;
    random.Seed(uint32_t(settings.randomSeed));
    const float r = random.NextFloat01();
    const float times[4] = {0, 0, 0, 0};
    const float randoms[4] = {r, r, r, r};
    float out[4];
    EvaluateMinMaxCurve4(settings.startDelay, times, randoms, out);
    return std::max(out[0], 0.0f);
}

// Two constants may be stored in either order, so 5 and 2 give 5 just as 2 and 5 do.
float LargestStartLifetime(const ParticleSystemModules& modules)
{
    const MinMaxCurve& curve = modules.initial.startLifetime;
    return curve.GetMode() == kMinMaxCurveTwoConstants ? std::max(curve.GetScalar(), curve.GetMinScalar())
                                                       : curve.GetScalar();
}

bool ActiveInHierarchy(const ParticleSystem& system)
{
    const GameObject* gameObject = system.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

void List(ParticleSystem& system)
{
    if (ParticleSystemRegistry* registry = GetParticleSystemRegistry())
        registry->Add(system);
}

void Unlist(ParticleSystem& system)
{
    if (ParticleSystemRegistry* registry = GetParticleSystemRegistry())
        registry->Remove(system);
}
} // namespace

void ParticleSystem::DrawAutoSeed()
{
    if (!m_Settings->autoRandomSeed)
        return;
    // Without a registry there is no generator to draw from and the previous seed stays.
    if (ParticleSystemRegistry* registry = GetParticleSystemRegistry())
        m_Settings->randomSeed = int32_t(registry->random.Next());
}

// The generators all start from the one stored seed, so a changed seed must be in the settings
// before this runs.
void ParticleSystem::RestartModules()
{
    m_Modules->initial.ResetSeed(uint32_t(m_Settings->randomSeed));
    m_Modules->collision.ResetSeed(uint32_t(m_Settings->randomSeed));
    m_Modules->shape.Reseed(*m_Settings);
    m_Modules->force.SeedFrameRandom(uint32_t(m_Settings->randomSeed));
    m_Modules->lights.SeedRandom(uint32_t(m_Settings->randomSeed));
    m_Modules->noise.ResetScrollOffset();
}

void ParticleSystem::Play(bool allowPrewarm)
{
    if (!ActiveInHierarchy(*this))
        return;
    SyncJobs(*this, true);
    ParticleRuntimeState& state = *m_State;
    const ParticleSystemMainSettings& settings = *m_Settings;
    // Room for what the settings let live at once, so the first emissions do not grow the arrays.
    if (state.playState != kParticlePlaying)
        m_Buffer->Reserve(EstimateParticleCapacity(*m_Modules));
    if (state.isSubEmitter)
    {
        if (state.playState == kParticlePlaying)
            return;
        // A sub-emitter is only marked and listed here: needRestart stays set, and neither prewarm
        // nor start delay applies.
        state.playState = kParticlePlaying;
        state.needRestart = true;
        List(*this);
        DrawAutoSeed();
        return;
    }
    // Skipped after a pause, as Simulate leaves needRestart false; playback then goes on from the
    // state it has.
    if (state.needRestart)
    {
        // The seed comes first because the start delay, the emission generator and the modules
        // below are all seeded from it.
        DrawAutoSeed();
        state.playState = kParticlePlaying;
        if (settings.prewarm)
        {
            // Simulate calls Play again with allowPrewarm false, which ends the recursion there.
            if (allowPrewarm && settings.looping)
                Simulate(kSimulateRestart | kSimulateFixedSteps, 0.0f);
        }
        else
            state.remainingStartDelay = StartDelayAtZero(settings);
        state.playbackTime = 0;
        state.loopCount = 0;
        state.proceduralBlocked = false;
        state.keep3DRotation = false;
        state.keep3DSize = false;
        // Judged once per restart; Cull checks and Simulate read the stored answer.
        state.supportsProcedural = SupportsProcedural();
        state.accumulatedTime = 0;
        state.emission.spacing = 0;
        state.emission.carry = 0;
        state.emission.random.Seed(uint32_t(settings.randomSeed));
        RestartModules();
    }
    state.playState = kParticlePlaying;
    state.stopEmitting = false;
    state.firstUpdate = true;
    // A system still out of view stays unlisted. In a playing world Cull sets a new cullTime, so
    // the later catch-up counts from this call.
    if (state.culled && state.supportsProcedural && !state.proceduralBlocked)
    {
        RefreshEmitterFrame();
        Cull();
    }
    else
        List(*this);
}

void ParticleSystem::FinishStop()
{
    m_Buffer->Clear();
    m_State->proceduralEmissions.clear();
    // Stop and the other callers here set stopEmitting first; without it the particles go but the
    // play state stays.
    if (m_State->stopEmitting)
        m_State->playState = kParticleStopped;
    RecomputeBounds();
    StoreRendererBounds();
}

void ParticleSystem::Stop(bool letParticlesDie)
{
    SyncJobs(*this, true);
    ParticleRuntimeState& state = *m_State;
    state.needRestart = true;
    state.stopEmitting = true;
    state.stopTime = ParticleEngineTime();
    // While particles or procedural emissions remain, the play state stays playing so they can run
    // out.
    if (!letParticlesDie || (GetParticleCount() == 0 && state.proceduralEmissions.empty()))
        FinishStop();
}

bool ParticleSystem::ComputePrewarmWindow(float p, float& length)
{
    const ParticleSystemMainSettings& settings = *m_Settings;
    const float f = ParticleFixedDeltaTime();
    const float L0 = LargestStartLifetime(*m_Modules);
    const float D = settings.lengthInSec;
    // With a duration of 5 and a lifetime of 2, the last particle is gone by 7, so p = 8 leaves
    // nothing to simulate.
    if (!settings.looping && L0 + D < p)
        return false;
    // No sub-emitter chain lengthens the window while the sub-emitters module is not stored.
    const float L = L0;
    // Only the last lifetime before p matters, as older particles would be dead. The remainder g
    // of p over the fixed step is added to the window, and h is where it starts.
    const float g = f > 0.0f ? std::fmod(p, f) : 0.0f;
    float h = p - L - g;
    length = g + L;
    if (!settings.prewarm)
    {
        // Without prewarm nothing exists before time 0, so the window neither starts earlier nor
        // lasts longer than p: with p = 3 and a lifetime of 5 it runs 3 seconds from 0.
        h = std::max(h, 0.0f);
        length = std::min(length, p);
    }
    length = length / std::max(settings.simulationSpeed, 0.001f);
    // A negative start moves up by whole cycles. With p = 0, prewarm, a lifetime of 7 and a
    // duration of 5, h is -7 and m is 3; 7 seconds from there end at 10, on a cycle boundary.
    const float m = h < 0.0f && D > 0.0f ? h + D * std::ceil(-h / D) : h;
    const float end = std::fabs(h) + m;
    m_State->playbackTime = D > 0.0f ? std::fmod(m, D) : 0.0f;
    // Volatile keeps the sums in single precision, which is what the steps below will add in.
    volatile float endStep = f + end;
    volatile float startStep = f + m;
    // At 1000000 a float cannot take a step of 0.02, so t in the loop below would never advance. A
    // fixed step of 0 is turned away by the same test.
    if (!(endStep > end && startStep > m))
    {
        LogReport(kLogModeError, GetInstanceID(), "%s",
                  "Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a "
                  "too large value.");
        return false;
    }
    // Rate emission is replayed on a scratch accumulator just for the spacing it ends with; the
    // counts are dropped and no particle is born.
    EmissionAccumulator scratch;
    scratch.Restart(uint32_t(settings.randomSeed));
    bool stepped = false;
    for (float t = m; t + 0.0001f < end; t += f)
    {
        uint64_t rateCount = 0;
        EmissionModule::EmitOverTime(scratch, rateCount, m_Modules->emission, std::fmod(t, D), std::fmod(t + f, D),
                                     D);
        stepped = true;
    }
    const float u = stepped ? scratch.spacing : 0.0f;
    m_State->emission.spacing = (h >= 0.0f ? u : 1.0f - u) + 0.0001f;
    return true;
}

void ParticleSystem::Simulate(int flags, float t)
{
    SyncJobs(*this, true);
    ParticleRuntimeState& state = *m_State;
    const ParticleSystemMainSettings& settings = *m_Settings;
    const int fixed = (flags & kSimulateFixedSteps) ? kStepFixedTimeStep : 0;
    bool paused = true;
    // Held once across all the steps below and released after the last.
    AcquireStepData();
    if (flags & kSimulateRestart)
    {
        RestartModules();
        state.needRestart = true;
        state.stopEmitting = true;
        state.stopTime = ParticleEngineTime();
        FinishStop();
        Play(false);
        // A looping system with t above 0 first fills one window for time 0 and then steps t on
        // top. Otherwise t itself sets the window and a single step does it all.
        const bool direct = t == 0.0f || !settings.looping;
        float p = 0.0f;
        if (direct)
        {
            p = t;
            if (state.playbackTime == 0.0f)
            {
                // The start delay uses up time first: t = 3 with a delay of 1 leaves p = 2 and no
                // delay.
                const float used = std::min(state.remainingStartDelay, p);
                state.remainingStartDelay -= used;
                p -= used;
            }
        }
        float length = 0.0f;
        if (!ComputePrewarmWindow(p, length))
        {
            state.needRestart = true;
            state.stopEmitting = true;
            state.stopTime = ParticleEngineTime();
            FinishStop();
            // The system stays stopped with needRestart set; pausing it below would undo both.
            paused = false;
        }
        else
        {
            ParticleUpdateContext context;
            context.Init(*this);
            PrepareStep(context);
            const int procedural = state.supportsProcedural && !state.proceduralBlocked ? kStepProcedural : 0;
            Step(context, fixed | procedural, 0, length);
            if (!direct)
            {
                context.Init(*this);
                // The end of the first step released what its context held of the scene, so the
                // second step must be prepared again.
                PrepareStep(context);
                Step(context, fixed, 0, t);
            }
        }
    }
    else
    {
        state.playState = kParticlePlaying;
        ParticleUpdateContext context;
        context.Init(*this);
        PrepareStep(context);
        Step(context, fixed, 0, t);
    }
    ReleaseStepData();
    StoreRendererBounds();
    if (paused)
    {
        state.playState = kParticlePaused;
        // A later Play now continues from here instead of restarting.
        state.needRestart = false;
        Unlist(*this);
    }
}

void ParticleSystem::Emit(int32_t count)
{
    if (count <= 0)
        return;
    SyncJobs(*this, true);
    ParticleRuntimeState& state = *m_State;
    if (ActiveInHierarchy(*this))
    {
        if (state.playState != kParticlePlaying)
        {
            state.playState = kParticlePlaying;
            // Keeps a stopped or paused system from emitting anything beyond this burst.
            state.stopEmitting = true;
        }
        List(*this);
    }
    // All born now at the emitter, at the current cycle time, with the frame the Transform gives now.
    const Matrix4x4f localToWorld = state.localToWorld, emitterToSimulation = state.emitterToSimulation,
                     worldToLocal = state.worldToLocal;
    const Matrix3x3f emitterRotation = state.emitterRotation;
    const Vector3f shapeScale = state.shapeScale, emitterScale = state.emitterScale,
                   previous = state.previousEmitterPosition;
    RefreshEmitterFrame();
    ParticleUpdateContext context;
    context.Init(*this);
    AcquireStepData();
    EmitParticles(context, *m_Buffer, 0, uint32_t(count), state.playbackTime, 0.0f, 0.0f);
    ReleaseStepData();
    // The burst used a fresh frame; putting the old one back leaves the next step the frame it
    // would have had without this call.
    state.localToWorld = localToWorld;
    state.emitterToSimulation = emitterToSimulation;
    state.worldToLocal = worldToLocal;
    state.emitterRotation = emitterRotation;
    state.shapeScale = shapeScale;
    state.emitterScale = emitterScale;
    state.previousEmitterPosition = previous;
}

// A non-looping system of duration 5 and lifetime 2, culled at playback time 1, counts as dead
// once more than 6 seconds have passed. A looping one ends only through a stop, one lifetime
// later.
bool ParticleSystem::IsAliveWhileCulled(double x) const
{
    const ParticleRuntimeState& state = *m_State;
    const float lifetime = m_Modules->initial.startLifetime.GetScalar();
    if (!m_Settings->looping && x - state.cullTime + state.playbackTime > m_Settings->lengthInSec + lifetime)
        return false;
    if (state.stopEmitting && x - state.stopTime > lifetime)
        return false;
    return true;
}

bool ParticleSystem::IsPlaying() const
{
    if (!m_State->culled)
        return m_State->playState == kParticlePlaying;
    // A culled system is not being stepped, so its end is worked out from the clock instead of its
    // particles.
    return IsAliveWhileCulled(ParticleEngineTime()) && m_State->playState == kParticlePlaying;
}

bool ParticleSystem::CullCheck() const
{
    return !m_State->culled && m_State->supportsProcedural && !m_State->proceduralBlocked;
}

void ParticleSystem::Cull()
{
    if (!ParticleWorldIsPlaying())
        return;
    // An unlisted system is not synced by the end of the frame: its job is taken over now.
    SyncJobs(*this, true);
    m_State->culled = true;
    m_State->cullTime = ParticleEngineTime();
    Unlist(*this);
}

void ParticleSystem::ResumeIfVisible()
{
    ParticleRuntimeState& state = *m_State;
    if (!state.culled)
        return;
    SyncJobs(*this, true);
    state.culled = false;
    if (state.playState != kParticlePlaying || !ParticleWorldIsPlaying())
        return;
    const double now = ParticleEngineTime();
    if (!IsAliveWhileCulled(now))
    {
        state.needRestart = true;
        state.stopEmitting = true;
        state.stopTime = now;
        FinishStop();
        return;
    }
    const bool stopEmitting = state.stopEmitting;
    const double stopTime = state.stopTime;
    const float length = m_Settings->lengthInSec;
    // Whole cycles are dropped for a looping system: a gap of 23 seconds with a duration of 5 is
    // simulated as 3. A non-looping one takes the full gap.
    const auto span = [&](double s) {
        return float(m_Settings->looping && length > 0.0f ? std::fmod(s, double(length)) : s);
    };
    const double e = now - state.cullTime;
    // Stopped while culled, so the gap is split at the stop. Culled at 10, stopped at 14 and seen
    // at 17, it runs 4 seconds emitting and then 3 without.
    if (state.cullTime < state.stopTime)
    {
        state.stopEmitting = false;
        Simulate(kSimulateFixedSteps, span(state.stopTime - state.cullTime));
        state.stopEmitting = true;
        Simulate(kSimulateFixedSteps, span(e - (stopTime - state.cullTime)));
    }
    else if (e > 0.0)
        Simulate(kSimulateFixedSteps, span(e));
    // Simulate left the system paused and unlisted; Play lists it again but clears stopEmitting,
    // so the saved value goes back afterwards.
    Play(true);
    state.stopEmitting = stopEmitting;
    state.stopTime = stopTime;
}
