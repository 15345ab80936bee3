/*
 * Lets scripts query and change playables, graphs and outputs through handles. The validity
 * queries ask the handle itself and simply answer; the other calls first resolve the handle
 * through the shared checks, which raise a managed exception for a bad one, and then work on the
 * native target. Creation runs the other way: the graph is checked, the new object is made in it,
 * and its handle is written to the caller's out parameter.
 */
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Animation/Playables/PlayableOutput.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Bindings/PlayableHandleChecks.h"

// PlimoEngine.Playables: the core operations of playable, graph and output handles.

namespace PlimoBindings
{
// Asks the handle directly instead of going through RequirePlayable, so a stale or empty handle is
// reported as a result and not raised as an exception.
bool PlayableHandle_IsValidInternal(PlayableHandle* handle)
{
    return handle->IsValid();
}
PLIMO_REGISTER_BINDING_IN(Playables, PlayableHandle, INTERNAL_CALL_IsValidInternal,
                          PlayableHandle_IsValidInternal)

ScriptingObjectPtr PlayableHandle_GetPlayableTypeOf(PlayableHandle* handle)
{
    // The playable gives only a type name; the lookup turns it into a reflection object, or null
    // when there is no scripting manager or no engine class of that name.
    return Scripting::GetPlayableTypeObject(Scripting::RequirePlayable(*handle).GetPlayableType());
}
PLIMO_REGISTER_BINDING_IN(Playables, PlayableHandle, INTERNAL_CALL_GetPlayableTypeOf,
                          PlayableHandle_GetPlayableTypeOf)

bool PlayableHandle_IsPlayableOfType(PlayableHandle* handle, ScriptingObjectPtr type)
{
    // The handle is checked before the type, so a bad handle raises even when the type is null; a
    // null type on a good handle answers false.
    return Scripting::IsPlayableOfTypeObject(Scripting::RequirePlayable(*handle), type);
}
PLIMO_REGISTER_BINDING_IN(Playables, PlayableHandle, INTERNAL_CALL_IsPlayableOfType,
                          PlayableHandle_IsPlayableOfType)

int32_t PlayableHandle_GetPlayStateInternal(PlayableHandle* handle)
{
    return Scripting::RequirePlayable(*handle).GetPlayState();
}
PLIMO_REGISTER_BINDING_IN(Playables, PlayableHandle, INTERNAL_CALL_GetPlayStateInternal,
                          PlayableHandle_GetPlayStateInternal)

void PlayableHandle_SetPlayStateInternal(PlayableHandle* handle, int32_t state)
{
    // The state crosses as a plain integer, so the managed values have to agree with the numbering
    // of PlayState.
    Scripting::RequirePlayable(*handle).SetPlayState(static_cast<PlayState>(state));
}
PLIMO_REGISTER_BINDING_IN(Playables, PlayableHandle, INTERNAL_CALL_SetPlayStateInternal,
                          PlayableHandle_SetPlayStateInternal)

void PlayableHandle_SetTimeInternal(PlayableHandle* handle, double time)
{
    Scripting::RequirePlayable(*handle).SetTime(time);
}
PLIMO_REGISTER_BINDING_IN(Playables, PlayableHandle, INTERNAL_CALL_SetTimeInternal,
                          PlayableHandle_SetTimeInternal)

void PlayableHandle_SetDurationInternal(PlayableHandle* handle, double duration)
{
    Scripting::RequirePlayable(*handle).SetDuration(duration);
}
PLIMO_REGISTER_BINDING_IN(Playables, PlayableHandle, INTERNAL_CALL_SetDurationInternal,
                          PlayableHandle_SetDurationInternal)

int32_t PlayableHandle_GetInputCountInternal(PlayableHandle* handle)
{
    return Scripting::RequirePlayable(*handle).GetInputCount();
}
PLIMO_REGISTER_BINDING_IN(Playables, PlayableHandle, INTERNAL_CALL_GetInputCountInternal,
                          PlayableHandle_GetInputCountInternal)

void PlayableHandle_SetInputCountInternal(PlayableHandle* handle, int32_t count)
{
    // Two different exceptions can come from here: one for the handle, raised first, and one for a
    // negative count.
    Scripting::SetPlayableInputCountOrRaise(Scripting::RequirePlayable(*handle), count);
}
PLIMO_REGISTER_BINDING_IN(Playables, PlayableHandle, INTERNAL_CALL_SetInputCountInternal,
                          PlayableHandle_SetInputCountInternal)

bool PlayableGraph_CreatePlayableHandleInternal(PlayableGraphHandle* graph, PlayableHandle* handle)
{
    // When no playable is made, the caller gets a handle with no node but a nonzero version.
    // ValidatePlayableHandle then treats it as null rather than as never created: 10 passes the
    // zero test and the missing node is caught next. That null handle, not the return value, tells
    // the caller that creation failed.
    Playable* playable =
        Scripting::ValidatePlayableGraph(*graph).CreatePlayable<Playable>(kPlayableKindGeneric);
    *handle = playable != nullptr ? playable->GetHandle() : PlayableHandle{nullptr, 10};
    return true;
}
PLIMO_REGISTER_BINDING_IN(Playables, PlayableGraph, INTERNAL_CALL_CreatePlayableHandleInternal,
                          PlayableGraph_CreatePlayableHandleInternal)

bool PlayableGraph_CreateScriptOutputInternal(PlayableGraphHandle* graph, ScriptingStringPtr name,
                                              PlayableOutputHandle* output)
{
    PlayableGraph& target = Scripting::ValidatePlayableGraph(*graph);
    // The converted name is a temporary that lives until the end of this statement, so its
    // character pointer is good only during the CreateOutput call.
    ScriptPlayableOutput* created = target.CreateOutput<ScriptPlayableOutput>(ToUTF8(name).c_str());
    // On failure the caller's output handle is left as it was, and false is the only sign.
    if (created == nullptr)
        return false;
    *output = created->GetHandle();
    return true;
}
PLIMO_REGISTER_BINDING_IN(Playables, PlayableGraph, INTERNAL_CALL_CreateScriptOutputInternal,
                          PlayableGraph_CreateScriptOutputInternal)

bool PlayableOutputHandle_IsValidInternal(PlayableOutputHandle* handle)
{
    // Like the playable version, this answers for a bad handle instead of raising.
    return handle->IsValid();
}
PLIMO_REGISTER_BINDING_IN(Playables, PlayableOutputHandle, INTERNAL_CALL_IsValidInternal,
                          PlayableOutputHandle_IsValidInternal)

ScriptingObjectPtr PlayableOutputHandle_GetPlayableOutputTypeOf(PlayableOutputHandle* handle)
{
    // Outputs share the type lookup with playables, since both describe their managed type by
    // namespace and name.
    return Scripting::GetPlayableTypeObject(
        Scripting::ValidatePlayableOutput(*handle).GetPlayableOutputType());
}
PLIMO_REGISTER_BINDING_IN(Playables, PlayableOutputHandle, INTERNAL_CALL_GetPlayableOutputTypeOf,
                          PlayableOutputHandle_GetPlayableOutputTypeOf)
} // namespace PlimoBindings
