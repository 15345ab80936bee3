/*
 * Turns a managed exception into an engine log entry. The exception goes through a managed helper
 * that returns its message and stack trace, the trace is post-processed, and the resulting strings
 * are lent to a log entry for the length of one dispatch. A constructor runner uses the same path
 * for whatever the constructor throws.
 */
#include "Runtime/Mono/Scripting/ScriptingExceptionLog.h"

#include "Runtime/Core/Logging/LogEntry.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingStackTrace.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"

namespace Scripting
{
const char kExceptionFileText[] = "currently not available on brenic";

void ExtractExceptionStrings(ScriptingObjectPtr exception, ScriptingExceptionStrings& strings)
{
    // Resets everything first, so an early return leaves empty strings, error number 0 and line -1
    // instead of a previous exception's values.
    strings = ScriptingExceptionStrings();
    ScriptingMethodPtr extract = GetCoreScriptingClasses().extractStringFromExceptionInternal;
    ScriptingStringPtr message = nullptr;
    ScriptingStringPtr stackTrace = nullptr;
    if (extract)
    {
        ManagedCall call(extract);
        // A throw from the helper is reported below by class name only, because getting its text
        // would need the very call that just failed.
        call.SetLogExceptions(false);
        // Arguments are positional: the exception first, then the message and stack trace
        // variables the helper fills.
        call.AddObject(exception);
        call.AddOutParam(&message);
        call.AddOutParam(&stackTrace);
        ScriptingObjectPtr thrown = nullptr;
        call.Invoke(&thrown);
        if (thrown != nullptr)
        {
            LogReport(kLogModeError, 0,
                      "Couldn't extract exception string from exception (another exception of class '%s' was "
                      "thrown while processing the stack trace)",
                      ScriptingClassGetName(ScriptingObjectGetClass(thrown)));
            return;
        }
    }
    // Without the helper both strings are still null here and convert to empty text, while the
    // file text is set all the same.
    strings.message = ScriptingStringToCpp(message);
    strings.stackTrace = ScriptingStringToCpp(stackTrace);
    PostprocessStackTrace(strings.stackTrace.c_str(), strings.processedStackTrace);
    strings.file.assign(kExceptionFileText);
}

void LogException(ScriptingObjectPtr exception, int32_t contextInstanceID, const char* prefix)
{
    ScriptingExceptionStrings strings;
    ExtractExceptionStrings(exception, strings);
    // Must come before the c_str() calls below, since inserting can move the buffer they point
    // into.
    if (prefix != nullptr)
        strings.message.insert(0, prefix);

    // The entry only borrows its text from the local strings, which stay alive until the dispatch
    // returns.
    LogEntry entry;
    entry.message = strings.message.c_str();
    entry.processedStackTrace = strings.processedStackTrace.c_str();
    entry.stackTrace = strings.stackTrace.c_str();
    entry.errorNumber = strings.errorNumber;
    entry.file = strings.file.c_str();
    entry.line = strings.line;
    entry.mode = kLogModeManagedException;
    entry.instanceID = contextInstanceID;
    entry.identifier = 0;
    entry.extra = nullptr;
    DispatchLogEntry(entry);
}

void RunDefaultConstructorAndLogException(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return;
    // Passing a slot makes the constructor's exception come back here instead of being raised on
    // to the managed caller.
    ScriptingObjectPtr exception = nullptr;
    ScriptingObjectRunDefaultConstructor(object, &exception);
    if (exception != nullptr)
        LogException(exception, 0, nullptr);
}
} // namespace Scripting
