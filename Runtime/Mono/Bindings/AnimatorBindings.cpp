/*
 * Gives managed Animator objects their state info, speed and parameters by hash. Calls on an
 * animator first resolve the managed object through AnimatorOf. Parameter calls then hand the
 * returned status to Report, which turns anything but success into an error report, and the
 * getters fall back to zero or false. StringToHash works without an animator.
 */
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/StringToHash.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Mono/Bindings/AnimatorParameterReports.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"

// PlimoEngine.Animator: state queries, speed and parameters by hash.

namespace
{
Animator& AnimatorOf(ScriptingObjectPtr self)
{
    return Scripting::RequireInstance<Animator>(self);
}

// Only the hash is known here, so the report shows the hash as text in place of a name. The
// HashText temporary lives until the end of the statement, long enough for the call to read its
// text.
void Report(const Animator& animator, int32_t status, int32_t id)
{
    if (status != kParameterSucceeded)
        animator.ReportParameterError(status, Scripting::HashText(id).text);
}
} // namespace

namespace PlimoBindings
{
AnimatorStateInfo Animator_GetCurrentAnimatorStateInfo(ScriptingObjectPtr self, int32_t layer)
{
    AnimatorStateInfo info;
    // The flag picks the state: true for the current one here, false for the next one in the
    // function below.
    AnimatorOf(self).GetAnimatorStateInfo(layer, true, info);
    return info;
}
PLIMO_REGISTER_BINDING(Animator, GetCurrentAnimatorStateInfo, Animator_GetCurrentAnimatorStateInfo)

AnimatorStateInfo Animator_GetNextAnimatorStateInfo(ScriptingObjectPtr self, int32_t layer)
{
    AnimatorStateInfo info;
    AnimatorOf(self).GetAnimatorStateInfo(layer, false, info);
    return info;
}
PLIMO_REGISTER_BINDING(Animator, GetNextAnimatorStateInfo, Animator_GetNextAnimatorStateInfo)

void Animator_set_speed(ScriptingObjectPtr self, float speed)
{
    AnimatorOf(self).SetSpeed(speed);
}
PLIMO_REGISTER_BINDING(Animator, set_speed, Animator_set_speed)

int32_t Animator_StringToHash(ScriptingStringPtr name)
{
    // A null name gives 0 and raises nothing. The UTF-16 characters are hashed directly, with
    // their length and without a converted copy.
    return name != nullptr ? StringToHashUTF16(name->GetChars(), static_cast<size_t>(name->GetLength())) : 0;
}
PLIMO_REGISTER_BINDING(Animator, StringToHash, Animator_StringToHash)

void Animator_SetFloatID(ScriptingObjectPtr self, int32_t id, float value)
{
    Animator& animator = AnimatorOf(self);
    Report(animator, animator.SetFloat(id, value), id);
}
PLIMO_REGISTER_BINDING(Animator, SetFloatID, Animator_SetFloatID)

float Animator_GetFloatID(ScriptingObjectPtr self, int32_t id)
{
    Animator& animator = AnimatorOf(self);
    float value = 0.0f;
    const int32_t status = animator.GetFloat(id, &value);
    Report(animator, status, id);
    // The status is tested again so that a failed read gives 0 even if GetFloat wrote something to
    // value.
    return status == kParameterSucceeded ? value : 0.0f;
}
PLIMO_REGISTER_BINDING(Animator, GetFloatID, Animator_GetFloatID)

void Animator_SetBoolID(ScriptingObjectPtr self, int32_t id, bool value)
{
    Animator& animator = AnimatorOf(self);
    Report(animator, animator.SetBool(id, value), id);
}
PLIMO_REGISTER_BINDING(Animator, SetBoolID, Animator_SetBoolID)

void Animator_SetTriggerID(ScriptingObjectPtr self, int32_t id)
{
    Animator& animator = AnimatorOf(self);
    Report(animator, animator.SetTrigger(id), id);
}
PLIMO_REGISTER_BINDING(Animator, SetTriggerID, Animator_SetTriggerID)

bool Animator_GetBoolID(ScriptingObjectPtr self, int32_t id)
{
    Animator& animator = AnimatorOf(self);
    bool value = false;
    const int32_t status = animator.GetBool(id, &value);
    Report(animator, status, id);
    // A failed read is false, whatever value holds.
    return status == kParameterSucceeded && value;
}
PLIMO_REGISTER_BINDING(Animator, GetBoolID, Animator_GetBoolID)
} // namespace PlimoBindings
