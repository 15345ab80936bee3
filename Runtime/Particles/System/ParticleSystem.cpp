#include "Runtime/Particles/System/ParticleSystem.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/SceneGraph/GameObjects/ComponentTransfer.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <new>
#include <type_traits>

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
    const uint32_t max = GetMaxParticles();
    const uint32_t room = max > m_ParticleCount ? max - m_ParticleCount : 0u;
    m_ParticleCount += uint32_t(count) < room ? uint32_t(count) : room;
}

bool ParticleSystem::SupportsProcedural() const
{
    const ParticleSystemModules& modules = *m_Modules;
    return m_Settings->moveWithTransform == kLocalSpace && modules.emission.rateOverDistance.GetScalar() == 0.0f &&
           modules.initial.gravityModifier.GetMode() == kMinMaxCurveConstant;
}

template <class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    const int32_t scalingModeBefore = m_Settings->scalingMode;

    m_Settings->Transfer(transfer);
    m_Settings->Validate();
    m_State->Transfer(transfer);

    ParticleSystemModules& modules = *m_Modules;
    transfer.Transfer(modules.initial, "InitialModule");
    modules.initial.Validate();
    transfer.Transfer(modules.emission, "EmissionModule");
    if (transfer.IsReading() && modules.emission.BurstCountWasOutOfRange())
    {
        LogReport(kLogModeError, GetInstanceID(),
                  "ParticleSystem \"%s\": EmissionModule m_BurstCount %d is outside 0..8; %d bursts are read.",
                  GetName(), modules.emission.GetStoredBurstCount(), modules.emission.m_BurstCount);
    }
    modules.emission.Validate(m_Settings->lengthInSec);
    transfer.Transfer(modules.inheritVelocity, "InheritVelocityModule");
    modules.inheritVelocity.CheckConsistency();

    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        if (transfer.IsReading())
        {
            m_State->supportsProcedural = SupportsProcedural();
            // Kept off the closed-form path until the next restart.
            m_State->proceduralBlocked = true;
            if (m_Settings->scalingMode != scalingModeBefore)
                m_State->transformChangePending = true;
        }
        if (transfer.IsTypeTreeReading() && transfer.IsVersionSmallerOrEqual(1) &&
            modules.initial.legacyInheritVelocity > 0.0f)
        {
            modules.inheritVelocity.enabled = true;
            modules.inheritVelocity.m_Curve.Init(kMinMaxCurveConstant, modules.initial.legacyInheritVelocity);
        }
    }
}
