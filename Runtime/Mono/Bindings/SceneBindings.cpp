/*
 * Lets scripts read a scene's name, find the active scene and start asynchronous loads. Scenes
 * cross to managed code as integer handles, which are looked up again on use, while a load comes
 * back as a managed operation object tied to its native one.
 */
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Serialization/Async/AsyncOperation.h"
#include "Runtime/Serialization/Scenes/RuntimeScene.h"
#include "Runtime/Serialization/Scenes/RuntimeSceneManager.h"

// PlimoEngine.SceneManagement: scene names, the active scene and asynchronous scene loads.

namespace PlimoBindings
{
ScriptingStringPtr Scene_GetNameInternal(int32_t handle)
{
    RuntimeScene* scene = GetSceneManager().GetSceneByHandle(handle);
    // A handle that matches no scene gives a null string, not an exception.
    if (scene == nullptr)
        return nullptr;
    const core::string& name = scene->GetName();
    return ScriptingStringNewWithLength(name.c_str(), name.size());
}
PLIMO_REGISTER_BINDING_IN(SceneManagement, Scene, GetNameInternal, Scene_GetNameInternal)

void SceneManager_GetActiveScene(int32_t* scene)
{
    *scene = GetActiveSceneHandleForScript();
}
PLIMO_REGISTER_BINDING_IN(SceneManagement, SceneManager, INTERNAL_CALL_GetActiveScene,
                          SceneManager_GetActiveScene)

// The managed operation owns the reference the scene manager hands out.
ScriptingObjectPtr SceneManager_LoadSceneAsyncNameIndexInternal(ScriptingStringPtr name, int32_t buildIndex,
                                                                bool additive, bool mustCompleteNextFrame)
{
    // Both the name and the build index are passed on; choosing between them is left to the scene
    // manager.
    AsyncOperation* operation =
        GetSceneManager().LoadSceneByNameOrIndex(ToUTF8(name), buildIndex, additive, mustCompleteNextFrame);
    // Checked before the wrapper is made, so a load that did not start gives the script null and
    // not an operation with nothing behind it.
    if (operation == nullptr)
        return nullptr;
    ScriptingObjectPtr wrapper = ScriptingObjectNew(GetCoreScriptingClasses().asyncOperation);
    Scripting::SetNativeRecord(wrapper, operation);
    return wrapper;
}
PLIMO_REGISTER_BINDING_IN(SceneManagement, SceneManager, LoadSceneAsyncNameIndexInternal,
                          SceneManager_LoadSceneAsyncNameIndexInternal)
} // namespace PlimoBindings
