#pragma once

#include "Runtime/Mono/Scripting/ScriptingTypes.h"

// Engine API classes and callback methods of "PlimoEngine.dll", resolved once and read from here
// afterwards. A slot stays null when its class or method is absent.
struct CoreScriptingClasses
{
    ScriptingMethodPtr extractStackTrace;                  // StackTraceUtility
    ScriptingMethodPtr postprocessStacktrace;              // StackTraceUtility
    ScriptingMethodPtr extractStringFromExceptionInternal; // StackTraceUtility
    ScriptingMethodPtr setProjectFolder;                   // StackTraceUtility
    ScriptingClassPtr plimoException;
    ScriptingMethodPtr initializeSynchronizationContext; // PlimoSynchronizationContext
    ScriptingMethodPtr internalActiveSceneChanged;       // SceneManagement.SceneManager
    ScriptingMethodPtr internalSceneLoaded;              // SceneManagement.SceneManager
    ScriptingMethodPtr internalSceneUnloaded;            // SceneManagement.SceneManager
    // What script serialization asks of the engine API.
    ScriptingClassPtr object;
    ScriptingClassPtr monoBehaviour;
    ScriptingClassPtr scriptableObject;
    ScriptingClassPtr iSerializationCallbackReceiver;
    ScriptingMethodPtr onBeforeSerialize; // ISerializationCallbackReceiver
    ScriptingMethodPtr onAfterDeserialize; // ISerializationCallbackReceiver
    ScriptingClassPtr serializeField;
    ScriptingClassPtr serializePrivateVariables;
    ScriptingClassPtr exposedReference; // the generic definition "ExposedReference`1"
    ScriptingClassPtr vector2;
    ScriptingClassPtr vector3;
    ScriptingClassPtr vector4;
    ScriptingClassPtr quaternion;
    ScriptingClassPtr color;
    ScriptingClassPtr color32;
    ScriptingClassPtr bounds;
    ScriptingClassPtr rect;
    ScriptingClassPtr matrix4x4;
    ScriptingClassPtr layerMask;
    ScriptingClassPtr propertyName;
    ScriptingClassPtr animationCurve;
    ScriptingClassPtr gradient;
    ScriptingClassPtr rectOffset;
};

// Filled on first use from the scripting manager's assemblies.
CoreScriptingClasses& GetCoreScriptingClasses();
// Looks every slot up again (after the manager's assemblies changed).
void FillCoreScriptingClasses();
