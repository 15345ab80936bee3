/*
 * Keeps one process-wide record of engine API classes and methods, looked up by name in the engine
 * assembly. The first call of the getter fills the record and registers the fill and release
 * functions with the scripting runtime, so a later start can refresh the same record. Code that
 * uses it reads slots through the returned reference and has to expect null in them.
 */
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"

#include "Runtime/Mono/ScriptingManager/ScriptingClassLookup.h"
#include "Runtime/Mono/ScriptingManager/ScriptingRuntime.h"

#include <mutex>

namespace
{
// Static storage zeroes the record before any code runs, so its pointers are null until the first
// fill.
CoreScriptingClasses s_CoreClasses;
std::once_flag s_FirstFill;

ScriptingMethodPtr EngineMethod(const char* namespaze, const char* className, const char* methodName)
{
    return Scripting::FindMethodInAssembly("PlimoEngine.dll", namespaze, className, methodName);
}

ScriptingClassPtr EngineClass(const char* className)
{
    return Scripting::FindClassInAssembly("PlimoEngine.dll", "PlimoEngine", className);
}

// The record lives as long as the process; nothing runs the clean-up list.
void ReleaseCoreScriptingClasses()
{
    // The parentheses value-initialise the temporary, which sets its plain pointers to null as
    // well as the method slots.
    s_CoreClasses = CoreScriptingClasses();
}
} // namespace

void FillCoreScriptingClasses()
{
    // Writes to the record directly and not through GetCoreScriptingClasses: this function runs
    // inside that getter's call_once, and entering the same once-flag again from there would
    // deadlock.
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

    r.object = EngineClass("Object");
    r.monoBehaviour = EngineClass("MonoBehaviour");
    r.scriptableObject = EngineClass("ScriptableObject");
    r.iSerializationCallbackReceiver = EngineClass("ISerializationCallbackReceiver");
    r.onBeforeSerialize = EngineMethod("PlimoEngine", "ISerializationCallbackReceiver", "OnBeforeSerialize");
    r.onAfterDeserialize = EngineMethod("PlimoEngine", "ISerializationCallbackReceiver", "OnAfterDeserialize");
    r.serializeField = EngineClass("SerializeField");
    r.serializePrivateVariables = EngineClass("SerializePrivateVariables");
    // The part after the backtick is the number of type parameters in the runtime's metadata name;
    // a generic class is not found under its bare name.
    r.exposedReference = EngineClass("ExposedReference`1");
    r.vector2 = EngineClass("Vector2");
    r.vector3 = EngineClass("Vector3");
    r.vector4 = EngineClass("Vector4");
    r.quaternion = EngineClass("Quaternion");
    r.color = EngineClass("Color");
    r.color32 = EngineClass("Color32");
    r.bounds = EngineClass("Bounds");
    r.rect = EngineClass("Rect");
    r.matrix4x4 = EngineClass("Matrix4x4");
    r.layerMask = EngineClass("LayerMask");
    r.propertyName = EngineClass("PropertyName");
    r.animationCurve = EngineClass("AnimationCurve");
    r.gradient = EngineClass("Gradient");
    r.rectOffset = EngineClass("RectOffset");
}

CoreScriptingClasses& GetCoreScriptingClasses()
{
    // The first use may come from two threads; scripting's start fills it again in place.
    std::call_once(s_FirstFill,
                   []
                   {
                       // The call fills the record for the current user; the registration is for
                       // later starts. Both sit inside call_once, so the pair of functions is
                       // registered a single time from here.
                       FillCoreScriptingClasses();
                       RegisterScriptingInitAndCleanup(&FillCoreScriptingClasses,
                                                       &ReleaseCoreScriptingClasses);
                   });
    // The reference stays valid across refills because the record never moves, but a slot value
    // copied out earlier may be out of date after one.
    return s_CoreClasses;
}
