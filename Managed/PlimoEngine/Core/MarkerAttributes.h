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

class HelpURLAttribute : public System::Attribute
{
    PLIMO_CLASS(HelpURLAttribute, System::Attribute)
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

class FailedToLoadScriptObject : public Object
{
    PLIMO_CLASS(FailedToLoadScriptObject, Object)
};

class TrackedReference : public System::Object
{
    PLIMO_CLASS(TrackedReference, System::Object)
};
} // namespace PlimoEngine
