#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"

#include <cstddef>

// Managed objects, strings and arrays as the engine makes and reads them.

// A zero-filled instance after initialising the class; no constructor runs. Null when the runtime
// raised during allocation or class initialisation.
ScriptingObjectPtr ScriptingObjectNew(ScriptingClassPtr klass);
// Runs the class's parameterless constructor (on the payload for value types). With a slot, the slot
// is cleared and receives what it raised; without one, the exception goes on to the managed caller.
void ScriptingObjectRunDefaultConstructor(ScriptingObjectPtr object, ScriptingObjectPtr* exception);
// The class pointer, the second header word.
ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr object);
// A box holding a copy of the value; for a reference type the object the pointer points at.
ScriptingObjectPtr ScriptingObjectBox(ScriptingClassPtr klass, void* value);
void* ScriptingObjectUnbox(ScriptingObjectPtr object);

namespace Scripting
{
inline ScriptingObjectPtr NullObject()
{
    return nullptr;
}
} // namespace Scripting

ScriptingStringPtr ScriptingStringNew(const char* utf8);
ScriptingStringPtr ScriptingStringNewWithLength(const char* utf8, size_t byteCount);
// UTF-8 copy; null gives an empty string.
core::string ScriptingStringToCpp(ScriptingStringPtr string);

// A string argument of an internal call.
struct ICallString
{
    ScriptingStringPtr str;
    core::string ToUTF8() const { return ScriptingStringToCpp(str); }
};

// A zero-filled one-dimensional array (the element size is the runtime's own). A negative length
// raises OverflowException into the managed caller.
ScriptingArrayPtr ScriptingArrayNew(ScriptingClassPtr elementClass, int elementSize, int32_t length);
int32_t GetScriptingArrayLength(ScriptingArrayPtr array);

// Plain address arithmetic: no bounds check.
inline void* ScriptingArrayElementAddress(ScriptingArrayPtr array, int32_t index, int elementSize)
{
    return reinterpret_cast<char*>(array) + 32 + static_cast<ptrdiff_t>(index) * elementSize;
}
inline void ScriptingArraySetElement(ScriptingArrayPtr array, int32_t index, ScriptingObjectPtr object)
{
    *static_cast<ScriptingObjectPtr*>(ScriptingArrayElementAddress(array, index, sizeof(void*))) = object;
}
inline ScriptingObjectPtr ScriptingArrayGetObjectElement(ScriptingArrayPtr array, int32_t index)
{
    return *static_cast<ScriptingObjectPtr*>(ScriptingArrayElementAddress(array, index, sizeof(void*)));
}
