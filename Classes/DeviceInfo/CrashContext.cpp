/*
 * Keeps the crash record's graphics and session details up to date, and completes one held
 * asynchronous operation. Both refresh functions are registered as engine callbacks at runtime
 * initialisation and unregistered at cleanup, so the record follows engine events without polling.
 * Separately, an operation handed to the setter waits in a file-level pointer until the release
 * hook takes it, invokes its callback and drops the reference.
 */
#include "Classes/DeviceInfo/CrashContext.h"

#include "Classes/DeviceInfo/DeviceInfo.h"
#include "Platform/CrashReporter/CrashRecord.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Networking/Connect/ConnectClient.h"
#include "Runtime/Serialization/Async/AsyncOperation.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"

namespace
{
enum
{
    kSessionStarted = 1,
    kSessionResumed = 3
};

AsyncOperation* s_PendingOperation = nullptr;
bool s_PendingStepProcessed = false;

void InstallCallbacks(void*)
{
    EngineCallbackHub& hub = EngineCallbackHub::Get();
    hub.graphicsCapsComputed.Register(&RefreshCrashContextGraphics);
    hub.analyticsStateChanged.Register(&RefreshCrashContextSession);
}

void RemoveCallbacks(void*)
{
    EngineCallbackHub& hub = EngineCallbackHub::Get();
    hub.graphicsCapsComputed.Unregister(&RefreshCrashContextGraphics);
    hub.analyticsStateChanged.Unregister(&RefreshCrashContextSession);
}

RegisterRuntimeInitializeAndCleanup s_CallbackRegistration(&InstallCallbacks, &RemoveCallbacks, 0);
} // namespace

void RefreshCrashContextGraphics()
{
    RecordCrashContextGraphicsText(GetGraphicsCaps().rendererString.c_str());
}

void RefreshCrashContextSession(int state, uint64_t sessionId, uint64_t /*elapsed*/)
{
    // Any other state, 2 for example, leaves the recorded identifiers as they were.
    if (state != kSessionStarted && state != kSessionResumed)
        return;
    const BuildSettings* settings = GetBuildSettingsPtr();
    // Without build settings the GUID is empty and the other identifiers are still recorded.
    const core::string guid =
        settings != nullptr ? GUIDToString(settings->buildGUID) : core::string(kMemTempAlloc);
    const core::string deviceId = PlimoEngine::Connect::GetDeviceUniqueId();
    const core::string userId = PlimoEngine::Connect::GetCloudUserId();
    RecordCrashContextSession(guid.c_str(), deviceId.c_str(), userId.c_str(), sessionId);
}

void ReleasePendingOperation()
{
    // Set before the null check, so the step counts as processed even when no operation is held.
    s_PendingStepProcessed = true;
    AsyncOperation* operation = s_PendingOperation;
    if (operation == nullptr)
        return;
    // Cleared before the callback runs, so a callback that hands over a new operation does not
    // have it wiped afterwards.
    s_PendingOperation = nullptr;
    if (operation->HasCompletionCallback())
        operation->GetCompletionCallback().Invoke();
    // Released last, so the operation outlives its own callback.
    operation->Release();
}

void SetPendingCrashReporterOperation(AsyncOperation* operation)
{
    s_PendingOperation = operation;
}

bool WasPendingOperationStepProcessed()
{
    return s_PendingStepProcessed;
}
