#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/Regex.h"

// Small utilities of the interface: typed engine-object arrays, delegates from methods, the GUI code's
// object stack and the redirect resolution of web requests.

namespace PlimoEngine
{
class Resources : public System::Object
{
    PLIMO_CLASS(Resources, System::Object)
public:
    // The first resource under the path that is of the type, or such a component of a game object there.
    static brenic::Ref<PlimoEngine::Object> Load(brenic::Ref<System::String> path,
                                                 brenic::Ref<System::Type> systemTypeInstance);
    template <typename T>
    static brenic::Ref<T> Load(brenic::Ref<System::String> path)
    {
        return brenic::CastClass<T>(Load(path, brenic::TypeObjectOf<T>()));
    }
    // An array of T with the same elements; null for null. An element that is no T raises
    // InvalidCastException (null elements stay null).
    template <typename T>
    static brenic::Ref<brenic::Array<brenic::Ref<T>>> CastArray(brenic::Ref<System::Array> objects)
    {
        return objects ? CastArrayChecked<T>(objects) : nullptr;
    }
    // The same, raising NullReferenceException for a null array.
    template <typename T>
    static brenic::Ref<brenic::Array<brenic::Ref<T>>> CastArrayChecked(brenic::Ref<System::Array> objects)
    {
        const int32_t length = objects->GetLength();
        brenic::Ref<brenic::Array<brenic::Ref<T>>> result = brenic::NewArrayOf<brenic::Ref<T>>(length);
        for (int32_t i = 0; i < length; ++i)
            result->Data()[i] = brenic::CastClass<T>(brenic::ItemsOf(objects.GetObject())[i]);
        return result;
    }
};

template <typename T>
brenic::Ref<brenic::Array<brenic::Ref<T>>> Object::FindObjectsOfType()
{
    return Resources::CastArray<T>(FindObjectsOfType(brenic::TypeObjectOf<T>()));
}
} // namespace PlimoEngine

namespace PlimoEngineInternal
{
class DelegateUtility : public System::Object
{
    PLIMO_CLASS(DelegateUtility, System::Object)
public:
    static brenic::Ref<System::Delegate> CreateDelegate(brenic::Ref<System::Reflection::MethodInfo> method,
                                                        brenic::Ref<System::Type> type,
                                                        brenic::Ref<System::Object> target)
    {
        return System::Delegate::CreateDelegate(type, target, method);
    }
};

class ObjectStack : public System::Collections::Stack
{
    PLIMO_CLASS(ObjectStack, System::Collections::Stack)
};

class WebRequestUtils : public System::Object
{
    PLIMO_CLASS(WebRequestUtils, System::Object)
public:
    static void Cctor();
    // The redirect as the engine should follow it: itself when absolute, else resolved against the base.
    static brenic::Ref<System::String> RedirectTo(brenic::Ref<System::String> baseUri,
                                                  brenic::Ref<System::String> redirectUri);

    static brenic::Ref<System::Text::RegularExpressions::Regex> hostPattern;
};
} // namespace PlimoEngineInternal
