/*
 * Creates the animation nodes and outputs of a playable graph and passes their settings to the
 * engine. A Create method starts from a null handle, lets the engine fill it through an internal
 * call and wraps the result; where the engine refuses, the mixers, the offset and the output
 * return a null wrapper instead of raising. The wrappers hold little more than that handle, so the
 * state they read or change lives in the engine. The layer mixer checks layer numbers against the
 * current input count before it calls on.
 */
#include "Managed/PlimoEngine/Animation/AnimationPlayables.h"

#include "Managed/PlimoEngine/Core/NativeLayout.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/Playables/EngineHandles.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

#include <string>

using brenic::Ref;
using PlimoEngine::Playables::Engine;

// Joins string literals into the full name of an internal call, so Arguments must itself be made
// of literals. GetApplyFootIKInternal of AnimationClipPlayable, for example, becomes
// PlimoEngine.Animations.AnimationClipPlayable::INTERNAL_CALL_GetApplyFootIKInternal(PlimoEngine.Playables.PlayableHandle&).
// The last argument is the C++ pointer type, which has to agree with that text by hand.
#define ANIMATION_CALL(Class, Name, Arguments, ...)                                                            \
    PLIMO_ICALL("PlimoEngine.Animations." #Class "::INTERNAL_CALL_" #Name "(" Arguments ")", __VA_ARGS__)
#define HANDLE_ARG "PlimoEngine.Playables.PlayableHandle&"
#define GRAPH_ARG "PlimoEngine.Playables.PlayableGraph&"

namespace PlimoEngine::Animations
{
namespace
{
[[noreturn]] void RaiseLayerOutOfRange(uint32_t layerIndex, int32_t last)
{
    // The index is printed unsigned, so a caller who passed -1 reads 4294967295 here. For index 3
    // on a mixer with three inputs the text is "layerIndex 3 must be in the range of 0 to 2."
    const std::string message = "layerIndex " + std::to_string(layerIndex) + " must be in the range of 0 to " +
                                std::to_string(last) + ".";
    System::ArgumentException* error = static_cast<System::ArgumentException*>(
        brenic::CreateException(brenic::ClassOf<System::ArgumentOutOfRangeException>(), message.c_str()));
    // Has to be set before Raise, which doesn't come back. The cast to ArgumentException is there
    // because the parameter name is reached through that base class.
    error->_paramName = brenic::Strings::FromUtf8("layerIndex");
    brenic::Raise(error);
}
} // namespace

// AnimationClipPlayable

AnimationClipPlayable AnimationClipPlayable::Create(PlayableGraph graph, Ref<AnimationClip> clip)
{
    // The engine takes the handle by reference and writes the new node into it, so it needs a
    // named variable; starting from null gives it a defined value if nothing is written.
    PlayableHandle handle = PlayableHandle::get_Null();
    const bool created = CreateHandleInternal(graph, clip, handle);
    // Success flag and handle go on together, so the failure case is settled in Created and not
    // here. No input count is set, unlike in the mixers' Create methods.
    return Created(created, handle);
}

bool AnimationClipPlayable::CreateHandleInternal(PlayableGraph& graph, Ref<AnimationClip> clip,
                                                 PlayableHandle& handle)
{
    // The graph and handle wrappers are passed as pointers to the engine's own handle types, which
    // Engine supplies. What the call writes through the second one is what Create then sees in its
    // local handle.
    return ANIMATION_CALL(AnimationClipPlayable, CreateHandleInternal,
                          GRAPH_ARG ",PlimoEngine.AnimationClip," HANDLE_ARG,
                          bool (*)(::PlayableGraphHandle*, System::Object*, ::PlayableHandle*))(
        Engine(graph), clip.Get(), Engine(handle));
}

Ref<AnimationClip> AnimationClipPlayable::GetAnimationClipInternal(PlayableHandle& handle)
{
    return brenic::Ref<AnimationClip>::FromObject(
        ANIMATION_CALL(AnimationClipPlayable, GetAnimationClipInternal, HANDLE_ARG,
                       System::Object* (*)(::PlayableHandle*))(Engine(handle)));
}

bool AnimationClipPlayable::GetApplyFootIKInternal(PlayableHandle& handle)
{
    return ANIMATION_CALL(AnimationClipPlayable, GetApplyFootIKInternal, HANDLE_ARG,
                          bool (*)(::PlayableHandle*))(Engine(handle));
}

void AnimationClipPlayable::SetApplyFootIKInternal(PlayableHandle& handle, bool value)
{
    ANIMATION_CALL(AnimationClipPlayable, SetApplyFootIKInternal, HANDLE_ARG ",System.Boolean",
                   void (*)(::PlayableHandle*, bool))(Engine(handle), value);
}

bool AnimationClipPlayable::GetRemoveStartOffsetInternal(PlayableHandle& handle)
{
    return ANIMATION_CALL(AnimationClipPlayable, GetRemoveStartOffsetInternal, HANDLE_ARG,
                          bool (*)(::PlayableHandle*))(Engine(handle));
}

void AnimationClipPlayable::SetRemoveStartOffsetInternal(PlayableHandle& handle, bool value)
{
    ANIMATION_CALL(AnimationClipPlayable, SetRemoveStartOffsetInternal, HANDLE_ARG ",System.Boolean",
                   void (*)(::PlayableHandle*, bool))(Engine(handle), value);
}

// AnimationMixerPlayable

AnimationMixerPlayable AnimationMixerPlayable::Create(PlayableGraph graph, int32_t inputCount, bool normalizeWeights)
{
    PlayableHandle handle = PlayableHandle::get_Null();
    // A refusal by the engine is not an error to the caller: it gets a wrapper around the null
    // handle and has to test for that itself.
    if (!CreateHandleInternal(graph, inputCount, normalizeWeights, handle))
        return Around(PlayableHandle::get_Null());
    // Done only after the engine accepted the node, since before that the handle is still null.
    // The count has also gone into the create call above, together with the normalising flag.
    handle.SetInputCount(inputCount);
    return New(handle);
}

bool AnimationMixerPlayable::CreateHandleInternal(PlayableGraph& graph, int32_t inputCount, bool normalizeWeights,
                                                  PlayableHandle& handle)
{
    return ANIMATION_CALL(AnimationMixerPlayable, CreateHandleInternal,
                          GRAPH_ARG ",System.Int32,System.Boolean," HANDLE_ARG,
                          bool (*)(::PlayableGraphHandle*, int32_t, bool, ::PlayableHandle*))(
        Engine(graph), inputCount, normalizeWeights, Engine(handle));
}

// AnimationLayerMixerPlayable

AnimationLayerMixerPlayable AnimationLayerMixerPlayable::s_NullPlayable =
    AnimationLayerMixerPlayable::Around(PlayableHandle::get_Null());

AnimationLayerMixerPlayable AnimationLayerMixerPlayable::Create(PlayableGraph graph, int32_t inputCount)
{
    PlayableHandle handle = PlayableHandle::get_Null();
    if (!CreateHandleInternal(graph, handle))
        return Around(PlayableHandle::get_Null());
    // The create call of this node takes no count, so this line is what gives the mixer its
    // layers. CheckLayer reads the same count back: after Create with an inputCount of 2, layers 0
    // and 1 are accepted and 2 raises.
    handle.SetInputCount(inputCount);
    return New(handle);
}

void AnimationLayerMixerPlayable::CheckLayer(uint32_t layerIndex)
{
    // Asked afresh on each check, so a later change of the input count moves the allowed range
    // with it.
    const int32_t count = m_Handle.GetInputCount();
    // The test for count <= 0 must come first: a negative count cast to unsigned would turn into a
    // huge limit and let nearly every index through. With a count of 3, indexes 0 to 2 pass and 3
    // raises with 2 given as the last valid layer.
    if (count <= 0 || layerIndex >= static_cast<uint32_t>(count))
        RaiseLayerOutOfRange(layerIndex, count - 1);
}

bool AnimationLayerMixerPlayable::IsLayerAdditive(uint32_t layerIndex)
{
    // Raises before the engine sees a bad index; the Internal method does no check of its own.
    CheckLayer(layerIndex);
    return IsLayerAdditiveInternal(m_Handle, layerIndex);
}

void AnimationLayerMixerPlayable::SetLayerAdditive(uint32_t layerIndex, bool value)
{
    CheckLayer(layerIndex);
    SetLayerAdditiveInternal(m_Handle, layerIndex, value);
}

void AnimationLayerMixerPlayable::SetLayerMaskFromAvatarMask(uint32_t layerIndex, Ref<AvatarMask> mask)
{
    CheckLayer(layerIndex);
    // Comes after the layer check, so a call with both a bad index and a null mask reports the
    // index. The comparison goes through Object's own equality operator and not through a plain
    // test of the reference.
    if (Object::op_Equality(mask, nullptr))
        Playables::RaiseArgumentNull("mask");
    SetLayerMaskFromAvatarMaskInternal(m_Handle, layerIndex, mask);
}

bool AnimationLayerMixerPlayable::CreateHandleInternal(PlayableGraph& graph, PlayableHandle& handle)
{
    return ANIMATION_CALL(AnimationLayerMixerPlayable, CreateHandleInternal, GRAPH_ARG "," HANDLE_ARG,
                          bool (*)(::PlayableGraphHandle*, ::PlayableHandle*))(Engine(graph), Engine(handle));
}

bool AnimationLayerMixerPlayable::IsLayerAdditiveInternal(PlayableHandle& handle, uint32_t layerIndex)
{
    return ANIMATION_CALL(AnimationLayerMixerPlayable, IsLayerAdditiveInternal, HANDLE_ARG ",System.UInt32",
                          bool (*)(::PlayableHandle*, uint32_t))(Engine(handle), layerIndex);
}

void AnimationLayerMixerPlayable::SetLayerAdditiveInternal(PlayableHandle& handle, uint32_t layerIndex, bool value)
{
    ANIMATION_CALL(AnimationLayerMixerPlayable, SetLayerAdditiveInternal,
                   HANDLE_ARG ",System.UInt32,System.Boolean",
                   void (*)(::PlayableHandle*, uint32_t, bool))(Engine(handle), layerIndex, value);
}

void AnimationLayerMixerPlayable::SetLayerMaskFromAvatarMaskInternal(PlayableHandle& handle, uint32_t layerIndex,
                                                                     Ref<AvatarMask> mask)
{
    ANIMATION_CALL(AnimationLayerMixerPlayable, SetLayerMaskFromAvatarMaskInternal,
                   HANDLE_ARG ",System.UInt32,PlimoEngine.AvatarMask",
                   void (*)(::PlayableHandle*, uint32_t, System::Object*))(Engine(handle), layerIndex, mask.Get());
}

// AnimationOffsetPlayable

AnimationOffsetPlayable AnimationOffsetPlayable::s_NullPlayable =
    AnimationOffsetPlayable::Around(PlayableHandle::get_Null());

AnimationOffsetPlayable AnimationOffsetPlayable::Create(PlayableGraph graph, Vector3 position, Quaternion rotation,
                                                        int32_t inputCount)
{
    PlayableHandle handle = PlayableHandle::get_Null();
    // position and rotation are this method's own copies, so the engine gets references to them
    // and not to the caller's values. The input count is left out of the call and set on the
    // handle afterwards.
    if (!CreateHandleInternal(graph, position, rotation, handle))
        return Around(PlayableHandle::get_Null());
    handle.SetInputCount(inputCount);
    return New(handle);
}

Vector3 AnimationOffsetPlayable::GetPosition()
{
    Vector3 value = {};
    // The engine returns the position by writing into value. The empty braces above give it
    // defined contents even if the call writes nothing.
    GetPositionInternal(m_Handle, value);
    return value;
}

Quaternion AnimationOffsetPlayable::GetRotation()
{
    Quaternion value = {};
    // Filled by reference like the position. A quaternion of zeros, which is what the braces
    // leave, is not the identity rotation, so the result is only of use once the engine has
    // written it.
    GetRotationInternal(m_Handle, value);
    return value;
}

bool AnimationOffsetPlayable::CreateHandleInternal(PlayableGraph& graph, Vector3& position, Quaternion& rotation,
                                                   PlayableHandle& handle)
{
    // AsNative lets the engine work directly on the managed vector and quaternion, with no
    // conversion between. This relies on Vector3 matching Vector3f, and Quaternion matching
    // Quaternionf, in size and field order.
    return ANIMATION_CALL(AnimationOffsetPlayable, CreateHandleInternal,
                          GRAPH_ARG ",PlimoEngine.Vector3&,PlimoEngine.Quaternion&," HANDLE_ARG,
                          bool (*)(::PlayableGraphHandle*, Vector3f*, Quaternionf*, ::PlayableHandle*))(
        Engine(graph), AsNative<Vector3f>(position), AsNative<Quaternionf>(rotation), Engine(handle));
}

void AnimationOffsetPlayable::GetPositionInternal(PlayableHandle& handle, Vector3& value)
{
    // Because AsNative points at the caller's own storage, what the engine writes here is already
    // in value when the call returns; nothing is copied back.
    ANIMATION_CALL(AnimationOffsetPlayable, GetPositionInternal, HANDLE_ARG ",PlimoEngine.Vector3&",
                   void (*)(::PlayableHandle*, Vector3f*))(Engine(handle), AsNative<Vector3f>(value));
}

void AnimationOffsetPlayable::SetPositionInternal(PlayableHandle& handle, Vector3& value)
{
    ANIMATION_CALL(AnimationOffsetPlayable, SetPositionInternal, HANDLE_ARG ",PlimoEngine.Vector3&",
                   void (*)(::PlayableHandle*, Vector3f*))(Engine(handle), AsNative<Vector3f>(value));
}

void AnimationOffsetPlayable::GetRotationInternal(PlayableHandle& handle, Quaternion& value)
{
    ANIMATION_CALL(AnimationOffsetPlayable, GetRotationInternal, HANDLE_ARG ",PlimoEngine.Quaternion&",
                   void (*)(::PlayableHandle*, Quaternionf*))(Engine(handle), AsNative<Quaternionf>(value));
}

void AnimationOffsetPlayable::SetRotationInternal(PlayableHandle& handle, Quaternion& value)
{
    ANIMATION_CALL(AnimationOffsetPlayable, SetRotationInternal, HANDLE_ARG ",PlimoEngine.Quaternion&",
                   void (*)(::PlayableHandle*, Quaternionf*))(Engine(handle), AsNative<Quaternionf>(value));
}

// AnimationPlayableOutput

AnimationPlayableOutput AnimationPlayableOutput::Create(PlayableGraph graph, Ref<System::String> name,
                                                        Ref<Animator> target)
{
    PlayableOutputHandle handle = PlayableOutputHandle::get_Null();
    // The creating call belongs to AnimationPlayableGraphExtensions, and it knows only the graph
    // and the name. When it fails, the target is never touched and the null output is returned.
    if (!AnimationPlayableGraphExtensions::InternalCreateAnimationOutput(graph, name, handle))
        return get_Null();
    AnimationPlayableOutput output = New(handle);
    // Needs the finished output, so it can't move ahead of the creation. The target may be changed
    // later without making a new output.
    output.SetTarget(target);
    return output;
}

Ref<Animator> AnimationPlayableOutput::InternalGetTarget(PlayableOutputHandle& handle)
{
    // The engine hands back a plain object pointer; FromObject wraps it as an Animator reference.
    return Ref<Animator>::FromObject(
        ANIMATION_CALL(AnimationPlayableOutput, InternalGetTarget, "PlimoEngine.Playables.PlayableOutputHandle&",
                       System::Object* (*)(::PlayableOutputHandle*))(Engine(handle)));
}

void AnimationPlayableOutput::InternalSetTarget(PlayableOutputHandle& handle, Ref<Animator> target)
{
    ANIMATION_CALL(AnimationPlayableOutput, InternalSetTarget,
                   "PlimoEngine.Playables.PlayableOutputHandle&,PlimoEngine.Animator",
                   void (*)(::PlayableOutputHandle*, System::Object*))(Engine(handle), target.Get());
}

bool AnimationPlayableGraphExtensions::InternalCreateAnimationOutput(PlayableGraph& graph, Ref<System::String> name,
                                                                     PlayableOutputHandle& handle)
{
    return ANIMATION_CALL(AnimationPlayableGraphExtensions, InternalCreateAnimationOutput,
                          GRAPH_ARG ",System.String,PlimoEngine.Playables.PlayableOutputHandle&",
                          bool (*)(::PlayableGraphHandle*, System::String*, ::PlayableOutputHandle*))(
        Engine(graph), name.Get(), Engine(handle));
}
} // namespace PlimoEngine::Animations

// The type's C++ name is also turned into its managed name, so renaming the C++ type would change
// the name it is registered under.
#define DESCRIBE_PLAYABLE_WRAPPER(Type)                                                                        \
    PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Animations::Type, kPlimoEngineImage, "PlimoEngine.Animations", #Type) \
    {                                                                                                          \
        d.Field("m_Handle", &PlimoEngine::Animations::Type::m_Handle);                                         \
    }

// For the types that also keep a shared null instance. The static is registered as m_NullPlayable
// although the C++ member is s_NullPlayable, so the two spellings must not be brought into line on
// one side alone.
#define DESCRIBE_PLAYABLE_WITH_NULL(Type)                                                                      \
    PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Animations::Type, kPlimoEngineImage, "PlimoEngine.Animations", #Type) \
    {                                                                                                          \
        d.Field("m_Handle", &PlimoEngine::Animations::Type::m_Handle);                                         \
        d.StaticField("m_NullPlayable", &PlimoEngine::Animations::Type::s_NullPlayable);                       \
    }

// The choice of macro follows the class: AnimationLayerMixerPlayable and AnimationOffsetPlayable
// define s_NullPlayable above and need the second form, while the others register just their
// handle.
DESCRIBE_PLAYABLE_WRAPPER(AnimationClipPlayable)
DESCRIBE_PLAYABLE_WRAPPER(AnimationMixerPlayable)
DESCRIBE_PLAYABLE_WITH_NULL(AnimationLayerMixerPlayable)
DESCRIBE_PLAYABLE_WITH_NULL(AnimationOffsetPlayable)
DESCRIBE_PLAYABLE_WRAPPER(AnimationPlayableOutput)

PLIMO_DESCRIBE(PlimoEngine::Animations::AnimationPlayableGraphExtensions, kPlimoEngineImage, "PlimoEngine.Animations",
               "AnimationPlayableGraphExtensions")
{
}

#undef DESCRIBE_PLAYABLE_WITH_NULL
#undef DESCRIBE_PLAYABLE_WRAPPER
#undef GRAPH_ARG
#undef HANDLE_ARG
#undef ANIMATION_CALL
