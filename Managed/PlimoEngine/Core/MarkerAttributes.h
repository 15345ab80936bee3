#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Marker attributes of fields and classes, present for the engine to find by name.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine
{
class HideInInspector : public System::Attribute
{
    PLIMO_CLASS(HideInInspector, System::Attribute)
};

// Data for tools that inspect game types: the documentation address of a class.
class HelpURLAttribute : public System::Attribute
{
    PLIMO_CLASS(HelpURLAttribute, System::Attribute)
public:
    void CtorUrl(brenic::Ref<System::String> url) { m_Url = url; }
    brenic::Ref<System::String> get_URL() { return m_Url; }

    brenic::Ref<System::String> m_Url;
};

class PreferBinarySerialization : public System::Attribute
{
    PLIMO_CLASS(PreferBinarySerialization, System::Attribute)
};

class ISerializationCallbackReceiver
{
    PLIMO_INTERFACE(ISerializationCallbackReceiver)
public:
    virtual void OnBeforeSerialize() = 0;
    virtual void OnAfterDeserialize() = 0;
};

// What the engine makes in place of a script object whose class could not be loaded.
class FailedToLoadScriptObject : public Object
{
    PLIMO_CLASS(FailedToLoadScriptObject, Object)
public:
    void Ctor();
};

// A handle to a native object without an instance ID: equal by pointer, and a dead handle equals null
// and any object that is no handle.
class TrackedReference : public System::Object
{
    PLIMO_CLASS(TrackedReference, System::Object)
public:
    static bool op_Equality(brenic::Ref<TrackedReference> x, brenic::Ref<TrackedReference> y);
    static bool op_Inequality(brenic::Ref<TrackedReference> x, brenic::Ref<TrackedReference> y)
    {
        return !op_Equality(x, y);
    }
    bool Equals(brenic::Ref<System::Object> o);
    int32_t GetHashCode() { return static_cast<int32_t>(reinterpret_cast<intptr_t>(nativePointer)); }

    void* nativePointer;
};
} // namespace PlimoEngine
