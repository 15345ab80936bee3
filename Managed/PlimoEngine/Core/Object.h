#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// PlimoEngine.Object: the managed handle of an engine object. Its one field, right after the header, is
// the native object's address, zero once the engine destroyed it; a destroyed handle equals null.

namespace PlimoEngine
{
class Object : public System::Object
{
    PLIMO_CLASS(Object, System::Object)
public:
    static void Cctor() { s_InstanceIDOffset = -1; }

    void* GetNativeObject() { return m_NativeObject; }
    int32_t GetInstanceID();
    bool Equals(brenic::Ref<System::Object> other);

    static bool HasNativeObject(brenic::Ref<Object> object) { return object->m_NativeObject != nullptr; }
    static bool CompareEngineObjects(brenic::Ref<Object> lhs, brenic::Ref<Object> rhs);
    static bool op_Equality(brenic::Ref<Object> x, brenic::Ref<Object> y)
    {
        return CompareEngineObjects(x, y);
    }
    static bool op_Inequality(brenic::Ref<Object> x, brenic::Ref<Object> y)
    {
        return !CompareEngineObjects(x, y);
    }
    // The truth test: alive.
    static bool op_Implicit(brenic::Ref<Object> exists) { return !CompareEngineObjects(exists, nullptr); }

    void* m_NativeObject;

    static int32_t s_InstanceIDOffset;
};

class Component : public Object
{
    PLIMO_CLASS(Component, Object)
};

class Behaviour : public Component
{
    PLIMO_CLASS(Behaviour, Component)
};
} // namespace PlimoEngine
