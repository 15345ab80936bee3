#pragma once

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/SceneGraph/GameObjects/Component.h"

#include <cstdint>

class ParticleBuffer;
struct ParticleUpdateContext;
struct ParticleRuntimeState;
struct ParticleSystemMainSettings;
struct ParticleSystemModules;

// Playback states.
enum ParticlePlayState : int32_t
{
    kParticleStopped = 0,
    kParticlePlaying = 1,
    kParticlePaused = 2,
};

// simulate's flags.
enum ParticleSimulateFlags : int
{
    kSimulateFixedSteps = 1,
    kSimulateRestart = 2,
};
// A step's flags.
enum ParticleStepFlags : int
{
    kStepFixedTimeStep = 1,
    kStepProcedural = 2,
};

// A particle emitter: its main settings, modules, runtime state and particle store. Its step runs as a
// job; everything on the main thread that touches a listed system completes that job first (SyncJobs).
class ParticleSystem : public Component
{
    PLIMO_DECLARE_OBJECT_CLASS(ParticleSystem, Component)
public:
    ParticleSystem(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ParticleSystem() override;

    static void InitializeClass();
    static void CleanupClass();
    // A loaded system seeds its modules from its random seed and, woken in a playing world, plays.
    void PostLoad(PostLoadMode mode) override;
    // "OnTransformChanged": takes the job over; moved under another system, takes its playOnAwake.
    void TransformChanged(uint32_t flags);
    void OnWillDestroy() override;
    // The defaults of a new system with a fresh seed; on a GameObject without one, adds the renderer.
    void ResetDefaults() override;
    // Deactivated or destroyed at once: stopped, cleared and unlisted.
    void Deactivate(int mode) override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // What follows the component base: main settings and modules, with their checks.
    template <class TransferFunction>
    void TransferOwnFields(TransferFunction& transfer);

    // Waits for the system's running update jobs before the main thread touches it.
    static void SyncJobs(ParticleSystem& system, bool flag);
    // count particles at once at the emitter; 0 or less changes nothing. A stopped system plays only these.
    void Emit(int32_t count);

    void Play(bool allowPrewarm);
    void Stop(bool letParticlesDie);
    // Clears the particles and ends playback now.
    void FinishStop();
    // Advances by t on the main thread and pauses; flags are ParticleSimulateFlags.
    void Simulate(int flags, float t);
    bool IsPlaying() const;
    // Whether a system whose renderer left every camera may be culled: not yet culled and able to catch up
    // in closed form. The renderer adds its own condition (attached to the scene).
    bool CullCheck() const;
    // The renderer left every camera, or came back into one.
    void Cull();
    void ResumeIfVisible();
    // The modules' generators and per-system state back to their start.
    void RestartModules();
    // Where a prewarm of p seconds starts (into playbackTime and the emission pair) and how long it runs;
    // false when nothing would survive it or single precision cannot step it.
    bool ComputePrewarmWindow(float p, float& length);
    // One step of the system on the calling thread, as the update job runs it.
    static void Step(ParticleUpdateContext& context, int flags, int64_t budget, float dt);

    int32_t GetRegistryIndex() const { return m_RegistryIndex; }
    void SetRegistryIndex(int32_t index) { m_RegistryIndex = index; }
    // The world-collision queries granted for this frame, by the frame update's sharing of the quality
    // level's budget.
    int32_t GetRaycastBudget() const { return m_RaycastBudget; }
    // Main thread, once a frame before the steps are scheduled: whether the system queries the world this
    // frame. A collision quality change restarts the countdown (four frames between queries at Low);
    // the budget is cleared for the sharing to grant.
    bool AdvanceRaycastCountdown();
    void SetRaycastBudget(int32_t budget) { m_RaycastBudget = budget; }
    bool IsJobPending() const { return m_JobPending; }
    void SetJobPending(bool pending) { m_JobPending = pending; }
    JobDoneFence& GetJobFence() { return m_JobFence; }
    // The emitter's matrices, scales and rigid-body sample from its Transform.
    void RefreshEmitterFrame();
    // The bounds of the particles, or of where particles can reach in closed form, with their size.
    void RecomputeBounds();
    // Main thread: the renderer on the game object takes the bounds in world space for its culling.
    void StoreRendererBounds();
    uint32_t GetParticleCount() const;
    uint32_t GetMaxParticles() const;

    ParticleBuffer& GetBuffer() { return *m_Buffer; }
    ParticleSystemMainSettings& GetSettings() { return *m_Settings; }
    const ParticleSystemMainSettings& GetSettings() const { return *m_Settings; }
    ParticleRuntimeState& GetState() { return *m_State; }
    ParticleSystemModules& GetModules() { return *m_Modules; }
    const ParticleSystemModules& GetModules() const { return *m_Modules; }

    // A render job's hold on the buffer and module set; the last release frees both.
    static void ReleaseSharedData(ParticleBuffer* buffer, ParticleSystemModules* modules, MemLabelIdentifier label);

    // Main thread, around every step: what the modules hold for the step's duration (the mesh shape's
    // geometry). A step's job releases at its sync.
    void AcquireStepData();
    void ReleaseStepData();
    // Main thread, before each step: what the step's context takes of the scene (the wind sources). The
    // step's end releases it.
    void PrepareStep(ParticleUpdateContext& context) const;
    // The shape's mesh changed or went away.
    void OnShapeMeshModified();
    void OnShapeMeshDeleted();

    // Whether the settings and modules allow the closed-form simulation.
    bool SupportsProcedural() const;

private:
    bool IsAliveWhileCulled(double time) const;
    void DrawAutoSeed();

    ParticleBuffer* m_Buffer;
    ParticleSystemMainSettings* m_Settings;
    ParticleRuntimeState* m_State;
    ParticleSystemModules* m_Modules;
    int32_t m_LastCollisionQuality = 0;
    int32_t m_RaycastInterval = 0;
    int32_t m_RaycastCountdown = 0;
    int32_t m_RaycastBudget = 0;
    int32_t m_RegistryIndex = -1;
    bool m_JobPending = false;
    JobDoneFence m_JobFence;
};
