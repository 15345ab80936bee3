/*
 * Translates between a float curve and a behaviour's enabled flag: reads give 1 or 0, and writes
 * compare the value with a small threshold around zero.
 */
#include "Runtime/Mono/Behaviours/MonoBehaviourPropertyBinding.h"

#include "Runtime/SceneGraph/Behaviours/Behaviour.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <cstring>

float MonoBehaviourPropertyBinding::ReadValue(const BoundCurve& bound) const
{
    const Behaviour* target = ObjectCast<Behaviour>(bound.targetObject);
    return target != nullptr && target->GetEnabled() ? 1.0f : 0.0f;
}

// Curves pass through values near zero on their way: only a clear departure from zero enables.
void MonoBehaviourPropertyBinding::WriteValue(const BoundCurve& bound, float value) const
{
    // 0.0005 disables, while 0.5 and -1 both enable. A target that is not a Behaviour is left
    // alone.
    if (Behaviour* target = ObjectCast<Behaviour>(bound.targetObject))
        target->SetEnabled(value > 0.001f || value < -0.001f);
}

bool MonoBehaviourPropertyBinding::MatchAttribute(const core::string& attribute, bool isReferenceCurve,
                                                  GenericBinding&) const
{
    // A reference curve is refused even when its attribute name matches.
    return !isReferenceCurve && std::strcmp(attribute.c_str(), "m_Enabled") == 0;
}

const TypeRecord* MonoBehaviourPropertyBinding::ResolveValueType(Object*, const GenericBinding&) const
{
    TypeRegistry* registry = GetTypeRegistryIfExists();
    return registry != nullptr ? registry->FindTypeByName("bool") : nullptr;
}
