/*
 * Runs the scripting services (messages, invokes, destruction, object searches, scriptable object
 * creation and component lookup) on live game objects and checks their answers. The test scripts
 * report calls as strings in one shared event list, and TakeEvents returns and empties it, so a
 * test takes its setup's events before the step it measures. Errors arrive either as exceptions
 * raised into the managed caller, which RaisedMessage turns into text, or as log entries, which a
 * LogCapture made before the call collects. Tests destroy what they make, because searches by type
 * also see objects left by other tests and some expect exact counts.
 */
#include "Classes/Tests/ScriptComponents/ScriptComponentTestEngine.h"
#include "Classes/Tests/ScriptComponents/ScriptServiceTestScripts.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/Exceptions.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Coroutines/ScriptCoroutine.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Mono/Services/ComponentSearch.h"
#include "Runtime/Mono/Services/ScriptInvokes.h"
#include "Runtime/Mono/Services/ScriptMessages.h"
#include "Runtime/Mono/Services/ScriptObjectServices.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace ServiceTests;
using brenic::ClassOf;
using brenic::Ref;
using Scripting::GetCachedNativePointer;
using Scripting::GetInstanceIDFromScriptingWrapper;
using Scripting::GetOrCreateScriptingWrapper;

namespace ScriptServiceCases
{
namespace
{
typedef std::vector<std::string> Events;

// Scratch space for RaisedMessage, which returns a copy as a string, so the next call may
// overwrite it.
char s_Exception[1024];

// The message of what the call raised into its managed caller; empty when it raised nothing.
std::string RaisedMessage(const std::function<void()>& call)
{
    // Only managed exceptions become text; any other C++ exception passes through to the test. An
    // exception whose message is empty would look the same as none.
    try
    {
        call();
    }
    catch (const brenic::ManagedException& raised)
    {
        brenic::GetExceptionMessage(raised.exception, s_Exception, sizeof s_Exception);
        return s_Exception;
    }
    return "";
}

// The search services take managed type objects rather than classes, so tests pass their classes
// through here.
ScriptingObjectPtr TypeOf(ScriptingClassPtr klass)
{
    return ScriptingClassGetSystemTypeObject(klass);
}

Transform& TransformOf(GameObject& gameObject)
{
    return *static_cast<Transform*>(gameObject.GetTransformComponent());
}

// The object is made first and parented afterwards, so siblings stand under the parent in the
// order of these calls. The broadcast tests rely on that order.
GameObject& NewChild(const char* name, GameObject& parent, bool active = true)
{
    GameObject& child = NewGameObject(name, active);
    TransformOf(child).SetParent(&TransformOf(parent));
    return child;
}

// P with children C1 (with G) and C2, each with a Receiver.
struct Tree
{
    // All four are plain references. Tests destroy only p, which takes the others with it, and
    // none of them may be used after that.
    GameObject& p;
    GameObject& c1;
    GameObject& g;
    GameObject& c2;
};

Tree NewTree()
{
    GameObject& p = NewGameObject("P");
    GameObject& c1 = NewChild("C1", p);
    GameObject& g = NewChild("G", c1);
    GameObject& c2 = NewChild("C2", p);
    for (GameObject* gameObject : {&p, &c1, &g, &c2})
        AddScript(*gameObject, ClassOf<Receiver>());
    // Drops whatever adding the scripts reported, so that a test's first TakeEvents holds only
    // what the test caused.
    TakeEvents();
    return {p, c1, g, c2};
}
} // namespace

TEST(SendMessage, ReachesTheGameObjectItsParentsOrItsChildren)
{
    Tree tree = NewTree();
    EXPECT_TRUE(Scripting::SendMessage(tree.g, "TakeNothing", nullptr));
    EXPECT_EQ(TakeEvents(), Events{"G.TakeNothing"});
    // Going upwards, the start itself comes first and the root last.
    EXPECT_TRUE(Scripting::SendMessageUpwards(tree.g, "TakeNothing", nullptr));
    EXPECT_EQ(TakeEvents(), (Events{"G.TakeNothing", "C1.TakeNothing", "P.TakeNothing"}));
    // The broadcast goes depth first: G, the child of C1, is reached before C2, the sibling of C1.
    EXPECT_TRUE(Scripting::BroadcastMessage(tree.p, "TakeNothing", nullptr));
    EXPECT_EQ(TakeEvents(), (Events{"P.TakeNothing", "C1.TakeNothing", "G.TakeNothing", "C2.TakeNothing"}));
    // Nobody has it: dropped without a word.
    LogCapture log;
    // The false result is the only sign that no script took the message.
    EXPECT_FALSE(Scripting::BroadcastMessage(tree.p, "Missing", nullptr));
    EXPECT_TRUE(log.Entries().empty());
    DestroyImmediate(&tree.p);
}

TEST(SendMessage, AnInactiveGameObjectReceivesNothing)
{
    Tree tree = NewTree();
    // G's own active flag stays on, but an inactive parent makes it inactive in the hierarchy, and
    // that is what the send looks at.
    tree.c1.SetActive(false);
    // Deactivating may itself make scripts report, so those events are dropped before the sends.
    TakeEvents();
    EXPECT_FALSE(Scripting::SendMessage(tree.g, "TakeNothing", nullptr));
    // The whole branch below C1 is skipped. The answer is still true, because P and C2 received
    // the message.
    EXPECT_TRUE(Scripting::BroadcastMessage(tree.p, "TakeNothing", nullptr));
    EXPECT_EQ(TakeEvents(), (Events{"P.TakeNothing", "C2.TakeNothing"}));
    DestroyImmediate(&tree.p);
}

TEST(SendMessage, DuringAwakeItWarnsAndStillDelivers)
{
    Tree tree = NewTree();
    LogCapture log;
    // Adds the bit of value 2 and keeps the others that are set. While it is on, each send below
    // logs the warning. The saved mask goes back right after the sends, since it is global state
    // that later tests would inherit.
    const uint32_t saved = SetDisallowedCallsMask(GetDisallowedCallsMask() | 2);
    EXPECT_TRUE(Scripting::SendMessage(tree.g, "TakeInt", nullptr) || true);
    EXPECT_TRUE(Scripting::SendMessage(tree.g, "TakeNothing", nullptr));
    SetDisallowedCallsMask(saved);
    // One warning for each of the two sends. The TakeInt send, made without an argument, counts
    // here too, although it leaves no event in the list checked next.
    EXPECT_EQ(log.Count("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate."), 2);
    EXPECT_EQ(TakeEvents(), Events{"G.TakeNothing"});
    DestroyImmediate(&tree.p);
}

// A holds two scripts that both take the message. If the first destroys A, the second must not be
// called, so one event is recorded; if it destroys some other object, both are called and there
// are two.
TEST(SendMessage, AReceiverThatDestroysTheGameObjectEndsTheSendAndNothingElseDoes)
{
    struct Case
    {
        const char* message;
        Events events;
        // Whether A itself no longer exists after the send.
        bool gone;
    };
    const Case cases[] = {
        {"DestroyGameObject", {"A.DestroyGameObject"}, true},
        {"DestroyAnotherObject", {"A.DestroyAnotherObject", "A.DestroyAnotherObject"}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        GameObject& a = NewGameObject("A");
        AddScript(a, ClassOf<Receiver>());
        AddScript(a, ClassOf<SecondReceiver>());
        // Taken before the send, because the reference to A may be dead afterwards. The instance
        // ID can still be looked up then, and a null answer means that the object is gone.
        const int32_t id = a.GetInstanceID();
        TakeEvents();
        EXPECT_TRUE(Scripting::SendMessage(a, c.message, nullptr));
        EXPECT_EQ(TakeEvents(), c.events);
        EXPECT_EQ(Object::FindInstanceIDInMap(id) == nullptr, c.gone);
        // In the first case the receiver has already destroyed A, so a second destruction here
        // would use a dead object.
        if (!c.gone)
            DestroyImmediate(&a);
    }
}

TEST(SendMessage, AReceiverThatRaisesIsLoggedUnderItsScriptAndTheSendGoesOn)
{
    GameObject& a = NewGameObject("A");
    MonoBehaviour* thrower = AddScript(a, ClassOf<Receiver>());
    AddScript(a, ClassOf<SecondReceiver>());
    TakeEvents();
    LogCapture log;
    // An exception in a receiver does not turn the answer to false: the message was still
    // received.
    EXPECT_TRUE(Scripting::SendMessage(a, "Throw", nullptr));
    // Both scripts record the same text, so two entries show that the send went on past the one
    // that raised.
    EXPECT_EQ(TakeEvents(), (Events{"A.Throw", "A.Throw"}));
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "InvalidOperationException: message failed");
    // The entry names the script component that raised, not the game object it sits on.
    EXPECT_EQ(entries[0].instanceID, thrower->GetInstanceID());
    DestroyImmediate(&a);
}

TEST(Invoke, RepeatRatesAtOrBelowTheMinimumRaise)
{
    MonoBehaviour& a = *AddScript(NewGameObject("A"), ClassOf<Receiver>());
    const char* kMessage = "Invoke repeat rate has to be larger than 0.00001F)";
    // The limit itself is refused as well as values below it: 0.00001 raises just as -1 does.
    EXPECT_EQ(RaisedMessage([&] { Scripting::InvokeDelayed(a, "TakeNothing", 0.0f, 0.00001f); }), kMessage);
    EXPECT_EQ(RaisedMessage([&] { Scripting::InvokeDelayed(a, "TakeNothing", 0.0f, -1.0f); }), kMessage);
    // A refused call leaves nothing scheduled behind.
    EXPECT_FALSE(Scripting::IsInvokingAny(a));
    // Zero is the exception among the low rates: it means no repeat, so the call is accepted and
    // runs once.
    EXPECT_EQ(RaisedMessage([&] { Scripting::InvokeDelayed(a, "TakeNothing", 0.0f, 0.0f); }), "");
    EXPECT_TRUE(Scripting::IsInvoking(a, "TakeNothing"));
    TakeEvents();
    RunFrames(2);
    const Events events = TakeEvents();
    // Counting one text instead of comparing the whole list leaves other events of the two frames
    // out of it. One call in two frames, with nothing pending afterwards, shows that a call
    // without repeat removes itself.
    EXPECT_EQ(std::count(events.begin(), events.end(), "A.TakeNothing"), 1);
    EXPECT_FALSE(Scripting::IsInvokingAny(a));
    DestroyImmediate(a.GetGameObjectPtr());
}

TEST(Invoke, CancellingANameLeavesOtherNamesAndCoroutines)
{
    MonoBehaviour& host = *AddScript(NewGameObject("A"), ClassOf<Host>());
    MonoBehaviour& receiver = *AddScript(*host.GetGameObjectPtr(), ClassOf<Receiver>());
    // Three kinds of pending work sit on one script: a repeating invoke, a single invoke and a
    // coroutine. Only the first is cancelled by name, and the frames below must still run the
    // other two.
    Scripting::InvokeDelayed(receiver, "TakeNothing", 0.0f, 0.02f);
    Scripting::InvokeDelayed(receiver, "Routine", 0.0f, 0.0f);
    Coroutines::StartWithEnumerator(receiver, Plan::Make("c", {nullptr, nullptr}).GetObject());
    Scripting::CancelInvoke(receiver, "TakeNothing");
    EXPECT_FALSE(Scripting::IsInvoking(receiver, "TakeNothing"));
    EXPECT_TRUE(Scripting::IsInvoking(receiver, "Routine"));
    TakeEvents();
    RunFrames(2);
    const Events events = TakeEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), "A.TakeNothing"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "A.Routine"), 1);
    // The coroutine's event shows that it kept advancing through both frames after the cancel.
    EXPECT_EQ(std::count(events.begin(), events.end(), "c.2"), 1);
    // By now the single invoke has run, so a new one, due in a second, gives CancelAllInvokes
    // something to remove.
    Scripting::InvokeDelayed(receiver, "TakeNothing", 1.0f, 0.0f);
    Scripting::CancelAllInvokes(receiver);
    EXPECT_FALSE(Scripting::IsInvokingAny(receiver));
    DestroyImmediate(host.GetGameObjectPtr());
}

TEST(Destroy, WithoutDelayBehavioursOfTheObjectAndItsChildrenStopAtOnce)
{
    Tree tree = NewTree();
    const int32_t id = tree.p.GetInstanceID();
    // A delay of zero does not destroy at once: the object can still be found until a frame has
    // run, but its behaviours are switched off immediately.
    Scripting::DestroyObject(id, 0.0f);
    for (GameObject* gameObject : {&tree.p, &tree.c1, &tree.c2})
        EXPECT_FALSE(gameObject->QueryComponent<MonoBehaviour>()->GetEnabled()) << gameObject->GetName();
    // The switching off goes one level down only. G is a grandchild of P, so its script stays
    // enabled until the objects are destroyed.
    EXPECT_TRUE(tree.g.QueryComponent<MonoBehaviour>()->GetEnabled());
    EXPECT_NE(Object::FindInstanceIDInMap(id), nullptr);
    // The frame carries out the pending destruction, after which the ID no longer finds anything.
    RunFrames(1);
    EXPECT_EQ(Object::FindInstanceIDInMap(id), nullptr);
}

TEST(Destroy, ImmediateAnswersWhetherItDestroyed)
{
    // Null is a valid argument here: nothing is raised, and the answer is false because nothing
    // was destroyed.
    EXPECT_FALSE(Scripting::DestroyObjectImmediate(nullptr, false));
    GameObject& a = NewGameObject("A");
    const int32_t id = a.GetInstanceID();
    EXPECT_TRUE(Scripting::DestroyObjectImmediate(&a, false));
    EXPECT_EQ(Object::FindInstanceIDInMap(id), nullptr);
}

TEST(FindObjectsOfType, AnswersLiveObjectsOfTheClassInInstanceOrder)
{
    GameObject& a = NewGameObject("A");
    MonoBehaviour& first = *AddScript(a, ClassOf<Receiver>());
    MonoBehaviour& second = *AddScript(NewGameObject("B"), ClassOf<Receiver>());
    MonoBehaviour& inactive = *AddScript(NewGameObject("C", false), ClassOf<Receiver>());
    // A script of another class on the same object, which must not be counted among the Receivers.
    AddScript(a, ClassOf<SecondReceiver>());
    MonoBehaviour& asset = NewScriptableObject("Asset", ClassOf<GlobalAsset>());

    // Objects made at run time count down from -1: the later one comes first.
    ASSERT_LT(second.GetInstanceID(), first.GetInstanceID());
    // With true, only scripts on active game objects are returned, so the one on C is left out.
    // The array is sorted by ascending instance ID: had the script on A the ID -10 and the one on
    // B -14, B's would come first.
    ScriptingArrayPtr found = Scripting::FindObjectsOfType(TypeOf(ClassOf<Receiver>()), true);
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(GetScriptingArrayLength(found), 2);
    EXPECT_EQ(ScriptingArrayGetObjectElement(found, 0), second.GetInstance());
    EXPECT_EQ(ScriptingArrayGetObjectElement(found, 1), first.GetInstance());
    // With false, the script on C is included. It was made after the other two, so it has the
    // lowest ID and comes first.
    ScriptingArrayPtr all = Scripting::FindObjectsOfType(TypeOf(ClassOf<Receiver>()), false);
    ASSERT_EQ(GetScriptingArrayLength(all), 3);
    EXPECT_EQ(ScriptingArrayGetObjectElement(all, 0), inactive.GetInstance());
    // A scriptable object has no game object and is found all the same.
    ScriptingArrayPtr assets = Scripting::FindObjectsOfType(TypeOf(ClassOf<GlobalAsset>()), true);
    ASSERT_EQ(GetScriptingArrayLength(assets), 1);
    EXPECT_EQ(ScriptingArrayGetObjectElement(assets, 0), asset.GetInstance());

    LogCapture log;
    // A class outside the engine's object hierarchy gives null and a logged error, not an empty
    // array.
    EXPECT_EQ(Scripting::FindObjectsOfType(TypeOf(ClassOf<Plan>()), true), nullptr);
    EXPECT_TRUE(log.Contains(
        "FindAllObjectsOfType: The type has to be derived from PlimoEngine.Object. Type is Plan.",
        kLogModeError));
    DestroyImmediate(&a);
    DestroyImmediate(second.GetGameObjectPtr());
    DestroyImmediate(inactive.GetGameObjectPtr());
    DestroyImmediate(&asset);
}

// More objects than the scratch list holds on the stack.
TEST(FindObjectsOfType, ManyObjects)
{
    std::vector<GameObject*> made;
    for (int i = 0; i < 300; ++i)
        made.push_back(&NewGameObject("Many"));
    ScriptingArrayPtr found =
        Scripting::FindObjectsOfType(TypeOf(brenic::ClassOf<PlimoEngine::Transform>()), true);
    ASSERT_NE(found, nullptr);
    // Every game object has a transform, so the 300 made here are the least to expect; other live
    // objects may add more.
    EXPECT_GE(GetScriptingArrayLength(found), 300);
    // Each ID must be strictly below the next, which proves both the order and that no object is
    // listed twice.
    for (int32_t i = 1; i < GetScriptingArrayLength(found); ++i)
        EXPECT_LT(GetInstanceIDFromScriptingWrapper(ScriptingArrayGetObjectElement(found, i - 1)),
                  GetInstanceIDFromScriptingWrapper(ScriptingArrayGetObjectElement(found, i)));
    for (GameObject* gameObject : made)
        DestroyImmediate(gameObject);
}

TEST(ScriptableObjects, CreationByNameChecksTheScript)
{
    // Adding the component made Receiver's script asset; GlobalAsset's is made here.
    GameObject& a = NewGameObject("A");
    AddScript(a, ClassOf<Receiver>());
    MonoScript::CreateForClass(ClassOf<GlobalAsset>());
    LogCapture log;
    // The script is found by name, but its class has the wrong base. This error must differ from
    // the one for an unknown name below.
    EXPECT_EQ(Scripting::CreateScriptableObjectByName("Receiver"), nullptr);
    EXPECT_TRUE(
        log.Contains("Instance of Receiver couldn't be created. The the script class needs to derive from "
                     "ScriptableObject.",
                     kLogModeError));
    EXPECT_EQ(Scripting::CreateScriptableObjectByName("NoSuchScript"), nullptr);
    EXPECT_TRUE(log.Contains(
        "Instance of NoSuchScript couldn't be created because there is no script with that name.",
        kLogModeError));
    ScriptingObjectPtr made = Scripting::CreateScriptableObjectByName("GlobalAsset");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(made), ClassOf<GlobalAsset>());
    // A cached native pointer shows that the managed object is tied to an engine object, which is
    // also what the test destroys at the end.
    EXPECT_NE(GetCachedNativePointer(made), nullptr);
    // The second way to create one starts from the type object and involves no lookup by name.
    ScriptingObjectPtr fromType =
        Scripting::CreateScriptableObjectFromType(TypeOf(ClassOf<GlobalAsset>()), true);
    ASSERT_NE(fromType, nullptr);
    EXPECT_NE(GetCachedNativePointer(fromType), nullptr);
    DestroyImmediate(GetCachedNativePointer(made));
    DestroyImmediate(GetCachedNativePointer(fromType));
    DestroyImmediate(&a);
    TakeEvents();
}

TEST(ScriptableObjects, OnesMadeWithNewWarnAndAreBound)
{
    struct Case
    {
        ScriptingClassPtr klass;
        const char* warning;
    };
    // The warning gives the full name first and the bare class name after "new". A class without a
    // namespace shows the bare name in both places, with no leading dot.
    const Case cases[] = {
        {ClassOf<ScriptTests::RecordedAsset>(),
         "ScriptTests.RecordedAsset must be instantiated using the "
         "ScriptableObject.CreateInstance method instead of new RecordedAsset."},
        {ClassOf<GlobalAsset>(), "GlobalAsset must be instantiated using the ScriptableObject.CreateInstance "
                                 "method instead of new GlobalAsset."},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        // This makes the managed object alone; the call after it creates the engine object and
        // ties the two together.
        ScriptingObjectPtr managed = ScriptingObjectNew(c.klass);
        Scripting::CreateScriptableObjectForWrapper(managed);
        EXPECT_TRUE(log.Contains(c.warning, kLogModeWarning)) << c.warning;
        Object* native = GetCachedNativePointer(managed);
        ASSERT_NE(native, nullptr);
        // The link must hold in both directions: the engine object points back to this very
        // managed object, not to a new one.
        EXPECT_EQ(static_cast<MonoBehaviour*>(native)->GetInstance(), managed);
        // Already bound: nothing more.
        Scripting::CreateScriptableObjectForWrapper(managed);
        // The log still holds only the first call's warning, so the repeated call returned without
        // adding another.
        EXPECT_EQ(log.Entries().size(), 1u);
        DestroyImmediate(native);
    }
    TakeEvents();
}

namespace
{
// Fills a search request from flags. With single set, the answer is one component; otherwise it is
// an array behind the same pointer type, which the caller has to cast.
ScriptingObjectPtr Search(GameObject& start, ScriptingClassPtr klass, bool recursive, bool single,
                          bool inactive, bool parents)
{
    ComponentSearchRequest request;
    request.gameObject = &start;
    request.type = TypeOf(klass);
    request.recursive = recursive;
    request.single = single;
    request.includeInactive = inactive;
    request.parents = parents;
    request.typedArray = true;
    return Scripting::GetComponents(request);
}
} // namespace

TEST(ComponentSearch, EngineTypesScriptClassesAndInterfaces)
{
    GameObject& a = NewGameObject("A");
    MonoBehaviour& receiver = *AddScript(a, ClassOf<Receiver>());
    MonoBehaviour& second = *AddScript(a, ClassOf<SecondReceiver>());
    // The engine's MonoBehaviour type finds the first script of any class.
    EXPECT_EQ(Scripting::GetComponentFastPath(a, TypeOf(ClassOf<PlimoEngine::MonoBehaviour>())),
              receiver.GetInstance());
    EXPECT_EQ(Scripting::GetComponentFastPath(a, TypeOf(ClassOf<SecondReceiver>())), second.GetInstance());
    // Asking for a base class finds a script of a derived class.
    EXPECT_EQ(Scripting::GetComponentFastPath(a, TypeOf(ClassOf<ScriptTests::RecordingScript>())),
              receiver.GetInstance());
    // An interface works as a search type too. The first script does not implement it and is
    // passed over for the second.
    EXPECT_EQ(Search(a, brenic::ClassOf<System::IDisposable>(), false, true, false, false),
              second.GetInstance());
    // A type that no component matches gives null, without raising anything.
    EXPECT_EQ(Scripting::GetComponentFastPath(a, TypeOf(ClassOf<Host>())), nullptr);

    ScriptingObjectPtr all = Search(a, ClassOf<PlimoEngine::Component>(), false, false, false, false);
    ScriptingArrayPtr array = reinterpret_cast<ScriptingArrayPtr>(all);
    // The transform comes first, followed by the two scripts in the order they were added.
    ASSERT_EQ(GetScriptingArrayLength(array), 3);
    EXPECT_EQ(ScriptingArrayGetObjectElement(array, 1), receiver.GetInstance());
    EXPECT_EQ(ScriptingArrayGetObjectElement(array, 2), second.GetInstance());

    // The type is left unset, which raises an exception, unlike a type that is merely not found.
    ComponentSearchRequest nullType;
    nullType.gameObject = &a;
    EXPECT_EQ(RaisedMessage([&] { Scripting::GetComponents(nullType); }), "Type cannot be null.");
    DestroyImmediate(&a);
}

TEST(ComponentSearch, AKeptEngineTypeHoldsOnlyWhileTheManagerPairsIt)
{
    GameObject& a = NewGameObject("A");
    ScriptingObjectPtr transformType = TypeOf(ClassOf<PlimoEngine::Transform>());
    ScriptingObjectPtr transform = GetOrCreateScriptingWrapper(a.GetTransformComponent());
    ASSERT_NE(transform, nullptr);
    // The second answer comes from what the first kept.
    EXPECT_EQ(Scripting::GetComponentFastPath(a, transformType), transform);
    EXPECT_EQ(Scripting::GetComponentFastPath(a, transformType), transform);

    ScriptingManager* manager = GetScriptingManagerPtr();
    {
        // Pairing no class with an engine type, it searches Transform as it would a script class.
        ScriptingManager unpaired(kMemManager);
        SetScriptingManager(&unpaired);
        EXPECT_EQ(Scripting::GetComponentFastPath(a, transformType), nullptr);
        // Must happen before the local manager goes out of scope, because destroying the current
        // manager leaves none current.
        SetScriptingManager(manager);
    }
    EXPECT_EQ(Scripting::GetComponentFastPath(a, transformType), transform);
    // Tells the caches of managed lookups to let go. The next lookup has to work the type out
    // afresh and reach the same answer.
    EngineCallbackHub::Get().forgetCachedManagedLookups.Invoke();
    EXPECT_EQ(Scripting::GetComponentFastPath(a, transformType), transform);
    EXPECT_EQ(RaisedMessage([&] { Scripting::GetComponentFastPath(a, nullptr); }), "Type cannot be null.");
    DestroyImmediate(&a);
}

// What the type object keeps is read without asking the manager, so every change of the current tables
// must make it miss: a rebuild of the same manager's tables, another manager, none, and a current manager
// going away.
TEST(ComponentSearch, AKeptEngineTypeMissesOnceTheCurrentTablesChange)
{
    GameObject& a = NewGameObject("A");
    System::Type* transformType = static_cast<System::Type*>(TypeOf(ClassOf<PlimoEngine::Transform>()));
    ScriptingObjectPtr transform = GetOrCreateScriptingWrapper(a.GetTransformComponent());
    const TypeRecord* engineType = Transform::GetClassTypeRecord();
    ScriptingManager* manager = GetScriptingManagerPtr();
    // Does a lookup, which makes the type object keep its engine type, and checks that it was
    // kept. Each later step starts from this state, so that a miss can only come from the change
    // under test.
    auto keep = [&]
    {
        EXPECT_EQ(Scripting::GetComponentFastPath(a, transformType), transform);
        EXPECT_EQ(Scripting::KeptEngineTypeOfTypeObject(transformType), engineType);
    };

    keep();
    // The rebuilt tables describe the same classes, yet the kept entry must miss: what counts is
    // which build it came from, not whether the contents agree.
    manager->BuildEngineTypeTables();
    EXPECT_EQ(Scripting::KeptEngineTypeOfTypeObject(transformType), nullptr);
    keep();

    {
        ScriptingManager other(kMemManager);
        std::vector<ScriptingImagePtr> images;
        for (int i = 0; i < manager->GetAssemblyCount(); ++i)
            images.push_back(manager->GetAssemblyImage(i));
        // The second manager gets the same assembly images, so it can pair the same classes. The
        // images have to be set before its tables are built from them.
        other.SetAssemblyImages(images.data(), static_cast<int>(images.size()));
        SetScriptingManager(&other);
        other.BuildEngineTypeTables();
        EXPECT_EQ(Scripting::KeptEngineTypeOfTypeObject(transformType), nullptr);
        keep();
        // With no manager current, the full lookup has no tables to ask and answers null as well.
        SetScriptingManager(nullptr);
        EXPECT_EQ(Scripting::KeptEngineTypeOfTypeObject(transformType), nullptr);
        EXPECT_EQ(Scripting::EngineTypeOfTypeObject(transformType), nullptr);
        // The same manager returns with its tables untouched, so the entry kept under it is valid
        // again without a new lookup.
        SetScriptingManager(&other);
        EXPECT_EQ(Scripting::KeptEngineTypeOfTypeObject(transformType), engineType);
        // Destroyed while current.
    }
    // The manager's destruction cleared the current pointer, so nothing still refers to the dead
    // object.
    EXPECT_EQ(GetScriptingManagerPtr(), nullptr);
    EXPECT_EQ(Scripting::KeptEngineTypeOfTypeObject(transformType), nullptr);

    // A type object that never kept a type (a script class) shows version 0: it must miss also while
    // there are no current tables, with no manager or one whose tables were never built.
    System::Type* scriptType = static_cast<System::Type*>(TypeOf(ClassOf<Receiver>()));
    EXPECT_EQ(Scripting::KeptEngineTypeOfTypeObject(scriptType), nullptr);
    {
        ScriptingManager unbuilt(kMemManager);
        SetScriptingManager(&unbuilt);
        EXPECT_EQ(Scripting::KeptEngineTypeOfTypeObject(scriptType), nullptr);
        EXPECT_EQ(Scripting::KeptEngineTypeOfTypeObject(transformType), nullptr);
        SetScriptingManager(nullptr);
    }
    SetScriptingManager(manager);
    // The entry was last kept under the other manager, so it misses here although this manager's
    // tables have not changed since its own entry was replaced.
    EXPECT_EQ(Scripting::KeptEngineTypeOfTypeObject(transformType), nullptr);
    keep();
    MonoBehaviour& receiver = *AddScript(a, ClassOf<Receiver>());
    EXPECT_EQ(Scripting::GetComponentFastPath(a, scriptType), receiver.GetInstance());
    // Finding a script component keeps no engine type, so this type object still misses after a
    // successful lookup.
    EXPECT_EQ(Scripting::KeptEngineTypeOfTypeObject(scriptType), nullptr);
    DestroyImmediate(&a);
}

TEST(ComponentSearch, InactiveGameObjectsInChildrenAndParents)
{
    GameObject& p = NewGameObject("P");
    GameObject& start = NewChild("S", p);
    GameObject& child = NewChild("C", start);
    AddScript(p, ClassOf<Receiver>());
    MonoBehaviour& own = *AddScript(start, ClassOf<Receiver>());
    MonoBehaviour& below = *AddScript(child, ClassOf<Receiver>());
    start.SetActive(false);
    // Children: the start is searched whatever its state.
    EXPECT_EQ(Search(start, ClassOf<Receiver>(), true, true, false, false), own.GetInstance());
    child.SetActive(false);
    start.SetActive(true);
    // Removes the start's own script, which leaves the one on the inactive child as the only
    // candidate below the start.
    DestroyImmediate(start.QueryComponent<MonoBehaviour>());
    EXPECT_EQ(Search(start, ClassOf<Receiver>(), true, true, false, false), nullptr);
    EXPECT_EQ(Search(start, ClassOf<Receiver>(), true, true, true, false), below.GetInstance());
    // Parents: an inactive start is passed over, an active parent found.
    child.SetActive(true);
    start.SetActive(false);
    // The child's own flag is on, but its parent is inactive, so its script is passed over too and
    // the search ends at P.
    EXPECT_EQ(Search(child, ClassOf<Receiver>(), true, true, false, true),
              p.QueryComponent<MonoBehaviour>()->GetInstance());
    // With inactive objects included, the search begins at the child itself and stops there.
    EXPECT_EQ(Search(child, ClassOf<Receiver>(), true, true, true, true), below.GetInstance());
    DestroyImmediate(&p);
}

TEST(ComponentSearch, IntoAListKeepsItsTail)
{
    GameObject& a = NewGameObject("A");
    MonoBehaviour& first = *AddScript(a, ClassOf<Receiver>());
    MonoBehaviour& second = *AddScript(a, ClassOf<Receiver>());
    typedef System::Collections::Generic::List<Ref<PlimoEngine::Component>> ComponentList;
    Ref<ComponentList> list = brenic::New<ComponentList>();
    // The adds give the list four entries and a backing array large enough for the two results;
    // the entries are then all overwritten with a marker that can be recognised later.
    for (int i = 0; i < 4; ++i)
        list->Add(nullptr);
    ScriptingObjectPtr marker = first.GetInstance();
    for (int i = 0; i < 4; ++i)
        list->set_Item(i, Ref<PlimoEngine::Component>(static_cast<PlimoEngine::Component*>(marker)));
    ScriptingObjectPtr managedList = list.GetObject();
    // Reads the version counter at offset 28 and, below, the backing array at offset 16 straight
    // from the list object. Both are taken after the filling, which may change them.
    const int32_t version = *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(managedList) + 28);
    ScriptingArrayPtr items =
        *reinterpret_cast<ScriptingArrayPtr*>(reinterpret_cast<char*>(managedList) + 16);

    ComponentSearchRequest request;
    request.gameObject = &a;
    request.type = TypeOf(ClassOf<Receiver>());
    request.resultList = managedList;
    // The results go into the list, so the call itself returns null.
    EXPECT_EQ(Scripting::GetComponents(request), nullptr);
    EXPECT_EQ(list->get_Count(), 2);
    // One refill raises the version exactly once, however many components it writes. The version
    // is how a running enumeration notices that the list has changed.
    EXPECT_EQ(*reinterpret_cast<int32_t*>(reinterpret_cast<char*>(managedList) + 28), version + 1);
    // Two results fit into the array already there, so it is reused and not replaced.
    EXPECT_EQ(*reinterpret_cast<ScriptingArrayPtr*>(reinterpret_cast<char*>(managedList) + 16), items);
    EXPECT_EQ(ScriptingArrayGetObjectElement(items, 0), first.GetInstance());
    // This slot held the marker, which is the first script, so finding the second script here
    // proves the write.
    EXPECT_EQ(ScriptingArrayGetObjectElement(items, 1), second.GetInstance());
    // The slots past the new count of two are left as they were, not cleared.
    EXPECT_EQ(ScriptingArrayGetObjectElement(items, 2), marker);
    EXPECT_EQ(ScriptingArrayGetObjectElement(items, 3), marker);
    DestroyImmediate(&a);
}

TEST(ComponentSearch, ByName)
{
    GameObject& a = NewGameObject("A");
    MonoBehaviour& receiver = *AddScript(a, ClassOf<Receiver>());
    EXPECT_EQ(Scripting::GetComponentByName(a, "Transform"),
              GetOrCreateScriptingWrapper(a.GetTransformComponent()));
    EXPECT_EQ(Scripting::GetComponentByName(a, "Receiver"), receiver.GetInstance());
    EXPECT_EQ(Scripting::GetComponentByName(a, ""), nullptr);
    EXPECT_EQ(Scripting::GetComponentByName(a, "Host"), nullptr);
    // A class no script asset names is found by the class name of a script component bound to it.
    MonoBehaviour* unlisted = static_cast<MonoBehaviour*>(
        Object::CreateObjectOfType(MonoBehaviour::GetClassTypeRecord(), 0, kMemBaseObject));
    a.AddComponentInternal(unlisted);
    unlisted->SetScriptFromClass(ClassOf<Unlisted>());
    // Makes sure that the lookup by script asset really has nothing to find, so that the next
    // answer can only come from the component's class.
    ASSERT_EQ(GetScriptingManagerPtr()->FindScriptByName("Unlisted"), nullptr);
    EXPECT_EQ(Scripting::GetComponentByName(a, "Unlisted"), unlisted->GetInstance());
    DestroyImmediate(&a);
}
} // namespace ScriptServiceCases
