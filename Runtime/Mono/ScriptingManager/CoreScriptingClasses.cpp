#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"

#include "Runtime/Mono/ScriptingManager/ScriptingClassLookup.h"

#include <mutex>

namespace
{
CoreScriptingClasses s_CoreClasses;
std::once_flag s_FirstFill;

ScriptingMethodPtr EngineMethod(const char* namespaze, const char* className, const char* methodName)
{
    return Scripting::FindMethodInAssembly("PlimoEngine.dll", namespaze, className, methodName);
}
} // namespace

void FillCoreScriptingClasses()
{
    CoreScriptingClasses& r = s_CoreClasses;
    r.extractStackTrace = EngineMethod("PlimoEngine", "StackTraceUtility", "ExtractStackTrace");
    r.postprocessStacktrace = EngineMethod("PlimoEngine", "StackTraceUtility", "PostprocessStacktrace");
    r.extractStringFromExceptionInternal =
        EngineMethod("PlimoEngine", "StackTraceUtility", "ExtractStringFromExceptionInternal");
    r.setProjectFolder = EngineMethod("PlimoEngine", "StackTraceUtility", "SetProjectFolder");
    r.plimoException = Scripting::FindClassInAssembly("PlimoEngine.dll", "PlimoEngine", "PlimoException");
}

CoreScriptingClasses& GetCoreScriptingClasses()
{
    std::call_once(s_FirstFill, &FillCoreScriptingClasses);
    return s_CoreClasses;
}
