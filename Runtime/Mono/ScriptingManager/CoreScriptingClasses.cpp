#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"

#include "Runtime/Mono/ScriptingManager/ScriptingClassLookup.h"
#include "Runtime/Mono/ScriptingManager/ScriptingRuntime.h"

#include <mutex>

namespace
{
CoreScriptingClasses s_CoreClasses;
std::once_flag s_FirstFill;

ScriptingMethodPtr EngineMethod(const char* namespaze, const char* className, const char* methodName)
{
    return Scripting::FindMethodInAssembly("PlimoEngine.dll", namespaze, className, methodName);
}

// The record lives as long as the process; nothing runs the clean-up list.
void ReleaseCoreScriptingClasses()
{
    s_CoreClasses = CoreScriptingClasses();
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
    r.initializeSynchronizationContext =
        EngineMethod("PlimoEngine", "PlimoSynchronizationContext", "InitializeSynchronizationContext");
    const char kScenes[] = "PlimoEngine.SceneManagement";
    r.internalActiveSceneChanged = EngineMethod(kScenes, "SceneManager", "Internal_ActiveSceneChanged");
    r.internalSceneLoaded = EngineMethod(kScenes, "SceneManager", "Internal_SceneLoaded");
    r.internalSceneUnloaded = EngineMethod(kScenes, "SceneManager", "Internal_SceneUnloaded");
}

CoreScriptingClasses& GetCoreScriptingClasses()
{
    // The first use may come from two threads; scripting's start fills it again in place.
    std::call_once(s_FirstFill,
                   []
                   {
                       FillCoreScriptingClasses();
                       RegisterScriptingInitAndCleanup(&FillCoreScriptingClasses,
                                                       &ReleaseCoreScriptingClasses);
                   });
    return s_CoreClasses;
}
