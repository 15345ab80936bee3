/*
 * Produces managed stack traces as text for the engine log. The log handler runs the managed
 * extractor on the calling thread, stores the raw text, adds the native file and line when the
 * report did not come from managed code, and hands the result to the post-processing step. That
 * step runs managed code as well, so both print to the console when their call throws: a log entry
 * from here could lead back into the handler.
 */
#include "Runtime/Mono/Scripting/ScriptingStackTrace.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingMethod.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingClassLookup.h"

namespace
{
// Set before the one call, so that logging what that call throws does not repeat it.
bool s_ProjectFolderSet = false;
} // namespace

namespace Scripting
{
void PostprocessStackTrace(const char* rawTrace, core::string& out)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (!s_ProjectFolderSet)
    {
        s_ProjectFolderSet = true;
        if (core.setProjectFolder)
        {
            ManagedCall call(core.setProjectFolder);
            call.AddString("BRENICTOBEIMPLEMENTED");
            // The exception is taken but not looked at: a failed hand-over of the folder must not
            // stop the trace from being processed.
            ScriptingObjectPtr exception = nullptr;
            call.Invoke(&exception);
        }
    }
    if (!core.postprocessStacktrace)
        return;
    ManagedCall call(core.postprocessStacktrace);
    call.SetLogExceptions(false);
    call.AddString(rawTrace);
    call.AddBool(true);
    ScriptingObjectPtr exception = nullptr;
    ScriptingObjectPtr processed = call.Invoke(&exception);
    if (exception != nullptr)
    {
        ConsolePrintf("Failed to postprocess stacktrace\n");
        return;
    }
    // Reached only when the call did not throw, so after a failure the caller's text is still what
    // it passed in.
    out = ScriptingStringToCpp(reinterpret_cast<ScriptingStringPtr>(processed));
}

void LogStackTraceCallback(const core::string&, core::string& processedStackTrace, core::string& stackTrace,
                           int, core::string& file, int* line, int mode, int)
{
    if ((mode & kLogModeNoStackTrace) != 0 || ScriptingThreadGetCurrent() == nullptr)
        return;
    ScriptingClassPtr utility =
        Scripting::FindClassInAssembly("PlimoEngine.dll", "PlimoEngine", "StackTraceUtility");
    if (utility == nullptr)
        return;
    ScriptingMethodPtr extract = ScriptingClassFindMethod(utility, "ExtractStackTrace", 0);
    if (!extract)
        return;
    ScriptingObjectPtr exception = nullptr;
    ScriptingObjectPtr trace = ScriptingInvokeMethod(extract, nullptr, nullptr, &exception);
    if (exception != nullptr)
    {
        ConsolePrintf("Failed to extract brenic stacktrace from Log message\n");
        return;
    }
    // The raw trace is overwritten even when the result is empty; the processed text then stays
    // untouched.
    stackTrace = ScriptingStringToCpp(reinterpret_cast<ScriptingStringPtr>(trace));
    if (stackTrace.empty())
        return;
    if ((mode & kLogModeFromManaged) == 0)
        stackTrace = Format("%s\n[%s line %d]", stackTrace.c_str(), file.c_str(), *line);
    PostprocessStackTrace(stackTrace.c_str(), processedStackTrace);
}
} // namespace Scripting
