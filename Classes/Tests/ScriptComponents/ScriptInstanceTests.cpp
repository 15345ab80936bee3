/*
 * Checks how a script component gets, keeps and loses its managed instance: bound through a script
 * asset or directly by class, added by managed type, cloned, refused with a message, and collected
 * once its component is gone. Fixture tests work on a fresh game object "A" with an emptied event
 * log, so they can compare whole event lists. Log captures are opened just before the step under
 * test, to keep earlier messages out. The unloading test stands apart from the fixture and holds
 * its objects by instance ID and weak handle.
 */
#include "Classes/Tests/ScriptComponents/ScriptComponentTestEngine.h"
#include "Classes/Tests/ScriptComponents/ScriptComponentTestScripts.h"
#include "Platform/Brenic/Handles.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/Behaviours/GameObjectCreation.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Mono/ScriptingManager/ScriptingClassLookup.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/SceneGraph/Cloning/CloneObject.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/Serialization/Unloading/GarbageCollector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace ScriptTests;
using brenic::ClassOf;

namespace
{
typedef std::vector<std::string> Events;

// A script asset as the data would hold it, naming a class of the test assembly.
MonoScript& NewScriptAsset(const char* namespaze, const char* className)
{
    // Built in the order create, defaults, Init, PostLoad. The class name is not checked here: an
    // asset naming "NoSuchClass" is returned like any other, and the failure shows when a
    // component binds it. The caller destroys the asset.
    MonoScript* script = static_cast<MonoScript*>(
        Object::CreateObjectOfType(MonoScript::GetClassTypeRecord(), 0, kMemBaseObject));
    script->ResetDefaults();
    script->Init(core::string(), core::string(className), core::string(namespaze),
                 core::string("ScriptComponentTests.dll"), false);
    script->PostLoad(kPostLoadCloned);
    return *script;
}

// Attaches the component with no script bound, so that a test can make the binding itself and
// catch its messages.
MonoBehaviour& NewBareScriptComponent(GameObject& gameObject)
{
    return *static_cast<MonoBehaviour*>(
        AttachComponentDirect(gameObject, MonoBehaviour::GetClassTypeRecord()));
}

std::vector<std::string> Messages(const LogCapture& log)
{
    std::vector<std::string> messages;
    for (const LogCapture::Entry& entry : log.Entries())
        messages.push_back(entry.message);
    return messages;
}

class ScriptInstance : public testing::Test
{
protected:
    // The member below is initialised before SetUp runs, so this drops whatever was logged up to
    // then, leftovers of earlier tests included.
    void SetUp() override { TakeEvents(); }
    void TearDown() override
    {
        // Destruction can log OnDisable and OnDestroy, so the events are dropped after it, not
        // before.
        DestroyImmediate(&a);
        TakeEvents();
    }
    GameObject& a = NewGameObject("A");
};
} // namespace

TEST_F(ScriptInstance, BindingTheSameScriptAgainOnlyChecksForAMissingScript)
{
    MonoBehaviour* script = AddScript(a, ClassOf<Recorder>());
    const ScriptingObjectPtr instance = script->GetInstance();
    // Components without a script asset report ID 0, so a nonzero ID shows that the call below
    // binds a real script again.
    ASSERT_NE(script->GetScriptInstanceID(), 0);
    LogCapture log;
    script->SetScript(script->GetScriptInstanceID());
    EXPECT_EQ(script->GetInstance(), instance);
    // One Awake and one OnEnable in total: both come from the first binding, and the second adds
    // none.
    EXPECT_EQ(TakeEvents(), (Events{"A.Awake", "A.OnEnable"}));
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(script->GetClassDisplayName(), "ScriptTests.Recorder");
    EXPECT_EQ(script->GetScriptClassName(), "Recorder");
}

TEST_F(ScriptInstance, AnAbstractScriptIsReportedByItsQualifiedNameAndGetsNoInstance)
{
    MonoScript& asset = NewScriptAsset("ScriptTests", "AbstractScript");
    MonoBehaviour& script = NewBareScriptComponent(a);
    LogCapture log;
    script.SetScript(asset.GetInstanceID());
    EXPECT_EQ(Messages(log),
              (Events{"The class named 'ScriptTests.AbstractScript' is abstract. The script class "
                      "can't be abstract!"}));
    EXPECT_EQ(log.Entries()[0].mode, 0x200);
    EXPECT_EQ(log.Entries()[0].instanceID, script.GetInstanceID());
    EXPECT_EQ(script.GetInstance(), nullptr);
    EXPECT_EQ(script.GetScriptType(), -4);
    // The frame marker standing alone shows that the component's Update, which would be recorded,
    // was not called.
    RunFrames(1);
    EXPECT_EQ(TakeEvents(), (Events{"frame"}));

    // Asked by class, the asset is refused for its abstract class and the class itself is bound.
    MonoBehaviour& byClass = NewBareScriptComponent(a);
    byClass.SetScriptFromClass(ClassOf<AbstractScript>());
    // The capture is still the one opened above, so entry 0 is the first component's message and
    // entry 1 belongs to this one.
    EXPECT_EQ(Messages(log)[1], "Can not create instance of abstract class 'AbstractScript'.");
    EXPECT_EQ(byClass.GetScriptInstanceID(), 0);
    DestroyImmediate(&asset);
}

TEST_F(ScriptInstance, AMissingScriptReadAgainWarnsWithItsGameObject)
{
    MonoScript& asset = NewScriptAsset("ScriptTests", "NoSuchClass");
    // Copied out because the asset is destroyed before the ID is used again.
    const int32_t assetID = asset.GetInstanceID();
    MonoBehaviour& script = NewBareScriptComponent(a);
    LogCapture log;
    // The asset exists here but its class cannot be found. The second call uses the same ID after
    // the asset is gone, and that path names the game object in its warning.
    script.SetScript(assetID);
    DestroyImmediate(&asset);
    script.SetScript(assetID);
    EXPECT_EQ(Messages(log),
              (Events{"The referenced script on this Behaviour is missing!",
                      "The referenced script on this Behaviour (Game Object 'A') is missing!"}));
    EXPECT_EQ(script.GetInstance(), nullptr);
}

TEST_F(ScriptInstance, AComponentRefusesAScriptableObjectScript)
{
    MonoScript& asset = NewScriptAsset("ScriptTests", "RecordedAsset");
    MonoBehaviour& script = NewBareScriptComponent(a);
    LogCapture log;
    script.SetScript(asset.GetInstanceID());
    // The refusal clears the script reference as well as leaving no instance, although the asset
    // itself exists.
    EXPECT_EQ(script.GetScriptInstanceID(), 0);
    EXPECT_EQ(script.GetInstance(), nullptr);
    EXPECT_EQ(Messages(log), (Events{"The referenced script on this Behaviour is missing!"}));
    DestroyImmediate(&asset);
}

TEST_F(ScriptInstance, BindingAClassWithoutScriptAssetKeepsNoScript)
{
    MonoBehaviour& script = NewBareScriptComponent(a);
    // No asset is involved, so the ID stays 0, yet an instance is made. Its class has an Update,
    // and the component joins the update list.
    script.SetScriptFromClass(ClassOf<GlobalScript>());
    EXPECT_EQ(script.GetScriptInstanceID(), 0);
    ASSERT_NE(script.GetInstance(), nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(script.GetInstance()), ClassOf<GlobalScript>());
    // A class of the global namespace has no leading dot.
    EXPECT_EQ(script.GetClassDisplayName(), "GlobalScript");
    EXPECT_TRUE(script.GetUpdateNode().IsInList());
}

// Reset is an editing aid: a component added while the world is stopped hears it once; while the world
// runs, never.
TEST_F(ScriptInstance, ResetIsSentOnlyWhileTheWorldIsStopped)
{
    AddScript(a, ClassOf<Resettable>());
    EXPECT_EQ(TakeEvents(), Events{"A.Awake"});
    // The flag is off for the one add and back on before anything is checked, so a failed
    // expectation cannot leave the world stopped for later tests.
    SetPlayModeActive(false);
    AddScript(a, ClassOf<Resettable>());
    SetPlayModeActive(true);
    Events events = TakeEvents();
    // Sorting leaves the order of Awake and Reset open. The test fixes that each arrives once.
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (Events{"A.Awake", "A.Reset"}));
}

TEST_F(ScriptInstance, AClonedScriptComponentGetsItsOwnInstanceOfTheSameScript)
{
    MonoBehaviour* script = AddScript(a, ClassOf<Recorder>());
    GameObject* clone = static_cast<GameObject*>(CloneSingle(a));
    ASSERT_NE(clone, nullptr);
    MonoBehaviour* copy = clone->QueryComponent<MonoBehaviour>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetScriptInstanceID(), script->GetScriptInstanceID());
    EXPECT_NE(copy->GetInstance(), script->GetInstance());
    // The wrapper has to lead back to the copy. A pointer carried over from the source would send
    // the copy's calls to the wrong component.
    EXPECT_EQ(Scripting::GetCachedNativePointer(copy->GetInstance()), copy);
    EXPECT_EQ(TakeEvents(), (Events{"A.Awake", "A.OnEnable", "A(Clone).Awake", "A(Clone).OnEnable"}));
    // The fixture destroys just "A", so the clone is removed here. TearDown drops the messages
    // this logs.
    DestroyImmediate(clone);
}

TEST_F(ScriptInstance, AddingAScriptClassMakesItsScriptAssetOnceAndReusesIt)
{
    ScriptingManager& manager = *GetScriptingManagerPtr();
    // Another test in the same process may have made this asset already. If the manager held 5
    // scripts without it, both counts below must be 6; if it was among the 5, they stay 5.
    const bool hadAsset = manager.FindScriptByClass(ClassOf<StartOnly>()) != nullptr;
    const size_t before = manager.GetScripts().size();
    MonoBehaviour* first = AddScript(a, ClassOf<StartOnly>());
    ASSERT_NE(first, nullptr);
    MonoScript* asset = manager.FindScriptByClass(ClassOf<StartOnly>());
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(first->GetScriptInstanceID(), asset->GetInstanceID());
    EXPECT_EQ(asset->GetScriptClassName(), "StartOnly");
    EXPECT_EQ(asset->GetNameSpace(), "ScriptTests");
    EXPECT_EQ(asset->GetAssemblyName(), "ScriptComponentTests.dll");
    EXPECT_EQ(manager.GetScripts().size(), before + (hadAsset ? 0 : 1));

    GameObject& b = NewGameObject("B");
    MonoBehaviour* second = AddScript(b, ClassOf<StartOnly>());
    ASSERT_NE(second, nullptr);
    // A second game object gets the same asset, and the script count checked next must not grow
    // again.
    EXPECT_EQ(second->GetScriptInstanceID(), asset->GetInstanceID());
    EXPECT_EQ(manager.GetScripts().size(), before + (hadAsset ? 0 : 1));
    DestroyImmediate(&b);
}

TEST_F(ScriptInstance, AddingByManagedTypeRefusesWhatIsNoComponent)
{
    struct Case
    {
        const char* name;
        ScriptingObjectPtr type;
        const char* message;
        int mode;
    };
    // The last case relies on the Transform that "A" already has from its creation.
    const Case cases[] = {
        {"no type", nullptr, "AddComponent asking for invalid type", 0x200},
        {"MonoBehaviour itself",
         ScriptingClassGetSystemTypeObject(Scripting::FindEngineClass("MonoBehaviour")),
         "AddComponent with MonoBehaviour is not allowed. Create a class that derives from MonoBehaviour and "
         "add "
         "it instead.",
         0x1},
        {"neither", ScriptingClassGetSystemTypeObject(ClassOf<PlainData>()),
         "AddComponent asking for \"PlainData\" which is not a Plimo engine type.", 0x200},
        {"a second transform", ScriptingClassGetSystemTypeObject(Scripting::FindEngineClass("Transform")),
         "Can't add component 'Transform' to A because such a component is already added to the game object!",
         0x4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A capture for each case, so the single entry expected below belongs to that case alone.
        LogCapture log;
        EXPECT_EQ(Scripting::AddComponentOfManagedType(a, c.type), nullptr);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].message, c.message);
        EXPECT_EQ(log.Entries()[0].mode, c.mode);
        EXPECT_EQ(log.Entries()[0].instanceID, a.GetInstanceID());
    }
    // The one component is the Transform: a refused add leaves nothing behind.
    EXPECT_EQ(a.GetComponentCount(), 1);
}

TEST(GameObjectCreation, ANullNameMakesANewGameObjectWithATransform)
{
    // Null is a valid name here and is replaced by the default one.
    GameObject& made = Scripting::CreateGameObject(nullptr);
    EXPECT_STREQ(made.GetName(), "New Game Object");
    ASSERT_EQ(made.GetComponentCount(), 1);
    EXPECT_STREQ(made.GetComponentAtIndex(0).GetClassName(), "Transform");
    EXPECT_TRUE(made.IsActive());
    DestroyImmediate(&made);
}

namespace
{
// Large enough to tell a stray survivor from a real leak: the limit below is 16, so one or two
// kept by chance pass, while instances that all outlive their components would count 32.
constexpr int kUnloadObjects = 32;

// Made in a frame of their own and known to the test only by instance IDs and weak handles, so that no
// stack word of the test keeps an instance.
__attribute__((noinline)) void AddHandledScripts(std::vector<int32_t>& gameObjects,
                                                 std::vector<uint32_t>& handles)
{
    // The ID and the handle are pushed together, so index i in both lists means the same object. A
    // weak handle does not keep its target alive, and the raw pointers go away with this frame.
    for (int i = 0; i < kUnloadObjects; ++i)
    {
        GameObject& gameObject = NewGameObject("U");
        MonoBehaviour* script = AddScript(gameObject, ClassOf<Recorder>());
        gameObjects.push_back(gameObject.GetInstanceID());
        handles.push_back(brenic::NewWeakHandle(script->GetInstance()));
    }
}

// Clears the stack below the caller, where dead frames may still hold object addresses.
__attribute__((noinline)) void CollectClean()
{
    volatile char scratch[16384];
    std::memset(const_cast<char*>(scratch), 0, sizeof scratch);
    brenic::Collect();
}

int CountAlive(const std::vector<uint32_t>& handles)
{
    // A weak handle gives null once its target has been collected.
    int alive = 0;
    for (uint32_t handle : handles)
        alive += brenic::GetHandleTarget(handle) != nullptr ? 1 : 0;
    return alive;
}
} // namespace

TEST(ScriptInstanceUnloading, TheInstanceLivesWithItsComponentAndGoesAfterIt)
{
    std::vector<int32_t> gameObjects;
    std::vector<uint32_t> handles;
    AddHandledScripts(gameObjects, handles);
    // Reached through the ID in one expression, so no local of the test holds a pointer to the
    // object.
    const int32_t assetID = static_cast<GameObject*>(Object::IDToPointer(gameObjects[0]))
                                ->QueryComponent<MonoBehaviour>()
                                ->GetScriptInstanceID();
    // First round, with the components alive: neither the unload nor the collection may take an
    // instance, so all 32 handles must still have a target.
    UnloadUnusedAssetsImmediate(true);
    CollectClean();
    EXPECT_EQ(CountAlive(handles), kUnloadObjects);
    // The components keep their script asset too.
    EXPECT_NE(Object::FindInstanceIDInMap(assetID), nullptr);
    for (int i = 0; i < kUnloadObjects; ++i)
    {
        // Being alive is not enough: each instance must still point to the component it was made
        // for.
        MonoBehaviour* script =
            static_cast<GameObject*>(Object::IDToPointer(gameObjects[i]))->QueryComponent<MonoBehaviour>();
        EXPECT_EQ(Scripting::GetCachedNativePointer(
                      static_cast<ScriptingObjectPtr>(brenic::GetHandleTarget(handles[i]))),
                  script);
    }

    // Second round. The components keep the instances alive, so they have to go before the unload
    // and the collections can release anything.
    for (int32_t id : gameObjects)
        DestroyImmediate(Object::IDToPointer(id));
    UnloadUnusedAssetsImmediate(true);
    CollectClean();
    CollectClean();
    // The collector is conservative: a stray word may keep one or two alive, never most.
    EXPECT_LT(CountAlive(handles), kUnloadObjects / 2);
    // The handles outlast their targets and have to be freed whether or not the instance was
    // collected.
    for (uint32_t handle : handles)
        brenic::FreeHandle(handle);
    TakeEvents();
}
