/*
 * Decides which script methods may answer the fixed messages and reports those that may not. The
 * slot table pairs each ScriptMessage index with a method name and, for messages that carry
 * arguments, a checker. The cache builder looks a slot up, finds the method by name and calls the
 * checker, which passes its expected classes to CheckScriptMethodSignature and returns either the
 * method or null. The table and the RPC callback are shared by all builds, so a change to either
 * affects only caches built afterwards.
 */
#include "Runtime/Mono/Scripts/ScriptMethodChecks.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingMethod.h"
#include "Runtime/Mono/ScriptingManager/ScriptingClassLookup.h"
#include "Runtime/Mono/Scripts/MonoScriptCache.h"
#include "Runtime/SceneGraph/Objects/Object.h"

const char kScriptCacheSourceName[] = "Runtime/Mono/MonoScriptCache";

namespace
{
const int kScriptErrorMode = 2052;
const char kFunctionIgnored[] = "The function will be ignored.";

ScriptRPCRegistrationCallback s_RPCRegistration = nullptr;

// Either class may be null when its lookup failed; that parameter is then accepted only if it is
// declared as System.Object.
ScriptingMethodPtr CheckTwoOf(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* errorContext,
                              ScriptingClassPtr first, ScriptingClassPtr second)
{
    const ScriptingClassPtr expected[] = {first, second};
    return CheckScriptMethodSignature(method, klass, expected, 2, errorContext) ? method
                                                                                : ScriptingMethodPtr();
}

ScriptingMethodPtr CheckRenderImage(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* errorContext)
{
    ScriptingClassPtr renderTexture = Scripting::FindEngineClass("RenderTexture");
    return CheckTwoOf(method, klass, errorContext, renderTexture, renderTexture);
}

ScriptingMethodPtr CheckSerializeNetworkView(ScriptingMethodPtr method, ScriptingClassPtr klass,
                                             Object* errorContext)
{
    const ScriptingClassPtr expected[] = {Scripting::FindEngineClass("BitStream"),
                                          Scripting::FindEngineClass("NetworkMessageInfo")};
    // The second parameter is optional. One parameter is checked against BitStream alone; any
    // other count is held to 2, so a method with none or three is rejected with the "exactly 2"
    // message.
    const int count = ScriptingMethodGetParamCount(method) == 1 ? 1 : 2;
    return CheckScriptMethodSignature(method, klass, expected, count, errorContext) ? method
                                                                                    : ScriptingMethodPtr();
}

ScriptingMethodPtr CheckNetworkInstantiate(ScriptingMethodPtr method, ScriptingClassPtr klass,
                                           Object* errorContext)
{
    const ScriptingClassPtr expected[] = {Scripting::FindEngineClass("NetworkMessageInfo")};
    return CheckScriptMethodSignature(method, klass, expected, 1, errorContext) ? method
                                                                                : ScriptingMethodPtr();
}

ScriptingMethodPtr CheckAudioFilterRead(ScriptingMethodPtr method, ScriptingClassPtr klass,
                                        Object* errorContext)
{
    // Expects a one-dimensional array of Single followed by an Int32. Without the Single class
    // there is no element type to make an array of, so null is passed as the expected class.
    ScriptingClassPtr single = Scripting::FindClassInAssembly("mscorlib.dll", "System", "Single");
    return CheckTwoOf(method, klass, errorContext,
                      single != nullptr ? ScriptingClassGetArrayClass(single, 1) : nullptr,
                      Scripting::FindClassInAssembly("mscorlib.dll", "System", "Int32"));
}

// Entries 22 to 28 wait for the animator.
ScriptMessageSlot s_Slots[kScriptMessageCount] = {
    {"Update", nullptr},
    {"LateUpdate", nullptr},
    {"FixedUpdate", nullptr},
    {"Awake", nullptr},
    {"__internalAwake", nullptr},
    {"Start", nullptr},
    {"Main", nullptr},
    {"OnRenderObject", nullptr},
    {"OnEnable", nullptr},
    {"OnDisable", nullptr},
    {"OnDisableINTERNAL", nullptr},
    {"Start", nullptr},
    {"Main", nullptr},
    {"OnRenderImage", &CheckRenderImage},
    {"OnDrawGizmos", nullptr},
    {"OnGUI", nullptr},
    {"OnValidate", nullptr},
    {"OnSerializeNetworkView", &CheckSerializeNetworkView},
    {"OnNetworkInstantiate", &CheckNetworkInstantiate},
    {"OnDestroy", nullptr},
    {"OnAudioFilterRead", &CheckAudioFilterRead},
    {"OnDidApplyAnimationProperties", nullptr},
};
} // namespace

// The index must lie between 0 and kScriptMessageCount - 1. The order of the table has to follow
// ScriptMessage: entry 11 is "Start" because kCoroutineStart is 11.
const ScriptMessageSlot& GetScriptMessageSlot(int index)
{
    return s_Slots[index];
}

// Replaces the whole slot, so a null checker puts the message under the plain rule of no
// parameters. The name is kept as a pointer and must outlive the table's use; an index outside the
// table is ignored.
void RegisterScriptMessageSlot(int index, ScriptMethodChecker checker, const char* name)
{
    if (index >= 0 && index < kScriptMessageCount)
        s_Slots[index] = ScriptMessageSlot{name, checker};
}

void ReportScriptError(const core::string& message, Object* errorContext)
{
    // The instance ID ties the log entry to the script object; 0 stands for no object.
    LogMessage(message.c_str(), 0, kScriptCacheSourceName, 0, kScriptErrorMode,
               errorContext != nullptr ? errorContext->GetInstanceID() : 0);
}

// The expected array must hold at least count entries. A wrong count is reported by itself, before
// any type is looked at, so each rejected method logs one error.
bool CheckScriptMethodSignature(ScriptingMethodPtr method, ScriptingClassPtr klass,
                                const ScriptingClassPtr* expected, int count, Object* errorContext)
{
    const char* className = ScriptingClassGetName(klass);
    const char* methodName = ScriptingMethodGetName(method);
    if (ScriptingMethodGetParamCount(method) != count)
    {
        const core::string prefix = Format("Script error (%s): %s.\n", className, methodName);
        ReportScriptError(Format("%sThe function must have exactly %i parameters.\n%s", prefix.c_str(), count,
                                 kFunctionIgnored),
                          errorContext);
        return false;
    }
    ScriptingClassPtr systemObject = Scripting::FindClassInAssembly("mscorlib.dll", "System", "Object");
    bool accepted = true;
    for (int k = 0; k < count && accepted; ++k)
    {
        ScriptingClassPtr declared = ScriptingClassFromType(ScriptingMethodGetParamType(method, k));
        // The test runs from the expected class to the declared one: where RenderTexture is
        // expected, a parameter declared as one of its base classes passes, but one declared as a
        // class derived from it does not. System.Object is compared separately so that it also
        // passes when the expected class could not be found.
        accepted = declared != nullptr &&
                   (declared == systemObject ||
                    (expected[k] != nullptr && ScriptingClassIsSubclassOf(expected[k], declared)));
    }
    if (accepted)
        return true;
    core::string message = Format("Script error(%s): %s.\n", className, methodName);
    message += "The function parameters have to be of type: ";
    // Two expected RenderTexture parameters read "RenderTexture and RenderTexture"; a class that
    // was not found leaves its place empty.
    for (int k = 0; k < count; ++k)
    {
        if (k > 0)
            message += " and ";
        message += expected[k] != nullptr ? ScriptingClassGetName(expected[k]) : "";
    }
    message += ".\n";
    message += kFunctionIgnored;
    ReportScriptError(message, errorContext);
    return false;
}

void SetRPCRegistrationCallback(ScriptRPCRegistrationCallback callback)
{
    // There is one callback at a time: a later call replaces the earlier one, and null makes cache
    // builds skip RPC registration.
    s_RPCRegistration = callback;
}

ScriptRPCRegistrationCallback GetRPCRegistrationCallback()
{
    return s_RPCRegistration;
}
