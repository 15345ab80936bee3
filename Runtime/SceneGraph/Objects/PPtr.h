#pragma once

#include "Runtime/SceneGraph/Objects/Object.h"

#include <cstdint>
#include <string>

// A reference to an engine object held as its instance ID (0 = none) and resolved on use. The typed
// dereference does not check the class it finds; callers that need it test the type index.
template <typename T>
class PPtr
{
public:
    // What the transfer visitors need of a reference: see SerializeTraits' ObjectReference.
    static constexpr bool kIsObjectReference = true;
    static const char* GetTypeString()
    {
        static const std::string name = std::string("PPtr<") + T::GetClassTypeRecord()->className + ">";
        return name.c_str();
    }

    PPtr() : m_InstanceID(0) {}
    explicit PPtr(int32_t instanceID) : m_InstanceID(instanceID) {}
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}

    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }

    operator T*() const { return static_cast<T*>(Object::IDToPointer(m_InstanceID)); }
    T* operator->() const { return static_cast<T*>(Object::IDToPointer(m_InstanceID)); }
    bool IsNull() const { return m_InstanceID == 0 || Object::IDToPointer(m_InstanceID) == nullptr; }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }

private:
    int32_t m_InstanceID;
};
