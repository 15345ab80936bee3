#pragma once

#include "Runtime/Particles/Bindings/ParticleModulePropertyBindings.h"
#include "Runtime/Particles/Bindings/ParticleModuleTables.h"
#include "Runtime/SceneGraph/Animation/GenericPropertyBinding.h"

// Animation's way into a particle system's settings: a curve names a setting by path, the binding keeps
// the path's CRC-32 and finds the module table that reads and writes it.
class ParticleSystemPropertyBinding final : public GenericPropertyBinding
{
public:
    static constexpr int kBindingKind = 27;

    ParticleSystemPropertyBinding();

    float ReadValue(const BoundCurve& bound) const override;
    void WriteValue(const BoundCurve& bound, float value) const override;
    void WriteReference(const BoundCurve& bound, int32_t instanceID) const override;
    int32_t ReadReference(const BoundCurve& bound) const override;
    bool MatchAttribute(const core::string& attribute, bool isReferenceCurve, GenericBinding& out) const override;
    const TypeRecord* ResolveValueType(Object* target, const GenericBinding& binding) const override;
    // The bound curve carries the key.
    const TypeRecord* ResolveTarget(Object* target, const GenericBinding& binding,
                                    uint32_t& boundIndex) const override;

    const ParticlePropertyRegistry& GetRegistry() const { return m_Registry; }

private:
    ParticlePropertyRegistry m_Registry;
    ClampVelocityModulePropertyBindings m_ClampVelocity;
    CollisionModulePropertyBindings m_Collision;
    ColorBySpeedModulePropertyBindings m_ColorBySpeed;
    ColorModulePropertyBindings m_Color;
    CustomDataModulePropertyBindings m_CustomData;
    ExternalForcesModulePropertyBindings m_ExternalForces;
    EmissionModulePropertyBindings m_Emission;
    ForceModulePropertyBindings m_Force;
    InheritVelocityModulePropertyBindings m_InheritVelocity;
    InitialModulePropertyBindings m_Initial;
    LightsModulePropertyBindings m_Lights;
    NoiseModulePropertyBindings m_Noise;
    RotationBySpeedModulePropertyBindings m_RotationBySpeed;
    RotationModulePropertyBindings m_Rotation;
    SizeBySpeedModulePropertyBindings m_SizeBySpeed;
    SizeModulePropertyBindings m_Size;
    VelocityModulePropertyBindings m_Velocity;
};

// The process's binding, made and handed to animation by the class start-up when animation is present.
void RegisterParticleSystemPropertyBinding();
void UnregisterParticleSystemPropertyBinding();
