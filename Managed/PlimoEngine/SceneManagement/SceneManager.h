/*
 * Declares a scene as a small value that carries only a handle, and a manager made up of static
 * functions and static listeners. A Scene asks the engine for its name through its handle, so
 * copies of it are cheap and equal handles mean the same scene. Loads return an AsyncOperation,
 * except for LoadScene, which returns nothing to wait on. The engine reports back through the
 * Internal_ functions, which pass Scene values to the listeners.
 */
#pragma once

#include "Managed/PlimoEngine/Events/PlimoListener.h"
#include "Managed/PlimoEngine/SceneManagement/AsyncOperations.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/Describe.h" // PLIMO_DECLARE_ENUM

#include <cstdint>

// Scenes by handle, the active scene, asynchronous scene loads and the scene events the engine raises.

namespace PlimoEngine::SceneManagement
{
// Stored as a 32-bit integer. The loads compare against Additive only, so any other value acts as
// Single.
enum class LoadSceneMode : int32_t
{
    Single = 0,
    Additive = 1,
};

struct Scene
{
    PLIMO_VALUE_TYPE(Scene)
public:
    int32_t get_handle() const { return m_SceneHandle; }
    brenic::Ref<System::String> get_name() const;
    // The handle is its own hash, which agrees with Equals: scenes with equal handles have equal
    // hashes.
    int32_t GetHashCode() const { return m_SceneHandle; }
    // Only a boxed scene can be equal.
    bool Equals(brenic::Ref<System::Object> other) const;
    static brenic::Ref<System::String> GetNameInternal(int32_t sceneHandle);

    int32_t m_SceneHandle;
};
} // namespace PlimoEngine::SceneManagement
// Placed outside the namespace, hence the qualified name, and ahead of SceneManager, whose
// listener types take the enum as a parameter.
PLIMO_DECLARE_ENUM(PlimoEngine::SceneManagement::LoadSceneMode)

namespace PlimoEngine::SceneManagement
{
class SceneManager : public System::Object
{
    PLIMO_CLASS(SceneManager, System::Object)
public:
    typedef Events::PlimoListener<Scene, LoadSceneMode> SceneLoadedListener;
    typedef Events::PlimoListener<Scene> SceneUnloadedListener;
    typedef Events::PlimoListener<Scene, Scene> ActiveSceneChangedListener;

    static Scene GetActiveScene();
    // In place of the loaded scenes, done by the next frame.
    static void LoadScene(brenic::Ref<System::String> sceneName);
    static void LoadScene(int32_t sceneBuildIndex);
    static brenic::Ref<AsyncOperation> LoadSceneAsync(brenic::Ref<System::String> sceneName);
    static brenic::Ref<AsyncOperation> LoadSceneAsync(brenic::Ref<System::String> sceneName,
                                                      LoadSceneMode mode);
    static brenic::Ref<AsyncOperation> LoadSceneAsync(int32_t sceneBuildIndex);
    static brenic::Ref<AsyncOperation> LoadSceneAsync(int32_t sceneBuildIndex, LoadSceneMode mode);
    // The common end of the loads. Callers identify the scene by a name with index -1, or by an
    // index with a null name.
    static brenic::Ref<AsyncOperation> LoadSceneAsyncNameIndexInternal(brenic::Ref<System::String> sceneName,
                                                                       int32_t sceneBuildIndex,
                                                                       bool isAdditive,
                                                                       bool mustCompleteNextFrame);

    // Called by the engine; each raises its event when someone listens.
    static void Internal_SceneLoaded(Scene scene, LoadSceneMode mode);
    static void Internal_SceneUnloaded(Scene scene);
    static void Internal_ActiveSceneChanged(Scene previousActiveScene, Scene newActiveScene);

    // One listener reference per event; null means that nobody listens.
    static brenic::Ref<SceneLoadedListener> s_SceneLoaded;
    static brenic::Ref<SceneUnloadedListener> s_SceneUnloaded;
    static brenic::Ref<ActiveSceneChangedListener> s_ActiveSceneChanged;
};
} // namespace PlimoEngine::SceneManagement
