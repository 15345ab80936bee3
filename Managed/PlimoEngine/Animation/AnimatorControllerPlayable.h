/*
 * Wraps one playable handle and gives it the animator's interface: parameters, layers, state
 * records, clip lists and state changes. The inline methods hold no logic of their own; each hands
 * m_Handle to a private static call, and overloads taking a string or an int go to separate calls.
 * State changes differ, since their string forms hash the name and go on as the int forms. A
 * handle has to be set, through New, Create or SetHandle, before the other instance methods have a
 * playable to work on. The internal calls take the handle by reference, so they work on the
 * wrapper's own field and not on a copy.
 */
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
// The type passes itself to its wrapper base as a template argument. The handle is the only
// instance field declared here, so copying the struct copies the handle and both copies name the
// same playable.
struct AnimatorControllerPlayable
    : Playables::PlayableWrapper<AnimatorControllerPlayable, Playables::PlayableHandle>
{
    PLIMO_VALUE_TYPE(AnimatorControllerPlayable)
public:
    using Handle = Playables::PlayableHandle;
    using ClipList = System::Collections::Generic::List<AnimatorClipInfo>;
    // Minus infinity lies below every finite float, so it can't be mistaken for a real time, while
    // 0.0 stays usable as one. Unlike NaN it also equals itself, so a plain == finds it.
    static constexpr float kNoTime = -std::numeric_limits<float>::infinity();

    // Passed on as a non-const reference, which is why the forwarding methods aren't const and
    // can't be called on a const playable. Assigning to it directly goes round the check that
    // SetHandle makes.
    Handle m_Handle;

    // A static member may have the type of the struct still being declared, but this is only a
    // declaration; the definition has to stand in one source file.
    static AnimatorControllerPlayable s_NullPlayable;
    // Returns a copy, so calling SetHandle on the result leaves the shared null playable as it
    // was.
    static AnimatorControllerPlayable get_Null() { return s_NullPlayable; }
    // Starts from the null handle, then sets the given one.
    static AnimatorControllerPlayable New(Handle handle);
    // The graph comes by value here, while CreateHandleInternal wants a reference, so that call
    // works on this function's own copy.
    static AnimatorControllerPlayable Create(Playables::PlayableGraph graph,
                                             brenic::Ref<RuntimeAnimatorController> controller);
    // Raises InvalidOperationException when a valid handle is held already.
    void SetHandle(Handle handle);
    // Static and public, unlike the other internal calls: the caller supplies the handle itself,
    // and it must be a variable, since a temporary won't bind to the reference.
    static brenic::Ref<RuntimeAnimatorController> GetAnimatorControllerInternal(Handle& handle);

    // Each forwards its handle to the static form of the same internal call.
    float GetFloat(brenic::Ref<System::String> name) { return GetFloatString(m_Handle, name); }
    // The argument's type alone picks the call: a string goes to GetFloatString, an int to
    // GetFloatID. The same split runs through all the parameter methods below.
    float GetFloat(int32_t id) { return GetFloatID(m_Handle, id); }
    void SetFloat(brenic::Ref<System::String> name, float value) { SetFloatString(m_Handle, name, value); }
    // The method's name, not the value's type, decides what is sent: SetFloat(id, 1) converts the
    // 1 to 1.0f.
    void SetFloat(int32_t id, float value) { SetFloatID(m_Handle, id, value); }
    bool GetBool(brenic::Ref<System::String> name) { return GetBoolString(m_Handle, name); }
    bool GetBool(int32_t id) { return GetBoolID(m_Handle, id); }
    void SetBool(brenic::Ref<System::String> name, bool value) { SetBoolString(m_Handle, name, value); }
    void SetBool(int32_t id, bool value) { SetBoolID(m_Handle, id, value); }
    int32_t GetInteger(brenic::Ref<System::String> name) { return GetIntegerString(m_Handle, name); }
    int32_t GetInteger(int32_t id) { return GetIntegerID(m_Handle, id); }
    void SetInteger(brenic::Ref<System::String> name, int32_t value)
    {
        SetIntegerString(m_Handle, name, value);
    }
    // A float argument is converted without rounding, so SetInteger(id, 2.7f) sends 2.
    void SetInteger(int32_t id, int32_t value) { SetIntegerID(m_Handle, id, value); }
    void SetTrigger(brenic::Ref<System::String> name) { SetTriggerString(m_Handle, name); }
    void SetTrigger(int32_t id) { SetTriggerID(m_Handle, id); }
    void ResetTrigger(brenic::Ref<System::String> name) { ResetTriggerString(m_Handle, name); }
    void ResetTrigger(int32_t id) { ResetTriggerID(m_Handle, id); }
    bool IsParameterControlledByCurve(brenic::Ref<System::String> name)
    {
        return IsParameterControlledByCurveString(m_Handle, name);
    }
    bool IsParameterControlledByCurve(int32_t id) { return IsParameterControlledByCurveID(m_Handle, id); }
    int32_t GetLayerCount() { return GetLayerCountInternal(m_Handle); }
    brenic::Ref<System::String> GetLayerName(int32_t layerIndex)
    {
        return GetLayerNameInternal(m_Handle, layerIndex);
    }
    int32_t GetLayerIndex(brenic::Ref<System::String> layerName)
    {
        return GetLayerIndexInternal(m_Handle, layerName);
    }
    float GetLayerWeight(int32_t layerIndex) { return GetLayerWeightInternal(m_Handle, layerIndex); }
    void SetLayerWeight(int32_t layerIndex, float weight)
    {
        SetLayerWeightInternal(m_Handle, layerIndex, weight);
    }
    // The record comes back by value and holds plain numbers, so it is a snapshot; ask again to
    // see later progress.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int32_t layerIndex)
    {
        return GetCurrentAnimatorStateInfoInternal(m_Handle, layerIndex);
    }
    AnimatorStateInfo GetNextAnimatorStateInfo(int32_t layerIndex)
    {
        return GetNextAnimatorStateInfoInternal(m_Handle, layerIndex);
    }
    AnimatorTransitionInfo GetAnimatorTransitionInfo(int32_t layerIndex)
    {
        return GetAnimatorTransitionInfoInternal(m_Handle, layerIndex);
    }
    // The record from GetAnimatorTransitionInfo has no field that tells whether a transition is
    // running, so this question has a call of its own.
    bool IsInTransition(int32_t layerIndex) { return IsInTransitionInternal(m_Handle, layerIndex); }
    // Gives the bound for a loop over GetParameter. As each GetParameter fetches the whole array,
    // visiting 10 parameters that way makes 10 fetches.
    int32_t GetParameterCount() { return GetParameterCountInternal(m_Handle); }
    brenic::Ref<System::String> ResolveHash(int32_t hash) { return ResolveHashInternal(m_Handle, hash); }
    // The state is looked up within the given layer, so an answer for layer 0 says nothing of
    // layer 1.
    bool HasState(int32_t layerIndex, int32_t stateID)
    {
        return HasStateInternal(m_Handle, layerIndex, stateID);
    }
    brenic::Ref<brenic::Array<AnimatorClipInfo>> GetCurrentAnimatorClipInfo(int32_t layerIndex);
    brenic::Ref<brenic::Array<AnimatorClipInfo>> GetNextAnimatorClipInfo(int32_t layerIndex);
    // Null lists raise ArgumentNullException before the engine is asked.
    void GetCurrentAnimatorClipInfo(int32_t layerIndex, brenic::Ref<ClipList> clips);
    // Fills the caller's list, which can be reused between calls, where the form without a list
    // returns an array.
    void GetNextAnimatorClipInfo(int32_t layerIndex, brenic::Ref<ClipList> clips);
    int32_t GetCurrentAnimatorClipInfoCount(int32_t layerIndex)
    {
        // One internal call counts for both sides: true selects the current state's clips, and the
        // next method passes false. Swapping the flag would still compile and give the other
        // state's count.
        return GetAnimatorClipInfoCountInternal(m_Handle, layerIndex, true);
    }
    int32_t GetNextAnimatorClipInfoCount(int32_t layerIndex)
    {
        return GetAnimatorClipInfoCountInternal(m_Handle, layerIndex, false);
    }
    // Fetches the whole array on every call.
    brenic::Ref<AnimatorControllerParameter> GetParameter(int32_t index);
    // Needs no handle, so a name can be hashed once and the result kept for the int forms of
    // CrossFade and Play. ResolveHash goes the other way, but through a playable.
    static int32_t StringToHash(brenic::Ref<System::String> name);

    // State changes: the name forms hash in managed code and continue as the hash forms.
    void CrossFade(brenic::Ref<System::String> stateName, float transitionDuration, int32_t layer = -1,
                   float normalizedTime = kNoTime);
    // Layer indices count from zero, so the default of -1 names no particular layer.
    void CrossFade(int32_t stateNameHash, float transitionDuration, int32_t layer = -1,
                   float normalizedTime = kNoTime);
    // Leaving out the time means something different here: this passes 0.0, a real time, where
    // CrossFade and PlayInFixedTime pass kNoTime. The compiler fills defaults in at the call, so
    // callers must be rebuilt after a change to one.
    void CrossFadeInFixedTime(brenic::Ref<System::String> stateName, float transitionDuration,
                              int32_t layer = -1, float fixedTime = 0.0f);
    void CrossFadeInFixedTime(int32_t stateNameHash, float transitionDuration, int32_t layer = -1,
                              float fixedTime = 0.0f);
    void Play(brenic::Ref<System::String> stateName, int32_t layer = -1, float normalizedTime = kNoTime);
    // Mind the argument order: Play(hash, 0.5f) binds 0.5 to the layer, which becomes 0, and the
    // time stays kNoTime. To give a time, give the layer as well.
    void Play(int32_t stateNameHash, int32_t layer = -1, float normalizedTime = kNoTime);
    void PlayInFixedTime(brenic::Ref<System::String> stateName, int32_t layer = -1,
                         float fixedTime = kNoTime);
    void PlayInFixedTime(int32_t stateNameHash, int32_t layer = -1, float fixedTime = kNoTime);

private:
    static float GetFloatString(Handle& handle, brenic::Ref<System::String> name);
    static float GetFloatID(Handle& handle, int32_t id);
    static void SetFloatString(Handle& handle, brenic::Ref<System::String> name, float value);
    static void SetFloatID(Handle& handle, int32_t id, float value);
    static bool GetBoolString(Handle& handle, brenic::Ref<System::String> name);
    static bool GetBoolID(Handle& handle, int32_t id);
    static void SetBoolString(Handle& handle, brenic::Ref<System::String> name, bool value);
    static void SetBoolID(Handle& handle, int32_t id, bool value);
    static int32_t GetIntegerString(Handle& handle, brenic::Ref<System::String> name);
    static int32_t GetIntegerID(Handle& handle, int32_t id);
    static void SetIntegerString(Handle& handle, brenic::Ref<System::String> name, int32_t value);
    static void SetIntegerID(Handle& handle, int32_t id, int32_t value);
    static void SetTriggerString(Handle& handle, brenic::Ref<System::String> name);
    static void SetTriggerID(Handle& handle, int32_t id);
    static void ResetTriggerString(Handle& handle, brenic::Ref<System::String> name);
    static void ResetTriggerID(Handle& handle, int32_t id);
    static bool IsParameterControlledByCurveString(Handle& handle, brenic::Ref<System::String> name);
    static bool IsParameterControlledByCurveID(Handle& handle, int32_t id);
    static int32_t GetLayerCountInternal(Handle& handle);
    static brenic::Ref<System::String> GetLayerNameInternal(Handle& handle, int32_t layerIndex);
    static int32_t GetLayerIndexInternal(Handle& handle, brenic::Ref<System::String> layerName);
    static float GetLayerWeightInternal(Handle& handle, int32_t layerIndex);
    static void SetLayerWeightInternal(Handle& handle, int32_t layerIndex, float weight);
    static AnimatorStateInfo GetCurrentAnimatorStateInfoInternal(Handle& handle, int32_t layerIndex);
    static AnimatorStateInfo GetNextAnimatorStateInfoInternal(Handle& handle, int32_t layerIndex);
    static AnimatorTransitionInfo GetAnimatorTransitionInfoInternal(Handle& handle, int32_t layerIndex);
    static brenic::Ref<brenic::Array<AnimatorClipInfo>>
    GetCurrentAnimatorClipInfoInternal(Handle& handle, int32_t layerIndex);
    static brenic::Ref<brenic::Array<AnimatorClipInfo>> GetNextAnimatorClipInfoInternal(Handle& handle,
                                                                                        int32_t layerIndex);
    // The list travels as a plain object, so the compiler no longer checks its element type; the
    // typed ClipList parameter of the public methods does that.
    static void GetAnimatorClipInfoInternal(Handle& handle, int32_t layerIndex, bool isCurrent,
                                            brenic::Ref<System::Object> clips);
    static int32_t GetAnimatorClipInfoCountInternal(Handle& handle, int32_t layerIndex, bool current);
    static bool IsInTransitionInternal(Handle& handle, int32_t layerIndex);
    static int32_t GetParameterCountInternal(Handle& handle);
    // Typed only as the base array, so GetParameter has to turn the chosen element into an
    // AnimatorControllerParameter.
    static brenic::Ref<System::Array> GetParametersArrayInternal(Handle& handle);
    static brenic::Ref<System::String> ResolveHashInternal(Handle& handle, int32_t hash);
    static bool HasStateInternal(Handle& handle, int32_t layerIndex, int32_t stateID);
    // Reports success as a bool and delivers the new handle through the last argument, so the
    // result has to be tested before that handle is used.
    static bool CreateHandleInternal(Playables::PlayableGraph& graph,
                                     brenic::Ref<RuntimeAnimatorController> controller, Handle& handle);
    // These defaults repeat those of the public form; change both together, or a call that omits
    // them will act differently by route.
    static void CrossFadeInternal(Handle& handle, int32_t stateNameHash, float transitionDuration,
                                  int32_t layer = -1, float normalizedTime = kNoTime);
    static void CrossFadeInFixedTimeInternal(Handle& handle, int32_t stateNameHash, float transitionDuration,
                                             int32_t layer = -1, float fixedTime = 0.0f);
    static void PlayInternal(Handle& handle, int32_t stateNameHash, int32_t layer = -1,
                             float normalizedTime = kNoTime);
    static void PlayInFixedTimeInternal(Handle& handle, int32_t stateNameHash, int32_t layer = -1,
                                        float fixedTime = kNoTime);
};
} // namespace PlimoEngine::Animations
