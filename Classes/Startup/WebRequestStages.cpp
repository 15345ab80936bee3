#include "Classes/Startup/WebRequestStages.h"

#include "Platform/Brenic/Handles.h"
#include "Platform/Brenic/Ref.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/ScriptingManager/ScriptingClassRecord.h"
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

bool ResolveRedirect(const char* url, const char* location, core::string* result)
{
    ScriptingMethodPtr method = Methods().redirectTo;
    if (method == nullptr)
        return false;
    ManagedCall call(method);
    call.AddString(url);
    call.AddString(location);
    call.SetLogExceptions(false);
    ScriptingObjectPtr exception = nullptr;
    ScriptingObjectPtr resolved = call.Invoke(&exception);
    if (exception != nullptr)
    {
        Scripting::LogException(exception, 0, "PlimoWebRequest redirect failed: ");
        return false;
    }
    *result = ScriptingStringToCpp(static_cast<ScriptingStringPtr>(resolved));
    return true;
}

bool CallReceiveContentLength(uint32_t handle, uint64_t length)
{
    ScriptingObjectPtr target = brenic::GetHandleTarget(handle);
    ScriptingMethodPtr method = Methods().receiveContentLength;
    if (target == nullptr || method == nullptr)
        return true;
    ManagedCall call(target, method);
    call.AddInt(int32_t(length));
    ScriptingObjectPtr exception = nullptr;
    call.Invoke(&exception);
    return exception == nullptr;
}

bool CallReceiveData(uint32_t handle, const uint8_t* bytes, uint32_t length)
{
    ScriptingObjectPtr target = brenic::GetHandleTarget(handle);
    ScriptingMethodPtr method = Methods().receiveData;
    if (target == nullptr || method == nullptr)
        return false;
    brenic::Ref<brenic::Array<uint8_t>> array = brenic::NewArrayOf<uint8_t>(int32_t(length));
    std::memcpy(array->Data(), bytes, length);
    ManagedCall call(target, method);
    call.AddArray(reinterpret_cast<ScriptingArrayPtr>(array.GetObject()));
    call.AddInt(int32_t(length));
    ScriptingObjectPtr exception = nullptr;
    const bool accepted = call.InvokeReturningBool(&exception);
    return exception == nullptr && accepted;
}

void CallCompleteContent(uint32_t handle)
{
    ScriptingObjectPtr target = brenic::GetHandleTarget(handle);
    ScriptingMethodPtr method = Methods().completeContent;
    if (target == nullptr || method == nullptr)
        return;
    ManagedCall call(target, method);
    ScriptingObjectPtr exception = nullptr;
    call.Invoke(&exception);
}

void FreeManagedHandle(uint32_t handle)
{
    brenic::FreeHandle(handle);
}

void StartWebRequests()
{
    InitializeWebRequestModule();
    PlayerLoopCallbacks[kSlotWebRequestUpdate] = &UpdateWebRequests;
}

void StopWebRequests()
{
    PlayerLoopCallbacks[kSlotWebRequestUpdate] = nullptr;
    CleanupWebRequestModule();
}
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
