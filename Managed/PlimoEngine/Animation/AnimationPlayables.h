/*
 * Declares small value types over handles into the playable graph. Their instance methods mostly
 * pass the stored handle by reference to private static calls, so copying such a struct copies the
 * handle and not the node behind it. The clip, mixer, layer mixer and offset types wrap a
 * PlayableHandle, while the output wraps a PlayableOutputHandle and ties the graph to an Animator.
 * The creating calls return a bool and hand the new handle back through a reference parameter.
 */
#pragma once

#include "Managed/PlimoEngine/Animation/AnimationComponents.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Managed/PlimoEngine/Playables/Playables.h"

#include <cstdint>

// Animation nodes of a playable graph and the output that drives an animator with the graph's pose.

namespace PlimoEngine::Animations
{
using Playables::PlayableGraph;
using Playables::PlayableHandle;
using Playables::PlayableOutputHandle;

struct AnimationClipPlayable : Playables::PlayableWrapper<AnimationClipPlayable, PlayableHandle>
{
    PLIMO_VALUE_TYPE(AnimationClipPlayable)
public:
    PlayableHandle m_Handle;

    static AnimationClipPlayable Create(PlayableGraph graph, brenic::Ref<AnimationClip> clip);
    brenic::Ref<AnimationClip> GetAnimationClip() { return GetAnimationClipInternal(m_Handle); }
    bool GetApplyFootIK() { return GetApplyFootIKInternal(m_Handle); }
    void SetApplyFootIK(bool value) { SetApplyFootIKInternal(m_Handle, value); }
    bool GetRemoveStartOffset() { return GetRemoveStartOffsetInternal(m_Handle); }
    void SetRemoveStartOffset(bool value) { SetRemoveStartOffsetInternal(m_Handle, value); }

private:
    // Two results come back: a bool as the return value and the new node through handle, which is
    // why handle is a non-const reference.
    static bool CreateHandleInternal(PlayableGraph& graph, brenic::Ref<AnimationClip> clip, PlayableHandle& handle);
    static brenic::Ref<AnimationClip> GetAnimationClipInternal(PlayableHandle& handle);
    static bool GetApplyFootIKInternal(PlayableHandle& handle);
    static void SetApplyFootIKInternal(PlayableHandle& handle, bool value);
    static bool GetRemoveStartOffsetInternal(PlayableHandle& handle);
    static void SetRemoveStartOffsetInternal(PlayableHandle& handle, bool value);
};

struct AnimationMixerPlayable : Playables::PlayableWrapper<AnimationMixerPlayable, PlayableHandle>
{
    PLIMO_VALUE_TYPE(AnimationMixerPlayable)
public:
    PlayableHandle m_Handle;

    // Called with the graph alone, this asks for a mixer with 0 inputs and without weight
    // normalization. Such a node has nothing to mix until it is given inputs.
    static AnimationMixerPlayable Create(PlayableGraph graph, int32_t inputCount = 0, bool normalizeWeights = false);

private:
    static bool CreateHandleInternal(PlayableGraph& graph, int32_t inputCount, bool normalizeWeights,
                                     PlayableHandle& handle);
};

struct AnimationLayerMixerPlayable : Playables::PlayableWrapper<AnimationLayerMixerPlayable, PlayableHandle>
{
    PLIMO_VALUE_TYPE(AnimationLayerMixerPlayable)
public:
    PlayableHandle m_Handle;

    static AnimationLayerMixerPlayable s_NullPlayable;
    // Returns a copy, so a caller that changes the result leaves the shared s_NullPlayable as it
    // was.
    static AnimationLayerMixerPlayable get_Null() { return s_NullPlayable; }
    static AnimationLayerMixerPlayable Create(PlayableGraph graph, int32_t inputCount = 0);
    // The layer index is checked against the input count first; then the mask.
    bool IsLayerAdditive(uint32_t layerIndex);
    // The index is unsigned, so a negative int turns into a large value: -1 becomes 4294967295,
    // which an upper-bound check is enough to catch.
    void SetLayerAdditive(uint32_t layerIndex, bool value);
    void SetLayerMaskFromAvatarMask(uint32_t layerIndex, brenic::Ref<AvatarMask> mask);

private:
    void CheckLayer(uint32_t layerIndex);
    // Unlike the call of AnimationMixerPlayable, this one takes no input count, so it cannot size
    // the node's inputs by itself.
    static bool CreateHandleInternal(PlayableGraph& graph, PlayableHandle& handle);
    static bool IsLayerAdditiveInternal(PlayableHandle& handle, uint32_t layerIndex);
    static void SetLayerAdditiveInternal(PlayableHandle& handle, uint32_t layerIndex, bool value);
    static void SetLayerMaskFromAvatarMaskInternal(PlayableHandle& handle, uint32_t layerIndex,
                                                   brenic::Ref<AvatarMask> mask);
};

struct AnimationOffsetPlayable : Playables::PlayableWrapper<AnimationOffsetPlayable, PlayableHandle>
{
    PLIMO_VALUE_TYPE(AnimationOffsetPlayable)
public:
    PlayableHandle m_Handle;

    static AnimationOffsetPlayable s_NullPlayable;
    static AnimationOffsetPlayable get_Null() { return s_NullPlayable; }
    static AnimationOffsetPlayable Create(PlayableGraph graph, Vector3 position, Quaternion rotation,
                                          int32_t inputCount);
    // GetPositionInternal returns void and writes through a reference, so the getter needs a local
    // to receive the value before it can return it.
    Vector3 GetPosition();
    // The by-value parameter is a named object, so it can bind to the non-const reference that
    // SetPositionInternal takes; a temporary could not.
    void SetPosition(Vector3 value) { SetPositionInternal(m_Handle, value); }
    Quaternion GetRotation();
    void SetRotation(Quaternion value) { SetRotationInternal(m_Handle, value); }

private:
    static bool CreateHandleInternal(PlayableGraph& graph, Vector3& position, Quaternion& rotation,
                                     PlayableHandle& handle);
    static void GetPositionInternal(PlayableHandle& handle, Vector3& value);
    static void SetPositionInternal(PlayableHandle& handle, Vector3& value);
    static void GetRotationInternal(PlayableHandle& handle, Quaternion& value);
    static void SetRotationInternal(PlayableHandle& handle, Quaternion& value);
};

struct AnimationPlayableOutput : Playables::PlayableWrapper<AnimationPlayableOutput, PlayableOutputHandle>
{
    PLIMO_VALUE_TYPE(AnimationPlayableOutput)
public:
    PlayableOutputHandle m_Handle;

    static AnimationPlayableOutput Create(PlayableGraph graph, brenic::Ref<System::String> name,
                                          brenic::Ref<Animator> target);
    // Wraps the null output handle anew on each call, so this type keeps no static null instance
    // of its own.
    static AnimationPlayableOutput get_Null() { return Around(PlayableOutputHandle::get_Null()); }
    brenic::Ref<Animator> GetTarget() { return InternalGetTarget(m_Handle); }
    void SetTarget(brenic::Ref<Animator> value) { InternalSetTarget(m_Handle, value); }

private:
    static brenic::Ref<Animator> InternalGetTarget(PlayableOutputHandle& handle);
    static void InternalSetTarget(PlayableOutputHandle& handle, brenic::Ref<Animator> target);
};

class AnimationPlayableGraphExtensions : public System::Object
{
    PLIMO_CLASS(AnimationPlayableGraphExtensions, System::Object)
public:
    // Public, so that code outside this class can call it; AnimationPlayableOutput declares no
    // creating call of its own. The signature carries no animator, which is attached through
    // InternalSetTarget instead.
    static bool InternalCreateAnimationOutput(PlayableGraph& graph, brenic::Ref<System::String> name,
                                              PlayableOutputHandle& handle);
};
} // namespace PlimoEngine::Animations
