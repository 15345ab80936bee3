#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Runtime/Mono/Scripting/ScriptingExceptions.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"

#include <cstdint>

// What the bindings of the engine's managed interface share: their registration lines, the native
// record of a native-backed managed object, and the forms of managed arguments. Bindings take and
// return managed objects as the runtime's objects (System.Object, String, Type, Array) and value types
// as the engine records of the same layout; managed callers name the same types in their calls.

// The internal call's key: the managed class (namespace "PlimoEngine") and the method, no arguments.
#define PLIMO_BINDING_KEY(Class, Method) "PlimoEngine." #Class "::" #Method
// The one-line registration function that stands beside each binding; RegisterCoreInternalCalls calls
// it through the list in CoreInternalCalls.def.
// A class of a namespace inside "PlimoEngine" ("PlimoEngine.Namespace.Class::Method").
#define PLIMO_BINDING_KEY_IN(Namespace, Class, Method) "PlimoEngine." #Namespace "." #Class "::" #Method
// The native constructor of a class of a namespace ("PlimoEngine.Namespace.Class::.ctor").
#define PLIMO_BINDING_CTOR_KEY_IN(Namespace, Class) "PlimoEngine." #Namespace "." #Class "::.ctor"
#define PLIMO_REGISTER_BINDING_CTOR_IN(Namespace, Class, Function)                                          \
    void Register_##Namespace##_##Class##_ctor()                                                             \
    {                                                                                                        \
        ScriptingAddInternalCall(PLIMO_BINDING_CTOR_KEY_IN(Namespace, Class), &Function);                    \
    }
#define PLIMO_REGISTER_BINDING_IN(Namespace, Class, Method, Function)                                        \
    void Register_##Namespace##_##Class##_##Method()                                                         \
    {                                                                                                        \
        ScriptingAddInternalCall(PLIMO_BINDING_KEY_IN(Namespace, Class, Method), &Function);                 \
    }
// A class two namespaces deep ("PlimoEngine.Outer.Inner.Class::Method").
#define PLIMO_BINDING_KEY_IN2(Outer, Inner, Class, Method) "PlimoEngine." #Outer "." #Inner "." #Class "::" #Method
#define PLIMO_REGISTER_BINDING_IN2(Outer, Inner, Class, Method, Function)                                   \
    void Register_##Outer##_##Inner##_##Class##_##Method()                                                   \
    {                                                                                                        \
        ScriptingAddInternalCall(PLIMO_BINDING_KEY_IN2(Outer, Inner, Class, Method), &Function);             \
    }
#define PLIMO_REGISTER_BINDING(Class, Method, Function)                                                      \
    void Register_##Class##_##Method()                                                                       \
    {                                                                                                        \
        ScriptingAddInternalCall(PLIMO_BINDING_KEY(Class, Method), &Function);                               \
    }

namespace Scripting
{
// The address a native-backed managed object keeps in its first field; null for a null object.
inline void* GetNativeRecord(ScriptingObjectPtr object)
{
    return object != nullptr ? *reinterpret_cast<void**>(reinterpret_cast<char*>(object) + 16) : nullptr;
}
inline void SetNativeRecord(ScriptingObjectPtr object, void* record)
{
    *reinterpret_cast<void**>(reinterpret_cast<char*>(object) + 16) = record;
}
// The native record, or a NullReferenceException "GetRef" for a null object or one without record.
template <typename T>
T& RequireNativeRecord(ScriptingObjectPtr object)
{
    void* record = GetNativeRecord(object);
    if (record == nullptr)
        RaiseNullReferenceException("GetRef");
    return *static_cast<T*>(record);
}
// The engine object behind an instance: a null wrapper, or one whose engine object is gone, raises.
template <typename N>
N& RequireInstance(ScriptingObjectPtr wrapper)
{
    return *RequireNativeObject<N>(&wrapper);
}
// The engine object of the wrapper when it is of type N; null for null, a gone object or another type.
template <typename N>
N* GetNativeObject(ScriptingObjectPtr wrapper)
{
    return ObjectCast<N>(GetCachedNativePointer(wrapper));
}
} // namespace Scripting

// A managed string argument as engine text. The text is an object of the binding's frame, so it is
// released also when a raise unwinds through the binding.
inline core::string ToUTF8(ScriptingStringPtr string)
{
    return ScriptingStringToCpp(string);
}
