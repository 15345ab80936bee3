#pragma once

#include "Platform/Brenic/InternalCalls.h"
#include "Runtime/Mono/Bindings/ManagedTypes.h"
#include "Runtime/Mono/Scripting/ScriptingExceptions.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"

#include <cstdint>

// What the bindings of the engine's managed interface share: their registration lines, the native
// record of a native-backed managed object, and the forms of managed arguments.

// The internal call's key: the managed class (namespace "PlimoEngine") and the method, no arguments.
#define PLIMO_BINDING_KEY(Class, Method) "PlimoEngine." #Class "::" #Method
// The one-line registration function that stands beside each binding; RegisterCoreInternalCalls calls
// it through the list in CoreInternalCalls.def.
#define PLIMO_REGISTER_BINDING(Class, Method, Function)                                                    \
    void Register_##Class##_##Method()                                                                     \
    {                                                                                                      \
        ScriptingAddInternalCall(PLIMO_BINDING_KEY(Class, Method), &Function);                             \
    }

namespace Scripting
{
// The address a native-backed managed object keeps in its first field; null for a null object.
template <typename M>
void* GetNativeRecord(M* object)
{
    return object != nullptr ? *reinterpret_cast<void**>(reinterpret_cast<char*>(object) + 16) : nullptr;
}
template <typename M>
void SetNativeRecord(M* object, void* record)
{
    *reinterpret_cast<void**>(reinterpret_cast<char*>(object) + 16) = record;
}
// The native record, or a NullReferenceException "GetRef" for a null object or one without record.
template <typename T, typename M>
T& RequireNativeRecord(M* object)
{
    void* record = GetNativeRecord(object);
    if (record == nullptr)
        RaiseNullReferenceException("GetRef");
    return *static_cast<T*>(record);
}
// Managed references as the runtime's objects, and back as the managed class a binding returns.
template <typename M>
ScriptingObjectPtr AsWrapper(M* managed)
{
    return reinterpret_cast<ScriptingObjectPtr>(managed);
}
// The wrapper of an engine object, as the managed class the call returns.
template <typename M>
M* WrapperOf(Object* object)
{
    return reinterpret_cast<M*>(GetOrCreateScriptingWrapper(object));
}
// The engine object behind an instance: a null wrapper, or one whose engine object is gone, raises.
template <typename N, typename M>
N& RequireInstance(M* wrapper)
{
    ScriptingObjectPtr object = AsWrapper(wrapper);
    return *RequireNativeObject<N>(&object);
}
// A value type passed by reference, read and written in place as the engine's record of the same
// layout.
template <typename N, typename M>
N& InPlace(M* value)
{
    return *reinterpret_cast<N*>(value);
}
} // namespace Scripting

// A managed string argument as engine text. The text is an object of the binding's frame, so it is
// released also when a raise unwinds through the binding.
inline core::string ToUTF8(ScriptingStringPtr string)
{
    return ScriptingStringToCpp(string);
}
