/*
 * Checks asynchronous operations, loading resources by path, comparing scenes, and the events
 * raised as scenes load and unload. Operations come either from Bind, around a native object made
 * by the test, or from LoadSceneAsync, in which case Finish runs frames until they are done. The
 * scene listeners write lines into the shared list behind Heard, which is cleared before a stretch
 * is checked. They sit in static fields of the SceneManager, so the test that sets them must also
 * drop them.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Classes/Tests/Bindings/BindingTestScripts.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/SmallUtilities.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/SceneManagement/SceneManager.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Serialization/Async/AsyncOperation.h"
#include "Runtime/Serialization/Scenes/RuntimeScene.h"
#include "Runtime/Serialization/Scenes/RuntimeSceneManager.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

// Loading as game code sees it: operations, resources by path, scenes and their events, through the
// managed interface on the engine started on the sample bundle.

using brenic::Ref;
namespace PE = PlimoEngine;
namespace PSM = PlimoEngine::SceneManagement;

namespace SceneLoadingTests
{
Ref<System::String> LS(const char* text)
{
    return brenic::Strings::FromUtf8(text);
}

// An engine operation whose state the test sets; it says when it is deleted.
class HeldOperation : public AsyncOperation
{
public:
    // The flag belongs to the caller and is written by the destructor, so it must outlive the
    // operation.
    explicit HeldOperation(bool* deleted) : ::AsyncOperation(kMemTempAlloc), m_Deleted(deleted) {}
    ~HeldOperation() override { *m_Deleted = true; }
    // Fixed answers: the operation never finishes and stays half way, so the managed getters can
    // be checked without running frames.
    bool IsDone() const override { return false; }
    float GetProgress() const override { return 0.5f; }
    int GetPriority() const override { return m_Priority; }
    // Stores any value, negative ones too. The 0 that the test reads after setting -5 is therefore
    // made by the managed interface and not here.
    void SetPriority(int priority) override { m_Priority = priority; }
    bool GetAllowSceneActivation() const override { return m_Allow; }
    void SetAllowSceneActivation(bool allow) override { m_Allow = allow; }

private:
    bool* m_Deleted;
    int m_Priority = 0;
    bool m_Allow = true;
};

// A managed operation bound to a native one, as the engine makes them.
Ref<PE::AsyncOperation> Bind(::AsyncOperation* operation)
{
    Ref<PE::AsyncOperation> managed = Ref<PE::AsyncOperation>::FromObject(
        brenic::NewObject(static_cast<brenic::ClassRecord*>(GetCoreScriptingClasses().asyncOperation)));
    // No reference is added: the managed object takes over the one the operation was created with,
    // which is why a single Finalize deletes it.
    managed->m_Ptr = operation;
    return managed;
}

// Runs frames until the operation is done, with a generous bound: the loading thread runs in real time.
void Finish(Ref<PE::AsyncOperation> operation)
{
    // At 2 ms of sleep per frame the bound allows at least 8 seconds. When it runs out the
    // function simply returns, so callers must check for themselves that the load has finished.
    for (int frames = 0; frames < 4000 && !operation->get_isDone(); ++frames)
    {
        RunFrames(1);
        // Gives the loading thread time to work; without the pause the frames could be used up
        // before it gets anywhere.
        usleep(2000);
    }
}

// Built on first use and kept for the whole run, so lines stay in it until a test clears them.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

// Static handlers that turn each scene event into one line of text, so that a test can compare
// both the order and the arguments.
class SceneEvents : public System::Object
{
    PLIMO_CLASS(SceneEvents, System::Object)
public:
    static void Loaded(PSM::Scene scene, PSM::LoadSceneMode mode)
    {
        Heard().push_back("loaded " + std::string(brenic::Strings::ToUtf8(scene.get_name()).c_str()) + " " +
                          std::to_string(static_cast<int>(mode)));
    }
    static void Unloaded(PSM::Scene scene)
    {
        // Writes the handle, which the test reads before unloading and compares with this line.
        Heard().push_back("unloaded " + std::to_string(scene.m_SceneHandle));
    }
    static void Changed(PSM::Scene previous, PSM::Scene next)
    {
        Heard().push_back("changed " + std::to_string(previous.m_SceneHandle) + " " +
                          std::to_string(next.m_SceneHandle));
    }
};

// Makes a delegate of type D for one of the handlers above. There is no target object because they
// are static. The name must be one registered in the description below, and D must take the same
// arguments as that method.
template <typename D>
Ref<D> Listener(const char* method)
{
    return brenic::NewDelegate<D>(nullptr, brenic::FindMethod(brenic::ClassOf<SceneEvents>(), method, -1));
}
} // namespace SceneLoadingTests

// Registers the handlers under the names Listener looks up; a new handler needs an entry here as
// well.
PLIMO_DESCRIBE(SceneLoadingTests::SceneEvents, kBindingTestImage, "BindingTests", "SceneEvents")
{
    d.Method("Loaded", &SceneLoadingTests::SceneEvents::Loaded);
    d.Method("Unloaded", &SceneLoadingTests::SceneEvents::Unloaded);
    d.Method("Changed", &SceneLoadingTests::SceneEvents::Changed);
}

using namespace SceneLoadingTests;

// Follows one native operation through its managed handle, from reading its state to its deletion
// and the error after it.
TEST(ManagedLoading, OperationStatePriorityAndFinaliser)
{
    bool deleted = false;
    HeldOperation* native = PLIMO_NEW_ASYNC_OPERATION(HeldOperation, kMemTempAlloc)(&deleted);
    Ref<PE::AsyncOperation> operation = Bind(native);
    EXPECT_FALSE(operation->get_isDone());
    EXPECT_EQ(operation->get_progress(), 0.5f);
    operation->set_priority(3);
    EXPECT_EQ(operation->get_priority(), 3);
    {
        LogCapture capture;
        // A negative priority is logged as an error and becomes 0; the 3 set before is not kept.
        operation->set_priority(-5);
        EXPECT_TRUE(capture.Contains("Priority can't be set to negative value", kLogModeError));
    }
    EXPECT_EQ(operation->get_priority(), 0);
    operation->set_allowSceneActivation(false);
    EXPECT_FALSE(operation->get_allowSceneActivation());

    // The finaliser drops the managed reference; a second run finds nothing to drop.
    operation->Finalize();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(operation->m_Ptr, nullptr);
    // The first run cleared the pointer, so this one must leave the already deleted operation
    // alone.
    operation->Finalize();
    const Raised raised = RaisedBy([&] { operation->get_isDone(); });
    EXPECT_EQ(raised.type, "System.NullReferenceException");
    EXPECT_EQ(raised.message, "GetRef");
}

// The same object is asked for with different spellings of its path and different classes:
// capitals and backslashes find what the lower-case path with slashes finds.
TEST(ManagedLoading, ResourcesByPathFromTheResourceFile)
{
    Ref<PE::Object> lantern =
        PE::Resources::Load(LS("Props\\Lantern"), brenic::TypeObjectOf<PE::GameObject>());
    ASSERT_TRUE(PE::Object::op_Implicit(lantern));
    // The name is the object's own and not the last part of its path.
    EXPECT_EQ(std::string(brenic::Strings::ToUtf8(lantern->get_name()).c_str()), "Signal Lantern");
    // A component class answers the game object's component; a class nobody there has answers null.
    Ref<PE::Transform> transform = PE::Resources::Load<PE::Transform>(LS("props/lantern"));
    ASSERT_TRUE(static_cast<bool>(transform));
    EXPECT_EQ(Ref<PE::Object>(transform->get_gameObject()), lantern);
    EXPECT_EQ(PE::Resources::Load<PE::Behaviour>(LS("props/lantern")), nullptr);
    EXPECT_EQ(PE::Resources::Load<PE::GameObject>(LS("props/nothing")), nullptr);

    // A missing type raises, while an unknown path or an absent component above only answers null.
    const Raised raised = RaisedBy([&] { PE::Resources::Load(LS("props/lantern"), nullptr); });
    EXPECT_EQ(raised.type, "System.NullReferenceException");
    EXPECT_EQ(raised.message, "(null)");

    // A request reads its path and type again.
    Ref<PE::ResourceRequest> request = brenic::New<PE::ResourceRequest>();
    request->m_Path = LS("Props/Lantern");
    request->m_Type = brenic::TypeObjectOf<PE::GameObject>();
    // No operation was bound to this request: the path and type are enough, and the answer is the
    // same managed object as before.
    EXPECT_EQ(request->get_asset(), lantern);
}

// With a substance system, a load by path returns only once the procedural work queued before it is done
// (here the message that makes the system ready, handled on its processing thread).
TEST(ManagedLoading, ResourcesByPathWaitForProceduralWork)
{
    SubstanceSystem* system = SubstanceSystem::Create(nullptr);
    ASSERT_NE(system, nullptr);
    ASSERT_TRUE(system->StartProcessingThread());
    SubstanceMessage ready;
    ready.kind = kSubstanceMessageReady;
    // Queued before the load, so the load has something to wait for.
    system->PostFront(ready);
    EXPECT_TRUE(system->IsProcessing());

    Ref<PE::Object> lantern = PE::Resources::Load(LS("props/lantern"), brenic::TypeObjectOf<PE::GameObject>());
    EXPECT_TRUE(PE::Object::op_Implicit(lantern));
    // The load has returned, so the queued message must have been handled by now, without any
    // frame being run.
    EXPECT_FALSE(system->IsProcessing());
    EXPECT_TRUE(system->IsReady());
    // Loads find the system without being handed it, so it has to go before other tests load by
    // path.
    SubstanceSystem::Destroy();
}

// A scene value is only a handle. Equality needs a boxed scene with the same handle, and the hash
// code is the handle itself, so equal scenes also hash alike.
TEST(ManagedLoading, ScenesCompareOnlyWithBoxedScenes)
{
    const PSM::Scene active = PSM::SceneManager::GetActiveScene();
    ASSERT_NE(active.get_handle(), 0);
    EXPECT_EQ(std::string(brenic::Strings::ToUtf8(active.get_name()).c_str()),
              GetSceneManager().GetActiveScene()->GetName().c_str());
    EXPECT_EQ(active.GetHashCode(), active.m_SceneHandle);
    // Handle 0 stands for no scene, and its name is a null string, not an empty one.
    EXPECT_EQ(PSM::Scene{0}.get_name(), nullptr);

    const int32_t handle = active.m_SceneHandle;
    // The integer carries the same number as the scene's handle, so only a check of the boxed type
    // can tell them apart.
    Ref<System::Object> boxedInt =
        Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<int32_t>(), &handle));
    Ref<System::Object> boxedScene =
        Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<PSM::Scene>(), &active));
    const PSM::Scene other = {handle + 1};
    Ref<System::Object> boxedOther =
        Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<PSM::Scene>(), &other));
    EXPECT_FALSE(active.Equals(boxedInt));
    EXPECT_FALSE(active.Equals(nullptr));
    EXPECT_TRUE(active.Equals(boxedScene));
    EXPECT_FALSE(active.Equals(boxedOther));
}

// Loads the same scene by name and by index, then unloads both copies, the first with listeners
// set and the second without.
TEST(ManagedLoading, ScenesLoadByNameAndByIndexAndRaiseTheirEvents)
{
    PSM::SceneManager::s_SceneLoaded = Listener<PSM::SceneManager::SceneLoadedListener>("Loaded");
    PSM::SceneManager::s_SceneUnloaded = Listener<PSM::SceneManager::SceneUnloadedListener>("Unloaded");
    PSM::SceneManager::s_ActiveSceneChanged =
        Listener<PSM::SceneManager::ActiveSceneChangedListener>("Changed");
    Heard().clear();

    // Refusals name what was asked for: the name with no index, the index with no name.
    {
        LogCapture capture;
        EXPECT_EQ(PSM::SceneManager::LoadSceneAsync(LS("Nowhere"), PSM::LoadSceneMode::Additive), nullptr);
        // A refused load answers a null operation, so there is nothing to wait for, and the reason
        // is only in the log.
        EXPECT_EQ(PSM::SceneManager::LoadSceneAsync(57), nullptr);
        ASSERT_EQ(capture.Entries().size(), 2u);
        EXPECT_NE(capture.Entries()[0].message.find("Nowhere"), std::string::npos);
        EXPECT_NE(capture.Entries()[1].message.find("57"), std::string::npos);
        EXPECT_EQ(capture.Entries()[1].message.find("Nowhere"), std::string::npos);
    }

    RuntimeSceneManager& scenes = GetSceneManager();
    // Later counts are taken relative to this one, because scenes are already open when the test
    // starts.
    const size_t before = scenes.GetSceneCount();
    Ref<PE::AsyncOperation> byName =
        PSM::SceneManager::LoadSceneAsync(LS("Sample"), PSM::LoadSceneMode::Additive);
    ASSERT_TRUE(static_cast<bool>(byName));
    Finish(byName);
    EXPECT_TRUE(byName->get_isDone());
    EXPECT_EQ(byName->get_progress(), 1.0f);
    ASSERT_EQ(scenes.GetSceneCount(), before + 1);
    Ref<PE::AsyncOperation> byIndex = PSM::SceneManager::LoadSceneAsync(0, PSM::LoadSceneMode::Additive);
    ASSERT_TRUE(static_cast<bool>(byIndex));
    Finish(byIndex);
    // Loading a scene that is already open adds another copy: two loads, two more scenes.
    ASSERT_EQ(scenes.GetSceneCount(), before + 2);
    EXPECT_EQ(Heard().size(), 2u);
    // Both loads give the same line, since index 0 is the scene called Sample. The 1 at the end is
    // the additive mode as a number.
    for (const std::string& line : Heard())
        EXPECT_EQ(line, "loaded Sample 1");

    // Unloading the copies and dropping the listeners: the engine's calls then reach nobody.
    Heard().clear();
    // The handle has to be read first, as the scene can't be asked for it after unloading.
    const int32_t last = scenes.GetSceneAt(scenes.GetSceneCount() - 1)->GetHandle();
    scenes.UnloadScene(scenes.GetSceneAt(scenes.GetSceneCount() - 1));
    RunFrames(1);
    ASSERT_EQ(Heard().size(), 1u);
    EXPECT_EQ(Heard()[0], "unloaded " + std::to_string(last));
    // Raised directly with made-up handles, since nothing in this test changes the active scene.
    // They differ, so swapped arguments would show.
    PSM::SceneManager::Internal_ActiveSceneChanged(PSM::Scene{1}, PSM::Scene{2});
    EXPECT_EQ(Heard().back(), "changed 1 2");
    // With the fields null, the unload and the direct calls below must pass without raising or
    // adding a line.
    PSM::SceneManager::s_SceneLoaded = nullptr;
    PSM::SceneManager::s_SceneUnloaded = nullptr;
    PSM::SceneManager::s_ActiveSceneChanged = nullptr;
    Heard().clear();
    scenes.UnloadScene(scenes.GetSceneAt(scenes.GetSceneCount() - 1));
    RunFrames(1);
    PSM::SceneManager::Internal_ActiveSceneChanged(PSM::Scene{1}, PSM::Scene{2});
    PSM::SceneManager::Internal_SceneLoaded(PSM::Scene{1}, PSM::LoadSceneMode::Single);
    EXPECT_TRUE(Heard().empty());
    // Both copies are gone, and the scenes open at the start are still there.
    EXPECT_EQ(scenes.GetSceneCount(), before);
    // Drops the references to the native operations now instead of leaving it to a later
    // collection.
    byName->Finalize();
    byIndex->Finalize();
}
