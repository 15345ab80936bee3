#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/ScriptComponents/ScriptComponentTestEngine.h"
#include "Classes/Tests/ScriptComponents/ScriptComponentTestScripts.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>

using namespace ScriptTests;
using brenic::ClassOf;

namespace
{
typedef std::vector<std::string> Events;

struct Scenario
{
    const char* name;
    // Runs the scenario through frames and the engine's calls; every object it makes is gone at its end.
    std::function<void()> run;
    Events expected;
};

const Scenario kScenarios[] = {
    {"EnabledOnActiveGameObject",
     []
     {
         GameObject& a = NewGameObject("A");
         AddScript(a, ClassOf<Recorder>());
         RunFrames(2);
         DestroyImmediate(&a);
     },
     {"A.Awake", "A.OnEnable", "frame", "A.Start", "A.Update", "A.LateUpdate", "frame", "A.Update",
      "A.LateUpdate", "A.OnDisable", "A.OnDestroy"}},
    // A component that joins while the start calls run gets its first Update in the same frame, with its
    // Start run inside that call; its own delayed start then finds nothing to do.
    {"StartAndUpdateInOneCall",
     []
     {
         GameObject& a = NewGameObject("A");
         GameObject& b = NewGameObject("B");
         g_SpawnTarget = &b;
         AddScript(a, ClassOf<Spawner>());
         RunFrames(2);
         DestroyImmediate(&a);
         DestroyImmediate(&b);
     },
     {"frame", "A.Start", "B.Awake", "B.OnEnable", "B.Start", "B.Update", "B.LateUpdate", "frame", "B.Update",
      "B.LateUpdate", "B.OnDisable", "B.OnDestroy"}},
    {"MainBeforeStart",
     []
     {
         GameObject& a = NewGameObject("A");
         AddScript(a, ClassOf<MainAndStart>());
         RunFrames(2);
         DestroyImmediate(&a);
     },
     {"frame", "A.Main", "A.Start", "A.Update", "frame", "A.Update"}},
    {"StartWithoutPerFrameMethods",
     []
     {
         GameObject& a = NewGameObject("A");
         MonoBehaviour* script = AddScript(a, ClassOf<StartOnly>());
         EXPECT_FALSE(script->GetUpdateNode().IsInList() || script->GetFixedUpdateNode().IsInList() ||
                      script->GetLateUpdateNode().IsInList());
         RunFrames(2);
         DestroyImmediate(&a);
     },
     {"frame", "A.Start", "frame"}},
    {"FixedUpdateBeforeUpdate",
     []
     {
         GameObject& a = NewGameObject("A");
         AddScript(a, ClassOf<FixedRecorder>());
         RunFrames(2);
         DestroyImmediate(&a);
     },
     {"frame", "A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate", "frame", "A.FixedUpdate", "A.Update",
      "A.LateUpdate"}},
    // Awake ran, so leaving the lists again sends OnDisable; OnEnable never comes.
    {"AwakeDisablesTheObject",
     []
     {
         GameObject& a = NewGameObject("A");
         MonoBehaviour* script = AddScript(a, ClassOf<DisablingAwake>());
         RunFrames(1);
         EXPECT_FALSE(script->GetEnabled());
         EXPECT_FALSE(script->GetUpdateNode().IsInList());
         DestroyImmediate(&a);
     },
     {"A.Awake", "A.OnDisable", "frame"}},
    {"AwakeThrows",
     []
     {
         LogCapture log;
         GameObject& a = NewGameObject("A");
         MonoBehaviour* script = AddScript(a, ClassOf<ThrowingAwake>());
         EXPECT_FALSE(script->GetEnabled());
         ASSERT_EQ(log.Entries().size(), 1u);
         EXPECT_EQ(log.Entries()[0].message, "InvalidOperationException: awake failed");
         EXPECT_EQ(log.Entries()[0].instanceID, script->GetInstanceID());
         RunFrames(1);
         DestroyImmediate(&a);
     },
     {"A.Awake", "A.OnDisable", "frame", "A.OnDestroy"}},
    // The pending Start is dropped and comes after the second OnEnable, once.
    {"DisabledBeforeStart",
     []
     {
         GameObject& a = NewGameObject("A");
         MonoBehaviour* script = AddScript(a, ClassOf<Recorder>());
         script->SetEnabled(false);
         RunFrames(1);
         script->SetEnabled(true);
         RunFrames(2);
         DestroyImmediate(&a);
     },
     {"A.Awake", "A.OnEnable", "A.OnDisable", "frame", "A.OnEnable", "frame", "A.Start", "A.Update",
      "A.LateUpdate", "frame", "A.Update", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"}},
    {"InactiveGameObjectThenActivated",
     []
     {
         GameObject& a = NewGameObject("A", false);
         MonoBehaviour* script = AddScript(a, ClassOf<Recorder>());
         EXPECT_FALSE(script->GetUpdateNode().IsInList());
         RunFrames(1);
         a.SetActive(true);
         RunFrames(1);
         DestroyImmediate(&a);
     },
     {"frame", "A.Awake", "A.OnEnable", "frame", "A.Start", "A.Update", "A.LateUpdate", "A.OnDisable",
      "A.OnDestroy"}},
    {"DisabledObjectOnActiveGameObject",
     []
     {
         GameObject& a = NewGameObject("A", false);
         MonoBehaviour* script = AddScript(a, ClassOf<Recorder>());
         script->SetEnabled(false);
         a.SetActive(true);
         EXPECT_FALSE(script->GetUpdateNode().IsInList());
         RunFrames(1);
         DestroyImmediate(&a);
     },
     {"A.Awake", "frame", "A.OnDestroy"}},
    {"DestroyedWithoutAwake",
     []
     {
         GameObject& a = NewGameObject("A", false);
         AddScript(a, ClassOf<Recorder>());
         DestroyImmediate(&a);
     },
     {}},
    {"ScriptableObject",
     []
     {
         MonoBehaviour& asset = NewScriptableObject("S", ClassOf<RecordedAsset>());
         RunFrames(1);
         EXPECT_TRUE(asset.ScriptableObjectDisable());
         DestroyImmediate(&asset);
     },
     {"S.Awake", "S.OnEnable", "frame", "S.OnDisable", "S.OnDisable", "S.OnDestroy"}},
    // The copy inside a loaded asset stays asleep; the animator's own copy wakes. Neither joins a list.
    {"PersistentStateMachineBehaviour",
     []
     {
         MonoBehaviour& state = NewScriptableObject("P", ClassOf<MachineState>(), true);
         EXPECT_FALSE(state.GetUpdateNode().IsInList());
         RunFrames(1);
         EXPECT_TRUE(state.ScriptableObjectDisable());
         DestroyImmediate(&state);
     },
     {"frame"}},
    {"CopiedStateMachineBehaviour",
     []
     {
         MonoBehaviour& state = NewScriptableObject("C", ClassOf<MachineState>());
         EXPECT_FALSE(state.GetUpdateNode().IsInList());
         RunFrames(1);
         EXPECT_TRUE(state.ScriptableObjectDisable());
         DestroyImmediate(&state);
     },
     {"C.Awake", "C.OnEnable", "frame", "C.OnDisable", "C.OnDisable", "C.OnDestroy"}},
    {"SharedPersistentStateMachineBehaviour",
     []
     {
         MonoBehaviour& state = NewScriptableObject("Sh", ClassOf<SharedMachineState>(), true);
         EXPECT_TRUE(state.ScriptableObjectDisable());
         DestroyImmediate(&state);
     },
     {"Sh.Awake", "Sh.OnEnable", "Sh.OnDisable", "Sh.OnDisable", "Sh.OnDestroy"}},
    // Within one execution order, objects are called in the order they registered, from the next pass.
    {"RegistrationOrder",
     []
     {
         GameObject& a = NewGameObject("A");
         GameObject& b = NewGameObject("B");
         AddScript(b, ClassOf<Recorder>());
         AddScript(a, ClassOf<Recorder>());
         RunFrames(1);
         DestroyImmediate(&a);
         DestroyImmediate(&b);
     },
     {"B.Awake", "B.OnEnable", "A.Awake", "A.OnEnable", "frame", "B.Start", "A.Start", "B.Update", "A.Update",
      "B.LateUpdate", "A.LateUpdate", "A.OnDisable", "A.OnDestroy", "B.OnDisable", "B.OnDestroy"}},
};

class ScriptLifecycle : public testing::TestWithParam<Scenario>
{
};
} // namespace

TEST_P(ScriptLifecycle, MessagesComeInTheEngineOrder)
{
    TakeEvents();
    GetParam().run();
    EXPECT_EQ(TakeEvents(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ScriptLifecycle, testing::ValuesIn(kScenarios),
                         [](const testing::TestParamInfo<Scenario>& info)
                         { return std::string(info.param.name); });

TEST(ScriptLifecycle, ASecondDestructionWhileDestroyingIsRefused)
{
    TakeEvents();
    LogCapture log;
    GameObject& a = NewGameObject("A");
    MonoBehaviour* script = AddScript(a, ClassOf<DestroysItselfAgain>());
    DestroyImmediate(script);
    EXPECT_EQ(TakeEvents(), (Events{"A.Awake", "A.OnDestroy"}));
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(
        log.Entries()[0].message,
        "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or "
        "OnDestroy.");
    EXPECT_EQ(a.GetComponentCount(), 1);

    // The component's own guard, for a destruction that reaches it past the object rules.
    MonoBehaviour* second = AddScript(a, ClassOf<Recorder>());
    second->WillDestroyGameObject();
    second->WillDestroyGameObject();
    ASSERT_EQ(log.Entries().size(), 2u);
    EXPECT_EQ(
        log.Entries()[1].message,
        "DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour");
    DestroyImmediate(&a);
    TakeEvents();
}

// With the fatal setting on, as the player has it, an exception escaping Awake ends the process inside
// the call.
TEST(ScriptLifecycleDeathTest, AnAwakeExceptionEndsThePlayer)
{
    GameObject& a = NewGameObject("A");
    EXPECT_DEATH(
        {
            Scripting::OverrideFatalScriptExceptions(true);
            AddScript(a, ClassOf<ThrowingAwake>());
        },
        "");
    DestroyImmediate(&a);
    TakeEvents();
}

// With the immediate-mode GUI module a script with OnGUI joins the module's list at each registration
// and leaves it when disabled; the console says nothing about a stripped module.
TEST(ScriptLifecycle, OnGUIScriptsJoinTheGUIModule)
{
    const std::string line = "OnGUI function detected on MonoBehaviour, but not called, because IMGUI module is "
                             "stripped.\n";
    fstest::ConsoleCapture console;
    TakeEvents();
    GameObject& a = NewGameObject("A");
    MonoBehaviour* script = AddScript(a, ClassOf<DrawsGUI>());
    EXPECT_TRUE(script->GetOnGUINode().IsInList());
    script->SetEnabled(false);
    EXPECT_FALSE(script->GetOnGUINode().IsInList());
    script->SetEnabled(true);
    EXPECT_TRUE(script->GetOnGUINode().IsInList());
    // A frame lays the GUI out and repaints it.
    RunFrames(1);
    EXPECT_EQ(console.Count(line), 0);
    DestroyImmediate(&a);
    EXPECT_EQ(TakeEvents(), (Events{"frame", "A.OnGUI", "A.OnGUI"}));
}

// Shutdown destroys the scene first, then gives scriptable objects their OnDisable before they go, as
// unloading does; the asset's own copy of a state-machine behaviour stays asleep.
TEST(ScriptLifecycle, ShutdownDisablesScriptableObjectsBeforeDestroyingThem)
{
    if (RunCaseInOwnProcess())
        return;
    GameObject& a = NewGameObject("A");
    AddScript(a, ClassOf<Recorder>());
    NewScriptableObject("S", ClassOf<RecordedAsset>());
    NewScriptableObject("P", ClassOf<MachineState>(), true);
    NewScriptableObject("C", ClassOf<MachineState>());
    TakeEvents();
    ShutDownEngine();
    Events ours;
    for (const std::string& event : TakeEvents())
    {
        if (event.rfind("A.", 0) == 0 || event.rfind("S.", 0) == 0 || event.rfind("P.", 0) == 0 ||
            event.rfind("C.", 0) == 0)
            ours.push_back(event);
    }
    // The scriptable objects go in the order of the live-object table, which is no creation order.
    ASSERT_EQ(ours.size(), 4u);
    std::sort(ours.begin() + 2, ours.end());
    EXPECT_EQ(ours, (Events{"A.OnDisable", "A.OnDestroy", "C.OnDisable", "S.OnDisable"}));
}