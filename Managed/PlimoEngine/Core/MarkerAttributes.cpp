/*
 * Registers marker attributes, a serialization callback interface and two handle classes with the
 * runtime, so that they can be found by name. Classes whose description is empty serve by their
 * presence alone. The only logic is the equality of TrackedReference, where Equals and
 * op_Inequality both rest on op_Equality.
 */
#include "Managed/PlimoEngine/Core/MarkerAttributes.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Metadata.h"

PLIMO_DESCRIBE(PlimoEngine::HideInInspector, kPlimoEngineImage, "PlimoEngine", "HideInInspector")
{
}

PLIMO_DESCRIBE(PlimoEngine::HelpURLAttribute, kPlimoEngineImage, "PlimoEngine", "HelpURLAttribute")
{
    d.Field("m_Url", &PlimoEngine::HelpURLAttribute::m_Url);
    // The runtime name is that of a constructor; CtorUrl is the C++ method that does its work.
    d.Method(".ctor", &PlimoEngine::HelpURLAttribute::CtorUrl);
    d.Method("get_URL", &PlimoEngine::HelpURLAttribute::get_URL);
}

PLIMO_DESCRIBE(PlimoEngine::PreferBinarySerialization, kPlimoEngineImage, "PlimoEngine",
               "PreferBinarySerialization")
{
}

PLIMO_DESCRIBE_INTERFACE(PlimoEngine::ISerializationCallbackReceiver, kPlimoEngineImage, "PlimoEngine",
                         "ISerializationCallbackReceiver")
{
    d.Method("OnBeforeSerialize", &PlimoEngine::ISerializationCallbackReceiver::OnBeforeSerialize);
    d.Method("OnAfterDeserialize", &PlimoEngine::ISerializationCallbackReceiver::OnAfterDeserialize);
}

// The engine Object class is initialised first, as any object constructor makes sure of.
void PlimoEngine::FailedToLoadScriptObject::Ctor()
{
    brenic::EnsureClassInitialized(brenic::ClassOf<Object>());
}

PLIMO_DESCRIBE(PlimoEngine::FailedToLoadScriptObject, kPlimoEngineImage, "PlimoEngine",
               "FailedToLoadScriptObject")
{
    d.Method(".ctor", &PlimoEngine::FailedToLoadScriptObject::Ctor);
}

bool PlimoEngine::TrackedReference::op_Equality(brenic::Ref<TrackedReference> x,
                                                brenic::Ref<TrackedReference> y)
{
    if (!x && !y)
        return true;
    // From here on at most one side is null. A null x against a y whose pointer is null gives
    // true, against a y with a pointer false; the next test mirrors this for y. Both must come
    // before the last line, which reads from x and y.
    if (!x)
        return y->nativePointer == nullptr;
    if (!y)
        return x->nativePointer == nullptr;
    return x->nativePointer == y->nativePointer;
}

bool PlimoEngine::TrackedReference::Equals(brenic::Ref<System::Object> o)
{
    const bool isHandle = o && brenic::IsInstanceOf(o.GetObject(), brenic::ClassOf<TrackedReference>());
    // An object of another class is passed on as null, so it is never read as a TrackedReference,
    // and the null rules of op_Equality decide the result.
    return op_Equality(isHandle ? brenic::Ref<TrackedReference>::FromObject(o.GetObject()) : nullptr,
                       brenic::Ref<TrackedReference>(this));
}

PLIMO_DESCRIBE(PlimoEngine::TrackedReference, kPlimoEngineImage, "PlimoEngine", "TrackedReference")
{
    d.Field("nativePointer", &PlimoEngine::TrackedReference::nativePointer);
    d.Method("op_Equality", &PlimoEngine::TrackedReference::op_Equality);
    d.Method("op_Inequality", &PlimoEngine::TrackedReference::op_Inequality);
    d.Method("Equals", &PlimoEngine::TrackedReference::Equals);
    d.Method("GetHashCode", &PlimoEngine::TrackedReference::GetHashCode);
}
