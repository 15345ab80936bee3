/*
 * Creates clip, layer mixer, mixer and offset playables and animation outputs for managed code,
 * and reads or changes them afterwards. A create function validates the graph, asks it for the new
 * object and writes the object's handle to the out parameter; it answers false, with the handle
 * untouched, when the graph gives none. The other functions start from such a handle, which
 * RequirePlayable or RequireOutput turns back into the typed native object on each call. No state
 * is kept here between calls. The registration after each function ties it to its managed method.
 */
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Playables/AnimationPlayables.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Bindings/PlayableHandleChecks.h"

// PlimoEngine.Animations: the animation playables and their output.

namespace PlimoBindings
{
bool AnimationClipPlayable_CreateHandleInternal(PlayableGraphHandle* graph, ScriptingObjectPtr clip,
                                                PlayableHandle* handle)
{
    // The graph handle is validated before anything is created, so the clip is not looked at until
    // a playable exists.
    AnimationClipPlayable* playable =
        Scripting::ValidatePlayableGraph(*graph).CreatePlayable<AnimationClipPlayable>();
    // On this path the caller's handle keeps its old contents: managed code has to go by the
    // returned bool, not by the handle.
    if (playable == nullptr)
        return false;
    *handle = playable->GetHandle();
    AnimationClip* native = Scripting::GetNativeObject<AnimationClip>(clip);
    playable->SetClip(native);
    // The clip is recorded twice, as the clip to play and as the playable's asset reference. Both
    // must name the same object, so a change to one call needs the same change to the other.
    playable->SetAssetReference(native);
    return true;
}
// The method name carries the INTERNAL_CALL_ prefix, which the native function's name does not.
// Renaming the managed method means changing it here too.
PLIMO_REGISTER_BINDING_IN(Animations, AnimationClipPlayable, INTERNAL_CALL_CreateHandleInternal,
                          AnimationClipPlayable_CreateHandleInternal)

ScriptingObjectPtr AnimationClipPlayable_GetAnimationClipInternal(PlayableHandle* handle)
{
    // Managed code gets a scripting wrapper for the clip and not the native pointer.
    return Scripting::GetOrCreateScriptingWrapper(
        Scripting::RequirePlayable<AnimationClipPlayable>(*handle).GetClip());
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimationClipPlayable, INTERNAL_CALL_GetAnimationClipInternal,
                          AnimationClipPlayable_GetAnimationClipInternal)

bool AnimationClipPlayable_GetApplyFootIKInternal(PlayableHandle* handle)
{
    return Scripting::RequirePlayable<AnimationClipPlayable>(*handle).GetApplyFootIK();
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimationClipPlayable, INTERNAL_CALL_GetApplyFootIKInternal,
                          AnimationClipPlayable_GetApplyFootIKInternal)

void AnimationClipPlayable_SetApplyFootIKInternal(PlayableHandle* handle, bool apply)
{
    // The handle is resolved with its expected type on each call, so a handle to another kind of
    // playable is dealt with in RequirePlayable before the setter is reached.
    Scripting::RequirePlayable<AnimationClipPlayable>(*handle).SetApplyFootIK(apply);
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimationClipPlayable, INTERNAL_CALL_SetApplyFootIKInternal,
                          AnimationClipPlayable_SetApplyFootIKInternal)

bool AnimationClipPlayable_GetRemoveStartOffsetInternal(PlayableHandle* handle)
{
    return Scripting::RequirePlayable<AnimationClipPlayable>(*handle).GetRemoveStartOffset();
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimationClipPlayable, INTERNAL_CALL_GetRemoveStartOffsetInternal,
                          AnimationClipPlayable_GetRemoveStartOffsetInternal)

void AnimationClipPlayable_SetRemoveStartOffsetInternal(PlayableHandle* handle, bool remove)
{
    Scripting::RequirePlayable<AnimationClipPlayable>(*handle).SetRemoveStartOffset(remove);
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimationClipPlayable, INTERNAL_CALL_SetRemoveStartOffsetInternal,
                          AnimationClipPlayable_SetRemoveStartOffsetInternal)

bool AnimationLayerMixerPlayable_CreateHandleInternal(PlayableGraphHandle* graph, PlayableHandle* handle)
{
    // No input count is taken here, unlike for AnimationMixerPlayable below: this function leaves
    // the new mixer's inputs as creation made them.
    AnimationLayerMixerPlayable* playable =
        Scripting::ValidatePlayableGraph(*graph).CreatePlayable<AnimationLayerMixerPlayable>();
    if (playable == nullptr)
        return false;
    *handle = playable->GetHandle();
    return true;
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimationLayerMixerPlayable, INTERNAL_CALL_CreateHandleInternal,
                          AnimationLayerMixerPlayable_CreateHandleInternal)

bool AnimationLayerMixerPlayable_IsLayerAdditiveInternal(PlayableHandle* handle, uint32_t layer)
{
    // The layer index is forwarded as it came. No range test happens at this level, here or in the
    // two setters below.
    return Scripting::RequirePlayable<AnimationLayerMixerPlayable>(*handle).IsLayerAdditive(layer);
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimationLayerMixerPlayable, INTERNAL_CALL_IsLayerAdditiveInternal,
                          AnimationLayerMixerPlayable_IsLayerAdditiveInternal)

void AnimationLayerMixerPlayable_SetLayerAdditiveInternal(PlayableHandle* handle, uint32_t layer,
                                                          bool additive)
{
    Scripting::RequirePlayable<AnimationLayerMixerPlayable>(*handle).SetLayerAdditive(layer, additive);
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimationLayerMixerPlayable, INTERNAL_CALL_SetLayerAdditiveInternal,
                          AnimationLayerMixerPlayable_SetLayerAdditiveInternal)

void AnimationLayerMixerPlayable_SetLayerMaskFromAvatarMaskInternal(PlayableHandle* handle, uint32_t layer,
                                                                    ScriptingObjectPtr mask)
{
    // The handle is resolved before the mask, so when both are bad it is the handle's failure that
    // shows.
    AnimationLayerMixerPlayable& playable = Scripting::RequirePlayable<AnimationLayerMixerPlayable>(*handle);
    // The result is dereferenced right below without a null test, so this has to stay a Require
    // call. It asks for a plain Object: nothing here checks that it is an avatar mask.
    Object* native = RequireNativeObject(&mask);
    // The mixer is given the mask's instance ID and not its pointer.
    playable.SetLayerMaskInstanceID(layer, native->GetInstanceID());
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimationLayerMixerPlayable,
                          INTERNAL_CALL_SetLayerMaskFromAvatarMaskInternal,
                          AnimationLayerMixerPlayable_SetLayerMaskFromAvatarMaskInternal)

// The weights are normalised by the mixer's own evaluation: the flag is not used here.
bool AnimationMixerPlayable_CreateHandleInternal(PlayableGraphHandle* graph, int32_t inputCount,
                                                 bool normalizeWeights, PlayableHandle* handle)
{
    (void)normalizeWeights;
    AnimationMixerPlayable* playable =
        Scripting::ValidatePlayableGraph(*graph).CreatePlayable<AnimationMixerPlayable>();
    if (playable == nullptr)
        return false;
    *handle = playable->GetHandle();
    // Runs after the handle was written. If the count is refused by raising, the playable already
    // exists in the graph and the caller's handle already names it.
    Scripting::SetPlayableInputCountOrRaise(*playable, inputCount);
    return true;
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimationMixerPlayable, INTERNAL_CALL_CreateHandleInternal,
                          AnimationMixerPlayable_CreateHandleInternal)

bool AnimationOffsetPlayable_CreateHandleInternal(PlayableGraphHandle* graph, Vector3f* position,
                                                  Quaternionf* rotation, PlayableHandle* handle)
{
    AnimationOffsetPlayable* playable =
        Scripting::ValidatePlayableGraph(*graph).CreatePlayable<AnimationOffsetPlayable>();
    if (playable == nullptr)
        return false;
    *handle = playable->GetHandle();
    // Position and rotation are read through their pointers only once the playable exists. Neither
    // pointer is tested, so the caller has to supply both.
    playable->SetPosition(*position);
    playable->SetRotation(*rotation);
    return true;
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimationOffsetPlayable, INTERNAL_CALL_CreateHandleInternal,
                          AnimationOffsetPlayable_CreateHandleInternal)

void AnimationOffsetPlayable_GetPositionInternal(PlayableHandle* handle, Vector3f* position)
{
    *position = Scripting::RequirePlayable<AnimationOffsetPlayable>(*handle).GetPosition();
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimationOffsetPlayable, INTERNAL_CALL_GetPositionInternal,
                          AnimationOffsetPlayable_GetPositionInternal)

void AnimationOffsetPlayable_SetPositionInternal(PlayableHandle* handle, Vector3f* position)
{
    // The vector travels by address in both directions: the getter above writes through the
    // pointer, this setter reads from it.
    Scripting::RequirePlayable<AnimationOffsetPlayable>(*handle).SetPosition(*position);
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimationOffsetPlayable, INTERNAL_CALL_SetPositionInternal,
                          AnimationOffsetPlayable_SetPositionInternal)

void AnimationOffsetPlayable_GetRotationInternal(PlayableHandle* handle, Quaternionf* rotation)
{
    *rotation = Scripting::RequirePlayable<AnimationOffsetPlayable>(*handle).GetRotation();
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimationOffsetPlayable, INTERNAL_CALL_GetRotationInternal,
                          AnimationOffsetPlayable_GetRotationInternal)

void AnimationOffsetPlayable_SetRotationInternal(PlayableHandle* handle, Quaternionf* rotation)
{
    // The quaternion is handed on as given; it is not normalised at this level.
    Scripting::RequirePlayable<AnimationOffsetPlayable>(*handle).SetRotation(*rotation);
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimationOffsetPlayable, INTERNAL_CALL_SetRotationInternal,
                          AnimationOffsetPlayable_SetRotationInternal)

bool AnimationPlayableGraphExtensions_InternalCreateAnimationOutput(PlayableGraphHandle* graph,
                                                                    ScriptingStringPtr name,
                                                                    PlayableOutputHandle* output)
{
    // Resolved in its own statement, so the graph is checked before the name is converted.
    PlayableGraph& target = Scripting::ValidatePlayableGraph(*graph);
    // The converted name is a temporary that lives until the end of this statement. Its c_str() is
    // valid during CreateOutput and not after, so the pointer must not be kept in a local.
    AnimationPlayableOutput* created = target.CreateOutput<AnimationPlayableOutput>(ToUTF8(name).c_str());
    // As with the playables, false leaves the caller's output handle untouched.
    if (created == nullptr)
        return false;
    *output = created->GetHandle();
    return true;
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimationPlayableGraphExtensions,
                          INTERNAL_CALL_InternalCreateAnimationOutput,
                          AnimationPlayableGraphExtensions_InternalCreateAnimationOutput)

ScriptingObjectPtr AnimationPlayableOutput_InternalGetTarget(PlayableOutputHandle* output)
{
    return Scripting::GetOrCreateScriptingWrapper(
        Scripting::RequireOutput<AnimationPlayableOutput>(*output).GetTarget());
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimationPlayableOutput, INTERNAL_CALL_InternalGetTarget,
                          AnimationPlayableOutput_InternalGetTarget)

void AnimationPlayableOutput_InternalSetTarget(PlayableOutputHandle* output, ScriptingObjectPtr animator)
{
    // The output is resolved first, so a bad output handle shows before the animator is looked at.
    AnimationPlayableOutput& target = Scripting::RequireOutput<AnimationPlayableOutput>(*output);
    // The animator is not required here, unlike the avatar mask above: whatever GetNativeObject
    // yields goes straight to SetTarget.
    target.SetTarget(Scripting::GetNativeObject<Animator>(animator));
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimationPlayableOutput, INTERNAL_CALL_InternalSetTarget,
                          AnimationPlayableOutput_InternalSetTarget)
} // namespace PlimoBindings
