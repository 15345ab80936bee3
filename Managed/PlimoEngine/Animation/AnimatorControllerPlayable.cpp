/*
 * Implements a playable that runs an animator controller, mostly by forwarding to engine internal
 * calls. Create obtains a handle from the engine, and New and SetHandle check it before it is
 * stored. After that, instance methods pass m_Handle to static wrappers, which turn it into the
 * engine's handle pointer and invoke the call found by its full signature text. State changes
 * given by name are hashed first and join the integer forms. Clip queries that yield arrays or
 * fill lists must set up the array class before they enter the engine.
 */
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
#define CONTROLLER_CALL(Name, Arguments, ...)                                                                \
    PLIMO_ICALL("PlimoEngine.Animations.AnimatorControllerPlayable::INTERNAL_CALL_" #Name                    \
                "(PlimoEngine.Playables.PlayableHandle&" Arguments ")",                                      \
                __VA_ARGS__)

namespace PlimoEngine::Animations
{
namespace
{
// Turns an engine record into its managed twin by copying the bytes. The fields are not converted
// one by one, so both structs must keep the same field order and types as well as the same size.
template <typename Managed, typename Native>
Managed Copied(const Native& native)
{
    // Stops the build when one of the two structs grows or shrinks alone. It compares sizes and
    // nothing more: swapping two fields of 4 bytes in one struct would still compile and would
    // give exchanged values.
    static_assert(sizeof(Managed) == sizeof(Native));
    Managed value;
    // memcpy moves the bytes between unrelated types without reading one through a pointer to the
    // other, which the aliasing rules of C++ forbid.
    std::memcpy(&value, &native, sizeof value);
    return value;
}

// The engine makes clip records' arrays by their element class; from here on they are made as the typed
// array that this side reads them as, for the list's backing array too.
void TypeClipInfoArrays()
{
    // The returned class is dropped, because the lookup is made for its effect. It therefore has
    // to run before the engine call that creates the array.
    brenic::ClassOf<brenic::Array<AnimatorClipInfo>>();
}
} // namespace

// What the constructor makes of the null handle, without asking the engine before it runs.
AnimatorControllerPlayable AnimatorControllerPlayable::s_NullPlayable =
    AnimatorControllerPlayable::Around(Playables::PlayableHandle::get_Null());

// Builds a playable around a handle with the checks of SetHandle, unlike Around, which
// s_NullPlayable uses to skip them.
AnimatorControllerPlayable AnimatorControllerPlayable::New(Handle handle)
{
    AnimatorControllerPlayable playable;
    // SetHandle reads m_Handle before it writes it, so the field must hold the null handle by
    // then. Otherwise the test for an existing handle would look at whatever the fresh local
    // contains.
    playable.m_Handle = Handle::get_Null();
    playable.SetHandle(handle);
    return playable;
}

// Stores a handle once: as soon as a valid one is held, another call raises, even if it passes the
// same handle. A null handle is accepted while none is held, so a failed Create still ends in a
// null playable and not in an exception.
void AnimatorControllerPlayable::SetHandle(Handle handle)
{
    if (m_Handle.IsValid())
        brenic::RaiseNew(brenic::ClassOf<System::InvalidOperationException>(),
                         "Cannot set a new handle: this playable already holds a valid one.");
    // Validity is tested first, so the type question is put to valid handles alone. A valid handle
    // of another node type, such as a mixer, raises here and m_Handle keeps its former value.
    if (handle.IsValid() && !handle.IsPlayableOfType<AnimatorControllerPlayable>())
        Playables::RaiseNotOfType(brenic::ClassOf<AnimatorControllerPlayable>());
    m_Handle = handle;
}

// Failure is reported by the returned value: when the engine call answers false, the caller gets a
// playable with the null handle and has to test for it.
AnimatorControllerPlayable AnimatorControllerPlayable::Create(Playables::PlayableGraph graph,
                                                              Ref<RuntimeAnimatorController> controller)
{
    Handle handle = Handle::get_Null();
    // The engine receives a pointer to handle and may have written to it before it failed.
    // Resetting it keeps a partial result from reaching New.
    if (!CreateHandleInternal(graph, controller, handle))
        handle = Handle::get_Null();
    return New(handle);
}

bool AnimatorControllerPlayable::CreateHandleInternal(Playables::PlayableGraph& graph,
                                                      Ref<RuntimeAnimatorController> controller,
                                                      Handle& handle)
{
    // Written out in full because CONTROLLER_CALL puts a PlayableHandle& first in the signature,
    // whereas this call starts with the graph. The text and the function pointer type describe the
    // same three parameters in the same order, so a change to one must be made to the other.
    return PLIMO_ICALL(
        "PlimoEngine.Animations.AnimatorControllerPlayable::INTERNAL_CALL_CreateHandleInternal("
        "PlimoEngine.Playables.PlayableGraph&,PlimoEngine.RuntimeAnimatorController,"
        "PlimoEngine.Playables.PlayableHandle&)",
        bool (*)(::PlayableGraphHandle*, System::Object*, ::PlayableHandle*))(Engine(graph), controller.Get(),
                                                                              Engine(handle));
}

Ref<RuntimeAnimatorController> AnimatorControllerPlayable::GetAnimatorControllerInternal(Handle& handle)
{
    return Ref<RuntimeAnimatorController>::FromObject(CONTROLLER_CALL(
        GetAnimatorControllerInternal, "", System::Object * (*)(::PlayableHandle*))(Engine(handle)));
}

// The forms that do more than forward.

Ref<brenic::Array<AnimatorClipInfo>>
AnimatorControllerPlayable::GetCurrentAnimatorClipInfo(int32_t layerIndex)
{
    // Must come before the internal call, since the array returned there is wrapped as a typed
    // AnimatorClipInfo array.
    TypeClipInfoArrays();
    return GetCurrentAnimatorClipInfoInternal(m_Handle, layerIndex);
}
Ref<brenic::Array<AnimatorClipInfo>> AnimatorControllerPlayable::GetNextAnimatorClipInfo(int32_t layerIndex)
{
    TypeClipInfoArrays();
    return GetNextAnimatorClipInfoInternal(m_Handle, layerIndex);
}
// Hands the caller's list to the engine and returns nothing. The list must exist already: a null
// one raises an argument exception that names "clips", before the engine is entered.
void AnimatorControllerPlayable::GetCurrentAnimatorClipInfo(int32_t layerIndex, Ref<ClipList> clips)
{
    if (!clips)
        Playables::RaiseArgumentNull("clips");
    // Needed although no array is returned, because the list keeps its elements in an array of the
    // same class.
    TypeClipInfoArrays();
    // The flag true selects the current clips; GetNextAnimatorClipInfo passes false to the same
    // call. The list goes as a plain object because the internal signature declares System.Object.
    GetAnimatorClipInfoInternal(m_Handle, layerIndex, true,
                                Ref<System::Object>::FromObject(clips.GetObject()));
}
void AnimatorControllerPlayable::GetNextAnimatorClipInfo(int32_t layerIndex, Ref<ClipList> clips)
{
    if (!clips)
        Playables::RaiseArgumentNull("clips");
    TypeClipInfoArrays();
    GetAnimatorClipInfoInternal(m_Handle, layerIndex, false,
                                Ref<System::Object>::FromObject(clips.GetObject()));
}
// Fetches the whole parameter array and picks one element, so a loop over 10 parameters by this
// method asks the engine for 10 arrays.
Ref<AnimatorControllerParameter> AnimatorControllerPlayable::GetParameter(int32_t index)
{
    // The engine makes the array as a plain runtime array: its elements are read as stored.
    const Ref<System::Array> parameters = GetParametersArrayInternal(m_Handle);
    // The null test stands first because GetLength is called through the reference. With 3
    // parameters, indexes 0 to 2 pass, while 3 and -1 raise; a null array raises the same
    // exception for any index.
    if (!parameters || index < 0 || index >= parameters->GetLength())
        brenic::RaiseNew(brenic::ClassOf<System::IndexOutOfRangeException>(),
                         "Index was outside the bounds of the array.");
    // The elements are references, so the storage is read as a row of object pointers and the
    // chosen one is wrapped with its managed type.
    return Ref<AnimatorControllerParameter>::FromObject(
        static_cast<System::Object**>(parameters->GetElements())[index]);
}

// Parameters, layers, states and clips: the one place each internal call is made.

float AnimatorControllerPlayable::GetFloatString(Handle& handle, Ref<String> name)
{
    // The macro pastes the signature together. Here it gives
    // "PlimoEngine.Animations.AnimatorControllerPlayable::INTERNAL_CALL_GetFloatString(PlimoEngine.Playables.PlayableHandle&,System.String)".
    // The argument text needs its leading comma, as the macro adds none after the handle.
    return CONTROLLER_CALL(GetFloatString, ",System.String",
                           float (*)(::PlayableHandle*, String*))(Engine(handle), name.Get());
}
float AnimatorControllerPlayable::GetFloatID(Handle& handle, int32_t id)
{
    return CONTROLLER_CALL(GetFloatID, ",System.Int32", float (*)(::PlayableHandle*, int32_t))(Engine(handle),
                                                                                               id);
}
void AnimatorControllerPlayable::SetFloatString(Handle& handle, Ref<String> name, float value)
{
    // CONTROLLER_CALL yields a function of the given pointer type, and the parenthesised list
    // after it makes the call. The signature text omits the return type, so void appears in the
    // pointer type alone.
    CONTROLLER_CALL(SetFloatString, ",System.String,System.Single",
                    void (*)(::PlayableHandle*, String*, float))
    (Engine(handle), name.Get(), value);
}
void AnimatorControllerPlayable::SetFloatID(Handle& handle, int32_t id, float value)
{
    CONTROLLER_CALL(SetFloatID, ",System.Int32,System.Single", void (*)(::PlayableHandle*, int32_t, float))
    (Engine(handle), id, value);
}
bool AnimatorControllerPlayable::GetBoolString(Handle& handle, Ref<String> name)
{
    return CONTROLLER_CALL(GetBoolString, ",System.String",
                           bool (*)(::PlayableHandle*, String*))(Engine(handle), name.Get());
}
bool AnimatorControllerPlayable::GetBoolID(Handle& handle, int32_t id)
{
    return CONTROLLER_CALL(GetBoolID, ",System.Int32", bool (*)(::PlayableHandle*, int32_t))(Engine(handle),
                                                                                             id);
}
void AnimatorControllerPlayable::SetBoolString(Handle& handle, Ref<String> name, bool value)
{
    // The managed names and the C++ types must agree by position: System.String is String*,
    // System.Boolean is bool, System.Single is float and System.Int32 is int32_t. The compiler
    // cannot compare the text with the pointer type.
    CONTROLLER_CALL(SetBoolString, ",System.String,System.Boolean",
                    void (*)(::PlayableHandle*, String*, bool))
    (Engine(handle), name.Get(), value);
}
void AnimatorControllerPlayable::SetBoolID(Handle& handle, int32_t id, bool value)
{
    CONTROLLER_CALL(SetBoolID, ",System.Int32,System.Boolean", void (*)(::PlayableHandle*, int32_t, bool))
    (Engine(handle), id, value);
}
int32_t AnimatorControllerPlayable::GetIntegerString(Handle& handle, Ref<String> name)
{
    return CONTROLLER_CALL(GetIntegerString, ",System.String",
                           int32_t(*)(::PlayableHandle*, String*))(Engine(handle), name.Get());
}
int32_t AnimatorControllerPlayable::GetIntegerID(Handle& handle, int32_t id)
{
    return CONTROLLER_CALL(GetIntegerID, ",System.Int32",
                           int32_t(*)(::PlayableHandle*, int32_t))(Engine(handle), id);
}
void AnimatorControllerPlayable::SetIntegerString(Handle& handle, Ref<String> name, int32_t value)
{
    CONTROLLER_CALL(SetIntegerString, ",System.String,System.Int32",
                    void (*)(::PlayableHandle*, String*, int32_t))
    (Engine(handle), name.Get(), value);
}
void AnimatorControllerPlayable::SetIntegerID(Handle& handle, int32_t id, int32_t value)
{
    // Both integers have the same type, so exchanging id and value would compile and write to the
    // wrong parameter.
    CONTROLLER_CALL(SetIntegerID, ",System.Int32,System.Int32", void (*)(::PlayableHandle*, int32_t, int32_t))
    (Engine(handle), id, value);
}
void AnimatorControllerPlayable::SetTriggerString(Handle& handle, Ref<String> name)
{
    // A trigger is set without a value, so clearing it takes the separate reset call and not a
    // false argument here.
    CONTROLLER_CALL(SetTriggerString, ",System.String", void (*)(::PlayableHandle*, String*))
    (Engine(handle), name.Get());
}
void AnimatorControllerPlayable::SetTriggerID(Handle& handle, int32_t id)
{
    CONTROLLER_CALL(SetTriggerID, ",System.Int32", void (*)(::PlayableHandle*, int32_t))(Engine(handle), id);
}
void AnimatorControllerPlayable::ResetTriggerString(Handle& handle, Ref<String> name)
{
    CONTROLLER_CALL(ResetTriggerString, ",System.String", void (*)(::PlayableHandle*, String*))
    (Engine(handle), name.Get());
}
void AnimatorControllerPlayable::ResetTriggerID(Handle& handle, int32_t id)
{
    CONTROLLER_CALL(ResetTriggerID, ",System.Int32", void (*)(::PlayableHandle*, int32_t))
    (Engine(handle), id);
}
bool AnimatorControllerPlayable::IsParameterControlledByCurveString(Handle& handle, Ref<String> name)
{
    return CONTROLLER_CALL(IsParameterControlledByCurveString, ",System.String",
                           bool (*)(::PlayableHandle*, String*))(Engine(handle), name.Get());
}
bool AnimatorControllerPlayable::IsParameterControlledByCurveID(Handle& handle, int32_t id)
{
    return CONTROLLER_CALL(IsParameterControlledByCurveID, ",System.Int32",
                           bool (*)(::PlayableHandle*, int32_t))(Engine(handle), id);
}
int32_t AnimatorControllerPlayable::GetLayerCountInternal(Handle& handle)
{
    // The empty argument text adds nothing after the handle, so the signature closes right behind
    // "PlayableHandle&".
    return CONTROLLER_CALL(GetLayerCountInternal, "", int32_t(*)(::PlayableHandle*))(Engine(handle));
}
Ref<String> AnimatorControllerPlayable::GetLayerNameInternal(Handle& handle, int32_t layerIndex)
{
    // The engine returns a raw String pointer; FromObject wraps it in the reference type that the
    // managed side uses.
    return Ref<String>::FromObject(
        CONTROLLER_CALL(GetLayerNameInternal, ",System.Int32",
                        String * (*)(::PlayableHandle*, int32_t))(Engine(handle), layerIndex));
}
int32_t AnimatorControllerPlayable::GetLayerIndexInternal(Handle& handle, Ref<String> layerName)
{
    return CONTROLLER_CALL(GetLayerIndexInternal, ",System.String",
                           int32_t(*)(::PlayableHandle*, String*))(Engine(handle), layerName.Get());
}
float AnimatorControllerPlayable::GetLayerWeightInternal(Handle& handle, int32_t layerIndex)
{
    return CONTROLLER_CALL(GetLayerWeightInternal, ",System.Int32",
                           float (*)(::PlayableHandle*, int32_t))(Engine(handle), layerIndex);
}
void AnimatorControllerPlayable::SetLayerWeightInternal(Handle& handle, int32_t layerIndex, float weight)
{
    CONTROLLER_CALL(SetLayerWeightInternal, ",System.Int32,System.Single",
                    void (*)(::PlayableHandle*, int32_t, float))
    (Engine(handle), layerIndex, weight);
}
// The engine returns its own struct by value, and Copied turns it into the managed one. The
// leading :: on ::AnimatorStateInfo picks the engine's global type; without it the name would mean
// the managed struct that this method returns.
AnimatorStateInfo AnimatorControllerPlayable::GetCurrentAnimatorStateInfoInternal(Handle& handle,
                                                                                  int32_t layerIndex)
{
    return Copied<AnimatorStateInfo>(
        CONTROLLER_CALL(GetCurrentAnimatorStateInfoInternal, ",System.Int32",
                        ::AnimatorStateInfo(*)(::PlayableHandle*, int32_t))(Engine(handle), layerIndex));
}
AnimatorStateInfo AnimatorControllerPlayable::GetNextAnimatorStateInfoInternal(Handle& handle,
                                                                               int32_t layerIndex)
{
    return Copied<AnimatorStateInfo>(
        CONTROLLER_CALL(GetNextAnimatorStateInfoInternal, ",System.Int32",
                        ::AnimatorStateInfo(*)(::PlayableHandle*, int32_t))(Engine(handle), layerIndex));
}
// Follows the same path as the state queries, with its own pair of structs. The size check in
// Copied is made separately for this pair.
AnimatorTransitionInfo AnimatorControllerPlayable::GetAnimatorTransitionInfoInternal(Handle& handle,
                                                                                     int32_t layerIndex)
{
    return Copied<AnimatorTransitionInfo>(
        CONTROLLER_CALL(GetAnimatorTransitionInfoInternal, ",System.Int32",
                        ::AnimatorTransitionInfo(*)(::PlayableHandle*, int32_t))(Engine(handle), layerIndex));
}
// Does not prepare the array class itself. The public GetCurrentAnimatorClipInfo does so first,
// and a new caller of this wrapper has to do the same.
Ref<brenic::Array<AnimatorClipInfo>>
AnimatorControllerPlayable::GetCurrentAnimatorClipInfoInternal(Handle& handle, int32_t layerIndex)
{
    return Ref<brenic::Array<AnimatorClipInfo>>::FromObject(
        CONTROLLER_CALL(GetCurrentAnimatorClipInfoInternal, ",System.Int32",
                        System::Array * (*)(::PlayableHandle*, int32_t))(Engine(handle), layerIndex));
}
Ref<brenic::Array<AnimatorClipInfo>>
AnimatorControllerPlayable::GetNextAnimatorClipInfoInternal(Handle& handle, int32_t layerIndex)
{
    return Ref<brenic::Array<AnimatorClipInfo>>::FromObject(
        CONTROLLER_CALL(GetNextAnimatorClipInfoInternal, ",System.Int32",
                        System::Array * (*)(::PlayableHandle*, int32_t))(Engine(handle), layerIndex));
}
// Serves both list forms, with isCurrent choosing between the current and the next clips. The
// results arrive in the object behind clips, so there is no return value to check.
void AnimatorControllerPlayable::GetAnimatorClipInfoInternal(Handle& handle, int32_t layerIndex,
                                                             bool isCurrent, Ref<System::Object> clips)
{
    CONTROLLER_CALL(GetAnimatorClipInfoInternal, ",System.Int32,System.Boolean,System.Object",
                    void (*)(::PlayableHandle*, int32_t, bool, System::Object*))
    (Engine(handle), layerIndex, isCurrent, clips.GetObject());
}
// Returns a plain number and takes no list, so counting clips involves no array on this side.
int32_t AnimatorControllerPlayable::GetAnimatorClipInfoCountInternal(Handle& handle, int32_t layerIndex,
                                                                     bool current)
{
    return CONTROLLER_CALL(GetAnimatorClipInfoCountInternal, ",System.Int32,System.Boolean",
                           int32_t(*)(::PlayableHandle*, int32_t, bool))(Engine(handle), layerIndex, current);
}
bool AnimatorControllerPlayable::IsInTransitionInternal(Handle& handle, int32_t layerIndex)
{
    return CONTROLLER_CALL(IsInTransitionInternal, ",System.Int32",
                           bool (*)(::PlayableHandle*, int32_t))(Engine(handle), layerIndex);
}
int32_t AnimatorControllerPlayable::GetParameterCountInternal(Handle& handle)
{
    return CONTROLLER_CALL(GetParameterCountInternal, "", int32_t(*)(::PlayableHandle*))(Engine(handle));
}
// Returned as an untyped System::Array, unlike the clip arrays, so a reader must go through
// GetElements and interpret the storage itself, as GetParameter does.
Ref<System::Array> AnimatorControllerPlayable::GetParametersArrayInternal(Handle& handle)
{
    return Ref<System::Array>::FromObject(CONTROLLER_CALL(
        GetParametersArrayInternal, "", System::Array * (*)(::PlayableHandle*))(Engine(handle)));
}
// Goes from hash to text, the opposite way to StringToHash, and takes the playable's handle, which
// StringToHash does not need.
Ref<String> AnimatorControllerPlayable::ResolveHashInternal(Handle& handle, int32_t hash)
{
    return Ref<String>::FromObject(
        CONTROLLER_CALL(ResolveHashInternal, ",System.Int32",
                        String * (*)(::PlayableHandle*, int32_t))(Engine(handle), hash));
}
bool AnimatorControllerPlayable::HasStateInternal(Handle& handle, int32_t layerIndex, int32_t stateID)
{
    // The layer comes before the state, and both are int32_t, so the compiler would not notice an
    // exchange.
    return CONTROLLER_CALL(HasStateInternal, ",System.Int32,System.Int32",
                           bool (*)(::PlayableHandle*, int32_t, int32_t))(Engine(handle), layerIndex,
                                                                          stateID);
}

int32_t AnimatorControllerPlayable::StringToHash(Ref<String> name)
{
    // Uses PLIMO_ICALL directly, because this call has no handle parameter and its name lacks the
    // INTERNAL_CALL_ prefix that the macro would add.
    return PLIMO_ICALL("PlimoEngine.Animations.AnimatorControllerPlayable::StringToHash(System.String)",
                       int32_t(*)(String*))(name.Get());
}

// State changes.

void AnimatorControllerPlayable::CrossFade(Ref<String> stateName, float transitionDuration, int32_t layer,
                                           float normalizedTime)
{
    // The hash is an int32_t, so overload resolution picks the integer form below. Both forms thus
    // end in one internal call, and a change to the integer form affects callers by name too.
    CrossFade(StringToHash(stateName), transitionDuration, layer, normalizedTime);
}
void AnimatorControllerPlayable::CrossFade(int32_t stateNameHash, float transitionDuration, int32_t layer,
                                           float normalizedTime)
{
    CrossFadeInternal(m_Handle, stateNameHash, transitionDuration, layer, normalizedTime);
}
// Differs from CrossFade in the engine call it ends in. The two floats are passed on unchanged,
// with no conversion between fixed and normalized time on this side.
void AnimatorControllerPlayable::CrossFadeInFixedTime(Ref<String> stateName, float transitionDuration,
                                                      int32_t layer, float fixedTime)
{
    CrossFadeInFixedTime(StringToHash(stateName), transitionDuration, layer, fixedTime);
}
void AnimatorControllerPlayable::CrossFadeInFixedTime(int32_t stateNameHash, float transitionDuration,
                                                      int32_t layer, float fixedTime)
{
    CrossFadeInFixedTimeInternal(m_Handle, stateNameHash, transitionDuration, layer, fixedTime);
}
// Takes no transition duration, so layer directly follows the state, whereas in CrossFade the
// duration stands between them.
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

void AnimatorControllerPlayable::CrossFadeInternal(Handle& handle, int32_t stateNameHash,
                                                   float transitionDuration, int32_t layer,
                                                   float normalizedTime)
{
    // The duration and the time are both floats on either side of the layer. Exchanging them would
    // compile, so the order must be checked against the signature text by eye.
    CONTROLLER_CALL(CrossFadeInternal, ",System.Int32,System.Single,System.Int32,System.Single",
                    void (*)(::PlayableHandle*, int32_t, float, int32_t, float))
    (Engine(handle), stateNameHash, transitionDuration, layer, normalizedTime);
}
void AnimatorControllerPlayable::CrossFadeInFixedTimeInternal(Handle& handle, int32_t stateNameHash,
                                                              float transitionDuration, int32_t layer,
                                                              float fixedTime)
{
    // Parameter types are the same as for CrossFadeInternal, so the name in the macro is what
    // separates the two calls. A wrong name here would still compile and would start the other
    // kind of fade.
    CONTROLLER_CALL(CrossFadeInFixedTimeInternal, ",System.Int32,System.Single,System.Int32,System.Single",
                    void (*)(::PlayableHandle*, int32_t, float, int32_t, float))
    (Engine(handle), stateNameHash, transitionDuration, layer, fixedTime);
}
void AnimatorControllerPlayable::PlayInternal(Handle& handle, int32_t stateNameHash, int32_t layer,
                                              float normalizedTime)
{
    CONTROLLER_CALL(PlayInternal, ",System.Int32,System.Int32,System.Single",
                    void (*)(::PlayableHandle*, int32_t, int32_t, float))
    (Engine(handle), stateNameHash, layer, normalizedTime);
}
void AnimatorControllerPlayable::PlayInFixedTimeInternal(Handle& handle, int32_t stateNameHash, int32_t layer,
                                                         float fixedTime)
{
    // Shares its signature with PlayInternal; the name alone decides whether the last float is
    // taken as fixed or normalized time.
    CONTROLLER_CALL(PlayInFixedTimeInternal, ",System.Int32,System.Int32,System.Single",
                    void (*)(::PlayableHandle*, int32_t, int32_t, float))
    (Engine(handle), stateNameHash, layer, fixedTime);
}
} // namespace PlimoEngine::Animations

// Tells the runtime the managed name and the fields of this value type. The description stands
// outside the namespace, hence the fully qualified C++ names.
PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Animations::AnimatorControllerPlayable, kPlimoEngineImage,
                          "PlimoEngine.Animations", "AnimatorControllerPlayable")
{
    d.Field("m_Handle", &PlimoEngine::Animations::AnimatorControllerPlayable::m_Handle);
    // The runtime knows the static as m_NullPlayable while the C++ member is s_NullPlayable.
    // Renaming the member is a local matter, but the quoted name is what a lookup by field name
    // has to match.
    d.StaticField("m_NullPlayable", &PlimoEngine::Animations::AnimatorControllerPlayable::s_NullPlayable);
}

#undef CONTROLLER_CALL
