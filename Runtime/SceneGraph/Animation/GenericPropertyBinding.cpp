/*
 * Lets animation curves read and write component properties through plain function pointers, kept
 * in parallel arrays that share one slot number per property. RegisterProperty fills the next slot
 * under the CRC-32 of the property's path. MatchAttribute hashes a curve's attribute text the same
 * way, ResolveTarget turns that hash into a slot, and ReadValue and WriteValue use the slot in the
 * bound curve to call the accessor. A property has to be registered before a curve can match it.
 */
#include "Runtime/SceneGraph/Animation/GenericPropertyBinding.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Utilities/CRC32.h"

#include <cstring>

bool GenericPropertyBinding::RegisterProperty(const char* path, const TypeRecord* valueType, Getter getter,
                                              Setter setter)
{
    // The arrays are fixed: a seventeenth property would land past them.
    if (m_Count >= kMaxProperties)
    {
        LogReport(kLogModeError, 0, "Animated property \"%s\" not registered: a binding holds at most %u properties.",
                  path, kMaxProperties);
        return false;
    }
    m_Hashes[m_Count] = ComputeCRC32(path, std::strlen(path));
    m_Getters[m_Count] = getter;
    m_Setters[m_Count] = setter;
    m_ValueTypes[m_Count] = valueType;
    ++m_Count;
    return true;
}

// Searches in order of registration, so of two properties with the same hash the first one wins.
// kMaxProperties can mean not found because the slots end at 15.
uint32_t GenericPropertyBinding::FindProperty(uint32_t hash) const
{
    for (uint32_t i = 0; i < m_Count; ++i)
        if (m_Hashes[i] == hash)
            return i;
    return kMaxProperties;
}

float GenericPropertyBinding::ReadValue(const BoundCurve& bound) const
{
    // An index past the registered slots, or a property without a getter, reads as 0.
    if (bound.boundIndex >= m_Count || m_Getters[bound.boundIndex] == nullptr)
        return 0.0f;
    return m_Getters[bound.boundIndex](bound.targetObject);
}

void GenericPropertyBinding::WriteValue(const BoundCurve& bound, float value) const
{
    if (bound.boundIndex < m_Count && m_Setters[bound.boundIndex] != nullptr)
        m_Setters[bound.boundIndex](bound.targetObject, value);
}

// Nothing to write: MatchAttribute and ResolveValueType turn reference curves away.
void GenericPropertyBinding::WriteReference(const BoundCurve&, int32_t) const {}

int32_t GenericPropertyBinding::ReadReference(const BoundCurve&) const
{
    return 0;
}

bool GenericPropertyBinding::MatchAttribute(const core::string& attribute, bool isReferenceCurve,
                                            GenericBinding& out) const
{
    const uint32_t hash = ComputeCRC32(attribute.c_str(), attribute.size());
    if (isReferenceCurve || FindProperty(hash) == kMaxProperties)
        return false;
    out.attribute = hash;
    return true;
}

const TypeRecord* GenericPropertyBinding::ResolveValueType(Object*, const GenericBinding& binding) const
{
    const uint32_t index = FindProperty(binding.attribute);
    if (index == kMaxProperties || binding.isPPtrCurve != 0)
        return nullptr;
    return m_ValueTypes[index];
}

// Binders that derive from this class for its path-text queries answer the value type themselves.
const TypeRecord* GenericPropertyBinding::ResolveTarget(Object* target, const GenericBinding& binding,
                                                        uint32_t& boundIndex) const
{
    const uint32_t index = FindProperty(binding.attribute);
    // Slot 0 is also the answer for an unknown hash, so the index alone does not tell a match; the
    // null type from ResolveValueType above does.
    boundIndex = index != kMaxProperties ? index : 0;
    return ResolveValueType(target, binding);
}

core::string GenericPropertyBinding::PathForAttributeName(const char*) const
{
    return core::string(kMemString);
}

core::string GenericPropertyBinding::BoundPropertyPath() const
{
    return core::string(kMemString);
}
