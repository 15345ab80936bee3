/*
 * Finds managed methods and reads their properties from the runtime's method records. A search
 * returns a small ScriptingMethodPtr value wrapping a record pointer, and the accessors read
 * through that pointer. A failed search therefore has to be detected before its result goes to an
 * accessor.
 */
#include "Runtime/Mono/Scripting/ScriptingMethod.h"

#include "Platform/Brenic/Invoke.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/ObjectModel.h"

ScriptingMethodPtr ScriptingClassFindMethod(ScriptingClassPtr klass, const char* name, int parameterCount)
{
    // Filter 0 sets no restriction, so both static and instance methods qualify and base classes
    // are searched too.
    return ScriptingClassFindMethodFiltered(klass, name, parameterCount, 0);
}

ScriptingMethodPtr ScriptingClassFindMethodFiltered(ScriptingClassPtr klass, const char* name, int parameterCount,
                                                    int filterFlags)
{
    return ScriptingMethodPtr(brenic::FindMethod(klass, name, parameterCount, filterFlags));
}

const char* ScriptingMethodGetName(ScriptingMethodPtr method)
{
    return method.method->name;
}

int32_t ScriptingMethodGetParamCount(ScriptingMethodPtr method)
{
    return method.method->parameterCount;
}

ScriptingTypePtr ScriptingMethodGetParamType(ScriptingMethodPtr method, int index)
{
    // No bounds check: index must run from 0 to the parameter count minus 1.
    return method.method->parameterTypes[index];
}

ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr method)
{
    return method.method->returnType;
}

ScriptingClassPtr ScriptingMethodGetDeclaringClass(ScriptingMethodPtr method)
{
    return method.method->declaringClass;
}

bool ScriptingMethodIsInstance(ScriptingMethodPtr method)
{
    return (method.method->flags & brenic::kMethodStatic) == 0;
}

bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass)
{
    return brenic::HasAttribute(method.method->attributes, method.method->attributeCount, attributeClass);
}

ScriptingMethodPtr ScriptingObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method)
{
    // The lookup starts from the object's runtime class, so object must be non-null. The cast is
    // needed because ScriptingMethodPtr holds a non-const record; nothing is written through it
    // here.
    ScriptingMethodPtr found(const_cast<brenic::MethodRecord*>(brenic::FindOverride(object->GetClass(), method.method)));
    // The new wrapper is built from the record alone, so the caller's flag has to be copied over
    // or it would be lost.
    found.flag = method.flag;
    return found;
}
