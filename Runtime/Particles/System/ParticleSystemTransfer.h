/*
 * Carries a particle system through any transfer back end with one sequence of calls, whether it
 * is being read, written or having its references remapped. The component entry point handles the
 * base class first and then the system's own fields; StoredParticleSystem reuses that second part
 * behind a plain owner reference. After a read, cached flags are brought into line with the new
 * settings and one old representation is converted.
 */
#pragma once

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/SceneGraph/GameObjects/ComponentTransfer.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"

#include <type_traits>

// The system's stored form: component, main settings, then the modules in list order, each checked
// after its transfer whatever the back end.
template <class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferOwnFields(transfer);
}

template <class TransferFunction>
void ParticleSystem::TransferOwnFields(TransferFunction& transfer)
{
    transfer.SetVersion(5);
    // Taken before the settings are overwritten, so that the end of this method can tell whether
    // the read changed the mode.
    const int32_t scalingModeBefore = m_Settings->scalingMode;

    m_Settings->Transfer(transfer);
    m_Settings->Validate();
    m_State->Transfer(transfer);

    ParticleSystemModules& modules = *m_Modules;
    // The strings are the names used in the stored form, so renaming a member must leave its
    // string alone.
    transfer.Transfer(modules.initial, "InitialModule");
    modules.initial.Validate();
    transfer.Transfer(modules.shape, "ShapeModule");
    modules.shape.Validate();
    transfer.Transfer(modules.emission, "EmissionModule");
    // Limited to reading, so that writing or remapping the same system does not report again. The
    // message shows both the count as stored and the count kept.
    if (transfer.IsReading() && modules.emission.BurstCountWasOutOfRange())
    {
        LogReport(kLogModeError, GetInstanceID(),
                  "ParticleSystem \"%s\": EmissionModule m_BurstCount %d is outside 0..8; %d bursts are read.",
                  GetName(), modules.emission.GetStoredBurstCount(), modules.emission.m_BurstCount);
    }
    // Depends on the cycle length, which is why the main settings are transferred and validated
    // before the modules.
    modules.emission.Validate(m_Settings->lengthInSec);
    transfer.Transfer(modules.size, "SizeModule");
    transfer.Transfer(modules.rotation, "RotationModule");
    transfer.Transfer(modules.color, "ColorModule");
    transfer.Transfer(modules.uv, "UVModule");
    modules.uv.CheckConsistency();
    transfer.Transfer(modules.velocity, "VelocityModule");
    transfer.Transfer(modules.inheritVelocity, "InheritVelocityModule");
    modules.inheritVelocity.CheckConsistency();
    transfer.Transfer(modules.force, "ForceModule");
    transfer.Transfer(modules.externalForces, "ExternalForcesModule");
    transfer.Transfer(modules.clampVelocity, "ClampVelocityModule");
    modules.clampVelocity.CheckConsistency();
    transfer.Transfer(modules.noise, "NoiseModule");
    modules.noise.Validate();
    transfer.Transfer(modules.sizeBySpeed, "SizeBySpeedModule");
    modules.sizeBySpeed.CheckConsistency();
    transfer.Transfer(modules.rotationBySpeed, "RotationBySpeedModule");
    modules.rotationBySpeed.Validate();
    transfer.Transfer(modules.colorBySpeed, "ColorBySpeedModule");
    modules.colorBySpeed.Validate();
    transfer.Transfer(modules.collision, "CollisionModule");
    modules.collision.Validate();
    transfer.Transfer(modules.trigger, "TriggerModule");
    modules.trigger.CheckConsistency();
    transfer.Transfer(modules.sub, "SubModule");
    transfer.Transfer(modules.lights, "LightsModule");
    modules.lights.Validate();
    transfer.Transfer(modules.trail, "TrailModule");
    modules.trail.CheckConsistency();
    transfer.Transfer(modules.customData, "CustomDataModule");
    modules.customData.Validate();

    // For the remapping back end this block is dropped at compile time, so remapping references
    // cannot alter the flags or the modules.
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        if (transfer.IsReading())
        {
            // Worked out only after the last module is in, because the value cached earlier may
            // not fit the settings just read.
            m_State->supportsProcedural = SupportsProcedural();
            // Kept off the closed-form path until the next restart.
            m_State->proceduralBlocked = true;
            // An unchanged mode raises no flag. Once raised, it stays until the post-step clears
            // it.
            if (m_Settings->scalingMode != scalingModeBefore)
                m_State->transformChangePending = true;
        }
        // Data of version 1 or lower kept inherited velocity as a single number in the initial
        // module. A stored 0.5 becomes an enabled inherit-velocity module with a constant curve of
        // 0.5; zero leaves that module as it was read.
        if (transfer.IsTypeTreeReading() && transfer.IsVersionSmallerOrEqual(1) &&
            modules.initial.legacyInheritVelocity > 0.0f)
        {
            modules.inheritVelocity.enabled = true;
            modules.inheritVelocity.m_Curve.Init(kMinMaxCurveConstant, modules.initial.legacyInheritVelocity);
        }
    }
}

// A system's stored form for programs that load no objects (the data writer, fuzzing): the owner stays a
// plain stored reference instead of the pointer a component keeps; the rest is the system's own transfer.
struct StoredParticleSystem
{
    // Uses the component's type name, so data written through this stand-alone form is labelled as
    // an ordinary particle system.
    DECLARE_SERIALIZE_TYPE("ParticleSystem")

    struct OwnerReference
    {
        static constexpr bool kIsObjectReference = true;
        // Announces an object pointer although only the instance ID is held, so the owner need not
        // be loaded.
        static const char* GetTypeString() { return "PPtr<GameObject>"; }
        int GetInstanceID() const { return m_InstanceID; }
        void SetInstanceID(int id) { m_InstanceID = id; }
        int32_t m_InstanceID = 0;
    };

    explicit StoredParticleSystem(ParticleSystem& s) : system(s) {}

    // Takes the place of the component's Transfer: the owner goes first, then the same own fields,
    // without calling the base class.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_GameObject, "m_GameObject", kMetaHideInEditor | kMetaStrongReference);
        system.TransferOwnFields(transfer);
    }

    OwnerReference m_GameObject;
    // Borrowed, not owned: the system must outlive this wrapper, and reading through the wrapper
    // changes that system directly.
    ParticleSystem& system;
};
