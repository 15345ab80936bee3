#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleSystemTransfer.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleEmission.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/Particles/System/ParticleUpdateContext.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <initializer_list>
#include <new>

PLIMO_REGISTER_CLASS(ParticleSystem, 198, .initializer = &ParticleSystem::InitializeClass);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(ParticleSystem)

namespace
{
template <class T>
T* NewRecord(MemLabelIdentifier label)
{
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
    const MemLabelIdentifier label = GetMemoryLabel();
    DeleteWithLabel(m_State, label);
    DeleteWithLabel(m_Settings, label);
    ReleaseSharedData(m_Buffer, m_Modules, label);
}

void ParticleSystem::ReleaseSharedData(ParticleBuffer* buffer, ParticleSystemModules* modules,
                                       MemLabelIdentifier label)
{
    if (!buffer->ReleaseShare())
        return;
    DeleteWithLabel(modules, label);
    DeleteWithLabel(buffer, label);
}

void ParticleSystem::InitializeClass()
{
    RegisterFieldNameConversion("ParticleSystem", "speed", "simulationSpeed");
}

void ParticleSystem::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    m_Modules->initial.ResetSeed(uint32_t(m_Settings->randomSeed));
}

void ParticleSystem::SyncJobs(ParticleSystem& system, bool flag)
{
    (void)system;
    (void)flag;
}

uint32_t ParticleSystem::GetMaxParticles() const
{
    const int32_t max = m_Modules->initial.maxNumParticles;
    return max > 0 ? uint32_t(max) : 0u;
}

void ParticleSystem::Emit(int32_t count)
{
    if (count <= 0)
        return;
    // All born now at the emitter, at the current cycle time.
    ParticleUpdateContext context;
    context.Init(*this);
    EmitParticles(context, *m_Buffer, 0, uint32_t(count), m_State->playbackTime, 0.0f, 0.0f);
}

uint32_t ParticleSystem::GetParticleCount() const
{
    return uint32_t(m_Buffer->GetParticleCount());
}

bool ParticleSystem::SupportsProcedural() const
{
    const ParticleSystemModules& modules = *m_Modules;
    if (modules.externalForces.enabled || modules.clampVelocity.enabled || modules.noise.enabled ||
        modules.rotationBySpeed.enabled)
        return false;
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
    if (rotation.enabled && !(rotation.separateAxes ? fits({&rotation.x, &rotation.y, &rotation.curve})
                                                    : fits({&rotation.curve})))
        return false;
    if (modules.velocity.enabled && !fits({&modules.velocity.x, &modules.velocity.y, &modules.velocity.z}))
        return false;
    if (modules.force.enabled && !fits({&modules.force.x, &modules.force.y, &modules.force.z}))
        return false;
    return m_Settings->moveWithTransform == kLocalSpace && modules.emission.rateOverDistance.GetScalar() == 0.0f &&
           modules.initial.gravityModifier.GetMode() == kMinMaxCurveConstant;
}
