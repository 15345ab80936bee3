/*
 * Connects animation curves to particle settings through one sorted registry of path keys.
 * Matching turns a path into its key, resolving puts that key into the bound curve, and each read
 * or write looks it up again to find the module table and index that serve it. The registry is
 * filled in the constructor and not changed afterwards.
 */
#include "Runtime/Particles/Bindings/ParticleSystemPropertyBinding.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/SceneGraph/Objects/Object.h"

namespace
{
// Stays null until registration goes through, so it also marks whether the binding exists.
ParticleSystemPropertyBinding* s_Binding = nullptr;
} // namespace

ParticleSystemPropertyBinding::ParticleSystemPropertyBinding() : m_Registry(kMemParticles)
{
    // The tables register in this order; the shape, trail, trigger and UV modules have none yet.
    m_Registry.reserve(316);
    // Registry entries point at these members, so the binding must stay where it was built.
    IParticleSystemModulePropertyBindings* const tables[] = {
        &m_ClampVelocity, &m_Collision, &m_ColorBySpeed, &m_Color, &m_CustomData, &m_ExternalForces, &m_Emission,
        &m_Force, &m_InheritVelocity, &m_Initial, &m_Lights, &m_Noise, &m_RotationBySpeed,
        &m_Rotation, &m_SizeBySpeed, &m_Size, &m_Velocity};
    for (IParticleSystemModulePropertyBindings* table : tables)
        table->RegisterBindings(m_Registry);
    // Has to follow the last table, since entries appended later would break the key order.
    SortPropertyRegistry(m_Registry);
}

float ParticleSystemPropertyBinding::ReadValue(const BoundCurve& bound) const
{
    // The cast keeps the bits, so an attribute of 0xFFFFFFFF is looked up as the signed key -1.
    const PropertyBindingEntry* entry = FindParticleProperty(m_Registry, int32_t(bound.boundIndex));
    ParticleSystem* system = ObjectCast<ParticleSystem>(bound.targetObject);
    if (entry == nullptr || system == nullptr)
        return 0.0f;
    return entry->table->GetValue(*system, entry->index);
}

// An unknown key, or a target that is no particle system, is ignored without a report; ReadValue
// answers 0 in the same cases.
void ParticleSystemPropertyBinding::WriteValue(const BoundCurve& bound, float value) const
{
    const PropertyBindingEntry* entry = FindParticleProperty(m_Registry, int32_t(bound.boundIndex));
    ParticleSystem* system = ObjectCast<ParticleSystem>(bound.targetObject);
    if (entry != nullptr && system != nullptr)
        entry->table->SetValue(*system, entry->index, value);
}

void ParticleSystemPropertyBinding::WriteReference(const BoundCurve&, int32_t) const {}

int32_t ParticleSystemPropertyBinding::ReadReference(const BoundCurve&) const
{
    return 0;
}

bool ParticleSystemPropertyBinding::MatchAttribute(const core::string& attribute, bool, GenericBinding& out) const
{
    const int32_t key = ParticlePropertyKey(attribute.c_str());
    // The key is handed back even for an unknown path; only the return value tells whether it
    // matched.
    out.attribute = uint32_t(key);
    const PropertyBindingEntry* entry = FindParticleProperty(m_Registry, key);
    return entry != nullptr && entry->valueType != nullptr;
}

const TypeRecord* ParticleSystemPropertyBinding::ResolveValueType(Object*, const GenericBinding& binding) const
{
    // Settings here are animated as numbers, so a reference curve gets no type even if its key is
    // known.
    if (binding.isPPtrCurve)
        return nullptr;
    const PropertyBindingEntry* entry = FindParticleProperty(m_Registry, int32_t(binding.attribute));
    return entry != nullptr ? entry->valueType : nullptr;
}

const TypeRecord* ParticleSystemPropertyBinding::ResolveTarget(Object* target, const GenericBinding& binding,
                                                               uint32_t& boundIndex) const
{
    boundIndex = binding.attribute;
    return ResolveValueType(target, binding);
}

void RegisterParticleSystemPropertyBinding()
{
    IAnimationBindingRegistry* animation = GetAnimationBindingRegistry();
    // Without an animation registry nothing is made, so a later call can still succeed; once the
    // binding exists, further calls do nothing.
    if (animation == nullptr || s_Binding != nullptr)
        return;
    s_Binding = PLIMO_NEW(ParticleSystemPropertyBinding, kMemParticles)();
    animation->RegisterBinding(ParticleSystem::GetClassTypeRecord(), ParticleSystemPropertyBinding::kBindingKind,
                               s_Binding);
}

void UnregisterParticleSystemPropertyBinding()
{
    if (s_Binding != nullptr)
        PLIMO_DELETE(s_Binding, kMemParticles);
    s_Binding = nullptr;
}
