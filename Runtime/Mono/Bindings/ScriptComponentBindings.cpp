/*
 * Carries a script component's delayed calls and coroutines from managed code into Scripting and
 * Coroutines. Every binding resolves the native object behind self anew and keeps no state of its
 * own. Delayed calls, stopping by name and stopping everything resolve self straight as a
 * MonoBehaviour. Starting a coroutine, or stopping one by enumerator or by its managed object,
 * accepts any Object at first and then refuses the wrong kind with a message of its own.
 */
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Coroutines/ScriptCoroutine.h"
#include "Runtime/Mono/Services/ScriptInvokes.h"

// PlimoEngine.MonoBehaviour: delayed calls and coroutines of a script component.

namespace
{
MonoBehaviour& InvokingScriptOf(ScriptingObjectPtr self)
{
    return Scripting::RequireInstance<MonoBehaviour>(self);
}

// Coroutines belong to script components only; the managed class alone does not say what the engine
// object is.
MonoBehaviour& CoroutineOwner(ScriptingObjectPtr self, const char* refusal)
{
    // Resolved as a plain Object, not as a MonoBehaviour, so that an object of the wrong type gets
    // as far as the refusal below and the script reads that text.
    Object& object = Scripting::RequireInstance<Object>(self);
    // An instance ID of 0 is refused as well, even when the type fits. The static_cast below
    // relies on the type test.
    if (object.GetInstanceID() == 0 || !object.Is<MonoBehaviour>())
        Scripting::RaiseArgumentException("%s", refusal);
    return static_cast<MonoBehaviour&>(object);
}

// Both texts go out through a "%s" format, so a percent sign in them would be printed as it
// stands.
const char kStartRefusal[] = "Coroutines can only be started from a MonoBehaviour";
const char kStopRefusal[] = "Coroutines can only be stopped on a MonoBehaviour";
} // namespace

namespace PlimoBindings
{
void MonoBehaviour_Invoke(ScriptingObjectPtr self, ScriptingStringPtr name, float delay)
{
    const core::string method = ToUTF8(name);
    // The last argument is the repeat rate: 0 here, the script's own value in InvokeRepeating.
    // InvokeRepeating with a rate of 0 therefore makes exactly the same call as Invoke.
    Scripting::InvokeDelayed(InvokingScriptOf(self), method.c_str(), delay, 0.0f);
}
PLIMO_REGISTER_BINDING(MonoBehaviour, Invoke, MonoBehaviour_Invoke)

void MonoBehaviour_InvokeRepeating(ScriptingObjectPtr self, ScriptingStringPtr name, float delay,
                                   float repeatRate)
{
    const core::string method = ToUTF8(name);
    Scripting::InvokeDelayed(InvokingScriptOf(self), method.c_str(), delay, repeatRate);
}
PLIMO_REGISTER_BINDING(MonoBehaviour, InvokeRepeating, MonoBehaviour_InvokeRepeating)

void MonoBehaviour_CancelInvoke(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    const core::string method = ToUTF8(name);
    Scripting::CancelInvoke(InvokingScriptOf(self), method.c_str());
}
PLIMO_REGISTER_BINDING(MonoBehaviour, CancelInvoke, MonoBehaviour_CancelInvoke)

void MonoBehaviour_Internal_CancelInvokeAll(ScriptingObjectPtr self)
{
    Scripting::CancelAllInvokes(InvokingScriptOf(self));
}
PLIMO_REGISTER_BINDING(MonoBehaviour, Internal_CancelInvokeAll, MonoBehaviour_Internal_CancelInvokeAll)

bool MonoBehaviour_IsInvoking(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    const core::string method = ToUTF8(name);
    return Scripting::IsInvoking(InvokingScriptOf(self), method.c_str());
}
PLIMO_REGISTER_BINDING(MonoBehaviour, IsInvoking, MonoBehaviour_IsInvoking)

bool MonoBehaviour_Internal_IsInvokingAll(ScriptingObjectPtr self)
{
    return Scripting::IsInvokingAny(InvokingScriptOf(self));
}
PLIMO_REGISTER_BINDING(MonoBehaviour, Internal_IsInvokingAll, MonoBehaviour_Internal_IsInvokingAll)

ScriptingObjectPtr MonoBehaviour_StartCoroutine_Auto_Internal(ScriptingObjectPtr self,
                                                              ScriptingObjectPtr enumerator)
{
    // The enumerator is checked before the owner, so when both are wrong the script hears about
    // the null argument.
    Scripting::CheckArgumentNotNull(enumerator);
    MonoBehaviour& owner = CoroutineOwner(self, kStartRefusal);
    return Coroutines::StartWithEnumerator(owner, enumerator);
}
PLIMO_REGISTER_BINDING(MonoBehaviour, StartCoroutine_Auto_Internal,
                       MonoBehaviour_StartCoroutine_Auto_Internal)

ScriptingObjectPtr MonoBehaviour_StartCoroutine(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                ScriptingObjectPtr value)
{
    Scripting::CheckArgumentNotNull(name);
    MonoBehaviour& owner = CoroutineOwner(self, kStartRefusal);
    // The UTF-8 copy lives until this function returns, so the pointer from c_str() is good only
    // for the length of the call.
    const core::string method = ToUTF8(name);
    return Coroutines::StartByName(owner, method.c_str(), value);
}
PLIMO_REGISTER_BINDING(MonoBehaviour, StartCoroutine, MonoBehaviour_StartCoroutine)

// A null name stops by the empty name; no script-component check.
void MonoBehaviour_StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    const core::string method = ToUTF8(name);
    Coroutines::StopByName(InvokingScriptOf(self), method.c_str());
}
PLIMO_REGISTER_BINDING(MonoBehaviour, StopCoroutine, MonoBehaviour_StopCoroutine)

void MonoBehaviour_StopCoroutineViaEnumerator_Auto(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    Scripting::CheckArgumentNotNull(enumerator);
    Coroutines::StopByEnumerator(CoroutineOwner(self, kStopRefusal), enumerator);
}
PLIMO_REGISTER_BINDING(MonoBehaviour, StopCoroutineViaEnumerator_Auto,
                       MonoBehaviour_StopCoroutineViaEnumerator_Auto)

void MonoBehaviour_StopCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr coroutine)
{
    // The managed coroutine object is traded for its native record first; a null record fails the
    // check before the owner is looked at.
    ScriptCoroutine* record = Scripting::CheckArgumentNotNull(Coroutines::RecordOf(coroutine));
    Coroutines::StopCoroutine(CoroutineOwner(self, kStopRefusal), record);
}
PLIMO_REGISTER_BINDING(MonoBehaviour, StopCoroutine_Auto, MonoBehaviour_StopCoroutine_Auto)

void MonoBehaviour_StopAllCoroutines(ScriptingObjectPtr self)
{
    Coroutines::StopAll(InvokingScriptOf(self));
}
PLIMO_REGISTER_BINDING(MonoBehaviour, StopAllCoroutines, MonoBehaviour_StopAllCoroutines)
} // namespace PlimoBindings
