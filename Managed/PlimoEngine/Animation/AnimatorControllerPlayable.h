#pragma once

#include "Managed/PlimoEngine/Animation/AnimationComponents.h"
#include "Managed/PlimoEngine/Animation/AnimatorControllerParameter.h"
#include "Managed/PlimoEngine/Animation/AnimatorStateRecords.h"
#include "Managed/PlimoEngine/Playables/Playables.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>
#include <limits>

// A runtime animator controller in a playable graph, with the animator's parameter, layer, state and
// state-change interface on the playable. Its handle can be set once.

namespace PlimoEngine::Animations
{
struct AnimatorControllerPlayable : Playables::PlayableWrapper<AnimatorControllerPlayable, Playables::PlayableHandle>
{
    PLIMO_VALUE_TYPE(AnimatorControllerPlayable)
public:
    using Handle = Playables::PlayableHandle;
    using ClipList = System::Collections::Generic::List<AnimatorClipInfo>;
    static constexpr float kNoTime = -std::numeric_limits<float>::infinity();

    Handle m_Handle;

    static AnimatorControllerPlayable s_NullPlayable;
    static AnimatorControllerPlayable get_Null() { return s_NullPlayable; }
    // Starts from the null handle, then sets the given one.
    static AnimatorControllerPlayable New(Handle handle);
    static AnimatorControllerPlayable Create(Playables::PlayableGraph graph,
                                             brenic::Ref<RuntimeAnimatorController> controller);
    // Raises InvalidOperationException when a valid handle is held already.
    void SetHandle(Handle handle);
    static brenic::Ref<RuntimeAnimatorController> GetAnimatorControllerInternal(Handle& handle);

    float GetFloat(brenic::Ref<System::String> name);
    float GetFloat(int32_t id);
    void SetFloat(brenic::Ref<System::String> name, float value);
    void SetFloat(int32_t id, float value);
    bool GetBool(brenic::Ref<System::String> name);
    bool GetBool(int32_t id);
    void SetBool(brenic::Ref<System::String> name, bool value);
    void SetBool(int32_t id, bool value);
    int32_t GetInteger(brenic::Ref<System::String> name);
    int32_t GetInteger(int32_t id);
    void SetInteger(brenic::Ref<System::String> name, int32_t value);
    void SetInteger(int32_t id, int32_t value);
    void SetTrigger(brenic::Ref<System::String> name);
    void SetTrigger(int32_t id);
    void ResetTrigger(brenic::Ref<System::String> name);
    void ResetTrigger(int32_t id);
    bool IsParameterControlledByCurve(brenic::Ref<System::String> name);
    bool IsParameterControlledByCurve(int32_t id);
    int32_t GetLayerCount();
    brenic::Ref<System::String> GetLayerName(int32_t layerIndex);
    int32_t GetLayerIndex(brenic::Ref<System::String> layerName);
    float GetLayerWeight(int32_t layerIndex);
    void SetLayerWeight(int32_t layerIndex, float weight);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int32_t layerIndex);
    AnimatorStateInfo GetNextAnimatorStateInfo(int32_t layerIndex);
    AnimatorTransitionInfo GetAnimatorTransitionInfo(int32_t layerIndex);
    brenic::Ref<brenic::Array<AnimatorClipInfo>> GetCurrentAnimatorClipInfo(int32_t layerIndex);
    brenic::Ref<brenic::Array<AnimatorClipInfo>> GetNextAnimatorClipInfo(int32_t layerIndex);
    // Null lists raise ArgumentNullException before the engine is asked.
    void GetCurrentAnimatorClipInfo(int32_t layerIndex, brenic::Ref<ClipList> clips);
    void GetNextAnimatorClipInfo(int32_t layerIndex, brenic::Ref<ClipList> clips);
    int32_t GetCurrentAnimatorClipInfoCount(int32_t layerIndex);
    int32_t GetNextAnimatorClipInfoCount(int32_t layerIndex);
    bool IsInTransition(int32_t layerIndex);
    int32_t GetParameterCount();
    // Fetches the whole array on every call.
    brenic::Ref<AnimatorControllerParameter> GetParameter(int32_t index);
    brenic::Ref<System::String> ResolveHash(int32_t hash);
    bool HasState(int32_t layerIndex, int32_t stateID);
    static int32_t StringToHash(brenic::Ref<System::String> name);

    // State changes: the name forms hash in managed code and continue as the hash forms.
    void CrossFade(brenic::Ref<System::String> stateName, float transitionDuration, int32_t layer = -1,
                   float normalizedTime = kNoTime);
    void CrossFade(int32_t stateNameHash, float transitionDuration, int32_t layer = -1, float normalizedTime = kNoTime);
    void CrossFadeInFixedTime(brenic::Ref<System::String> stateName, float transitionDuration, int32_t layer = -1,
                              float fixedTime = 0.0f);
    void CrossFadeInFixedTime(int32_t stateNameHash, float transitionDuration, int32_t layer = -1,
                              float fixedTime = 0.0f);
    void Play(brenic::Ref<System::String> stateName, int32_t layer = -1, float normalizedTime = kNoTime);
    void Play(int32_t stateNameHash, int32_t layer = -1, float normalizedTime = kNoTime);
    void PlayInFixedTime(brenic::Ref<System::String> stateName, int32_t layer = -1, float fixedTime = kNoTime);
    void PlayInFixedTime(int32_t stateNameHash, int32_t layer = -1, float fixedTime = kNoTime);

private:
    static bool CreateHandleInternal(Playables::PlayableGraph& graph, brenic::Ref<RuntimeAnimatorController> controller,
                                     Handle& handle);
    static void CrossFadeInternal(Handle& handle, int32_t stateNameHash, float transitionDuration, int32_t layer = -1,
                                  float normalizedTime = kNoTime);
    static void CrossFadeInFixedTimeInternal(Handle& handle, int32_t stateNameHash, float transitionDuration,
                                             int32_t layer = -1, float fixedTime = 0.0f);
    static void PlayInternal(Handle& handle, int32_t stateNameHash, int32_t layer = -1, float normalizedTime = kNoTime);
    static void PlayInFixedTimeInternal(Handle& handle, int32_t stateNameHash, int32_t layer = -1,
                                        float fixedTime = kNoTime);
};
} // namespace PlimoEngine::Animations
