#pragma once

#include "Platform/Brenic/Invoke.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"

// Methods of the managed runtime and the one way into managed code.

// The first method of that name in definition order whose parameter count matches (-1: any), skipping
// methods made by instantiating a generic method; then the base classes, unless filter bit 8 is set.
// Filter bits: 1 instance methods only, 2 static methods only, 4 no parameters, 8 this class only.
ScriptingMethodPtr ScriptingClassFindMethod(ScriptingClassPtr klass, const char* name, int parameterCount);
ScriptingMethodPtr ScriptingClassFindMethodFiltered(ScriptingClassPtr klass, const char* name, int parameterCount,
                                                    int filterFlags);
const char* ScriptingMethodGetName(ScriptingMethodPtr method);
int32_t ScriptingMethodGetParamCount(ScriptingMethodPtr method);
ScriptingTypePtr ScriptingMethodGetParamType(ScriptingMethodPtr method, int index);
ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr method);
ScriptingClassPtr ScriptingMethodGetDeclaringClass(ScriptingMethodPtr method);
bool ScriptingMethodIsInstance(ScriptingMethodPtr method);
bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass);
// The override a virtual call of the method on this object reaches; other methods come back unchanged.
ScriptingMethodPtr ScriptingObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method);

// Runs the method. Target: the object for instance methods, the value's address for instance methods
// of value types, null for static ones. Arguments: one pointer per parameter (a value's address, the
// object itself, or the caller's variable for by-reference parameters). The exception slot is cleared,
// then holds what the method raised, with a null result. Results: null for void, the object, or a new
// box for value results.
inline ScriptingObjectPtr ScriptingInvokeMethod(ScriptingMethodPtr method, void* target, void** arguments,
                                                ScriptingObjectPtr* exception)
{
    return brenic::InvokeMethod(method.method, target, arguments, exception);
}
