#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/CrashReporter/CrashRecord.h"
#include "Platform/OpenURL/OpenURL.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/PlatformIdentity.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Scripting/ScriptingExceptionLog.h"
#include "Runtime/PlayerLoop/Input/InputManager.h"

// PlimoEngine.Application and the managed log: quitting, the platform code, log entries from scripts.

namespace
{
// The context object's ID goes with an entry only on the main thread: elsewhere the object may be
// going away under the caller.
int32_t ContextInstanceID(ScriptingObjectPtr context)
{
    if (!Thread::CurrentThreadIsMainThread())
        return 0;
    return Scripting::GetInstanceIDFromScriptingWrapper(context);
}

int LogModeOfManagedLevel(int32_t level)
{
    switch (level)
    {
    case 0:
        return 0x4100;
    case 2:
        return 0x4200;
    case 3:
        return 0x4400;
    case 4:
        return 0x24000;
    default:
        // 1, unknown and negative levels: an assert.
        return 0x204000;
    }
}
} // namespace

namespace PlimoBindings
{
// Both quit requests: the frame step sees them once the frame has finished.
void Application_Quit()
{
    if (InputManager* input = GetInputManager())
        input->RequestQuit();
}
PLIMO_REGISTER_BINDING(Application, Quit, Application_Quit)

int32_t Application_get_platform()
{
    return GetRuntimePlatform();
}
PLIMO_REGISTER_BINDING(Application, get_platform, Application_get_platform)

void Application_OpenURL(ScriptingStringPtr url)
{
    const core::string text = ToUTF8(url);
    PlatformOpenURL(text.c_str());
}
PLIMO_REGISTER_BINDING(Application, OpenURL, Application_OpenURL)

void DebugLogHandler_Internal_Log(int32_t level, ScriptingStringPtr message, ScriptingObjectPtr context)
{
    const core::string text = ToUTF8(message);
    LogMessage(text.c_str(), 0, "artifacts/generated/common/runtime/DebugBindings.gen", 51,
               LogModeOfManagedLevel(level), ContextInstanceID(context), 0, nullptr);
}
PLIMO_REGISTER_BINDING(DebugLogHandler, Internal_Log, DebugLogHandler_Internal_Log)

void DebugLogHandler_Internal_LogException(System::Exception* exception, ScriptingObjectPtr context)
{
    Scripting::LogException(exception, ContextInstanceID(context), nullptr);
}
PLIMO_REGISTER_BINDING(DebugLogHandler, Internal_LogException, DebugLogHandler_Internal_LogException)

void PlimoLogWriter_WriteStringToPlimoLog(ScriptingStringPtr text)
{
    if (text == nullptr)
        return;
    const core::string line = ToUTF8(text);
    ConsolePrintf("%s", line.c_str());
}
PLIMO_REGISTER_BINDING(PlimoLogWriter, WriteStringToPlimoLog, PlimoLogWriter_WriteStringToPlimoLog)
// The crash report carries the three texts; elsewhere than on the main thread nothing happens.
void UnhandledExceptionHandler_NativeUnhandledExceptionHandler(ScriptingStringPtr exceptionType,
                                                               ScriptingStringPtr message,
                                                               ScriptingStringPtr stackTrace)
{
    if (!Thread::CurrentThreadIsMainThread())
        return;
    RecordManagedExceptionCrash(ToUTF8(exceptionType).c_str(), ToUTF8(message).c_str(),
                                ToUTF8(stackTrace).c_str());
    EndProcessWithCrashReport();
}
PLIMO_REGISTER_BINDING(UnhandledExceptionHandler, NativeUnhandledExceptionHandler,
                       UnhandledExceptionHandler_NativeUnhandledExceptionHandler)
} // namespace PlimoBindings
