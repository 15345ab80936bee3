/*
 * Joins web requests to the player loop and to managed code, through function pointers that
 * InstallWebRequestModule hands over. Starting the module fills its player-loop slot, and stopping
 * it empties the slot again. Redirects and the events of script-backed download handlers go the
 * other way: each wrapper takes its method from the shared scripting record, invokes it, and logs
 * a managed exception instead of letting it out. The transport layer's clean-up is registered
 * separately, by a static object.
 */
#include "Classes/Startup/WebRequestStages.h"

#include "Platform/Brenic/Handles.h"
#include "Platform/Brenic/Ref.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Mono/Scripting/ScriptingMethod.h"
#include "Runtime/Mono/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/ScriptingManager/ScriptingClassRecord.h"
#include "Runtime/Networking/Transport/TransportManager.h"
#include "Runtime/Networking/WebRequest/ScriptDownloadHandler.h"
#include "Runtime/Networking/WebRequest/WebRequestModule.h"
#include "Runtime/Networking/WebRequest/WebRequestProto.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/SceneGraph/Registration/EngineRegistration.h"

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstddef>
#include <cstring>

// The managed methods the web requests call, looked up once and again whenever scripting starts.
struct WebRequestScriptingClasses
{
    ScriptingMethodPtr receiveData;
    ScriptingMethodPtr getProgress;
    ScriptingMethodPtr completeContent;
    ScriptingMethodPtr receiveContentLength;
    ScriptingMethodPtr redirectTo;

    static const ScriptingRecordSlot kSlots[];
    static const size_t kSlotCount;
};

// Each row names a method and the offset of the field that receives it, so a new method needs both
// a field and a row. The flag is true just for RedirectTo, the one method invoked without a target
// object.
const ScriptingRecordSlot WebRequestScriptingClasses::kSlots[] = {
    {"PlimoEngine.Networking", "DownloadHandler", "ReceiveData", false,
     offsetof(WebRequestScriptingClasses, receiveData)},
    {"PlimoEngine.Networking", "DownloadHandler", "GetProgress", false,
     offsetof(WebRequestScriptingClasses, getProgress)},
    {"PlimoEngine.Networking", "DownloadHandler", "CompleteContent", false,
     offsetof(WebRequestScriptingClasses, completeContent)},
    {"PlimoEngine.Networking", "DownloadHandler", "ReceiveContentLength", false,
     offsetof(WebRequestScriptingClasses, receiveContentLength)},
    {"PlimoEngineInternal", "WebRequestUtils", "RedirectTo", true, offsetof(WebRequestScriptingClasses, redirectTo)},
};
const size_t WebRequestScriptingClasses::kSlotCount =
    sizeof(WebRequestScriptingClasses::kSlots) / sizeof(WebRequestScriptingClasses::kSlots[0]);

namespace
{
const WebRequestScriptingClasses& Methods()
{
    return ScriptingClassRecord<WebRequestScriptingClasses>::Get();
}

// Writes the result only on success: when the method is absent or throws, it returns false and
// leaves the caller's string as it was.
bool ResolveRedirect(const char* url, const char* location, core::string* result)
{
    ScriptingMethodPtr method = Methods().redirectTo;
    if (method == nullptr)
        return false;
    // Invoked directly: the request handles what the resolution throws, which is no unhandled exception.
    void* arguments[2] = {ScriptingStringNew(url), ScriptingStringNew(location)};
    ScriptingObjectPtr exception = nullptr;
    ScriptingObjectPtr resolved = ScriptingInvokeMethod(method, nullptr, arguments, &exception);
    if (exception != nullptr)
    {
        Scripting::LogException(exception, 0, "PlimoWebRequest redirect failed: ");
        return false;
    }
    *result = ScriptingStringToCpp(static_cast<ScriptingStringPtr>(resolved));
    return true;
}

// The handler's methods are invoked directly: what they throw stops the handler (and is logged), it
// does not end the program as an unhandled exception would.
ScriptingObjectPtr InvokeHandlerMethod(uint32_t handle, ScriptingMethodPtr method, void** arguments, bool* threw)
{
    *threw = false;
    // A handle without a target, or a method that was not found, counts as no throw: the caller
    // gets null with threw false. CallReceiveContentLength then reports true, while
    // CallReceiveData reports false, because it also needs a result.
    ScriptingObjectPtr target = brenic::GetHandleTarget(handle);
    if (target == nullptr || method == nullptr)
        return nullptr;
    ScriptingObjectPtr exception = nullptr;
    ScriptingObjectPtr result = ScriptingInvokeMethod(method, target, arguments, &exception);
    if (exception != nullptr)
    {
        Scripting::LogException(exception, 0, nullptr);
        *threw = true;
    }
    return result;
}

bool CallReceiveContentLength(uint32_t handle, uint64_t length)
{
    int32_t value = int32_t(length);
    void* arguments[1] = {&value};
    bool threw;
    InvokeHandlerMethod(handle, Methods().receiveContentLength, arguments, &threw);
    return !threw;
}

bool CallReceiveData(uint32_t handle, const uint8_t* bytes, uint32_t length)
{
    // The bytes are copied into a managed array, so the script never holds the native buffer.
    brenic::Ref<brenic::Array<uint8_t>> array = brenic::NewArrayOf<uint8_t>(int32_t(length));
    std::memcpy(array->Data(), bytes, length);
    // Arguments go in as pointers: an object by its own pointer, an integer by the address of a
    // local that must live until the invocation returns.
    int32_t count = int32_t(length);
    void* arguments[2] = {array.GetObject(), &count};
    bool threw;
    ScriptingObjectPtr accepted = InvokeHandlerMethod(handle, Methods().receiveData, arguments, &threw);
    // The checks run left to right, so the boxed bool is opened only when the method ran to its
    // end and returned something.
    return !threw && accepted != nullptr && *static_cast<const bool*>(ScriptingObjectUnbox(accepted));
}

void CallCompleteContent(uint32_t handle)
{
    bool threw;
    InvokeHandlerMethod(handle, Methods().completeContent, nullptr, &threw);
}

void FreeManagedHandle(uint32_t handle)
{
    brenic::FreeHandle(handle);
}

void StartWebRequests()
{
    // The module is initialized before the loop can reach its update. StopWebRequests undoes the
    // two in reverse order, so no frame calls into a module already cleaned up.
    InitializeWebRequestModule();
    PlayerLoopCallbacks[kSlotWebRequestUpdate] = &UpdateWebRequests;
}

void StopWebRequests()
{
    PlayerLoopCallbacks[kSlotWebRequestUpdate] = nullptr;
    CleanupWebRequestModule();
}

void ClearTransportStage()
{
    PlayerLoopCallbacks[kSlotNetworkingTransportUpdate] = nullptr;
}

// The newer networking layer's clean-up at quit; its stage slot is the player loop's, so it is joined
// here beside the web requests.
void CleanupTransport(void*)
{
    CleanupTransportLayer(&ClearTransportStage);
}
// Constructing this static object is what registers the clean-up; InstallWebRequestModule has no
// part in it.
RegisterRuntimeInitializeAndCleanup s_TransportCleanup(nullptr, &CleanupTransport, 0, nullptr);
} // namespace

void InstallWebRequestModule()
{
    SetEngineModuleCallbacks(kModuleWebRequests, &StartWebRequests, &StopWebRequests);
    SetWebRequestRedirectResolver(&ResolveRedirect);
    ScriptDownloadHandlerCalls calls;
    calls.receiveContentLength = &CallReceiveContentLength;
    calls.receiveData = &CallReceiveData;
    calls.completeContent = &CallCompleteContent;
    calls.freeHandle = &FreeManagedHandle;
    SetScriptDownloadHandlerCalls(calls);
}
