#pragma once

#include <cstdint>

// A module's reference to another object as stored: its instance ID under a fixed type name, so tools
// that register no classes write the same layout.
template <const char* TypeName>
struct ModuleObjectReference
{
    static constexpr bool kIsObjectReference = true;
    static const char* GetTypeString() { return TypeName; }
    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int id) { m_InstanceID = id; }
    int32_t m_InstanceID = 0;
};

inline constexpr char kTransformReferenceType[] = "PPtr<Transform>";
inline constexpr char kComponentReferenceType[] = "PPtr<Component>";
inline constexpr char kParticleSystemReferenceType[] = "PPtr<ParticleSystem>";
