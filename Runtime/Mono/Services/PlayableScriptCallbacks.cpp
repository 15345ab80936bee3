/*
 * Fills a table of hooks through which the playable graph reaches the scripting runtime: classes,
 * methods and objects cross as void pointers and are cast back here. FindPlayableMethodBelow hands
 * out a method record pointer, the form Invoke expects, and Invoke calls that method with the
 * handle, frame data and player data.
 */
#include "Runtime/Mono/Services/PlayableScriptCallbacks.h"

#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingMethod.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"

namespace
{
constexpr int kOwnMethodsOnly = 8;

ScriptingClassPtr AsClass(void* klass)
{
    return static_cast<ScriptingClassPtr>(klass);
}

// Walks from the class towards its bases and takes the first hit, so the most derived declaration
// wins. The stop class itself isn't searched; a method declared there counts as not found.
void* FindPlayableMethodBelow(void* klass, const char* name, void* stop)
{
    for (ScriptingClassPtr c = AsClass(klass); c != nullptr && c != stop; c = ScriptingClassGetParent(c))
    {
        if (ScriptingMethodPtr method = ScriptingClassFindMethodFiltered(c, name, -1, kOwnMethodsOnly))
            return method.method;
    }
    return nullptr;
}

// The handle, the frame data and the player data, as many as the method takes.
void Invoke(void* method, void* object, PlayableHandle* handle, ScriptFrameData* frame, void* playerData)
{
    const ScriptingMethodPtr callee(static_cast<brenic::MethodRecord*>(method));
    void* arguments[3] = {handle, frame, playerData};
    const int32_t taken = ScriptingMethodGetParamCount(callee);
    // A method of one parameter runs without frame data; one of two or three is dropped when the
    // frame is null, and one of four always.
    if (taken > 3 || (taken > 1 && frame == nullptr))
        return;
    ScriptingObjectPtr exception = nullptr;
    ManagedCall::InvokeWithArguments(object, callee, arguments, 0, &exception);
}
} // namespace

namespace Scripting
{
PlayableScriptingHooks MakePlayableScriptingHooks()
{
    PlayableScriptingHooks hooks;
    hooks.classOf = [](void* object) -> void*
    { return ScriptingObjectGetClass(static_cast<ScriptingObjectPtr>(object)); };
    hooks.parentOf = [](void* klass) -> void* { return ScriptingClassGetParent(AsClass(klass)); };
    hooks.isGeneric = [](void* klass) { return ScriptingClassIsGenericInstance(AsClass(klass)); };
    hooks.behaviourClass = []() -> void* { return GetCoreScriptingClasses().playableBehaviour; };
    hooks.findMethodBelow = &FindPlayableMethodBelow;
    hooks.invoke = &Invoke;
    return hooks;
}
} // namespace Scripting
