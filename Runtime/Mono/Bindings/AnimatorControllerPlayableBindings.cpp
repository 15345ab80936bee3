/*
 * Runs managed calls against an animator controller that lives in a playable graph: creation,
 * layers, states, clip info, cross-fades and parameters. Calls on an existing playable resolve its
 * handle through ControllerOf and forward to the native object. Parameter calls pass a small
 * lambda to ByName or ById, which runs it, compares the status with kParameterSucceeded and
 * reports a failure under the name or the hash. Clip info is gathered in temporary native arrays
 * first and then copied into a managed array or list as instance IDs and weights.
 */
#include "Runtime/Animation/Animator/StringToHash.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Mono/Bindings/AnimatorParameterReports.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Bindings/PlayableHandleChecks.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"

#include <cstring>

// PlimoEngine.Animations.AnimatorControllerPlayable: a controller run inside a playable graph.

namespace
{
typedef AnimatorControllerPlayable Controller;

// The handle is resolved anew for each call, and the reference is used only within that call;
// nothing here holds on to a controller between calls.
Controller& ControllerOf(PlayableHandle* handle)
{
    return Scripting::RequirePlayable<Controller>(*handle);
}

// A parameter operation by name: hashed, and reported under the name.
template <typename Operation>
void ByName(PlayableHandle* handle, ScriptingStringPtr name, Operation operation)
{
    Controller& controller = ControllerOf(handle);
    // Kept in a local because the same text is needed twice, for the hash and for a failure report
    // after the operation has run.
    const core::string text = ToUTF8(name);
    // The operation returns a status and nothing else. A getter passes its value out through a
    // variable captured by its lambda.
    const int32_t status = operation(controller, StringToHash(text.c_str()));
    if (status != kParameterSucceeded)
        controller.ReportParameterError(status, text.c_str());
}

// Failures are rare: their report, with its text buffer, stays out of the setters' frames.
[[gnu::cold, gnu::noinline]] void ReportById(const Controller& controller, int32_t status, int32_t id)
{
    // The HashText temporary ends with this statement, so its text may be used inside the call but
    // not stored.
    controller.ReportParameterError(status, Scripting::HashText(id).text);
}

// A parameter operation by hash, reported as "Hash %d".
template <typename Operation>
void ById(PlayableHandle* handle, int32_t id, Operation operation)
{
    Controller& controller = ControllerOf(handle);
    // The success path builds no text at all, which makes this the cheaper route than ByName,
    // where the name is converted and hashed on each call.
    const int32_t status = operation(controller, id);
    if (status != kParameterSucceeded) [[unlikely]]
        ReportById(controller, status, id);
}

// Looks the class up in the engine image on each call, with nothing cached. Without a scripting
// manager the result is null.
ScriptingClassPtr EngineClass(const char* name)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr
               ? ScriptingClassFromName(manager->GetCommonClasses().engineImage, "PlimoEngine", name)
               : nullptr;
}

// One element of the managed AnimatorClipInfo array. Whole structs are stored into that array and
// sizeof(ClipInfo) is its element size, so field order and size (4 + 4 = 8 bytes) must agree with
// the managed struct.
struct ClipInfo
{
    // 0 stands for no clip.
    int32_t instanceID;
    float weight;
};

// The managed record of a clip reference: no clip gives instance ID 0, the weight stays.
Object* ClipInfoToManaged(const AnimatorClipInfoRecord& record, ClipInfo& out)
{
    Object* clip = reinterpret_cast<Object*>(record.clip);
    // A clip with instance ID 42 and weight 0.25 becomes {42, 0.25}; the same record without a
    // clip becomes {0, 0.25}. Empty records are kept, so the element count does not change.
    out = ClipInfo{clip != nullptr ? clip->GetInstanceID() : 0, record.weight};
    return clip;
}

// Replaces the contents of out with one entry for each native record, in the same order. With no
// clips, out ends up empty.
void CollectClipInfo(Controller& controller, int32_t layer, bool current, dynamic_array<ClipInfo>& out)
{
    dynamic_array<AnimatorClipInfoRecord> clips(kMemTempAlloc);
    controller.GetAnimatorClipInfo(layer, current, clips);
    // Leaving the elements uninitialized is fine only because the loop below writes each of them.
    // A loop that skipped records would hand garbage to managed code.
    out.resize_uninitialized(clips.size());
    for (size_t i = 0; i < clips.size(); ++i)
        ClipInfoToManaged(clips[i], out[i]);
}

ScriptingArrayPtr ClipInfoArray(PlayableHandle* handle, int32_t layer, bool current)
{
    dynamic_array<ClipInfo> clips(kMemTempAlloc);
    // The clips are collected before the managed array is made, because the array's length is
    // fixed when it is created.
    CollectClipInfo(ControllerOf(handle), layer, current, clips);
    ScriptingArrayPtr array = ScriptingArrayNew(EngineClass("AnimatorClipInfo"), sizeof(ClipInfo),
                                                static_cast<int32_t>(clips.size()));
    // The elements are plain numbers without managed references, so they are stored straight to
    // the element's address. The parameter objects further down go through
    // ScriptingArraySetElement instead.
    for (size_t i = 0; i < clips.size(); ++i)
        *static_cast<ClipInfo*>(
            ScriptingArrayElementAddress(array, static_cast<int32_t>(i), sizeof(ClipInfo))) = clips[i];
    return array;
}

// Copies the bytes of value to the field's offset, counted from the start of the object. T must
// have exactly the size of the managed field: a wider type would overwrite the field next to it.
template <typename T>
void SetField(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name, T value)
{
    ScriptingFieldPtr field = ScriptingClassGetField(klass, name);
    // A field that the class does not have is skipped without a report, and the object keeps what
    // it held there.
    if (field != nullptr)
        std::memcpy(reinterpret_cast<char*>(object) + ScriptingFieldGetOffset(field), &value, sizeof value);
}
// The fields are copied as they are; the name becomes a managed string.
void ParameterToManaged(const AnimatorControllerParameterDescription& parameter, ScriptingClassPtr klass,
                        ScriptingObjectPtr object)
{
    SetField(object, klass, "m_Name", ScriptingStringNewWithLength(parameter.name.c_str(), parameter.name.size()));
    // The cast fixes the copy at four bytes, whatever the underlying type of the native enum.
    // Without it, SetField would copy as many bytes as that enum has.
    SetField(object, klass, "m_Type", static_cast<int32_t>(parameter.type));
    SetField(object, klass, "m_DefaultFloat", parameter.defaultFloat);
    SetField(object, klass, "m_DefaultInt", parameter.defaultInt);
    // Copied as a bool and not widened, since SetField writes sizeof value bytes.
    SetField(object, klass, "m_DefaultBool", parameter.defaultBool);
}
} // namespace

namespace PlimoBindings
{
bool AnimatorControllerPlayable_CreateHandleInternal(PlayableGraphHandle* graph,
                                                     ScriptingObjectPtr controller, PlayableHandle* handle)
{
    Controller* playable = Scripting::ValidatePlayableGraph(*graph).CreatePlayable<Controller>();
    // When no playable comes back, the caller's handle is not written and the controller is not
    // looked at.
    if (playable == nullptr)
        return false;
    *handle = playable->GetHandle();
    // Comes after the handle is written. The controller is not required here: what GetNativeObject
    // yields goes straight to SetController.
    playable->SetController(Scripting::GetNativeObject<RuntimeAnimatorController>(controller));
    return true;
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_CreateHandleInternal,
                          AnimatorControllerPlayable_CreateHandleInternal)

ScriptingObjectPtr AnimatorControllerPlayable_GetAnimatorControllerInternal(PlayableHandle* handle)
{
    return Scripting::GetOrCreateScriptingWrapper(ControllerOf(handle).GetController());
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_GetAnimatorControllerInternal,
                          AnimatorControllerPlayable_GetAnimatorControllerInternal)

int32_t AnimatorControllerPlayable_GetLayerCountInternal(PlayableHandle* handle)
{
    return ControllerOf(handle).GetLayerCount();
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_GetLayerCountInternal,
                          AnimatorControllerPlayable_GetLayerCountInternal)

ScriptingStringPtr AnimatorControllerPlayable_GetLayerNameInternal(PlayableHandle* handle, int32_t layer)
{
    const core::string& name = ControllerOf(handle).GetLayerName(layer);
    // The managed string is built from the pointer and the explicit size, so no length has to be
    // measured.
    return ScriptingStringNewWithLength(name.c_str(), name.size());
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_GetLayerNameInternal,
                          AnimatorControllerPlayable_GetLayerNameInternal)

int32_t AnimatorControllerPlayable_GetLayerIndexInternal(PlayableHandle* handle, ScriptingStringPtr name)
{
    // Resolving the handle in its own statement makes sure that it is checked before the name is
    // converted.
    Controller& controller = ControllerOf(handle);
    return controller.GetLayerIndex(ToUTF8(name));
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_GetLayerIndexInternal,
                          AnimatorControllerPlayable_GetLayerIndexInternal)

float AnimatorControllerPlayable_GetLayerWeightInternal(PlayableHandle* handle, int32_t layer)
{
    return ControllerOf(handle).GetLayerWeight(layer);
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_GetLayerWeightInternal,
                          AnimatorControllerPlayable_GetLayerWeightInternal)

void AnimatorControllerPlayable_SetLayerWeightInternal(PlayableHandle* handle, int32_t layer, float weight)
{
    // Layer and weight are passed on as they came; nothing is clamped at this level.
    ControllerOf(handle).SetLayerWeight(layer, weight);
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_SetLayerWeightInternal,
                          AnimatorControllerPlayable_SetLayerWeightInternal)

AnimatorStateInfo AnimatorControllerPlayable_GetCurrentAnimatorStateInfoInternal(PlayableHandle* handle,
                                                                                 int32_t layer)
{
    AnimatorStateInfo info;
    // True asks for the current state; the function for the next state passes false and is
    // otherwise the same.
    ControllerOf(handle).GetAnimatorStateInfo(layer, true, info);
    return info;
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable,
                          INTERNAL_CALL_GetCurrentAnimatorStateInfoInternal,
                          AnimatorControllerPlayable_GetCurrentAnimatorStateInfoInternal)

AnimatorStateInfo AnimatorControllerPlayable_GetNextAnimatorStateInfoInternal(PlayableHandle* handle,
                                                                              int32_t layer)
{
    AnimatorStateInfo info;
    ControllerOf(handle).GetAnimatorStateInfo(layer, false, info);
    return info;
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable,
                          INTERNAL_CALL_GetNextAnimatorStateInfoInternal,
                          AnimatorControllerPlayable_GetNextAnimatorStateInfoInternal)

AnimatorTransitionInfo AnimatorControllerPlayable_GetAnimatorTransitionInfoInternal(PlayableHandle* handle,
                                                                                    int32_t layer)
{
    AnimatorTransitionInfo info;
    ControllerOf(handle).GetAnimatorTransitionInfo(layer, info);
    return info;
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable,
                          INTERNAL_CALL_GetAnimatorTransitionInfoInternal,
                          AnimatorControllerPlayable_GetAnimatorTransitionInfoInternal)

ScriptingArrayPtr AnimatorControllerPlayable_GetCurrentAnimatorClipInfoInternal(PlayableHandle* handle,
                                                                                int32_t layer)
{
    // True selects the clips of the current state, false in the function below those of the next
    // one. Each call makes a new managed array; the list variant further down can reuse one.
    return ClipInfoArray(handle, layer, true);
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable,
                          INTERNAL_CALL_GetCurrentAnimatorClipInfoInternal,
                          AnimatorControllerPlayable_GetCurrentAnimatorClipInfoInternal)

ScriptingArrayPtr AnimatorControllerPlayable_GetNextAnimatorClipInfoInternal(PlayableHandle* handle,
                                                                             int32_t layer)
{
    return ClipInfoArray(handle, layer, false);
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable,
                          INTERNAL_CALL_GetNextAnimatorClipInfoInternal,
                          AnimatorControllerPlayable_GetNextAnimatorClipInfoInternal)

// The caller's list keeps its array when it has room; its count is set and its version raised.
void AnimatorControllerPlayable_GetAnimatorClipInfoInternal(PlayableHandle* handle, int32_t layer,
                                                            bool isCurrent, ScriptingObjectPtr list)
{
    dynamic_array<ClipInfo> clips(kMemTempAlloc);
    // Runs before the list is tested, so the handle is resolved and the clips are read even when
    // the list turns out to be null.
    CollectClipInfo(ControllerOf(handle), layer, isCurrent, clips);
    // Steps over the 16-byte object header to the list's fields: the array reference at 0, the
    // count at 8 and the version at 12, or 16, 24 and 28 from the start of the object. This relies
    // on 8-byte references and on the managed list keeping that field order.
    char* fields = reinterpret_cast<char*>(Scripting::CheckArgumentNotNull(list)) + 16;
    // A reference to the list's own field, not a copy: assigning to items below replaces the array
    // inside the list.
    ScriptingArrayPtr& items = *reinterpret_cast<ScriptingArrayPtr*>(fields);
    const int32_t count = static_cast<int32_t>(clips.size());
    // An array of length 4 is reused for 3 clips; for 6 clips it is replaced by one of exactly 6.
    // The old elements need no copying, since the list is refilled from index 0.
    if (items == nullptr || GetScriptingArrayLength(items) < count)
        items = ScriptingArrayNew(EngineClass("AnimatorClipInfo"), sizeof(ClipInfo), count);
    // Overwrites from the start and does not append. In a reused array, elements past count keep
    // their old values, and the count written below hides them from the list's users.
    for (int32_t i = 0; i < count; ++i)
        *static_cast<ClipInfo*>(ScriptingArrayElementAddress(items, i, sizeof(ClipInfo))) = clips[i];
    *reinterpret_cast<int32_t*>(fields + 8) = count;
    // A managed list compares its version while it is being enumerated. Raising it lets a running
    // enumeration notice that the contents changed.
    ++*reinterpret_cast<int32_t*>(fields + 12);
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_GetAnimatorClipInfoInternal,
                          AnimatorControllerPlayable_GetAnimatorClipInfoInternal)

int32_t AnimatorControllerPlayable_GetAnimatorClipInfoCountInternal(PlayableHandle* handle, int32_t layer,
                                                                    bool isCurrent)
{
    // Asks the controller for the number directly, without collecting the clips or making an
    // array.
    return ControllerOf(handle).GetAnimatorClipInfoCount(layer, isCurrent);
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable,
                          INTERNAL_CALL_GetAnimatorClipInfoCountInternal,
                          AnimatorControllerPlayable_GetAnimatorClipInfoCountInternal)

ScriptingStringPtr AnimatorControllerPlayable_ResolveHashInternal(PlayableHandle* handle, int32_t hash)
{
    // The name is held in a local string, so its characters stay valid while the managed string is
    // made from them.
    const core::string name = ControllerOf(handle).ResolveHash(hash);
    return ScriptingStringNewWithLength(name.c_str(), name.size());
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_ResolveHashInternal,
                          AnimatorControllerPlayable_ResolveHashInternal)

bool AnimatorControllerPlayable_IsInTransitionInternal(PlayableHandle* handle, int32_t layer)
{
    return ControllerOf(handle).IsInTransition(layer);
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_IsInTransitionInternal,
                          AnimatorControllerPlayable_IsInTransitionInternal)

int32_t AnimatorControllerPlayable_GetParameterCountInternal(PlayableHandle* handle)
{
    const auto* parameters = ControllerOf(handle).GetParameters();
    // No parameter table counts as zero parameters.
    return parameters != nullptr ? static_cast<int32_t>(parameters->size()) : 0;
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_GetParameterCountInternal,
                          AnimatorControllerPlayable_GetParameterCountInternal)

// The parameter class is looked up on every call.
ScriptingArrayPtr AnimatorControllerPlayable_GetParametersArrayInternal(PlayableHandle* handle)
{
    const auto* parameters = ControllerOf(handle).GetParameters();
    // Without a parameter table the count is 0, so the loop below never touches the null pointer
    // and the caller gets an empty array, not null.
    const int32_t count = parameters != nullptr ? static_cast<int32_t>(parameters->size()) : 0;
    ScriptingClassPtr klass = EngineClass("AnimatorControllerParameter");
    // The elements are references to objects, hence the size of a pointer, where the clip info
    // arrays use the size of the struct.
    ScriptingArrayPtr array = ScriptingArrayNew(klass, sizeof(void*), count);
    for (int32_t i = 0; i < count; ++i)
    {
        // Each parameter gets its own managed object, so the fields can be set without affecting
        // other elements. The objects are new on each call: changing one in script does not reach
        // the controller.
        ScriptingObjectPtr object = ScriptingObjectNew(klass);
        ParameterToManaged((*parameters)[i], klass, object);
        ScriptingArraySetElement(array, i, object);
    }
    return array;
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_GetParametersArrayInternal,
                          AnimatorControllerPlayable_GetParametersArrayInternal)

int32_t AnimatorControllerPlayable_StringToHash(ScriptingStringPtr name)
{
    // A null name gives 0. The text is converted to UTF-8 before hashing, the same route ByName
    // takes, so the result can be passed to the calls that take a hash.
    return name != nullptr ? StringToHash(ToUTF8(name).c_str()) : 0;
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, StringToHash,
                          AnimatorControllerPlayable_StringToHash)

void AnimatorControllerPlayable_CrossFadeInFixedTimeInternal(PlayableHandle* handle, int32_t stateNameHash,
                                                             float transitionDuration, int32_t layer,
                                                             float fixedTime)
{
    // The order of arguments changes on the way: managed code gives hash, duration, layer, time,
    // while CrossFade takes layer, hash, fixed-time flag, time, duration. Duration 0.25, layer 1
    // and time 0.5 become CrossFade(1, hash, true, 0.5, 0.25, 0). Both times are floats, so the
    // compiler would not notice a swap.
    ControllerOf(handle).CrossFade(layer, stateNameHash, true, fixedTime, transitionDuration, 0.0f);
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_CrossFadeInFixedTimeInternal,
                          AnimatorControllerPlayable_CrossFadeInFixedTimeInternal)

void AnimatorControllerPlayable_CrossFadeInternal(PlayableHandle* handle, int32_t stateNameHash,
                                                  float transitionDuration, int32_t layer,
                                                  float normalizedTime)
{
    // Same order of arguments as above, but the false flag makes this the normalized-time variant.
    ControllerOf(handle).CrossFade(layer, stateNameHash, false, normalizedTime, transitionDuration, 0.0f);
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_CrossFadeInternal,
                          AnimatorControllerPlayable_CrossFadeInternal)

void AnimatorControllerPlayable_PlayInFixedTimeInternal(PlayableHandle* handle, int32_t stateNameHash,
                                                        int32_t layer, float fixedTime)
{
    // Playing a state is a cross-fade with a duration of 0. The time argument stays in the same
    // place as in the cross-fade calls.
    ControllerOf(handle).CrossFade(layer, stateNameHash, true, fixedTime, 0.0f, 0.0f);
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_PlayInFixedTimeInternal,
                          AnimatorControllerPlayable_PlayInFixedTimeInternal)

void AnimatorControllerPlayable_PlayInternal(PlayableHandle* handle, int32_t stateNameHash, int32_t layer,
                                             float normalizedTime)
{
    // The normalized counterpart: flag false, duration 0.
    ControllerOf(handle).CrossFade(layer, stateNameHash, false, normalizedTime, 0.0f, 0.0f);
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_PlayInternal,
                          AnimatorControllerPlayable_PlayInternal)

bool AnimatorControllerPlayable_HasStateInternal(PlayableHandle* handle, int32_t layer, int32_t stateID)
{
    return ControllerOf(handle).HasState(layer, stateID);
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_HasStateInternal,
                          AnimatorControllerPlayable_HasStateInternal)

// Parameters, by name and by hash.
void AnimatorControllerPlayable_SetFloatString(PlayableHandle* handle, ScriptingStringPtr name, float value)
{
    // The new value is captured by copy; the lambda only has to supply the operation and return
    // its status, and ByName does the hashing and reporting.
    ByName(handle, name, [value](Controller& c, int32_t id) { return c.SetFloat(id, value); });
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_SetFloatString,
                          AnimatorControllerPlayable_SetFloatString)

void AnimatorControllerPlayable_SetFloatID(PlayableHandle* handle, int32_t id, float value)
{
    // The same operation by hash: the ID goes to the controller as given, and a failure is
    // reported under the hash because no name is known.
    ById(handle, id, [value](Controller& c, int32_t hash) { return c.SetFloat(hash, value); });
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_SetFloatID,
                          AnimatorControllerPlayable_SetFloatID)

float AnimatorControllerPlayable_GetFloatString(PlayableHandle* handle, ScriptingStringPtr name)
{
    // The starting value is also the answer after a failure, as long as GetFloat wrote nothing.
    // The status is not tested again here, unlike in the Animator getters.
    float value = 0.0f;
    // Capturing a local by reference is fine because ByName runs the lambda before it returns and
    // does not store it.
    ByName(handle, name, [&value](Controller& c, int32_t id) { return c.GetFloat(id, &value); });
    return value;
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_GetFloatString,
                          AnimatorControllerPlayable_GetFloatString)

float AnimatorControllerPlayable_GetFloatID(PlayableHandle* handle, int32_t id)
{
    // Starts at 0 for the same reason as in the by-name getter: it is what remains when the read
    // fails without writing.
    float value = 0.0f;
    ById(handle, id, [&value](Controller& c, int32_t hash) { return c.GetFloat(hash, &value); });
    return value;
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_GetFloatID,
                          AnimatorControllerPlayable_GetFloatID)

void AnimatorControllerPlayable_SetBoolString(PlayableHandle* handle, ScriptingStringPtr name, bool value)
{
    ByName(handle, name, [value](Controller& c, int32_t id) { return c.SetBool(id, value); });
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_SetBoolString,
                          AnimatorControllerPlayable_SetBoolString)

void AnimatorControllerPlayable_SetBoolID(PlayableHandle* handle, int32_t id, bool value)
{
    ById(handle, id, [value](Controller& c, int32_t hash) { return c.SetBool(hash, value); });
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_SetBoolID,
                          AnimatorControllerPlayable_SetBoolID)

bool AnimatorControllerPlayable_GetBoolString(PlayableHandle* handle, ScriptingStringPtr name)
{
    // False is what a failed read leaves behind; the failure itself shows up in the report made by
    // ByName.
    bool value = false;
    ByName(handle, name, [&value](Controller& c, int32_t id) { return c.GetBool(id, &value); });
    return value;
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_GetBoolString,
                          AnimatorControllerPlayable_GetBoolString)

bool AnimatorControllerPlayable_GetBoolID(PlayableHandle* handle, int32_t id)
{
    bool value = false;
    // The status returned by GetBool goes to ById for the report, while the value comes back
    // through the captured variable.
    ById(handle, id, [&value](Controller& c, int32_t hash) { return c.GetBool(hash, &value); });
    return value;
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_GetBoolID,
                          AnimatorControllerPlayable_GetBoolID)

void AnimatorControllerPlayable_SetIntegerString(PlayableHandle* handle, ScriptingStringPtr name,
                                                 int32_t value)
{
    ByName(handle, name, [value](Controller& c, int32_t id) { return c.SetInteger(id, value); });
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_SetIntegerString,
                          AnimatorControllerPlayable_SetIntegerString)

void AnimatorControllerPlayable_SetIntegerID(PlayableHandle* handle, int32_t id, int32_t value)
{
    ById(handle, id, [value](Controller& c, int32_t hash) { return c.SetInteger(hash, value); });
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_SetIntegerID,
                          AnimatorControllerPlayable_SetIntegerID)

int32_t AnimatorControllerPlayable_GetIntegerString(PlayableHandle* handle, ScriptingStringPtr name)
{
    // A returned 0 can be the parameter's real value or the sign of a failed read; only the report
    // tells them apart.
    int32_t value = 0;
    ByName(handle, name, [&value](Controller& c, int32_t id) { return c.GetInteger(id, &value); });
    return value;
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_GetIntegerString,
                          AnimatorControllerPlayable_GetIntegerString)

int32_t AnimatorControllerPlayable_GetIntegerID(PlayableHandle* handle, int32_t id)
{
    int32_t value = 0;
    // Writes into value through the capture, so the read must finish before the return below,
    // which ById guarantees by calling the lambda directly.
    ById(handle, id, [&value](Controller& c, int32_t hash) { return c.GetInteger(hash, &value); });
    return value;
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_GetIntegerID,
                          AnimatorControllerPlayable_GetIntegerID)

void AnimatorControllerPlayable_SetTriggerString(PlayableHandle* handle, ScriptingStringPtr name)
{
    // A trigger carries no value, so the lambda captures nothing and passes on only the hash.
    ByName(handle, name, [](Controller& c, int32_t id) { return c.SetTrigger(id); });
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_SetTriggerString,
                          AnimatorControllerPlayable_SetTriggerString)

void AnimatorControllerPlayable_SetTriggerID(PlayableHandle* handle, int32_t id)
{
    ById(handle, id, [](Controller& c, int32_t hash) { return c.SetTrigger(hash); });
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_SetTriggerID,
                          AnimatorControllerPlayable_SetTriggerID)

void AnimatorControllerPlayable_ResetTriggerString(PlayableHandle* handle, ScriptingStringPtr name)
{
    // Takes the same path as setting the trigger, so a failure is reported under the name here as
    // well.
    ByName(handle, name, [](Controller& c, int32_t id) { return c.ResetTrigger(id); });
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_ResetTriggerString,
                          AnimatorControllerPlayable_ResetTriggerString)

void AnimatorControllerPlayable_ResetTriggerID(PlayableHandle* handle, int32_t id)
{
    // Forwards the hash as given and reports a failure under it.
    ById(handle, id, [](Controller& c, int32_t hash) { return c.ResetTrigger(hash); });
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable, INTERNAL_CALL_ResetTriggerID,
                          AnimatorControllerPlayable_ResetTriggerID)

// Curve-driven answers true without a report; other failures are reported and answer false.
bool AnimatorControllerPlayable_IsParameterControlledByCurveString(PlayableHandle* handle,
                                                                   ScriptingStringPtr name)
{
    bool curve = false;
    ByName(handle, name,
           [&curve](Controller& c, int32_t id)
           {
               // The answer arrives as a status code: being driven by a curve is one of the
               // statuses other than success, which ByName would report as an error if it were
               // returned unchanged.
               const int32_t status = c.IsParameterControlledByCurve(id);
               curve = status == kParameterControlledByCurve;
               // Curve-driven is turned into success, so no report follows and the result is true.
               // A plain success stays success and gives false without a report; another status is
               // passed on, reported, and gives false.
               return curve ? static_cast<int32_t>(kParameterSucceeded) : status;
           });
    return curve;
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable,
                          INTERNAL_CALL_IsParameterControlledByCurveString,
                          AnimatorControllerPlayable_IsParameterControlledByCurveString)

bool AnimatorControllerPlayable_IsParameterControlledByCurveID(PlayableHandle* handle, int32_t id)
{
    bool curve = false;
    ById(handle, id,
         [&curve](Controller& c, int32_t hash)
         {
             // Same three outcomes as in the by-name variant, with failures reported under the
             // hash.
             const int32_t status = c.IsParameterControlledByCurve(hash);
             curve = status == kParameterControlledByCurve;
             // Returning status unchanged here would log an error for each curve-driven parameter,
             // although the question was answered.
             return curve ? static_cast<int32_t>(kParameterSucceeded) : status;
         });
    return curve;
}
PLIMO_REGISTER_BINDING_IN(Animations, AnimatorControllerPlayable,
                          INTERNAL_CALL_IsParameterControlledByCurveID,
                          AnimatorControllerPlayable_IsParameterControlledByCurveID)
} // namespace PlimoBindings
