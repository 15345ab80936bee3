/*
 * Turns scene queries and scene loads into native engine calls, and passes the engine's scene
 * events on to listeners. Both LoadScene overloads and the four LoadSceneAsync overloads end in
 * one native call that takes a name, a build index and two flags, so they differ only in the
 * arguments they pass. Events travel the other way: an Internal_ method receives the event and
 * invokes the listener held in the matching static. The descriptions at the end register the types
 * and their members by name.
 */
#include "Managed/PlimoEngine/SceneManagement/SceneManager.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"

#include <cstring>

using brenic::Ref;
using PlimoEngine::AsyncOperation;
using PlimoEngine::SceneManagement::LoadSceneMode;
using PlimoEngine::SceneManagement::Scene;
using PlimoEngine::SceneManagement::SceneManager;
using System::String;

// Empty until a listener is stored; the Internal_ methods test for that before they invoke.
Ref<SceneManager::SceneLoadedListener> SceneManager::s_SceneLoaded;
Ref<SceneManager::SceneUnloadedListener> SceneManager::s_SceneUnloaded;
Ref<SceneManager::ActiveSceneChangedListener> SceneManager::s_ActiveSceneChanged;

Ref<String> Scene::get_name() const
{
    return GetNameInternal(m_SceneHandle);
}

// Null and objects of another class are turned away first, because the payload is read as a Scene
// without further checks. A scene with handle 7 equals a boxed Scene with handle 7, but not a
// boxed integer 7, whose class differs.
bool Scene::Equals(Ref<System::Object> other) const
{
    if (!other || other.GetObject()->GetClass() != brenic::ClassOf<Scene>())
        return false;
    Scene boxed;
    // The value lies behind the object header, so the copy starts at the payload offset and not at
    // the object's own address.
    std::memcpy(&boxed, reinterpret_cast<const char*>(other.GetObject()) + brenic::kBoxPayloadOffset,
                sizeof boxed);
    return m_SceneHandle == boxed.m_SceneHandle;
}

Ref<String> Scene::GetNameInternal(int32_t sceneHandle)
{
    return Ref<String>::FromObject(
        PLIMO_ICALL("PlimoEngine.SceneManagement.Scene::GetNameInternal(System.Int32)",
                    String * (*)(int32_t))(sceneHandle));
}

Scene SceneManager::GetActiveScene()
{
    // Zeroed first, so the handle is 0 and not an undefined value if the native call writes
    // nothing.
    Scene scene = {};
    PLIMO_ICALL("PlimoEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetActiveScene("
                "PlimoEngine.SceneManagement.Scene&)",
                void (*)(int32_t*))
    (&scene.m_SceneHandle);
    return scene;
}

void SceneManager::LoadScene(Ref<String> sceneName)
{
    // A load by name passes -1 as the index, and a load by index passes a null name. The last flag
    // is what sets LoadScene apart from LoadSceneAsync; the returned operation is dropped here.
    LoadSceneAsyncNameIndexInternal(sceneName, -1, false, true);
}

void SceneManager::LoadScene(int32_t sceneBuildIndex)
{
    LoadSceneAsyncNameIndexInternal(nullptr, sceneBuildIndex, false, true);
}

Ref<AsyncOperation> SceneManager::LoadSceneAsync(Ref<String> sceneName)
{
    return LoadSceneAsyncNameIndexInternal(sceneName, -1, false, false);
}

Ref<AsyncOperation> SceneManager::LoadSceneAsync(Ref<String> sceneName, LoadSceneMode mode)
{
    // The native side takes a flag, not the enum: Additive gives true, and Single or a value
    // outside the enum gives false.
    return LoadSceneAsyncNameIndexInternal(sceneName, -1, mode == LoadSceneMode::Additive, false);
}

Ref<AsyncOperation> SceneManager::LoadSceneAsync(int32_t sceneBuildIndex)
{
    return LoadSceneAsyncNameIndexInternal(nullptr, sceneBuildIndex, false, false);
}

Ref<AsyncOperation> SceneManager::LoadSceneAsync(int32_t sceneBuildIndex, LoadSceneMode mode)
{
    return LoadSceneAsyncNameIndexInternal(nullptr, sceneBuildIndex, mode == LoadSceneMode::Additive, false);
}

Ref<AsyncOperation> SceneManager::LoadSceneAsyncNameIndexInternal(Ref<String> sceneName,
                                                                  int32_t sceneBuildIndex, bool isAdditive,
                                                                  bool mustCompleteNextFrame)
{
    // The signature in the string and the function pointer type describe the same native function,
    // but the compiler can't compare them, so a change to one needs the same change to the other.
    return Ref<AsyncOperation>::FromObject(
        PLIMO_ICALL("PlimoEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal(System.String,"
                    "System.Int32,System.Boolean,System.Boolean)",
                    System::Object * (*)(String*, int32_t, bool, bool))(sceneName.Get(), sceneBuildIndex,
                                                                        isAdditive, mustCompleteNextFrame));
}

void SceneManager::Internal_SceneLoaded(Scene scene, LoadSceneMode mode)
{
    if (s_SceneLoaded)
        s_SceneLoaded->Invoke(scene, mode);
}

void SceneManager::Internal_SceneUnloaded(Scene scene)
{
    if (s_SceneUnloaded)
        s_SceneUnloaded->Invoke(scene);
}

void SceneManager::Internal_ActiveSceneChanged(Scene previousActiveScene, Scene newActiveScene)
{
    if (s_ActiveSceneChanged)
        s_ActiveSceneChanged->Invoke(previousActiveScene, newActiveScene);
}

PLIMO_DESCRIBE_ENUM(LoadSceneMode, kPlimoEngineImage, "PlimoEngine.SceneManagement", "LoadSceneMode")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(Scene, kPlimoEngineImage, "PlimoEngine.SceneManagement", "Scene")
{
    d.Field("m_SceneHandle", &Scene::m_SceneHandle);
    d.Method("get_handle", &Scene::get_handle);
    d.Method("get_name", &Scene::get_name);
    d.Method("GetHashCode", &Scene::GetHashCode);
    d.Method("Equals", &Scene::Equals);
}

PLIMO_DESCRIBE(SceneManager, kPlimoEngineImage, "PlimoEngine.SceneManagement", "SceneManager")
{
    d.StaticField("s_SceneLoaded", &SceneManager::s_SceneLoaded);
    d.StaticField("s_SceneUnloaded", &SceneManager::s_SceneUnloaded);
    d.StaticField("s_ActiveSceneChanged", &SceneManager::s_ActiveSceneChanged);
    d.Method("GetActiveScene", &SceneManager::GetActiveScene);
    // The cast picks one overload; the bare name would be ambiguous.
    d.Method("LoadScene", static_cast<void (*)(Ref<String>)>(&SceneManager::LoadScene));
    d.Method("LoadScene", static_cast<void (*)(int32_t)>(&SceneManager::LoadScene));
    d.Method("Internal_SceneLoaded", &SceneManager::Internal_SceneLoaded);
    d.Method("Internal_SceneUnloaded", &SceneManager::Internal_SceneUnloaded);
    d.Method("Internal_ActiveSceneChanged", &SceneManager::Internal_ActiveSceneChanged);
}
