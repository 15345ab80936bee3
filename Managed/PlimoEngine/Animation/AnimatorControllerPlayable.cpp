#include "Managed/PlimoEngine/Animation/AnimatorControllerPlayable.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/Playables/EngineHandles.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Runtime/Animation/Animator/AnimatorInfo.h"

#include <cstring>

using brenic::Ref;
using PlimoEngine::Playables::Engine;
using System::String;

// The internal call "INTERNAL_CALL_<Name>(PlimoEngine.Playables.PlayableHandle&<Arguments>)".
#define CONTROLLER_CALL(Name, Arguments, ...)                                                                  \
    PLIMO_ICALL("PlimoEngine.Animations.AnimatorControllerPlayable::INTERNAL_CALL_" #Name                       \
                "(PlimoEngine.Playables.PlayableHandle&" Arguments ")",                                        \
                __VA_ARGS__)

namespace PlimoEngine::Animations
{
namespace
{
template <typename Managed, typename Native>
Managed Copied(const Native& native)
{
    static_assert(sizeof(Managed) == sizeof(Native));
    Managed value;
    std::memcpy(&value, &native, sizeof value);
    return value;
}

// The engine makes clip records' arrays by their element class; from here on they are made as the typed
// array that this side reads them as, for the list's backing array too.
void TypeClipInfoArrays()
{
    brenic::ClassOf<brenic::Array<AnimatorClipInfo>>();
}
} // namespace

// What the constructor makes of the null handle, without asking the engine before it runs.
AnimatorControllerPlayable AnimatorControllerPlayable::s_NullPlayable =
    AnimatorControllerPlayable::Around(Playables::PlayableHandle::get_Null());

AnimatorControllerPlayable AnimatorControllerPlayable::New(Handle handle)
{
    AnimatorControllerPlayable playable;
    playable.m_Handle = Handle::get_Null();
    playable.SetHandle(handle);
    return playable;
}

void AnimatorControllerPlayable::SetHandle(Handle handle)
{
    if (m_Handle.IsValid())
        brenic::RaiseNew(brenic::ClassOf<System::InvalidOperationException>(),
                         "Cannot set a new handle: this playable already holds a valid one.");
    if (handle.IsValid() && !handle.IsPlayableOfType<AnimatorControllerPlayable>())
        Playables::RaiseNotOfType(brenic::ClassOf<AnimatorControllerPlayable>());
    m_Handle = handle;
}

AnimatorControllerPlayable AnimatorControllerPlayable::Create(Playables::PlayableGraph graph,
                                                              Ref<RuntimeAnimatorController> controller)
{
    Handle handle = Handle::get_Null();
    if (!CreateHandleInternal(graph, controller, handle))
        handle = Handle::get_Null();
    return New(handle);
}

bool AnimatorControllerPlayable::CreateHandleInternal(Playables::PlayableGraph& graph,
                                                      Ref<RuntimeAnimatorController> controller, Handle& handle)
{
    return PLIMO_ICALL("PlimoEngine.Animations.AnimatorControllerPlayable::INTERNAL_CALL_CreateHandleInternal("
                       "PlimoEngine.Playables.PlayableGraph&,PlimoEngine.RuntimeAnimatorController,"
                       "PlimoEngine.Playables.PlayableHandle&)",
                       bool (*)(::PlayableGraphHandle*, System::Object*, ::PlayableHandle*))(
        Engine(graph), controller.Get(), Engine(handle));
}

Ref<RuntimeAnimatorController> AnimatorControllerPlayable::GetAnimatorControllerInternal(Handle& handle)
{
    return Ref<RuntimeAnimatorController>::FromObject(
        CONTROLLER_CALL(GetAnimatorControllerInternal, "", System::Object* (*)(::PlayableHandle*))(Engine(handle)));
}

// Parameters by name and by hash.

float AnimatorControllerPlayable::GetFloat(Ref<String> name)
{
    return CONTROLLER_CALL(GetFloatString, ",System.String", float (*)(::PlayableHandle*, String*))(Engine(m_Handle),
                                                                                                   name.Get());
}
float AnimatorControllerPlayable::GetFloat(int32_t id)
{
    return CONTROLLER_CALL(GetFloatID, ",System.Int32", float (*)(::PlayableHandle*, int32_t))(Engine(m_Handle), id);
}
void AnimatorControllerPlayable::SetFloat(Ref<String> name, float value)
{
    CONTROLLER_CALL(SetFloatString, ",System.String,System.Single", void (*)(::PlayableHandle*, String*, float))(
        Engine(m_Handle), name.Get(), value);
}
void AnimatorControllerPlayable::SetFloat(int32_t id, float value)
{
    CONTROLLER_CALL(SetFloatID, ",System.Int32,System.Single", void (*)(::PlayableHandle*, int32_t, float))(
        Engine(m_Handle), id, value);
}
bool AnimatorControllerPlayable::GetBool(Ref<String> name)
{
    return CONTROLLER_CALL(GetBoolString, ",System.String", bool (*)(::PlayableHandle*, String*))(Engine(m_Handle),
                                                                                                 name.Get());
}
bool AnimatorControllerPlayable::GetBool(int32_t id)
{
    return CONTROLLER_CALL(GetBoolID, ",System.Int32", bool (*)(::PlayableHandle*, int32_t))(Engine(m_Handle), id);
}
void AnimatorControllerPlayable::SetBool(Ref<String> name, bool value)
{
    CONTROLLER_CALL(SetBoolString, ",System.String,System.Boolean", void (*)(::PlayableHandle*, String*, bool))(
        Engine(m_Handle), name.Get(), value);
}
void AnimatorControllerPlayable::SetBool(int32_t id, bool value)
{
    CONTROLLER_CALL(SetBoolID, ",System.Int32,System.Boolean", void (*)(::PlayableHandle*, int32_t, bool))(
        Engine(m_Handle), id, value);
}
int32_t AnimatorControllerPlayable::GetInteger(Ref<String> name)
{
    return CONTROLLER_CALL(GetIntegerString, ",System.String", int32_t (*)(::PlayableHandle*, String*))(
        Engine(m_Handle), name.Get());
}
int32_t AnimatorControllerPlayable::GetInteger(int32_t id)
{
    return CONTROLLER_CALL(GetIntegerID, ",System.Int32", int32_t (*)(::PlayableHandle*, int32_t))(Engine(m_Handle),
                                                                                                  id);
}
void AnimatorControllerPlayable::SetInteger(Ref<String> name, int32_t value)
{
    CONTROLLER_CALL(SetIntegerString, ",System.String,System.Int32", void (*)(::PlayableHandle*, String*, int32_t))(
        Engine(m_Handle), name.Get(), value);
}
void AnimatorControllerPlayable::SetInteger(int32_t id, int32_t value)
{
    CONTROLLER_CALL(SetIntegerID, ",System.Int32,System.Int32", void (*)(::PlayableHandle*, int32_t, int32_t))(
        Engine(m_Handle), id, value);
}
void AnimatorControllerPlayable::SetTrigger(Ref<String> name)
{
    CONTROLLER_CALL(SetTriggerString, ",System.String", void (*)(::PlayableHandle*, String*))(Engine(m_Handle),
                                                                                             name.Get());
}
void AnimatorControllerPlayable::SetTrigger(int32_t id)
{
    CONTROLLER_CALL(SetTriggerID, ",System.Int32", void (*)(::PlayableHandle*, int32_t))(Engine(m_Handle), id);
}
void AnimatorControllerPlayable::ResetTrigger(Ref<String> name)
{
    CONTROLLER_CALL(ResetTriggerString, ",System.String", void (*)(::PlayableHandle*, String*))(Engine(m_Handle),
                                                                                               name.Get());
}
void AnimatorControllerPlayable::ResetTrigger(int32_t id)
{
    CONTROLLER_CALL(ResetTriggerID, ",System.Int32", void (*)(::PlayableHandle*, int32_t))(Engine(m_Handle), id);
}
bool AnimatorControllerPlayable::IsParameterControlledByCurve(Ref<String> name)
{
    return CONTROLLER_CALL(IsParameterControlledByCurveString, ",System.String",
                           bool (*)(::PlayableHandle*, String*))(Engine(m_Handle), name.Get());
}
bool AnimatorControllerPlayable::IsParameterControlledByCurve(int32_t id)
{
    return CONTROLLER_CALL(IsParameterControlledByCurveID, ",System.Int32", bool (*)(::PlayableHandle*, int32_t))(
        Engine(m_Handle), id);
}

// Layers, states and clips.

int32_t AnimatorControllerPlayable::GetLayerCount()
{
    return CONTROLLER_CALL(GetLayerCountInternal, "", int32_t (*)(::PlayableHandle*))(Engine(m_Handle));
}
Ref<String> AnimatorControllerPlayable::GetLayerName(int32_t layerIndex)
{
    return CONTROLLER_CALL(GetLayerNameInternal, ",System.Int32", String* (*)(::PlayableHandle*, int32_t))(
        Engine(m_Handle), layerIndex);
}
int32_t AnimatorControllerPlayable::GetLayerIndex(Ref<String> layerName)
{
    return CONTROLLER_CALL(GetLayerIndexInternal, ",System.String", int32_t (*)(::PlayableHandle*, String*))(
        Engine(m_Handle), layerName.Get());
}
float AnimatorControllerPlayable::GetLayerWeight(int32_t layerIndex)
{
    return CONTROLLER_CALL(GetLayerWeightInternal, ",System.Int32", float (*)(::PlayableHandle*, int32_t))(
        Engine(m_Handle), layerIndex);
}
void AnimatorControllerPlayable::SetLayerWeight(int32_t layerIndex, float weight)
{
    CONTROLLER_CALL(SetLayerWeightInternal, ",System.Int32,System.Single", void (*)(::PlayableHandle*, int32_t, float))(
        Engine(m_Handle), layerIndex, weight);
}
AnimatorStateInfo AnimatorControllerPlayable::GetCurrentAnimatorStateInfo(int32_t layerIndex)
{
    return Copied<AnimatorStateInfo>(CONTROLLER_CALL(GetCurrentAnimatorStateInfoInternal, ",System.Int32",
                                                     ::AnimatorStateInfo (*)(::PlayableHandle*, int32_t))(
        Engine(m_Handle), layerIndex));
}
AnimatorStateInfo AnimatorControllerPlayable::GetNextAnimatorStateInfo(int32_t layerIndex)
{
    return Copied<AnimatorStateInfo>(CONTROLLER_CALL(GetNextAnimatorStateInfoInternal, ",System.Int32",
                                                     ::AnimatorStateInfo (*)(::PlayableHandle*, int32_t))(
        Engine(m_Handle), layerIndex));
}
AnimatorTransitionInfo AnimatorControllerPlayable::GetAnimatorTransitionInfo(int32_t layerIndex)
{
    return Copied<AnimatorTransitionInfo>(CONTROLLER_CALL(GetAnimatorTransitionInfoInternal, ",System.Int32",
                                                          ::AnimatorTransitionInfo (*)(::PlayableHandle*, int32_t))(
        Engine(m_Handle), layerIndex));
}
Ref<brenic::Array<AnimatorClipInfo>> AnimatorControllerPlayable::GetCurrentAnimatorClipInfo(int32_t layerIndex)
{
    TypeClipInfoArrays();
    return Ref<brenic::Array<AnimatorClipInfo>>::FromObject(
        CONTROLLER_CALL(GetCurrentAnimatorClipInfoInternal, ",System.Int32",
                        System::Array* (*)(::PlayableHandle*, int32_t))(Engine(m_Handle), layerIndex));
}
Ref<brenic::Array<AnimatorClipInfo>> AnimatorControllerPlayable::GetNextAnimatorClipInfo(int32_t layerIndex)
{
    TypeClipInfoArrays();
    return Ref<brenic::Array<AnimatorClipInfo>>::FromObject(
        CONTROLLER_CALL(GetNextAnimatorClipInfoInternal, ",System.Int32",
                        System::Array* (*)(::PlayableHandle*, int32_t))(Engine(m_Handle), layerIndex));
}
void AnimatorControllerPlayable::GetCurrentAnimatorClipInfo(int32_t layerIndex, Ref<ClipList> clips)
{
    if (!clips)
        Playables::RaiseArgumentNull("clips");
    TypeClipInfoArrays();
    CONTROLLER_CALL(GetAnimatorClipInfoInternal, ",System.Int32,System.Boolean,System.Object",
                    void (*)(::PlayableHandle*, int32_t, bool, System::Object*))(Engine(m_Handle), layerIndex, true,
                                                                                 clips.GetObject());
}
void AnimatorControllerPlayable::GetNextAnimatorClipInfo(int32_t layerIndex, Ref<ClipList> clips)
{
    if (!clips)
        Playables::RaiseArgumentNull("clips");
    TypeClipInfoArrays();
    CONTROLLER_CALL(GetAnimatorClipInfoInternal, ",System.Int32,System.Boolean,System.Object",
                    void (*)(::PlayableHandle*, int32_t, bool, System::Object*))(Engine(m_Handle), layerIndex, false,
                                                                                 clips.GetObject());
}
int32_t AnimatorControllerPlayable::GetCurrentAnimatorClipInfoCount(int32_t layerIndex)
{
    return CONTROLLER_CALL(GetAnimatorClipInfoCountInternal, ",System.Int32,System.Boolean",
                           int32_t (*)(::PlayableHandle*, int32_t, bool))(Engine(m_Handle), layerIndex, true);
}
int32_t AnimatorControllerPlayable::GetNextAnimatorClipInfoCount(int32_t layerIndex)
{
    return CONTROLLER_CALL(GetAnimatorClipInfoCountInternal, ",System.Int32,System.Boolean",
                           int32_t (*)(::PlayableHandle*, int32_t, bool))(Engine(m_Handle), layerIndex, false);
}
bool AnimatorControllerPlayable::IsInTransition(int32_t layerIndex)
{
    return CONTROLLER_CALL(IsInTransitionInternal, ",System.Int32", bool (*)(::PlayableHandle*, int32_t))(
        Engine(m_Handle), layerIndex);
}
int32_t AnimatorControllerPlayable::GetParameterCount()
{
    return CONTROLLER_CALL(GetParameterCountInternal, "", int32_t (*)(::PlayableHandle*))(Engine(m_Handle));
}
Ref<AnimatorControllerParameter> AnimatorControllerPlayable::GetParameter(int32_t index)
{
    // The engine makes the array as a plain runtime array: its elements are read as stored.
    System::Array* parameters =
        CONTROLLER_CALL(GetParametersArrayInternal, "", System::Array* (*)(::PlayableHandle*))(Engine(m_Handle));
    if (parameters == nullptr || index < 0 || index >= parameters->GetLength())
        brenic::RaiseNew(brenic::ClassOf<System::IndexOutOfRangeException>(),
                         "Index was outside the bounds of the array.");
    return Ref<AnimatorControllerParameter>::FromObject(static_cast<System::Object**>(parameters->GetElements())[index]);
}
Ref<String> AnimatorControllerPlayable::ResolveHash(int32_t hash)
{
    return CONTROLLER_CALL(ResolveHashInternal, ",System.Int32", String* (*)(::PlayableHandle*, int32_t))(
        Engine(m_Handle), hash);
}
bool AnimatorControllerPlayable::HasState(int32_t layerIndex, int32_t stateID)
{
    return CONTROLLER_CALL(HasStateInternal, ",System.Int32,System.Int32", bool (*)(::PlayableHandle*, int32_t, int32_t))(
        Engine(m_Handle), layerIndex, stateID);
}
int32_t AnimatorControllerPlayable::StringToHash(Ref<String> name)
{
    return PLIMO_ICALL("PlimoEngine.Animations.AnimatorControllerPlayable::StringToHash(System.String)",
                       int32_t (*)(String*))(name.Get());
}

// State changes.

void AnimatorControllerPlayable::CrossFade(Ref<String> stateName, float transitionDuration, int32_t layer,
                                           float normalizedTime)
{
    CrossFade(StringToHash(stateName), transitionDuration, layer, normalizedTime);
}
void AnimatorControllerPlayable::CrossFade(int32_t stateNameHash, float transitionDuration, int32_t layer,
                                           float normalizedTime)
{
    CrossFadeInternal(m_Handle, stateNameHash, transitionDuration, layer, normalizedTime);
}
void AnimatorControllerPlayable::CrossFadeInFixedTime(Ref<String> stateName, float transitionDuration, int32_t layer,
                                                      float fixedTime)
{
    CrossFadeInFixedTime(StringToHash(stateName), transitionDuration, layer, fixedTime);
}
void AnimatorControllerPlayable::CrossFadeInFixedTime(int32_t stateNameHash, float transitionDuration, int32_t layer,
                                                      float fixedTime)
{
    CrossFadeInFixedTimeInternal(m_Handle, stateNameHash, transitionDuration, layer, fixedTime);
}
void AnimatorControllerPlayable::Play(Ref<String> stateName, int32_t layer, float normalizedTime)
{
    Play(StringToHash(stateName), layer, normalizedTime);
}
void AnimatorControllerPlayable::Play(int32_t stateNameHash, int32_t layer, float normalizedTime)
{
    PlayInternal(m_Handle, stateNameHash, layer, normalizedTime);
}
void AnimatorControllerPlayable::PlayInFixedTime(Ref<String> stateName, int32_t layer, float fixedTime)
{
    PlayInFixedTime(StringToHash(stateName), layer, fixedTime);
}
void AnimatorControllerPlayable::PlayInFixedTime(int32_t stateNameHash, int32_t layer, float fixedTime)
{
    PlayInFixedTimeInternal(m_Handle, stateNameHash, layer, fixedTime);
}

void AnimatorControllerPlayable::CrossFadeInternal(Handle& handle, int32_t stateNameHash, float transitionDuration,
                                                   int32_t layer, float normalizedTime)
{
    CONTROLLER_CALL(CrossFadeInternal, ",System.Int32,System.Single,System.Int32,System.Single",
                    void (*)(::PlayableHandle*, int32_t, float, int32_t, float))(Engine(handle), stateNameHash,
                                                                                 transitionDuration, layer,
                                                                                 normalizedTime);
}
void AnimatorControllerPlayable::CrossFadeInFixedTimeInternal(Handle& handle, int32_t stateNameHash,
                                                              float transitionDuration, int32_t layer, float fixedTime)
{
    CONTROLLER_CALL(CrossFadeInFixedTimeInternal, ",System.Int32,System.Single,System.Int32,System.Single",
                    void (*)(::PlayableHandle*, int32_t, float, int32_t, float))(Engine(handle), stateNameHash,
                                                                                 transitionDuration, layer, fixedTime);
}
void AnimatorControllerPlayable::PlayInternal(Handle& handle, int32_t stateNameHash, int32_t layer,
                                              float normalizedTime)
{
    CONTROLLER_CALL(PlayInternal, ",System.Int32,System.Int32,System.Single",
                    void (*)(::PlayableHandle*, int32_t, int32_t, float))(Engine(handle), stateNameHash, layer,
                                                                          normalizedTime);
}
void AnimatorControllerPlayable::PlayInFixedTimeInternal(Handle& handle, int32_t stateNameHash, int32_t layer,
                                                         float fixedTime)
{
    CONTROLLER_CALL(PlayInFixedTimeInternal, ",System.Int32,System.Int32,System.Single",
                    void (*)(::PlayableHandle*, int32_t, int32_t, float))(Engine(handle), stateNameHash, layer,
                                                                          fixedTime);
}
} // namespace PlimoEngine::Animations

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Animations::AnimatorControllerPlayable, kPlimoEngineImage,
                          "PlimoEngine.Animations", "AnimatorControllerPlayable")
{
    d.Field("m_Handle", &PlimoEngine::Animations::AnimatorControllerPlayable::m_Handle);
    d.StaticField("m_NullPlayable", &PlimoEngine::Animations::AnimatorControllerPlayable::s_NullPlayable);
}

#undef CONTROLLER_CALL
