/*
 * Carries the particle system component through its life: creation, loading, reparenting,
 * deactivation and destruction, along with the class-wide callbacks and registry. Each system
 * holds four records, namely state, settings, modules and buffer, which the other methods use
 * without null checks. Steps may run as jobs on these records, so code that changes them
 * synchronises first. Around a step, AcquireStepData takes the shape's mesh data, PrepareStep
 * fills the context and ReleaseStepData gives the mesh data back. SupportsProcedural decides from
 * the modules and settings whether the closed-form mode can replace simulation of single
 * particles.
 */
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleSystemTransfer.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Particles/Bindings/ParticleSystemPropertyBinding.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/Rendering/ParticleSystemRenderer.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleEmission.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/Particles/System/ParticleSystemRegistry.h"
#include "Runtime/Particles/System/ParticleSystemUpdate.h"
#include "Runtime/Particles/System/ParticleUpdateContext.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <initializer_list>
#include <new>

PLIMO_REGISTER_CLASS(ParticleSystem, 198, .initializer = &ParticleSystem::InitializeClass,
                     .cleanup = &ParticleSystem::CleanupClass);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(ParticleSystem)

namespace
{
// Null when the transform has no object or the object has no particle system; callers use this as
// the test for a system.
ParticleSystem* SystemOf(Transform& transform)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<ParticleSystem>() : nullptr;
}

// Goes on through children that have no system of their own, so a system below a plain object is
// reached too.
void SetPlayOnAwakeBelow(Transform& transform, bool playOnAwake)
{
    if (ParticleSystem* system = SystemOf(transform))
        system->GetSettings().playOnAwake = playOnAwake;
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        SetPlayOnAwakeBelow(transform.GetChild(i), playOnAwake);
}

void OnParticleSystemTransformChanged(Object* receiver, int, MessageData& data)
{
    // The message carries the change flags as a signed integer; the cast gives back the bits that
    // TransformChanged tests.
    static_cast<ParticleSystem*>(receiver)->TransformChanged(static_cast<uint32_t>(data.GetInt()));
}

void OnParticleSystemMeshModified(Object* receiver, int, MessageData&)
{
    static_cast<ParticleSystem*>(receiver)->OnShapeMeshModified();
}

void OnParticleSystemMeshDeleted(Object* receiver, int, MessageData&)
{
    static_cast<ParticleSystem*>(receiver)->OnShapeMeshDeleted();
}

template <class T>
T* NewRecord(MemLabelIdentifier label)
{
    // The storage comes from the labelled allocator, so a record has to be released with
    // DeleteWithLabel and not with plain delete.
    void* storage = AllocateWithLabel(sizeof(T), 16, label, kAllocateOptionsNone);
    return new (storage) T();
}
} // namespace

ParticleSystem::ParticleSystem(MemLabelIdentifier label, ObjectCreationMode mode)
    : Component(label, mode), m_Buffer(nullptr), m_Settings(nullptr), m_State(nullptr), m_Modules(nullptr)
{
    m_State = NewRecord<ParticleRuntimeState>(label);
    m_Settings = NewRecord<ParticleSystemMainSettings>(label);
    m_Modules = NewRecord<ParticleSystemModules>(label);
    m_Buffer = NewRecord<ParticleBuffer>(label);
}

ParticleSystem::~ParticleSystem()
{
    // A pending job may still be using the records, so it has to finish before the first of them
    // is freed.
    if (m_JobPending)
    {
        m_JobPending = false;
        WaitForJobFence(m_JobFence);
    }
    const MemLabelIdentifier label = GetMemoryLabel();
    DeleteWithLabel(m_State, label);
    DeleteWithLabel(m_Settings, label);
    // State and settings belong to this object alone. The buffer and modules may have another
    // holder, so they go through the share count.
    ReleaseSharedData(m_Buffer, m_Modules, label);
}

void ParticleSystem::ReleaseSharedData(ParticleBuffer* buffer, ParticleSystemModules* modules,
                                       MemLabelIdentifier label)
{
    // One count, kept by the buffer, covers both records. Only the call that gives up the last
    // share frees them; after any other call the remaining holder still owns them, and the caller
    // must not touch them again.
    if (!buffer->ReleaseShare())
        return;
    DeleteWithLabel(modules, label);
    DeleteWithLabel(buffer, label);
}

void ParticleSystem::InitializeClass()
{
    RegisterFieldNameConversion("ParticleSystem", "speed", "simulationSpeed");
    GetMessageHandler().RegisterClassCallback(GetClassTypeRecord(), kOnTransformChanged,
                                              &OnParticleSystemTransformChanged);
    GetMessageHandler().RegisterClassCallback(GetClassTypeRecord(), kOnDidModifyMesh,
                                              &OnParticleSystemMeshModified);
    GetMessageHandler().RegisterClassCallback(GetClassTypeRecord(), kOnDidModifyMeshDelete,
                                              &OnParticleSystemMeshDeleted, Mesh::GetClassTypeRecord());
    // Created before the callback and the property binding are registered, and destroyed by
    // CleanupClass after both are gone, so neither outlives the registry.
    CreateParticleSystemRegistry();
    EngineCallbackHub::Get().afterSceneIntegration.Register(&ParticleSystemAfterSceneLoad);
    RegisterParticleSystemPropertyBinding();
    InstallParticlesModule();
}

void ParticleSystem::CleanupClass()
{
    // No step may still be running when the registry and the bindings go.
    SyncAllParticleSystems();
    EngineCallbackHub::Get().afterSceneIntegration.Unregister(&ParticleSystemAfterSceneLoad);
    UninstallParticlesModule();
    UnregisterParticleSystemPropertyBinding();
    DestroyParticleSystemRegistry();
}

// The first part, seeding and attaching the shape, runs for every load mode. The rest restarts the
// playback state and is limited to active objects in the modes that pass the test below.
void ParticleSystem::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    // All three modules are seeded from the one stored seed, so equal settings start them equally.
    // The cast keeps the bits: a seed of -1 becomes 4294967295.
    m_Modules->initial.ResetSeed(uint32_t(m_Settings->randomSeed));
    m_Modules->collision.ResetSeed(uint32_t(m_Settings->randomSeed));
    m_Modules->force.SeedFrameRandom(uint32_t(m_Settings->randomSeed));
    SyncJobs(*this, true);
    m_Modules->noise.ResetScrollOffset();
    m_Modules->shape.AttachToSystem(*this, *m_Settings);
    if (mode == kPostLoadDefault || int(mode) == 16)
        return;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    SyncJobs(*this, true);
    // Comes before Play so that playback starts from the matrices of the loaded transform.
    RefreshEmitterFrame();
    // RecomputeBounds takes the larger of this and the start size, so a size left from before the
    // load would keep the box too wide.
    m_State->maxParticleSize = 0;
    m_State->proceduralBlocked = false;
    m_State->keep3DRotation = false;
    m_State->keep3DSize = false;
    if (ParticleWorldIsPlaying() && m_Settings->playOnAwake)
        Play(true);
    const bool alive = !m_State->culled || IsAliveWhileCulled(ParticleEngineTime());
    ParticleSystemRegistry* registry = GetParticleSystemRegistry();
    // A system that is neither playing nor holding particles is not entered, nor is a culled one.
    if (registry != nullptr && alive && !m_State->culled && (GetParticleCount() > 0 || IsPlaying()))
        registry->Add(*this);
}

void ParticleSystem::TransformChanged(uint32_t flags)
{
    SyncJobs(*this, false);
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject ? static_cast<Transform*>(gameObject->GetTransformComponent()) : nullptr;
    // Only a new parent of this very transform matters. When an ancestor was moved instead, the
    // parents directly above this system are unchanged.
    if (transform == nullptr || (flags & kTransformParentChanged) == 0 || (flags & kTransformChangedThroughAncestor))
        return;
    // A system moved under another plays on awake as the topmost system above it does, and so does
    // every system below it.
    Transform* top = transform;
    // The climb ends at the first parent without a system. If a plain object lies between this
    // system and one further up, top stays at this transform and the system's own setting is
    // spread downwards.
    for (Transform* parent = transform->GetParent(); parent != nullptr && SystemOf(*parent) != nullptr;
         parent = parent->GetParent())
        top = parent;
    // The lookup on top cannot give null: top is either this system's own transform or a parent
    // the loop found a system on.
    SetPlayOnAwakeBelow(*transform, SystemOf(*top)->GetSettings().playOnAwake);
}

// On the main thread, before the object is handed to the thread that frees it: the registry is the
// main thread's.
void ParticleSystem::OnWillDestroy()
{
    Super::OnWillDestroy();
    // A running step may be reading the mesh data released next, so it has to end first.
    SyncJobs(*this, false);
    m_Modules->shape.ReleaseMeshData();
    m_Modules->shape.UnlinkFromMesh();
    if (ParticleSystemRegistry* registry = GetParticleSystemRegistry())
        registry->Remove(*this);
}

void ParticleSystem::ResetDefaults()
{
    Super::ResetDefaults();
    SyncJobs(*this, true);
    if (GameObject* gameObject = GetGameObjectPtr();
        gameObject != nullptr && gameObject->QueryComponent<ParticleSystemRenderer>() == nullptr)
    {
        core::string refusal(kMemTempAlloc);
        // A refused renderer is only logged; the settings and modules are reset all the same.
        if (AddComponent(*gameObject, ParticleSystemRenderer::GetClassTypeRecord(), nullptr, &refusal) == nullptr)
            LogReport(kLogModeLog, GetInstanceID(), "%s", refusal.c_str());
    }
    m_Settings->Reset();
    // Drawn after the settings are reset, so that the reset cannot overwrite it. Without a
    // registry the seed stays as Reset left it.
    if (ParticleSystemRegistry* registry = GetParticleSystemRegistry())
        m_Settings->randomSeed = int32_t(registry->random.Next());
    m_Modules->Reset();
}

void ParticleSystem::Deactivate(int mode)
{
    Super::Deactivate(mode);
    SyncJobs(*this, true);
    // The stop is recorded in the state before FinishStop runs, and the system leaves the registry
    // last.
    m_State->needRestart = true;
    m_State->stopEmitting = true;
    m_State->stopTime = ParticleEngineTime();
    FinishStop();
    if (ParticleSystemRegistry* registry = GetParticleSystemRegistry())
        registry->Remove(*this);
}

uint32_t ParticleSystem::GetMaxParticles() const
{
    const int32_t max = m_Modules->initial.maxNumParticles;
    // A negative limit counts as zero. Cast directly, -5 would become 4294967291 and act as almost
    // no limit.
    return max > 0 ? uint32_t(max) : 0u;
}

uint32_t ParticleSystem::GetParticleCount() const
{
    return uint32_t(m_Buffer->GetParticleCount());
}

// Any single obstacle is enough to refuse. The answer depends on the current modules and settings,
// so it has to be asked again after they change.
bool ParticleSystem::SupportsProcedural() const
{
    const ParticleSystemModules& modules = *m_Modules;
    if (modules.externalForces.enabled || modules.clampVelocity.enabled || modules.noise.enabled ||
        modules.rotationBySpeed.enabled)
        return false;
    // Collisions, triggers and sub-emitters act on particles one by one as they move.
    if (modules.collision.enabled || modules.trigger.enabled || modules.sub.enabled)
        return false;
    // A force drawn anew each frame depends on the steps taken, so it cannot be computed from a
    // particle's age alone.
    if (modules.force.enabled && modules.force.randomizePerFrame)
        return false;
    // The closed form integrates these curves as piecewise polynomials.
    const auto fits = [](std::initializer_list<const MinMaxCurve*> curves) {
        for (const MinMaxCurve* curve : curves)
            if (!curve->CanUsePiecewisePolynomials())
                return false;
        return true;
    };
    const RotationModule& rotation = modules.rotation;
    // Without separate axes only the main curve is tested, so an unsuitable x or y curve does not
    // stand in the way.
    if (rotation.enabled && !(rotation.separateAxes ? fits({&rotation.x, &rotation.y, &rotation.curve})
                                                    : fits({&rotation.curve})))
        return false;
    if (modules.velocity.enabled && !fits({&modules.velocity.x, &modules.velocity.y, &modules.velocity.z}))
        return false;
    if (modules.force.enabled && !fits({&modules.force.x, &modules.force.y, &modules.force.z}))
        return false;
    // Emission over distance depends on the path the emitter took, which emission time and age do
    // not give. The constant gravity modifier is what lets RecomputeBounds work out the fall from
    // one value.
    return m_Settings->moveWithTransform == kLocalSpace && modules.emission.rateOverDistance.GetScalar() == 0.0f &&
           modules.initial.gravityModifier.GetMode() == kMinMaxCurveConstant;
}

// Uses worldToLocal, so RefreshEmitterFrame has to run first for the mesh data to match the
// emitter's present placement.
void ParticleSystem::AcquireStepData()
{
    ShapeModule& shape = m_Modules->shape;
    if (shape.enabled)
        shape.AcquireMeshData(m_State->worldToLocal);
}

// Leaves the system itself unchanged and gathers into the context only what the enabled modules
// need.
void ParticleSystem::PrepareStep(ParticleUpdateContext& context) const
{
    if (m_Modules->sub.enabled)
        PrepareSubEmitters(context, *this);
    if (m_Modules->externalForces.enabled)
        ExternalForcesModule::Gather(context);
    if (m_Modules->collision.enabled)
        m_Modules->collision.PreparePlanes(context);
}

void ParticleSystem::ReleaseStepData()
{
    // Does not ask whether the shape is enabled, so data taken before it was switched off is still
    // released.
    m_Modules->shape.ReleaseMeshData();
}

// A running step reads the triangle list: it ends before the list changes.
void ParticleSystem::OnShapeMeshModified()
{
    SyncJobs(*this, true);
    m_Modules->shape.BuildTriangleCache();
}

void ParticleSystem::OnShapeMeshDeleted()
{
    // A running step could still be using the mesh, so it ends before the shape lets go of it.
    SyncJobs(*this, true);
    m_Modules->shape.ForgetMesh();
}
