/*
 * Calls the engine functions behind the script API in the way managed code reaches them: BINDING
 * takes the full managed signature and a function type, and the result is called with script-side
 * wrappers. The tests build small object hierarchies, usually with a Probe script on them, and
 * compare answers with the native objects' wrappers. Probe methods report through a shared call
 * log that TakeCalls empties, and RaisedBy turns a managed exception into a type and message.
 * Objects are destroyed at the end of a test because the search by type counts every live Probe.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Classes/Tests/Bindings/BindingTestScripts.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/Core/YieldInstructions.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/ClassRecord.h"
#include "Runtime/Audio/Source/AudioSource.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

#include <functional>

using brenic::ClassOf;

namespace
{
// These handle names are aliases of one pointer type. They tell the reader what a signature
// expects, but the compiler will not notice a component passed where a game object belongs.
typedef ScriptingObjectPtr GameObjectHandle;
typedef ScriptingObjectPtr ComponentHandle;
typedef ScriptingObjectPtr ScriptHandle;

// The bindings take the managed System.Type object and not the runtime class, so a class has to be
// converted before it is passed.
System::Type* TypeOf(ScriptingClassPtr klass)
{
    return reinterpret_cast<System::Type*>(ScriptingClassGetSystemTypeObject(klass));
}

// Adds the script through the binding itself, so what comes back is the script-side object. Tests
// that need the native component get it with GetCachedNativePointer.
ScriptHandle AddProbe(GameObject& gameObject)
{
    auto add = BINDING("PlimoEngine.GameObject::Internal_AddComponentWithType(System.Type)",
                       ComponentHandle(*)(GameObjectHandle, System::Type*));
    return add(Wrapper(&gameObject), TypeOf(ClassOf<BindingTests::Probe>()));
}

// Swapping with an empty vector hands over the log and clears it in one step, so a result holds
// only the calls made since the last take. Tests also call it just to drop entries from their
// setup.
std::vector<std::string> TakeCalls()
{
    std::vector<std::string> calls;
    calls.swap(ProbeCalls());
    return calls;
}
} // namespace

TEST(ComponentSearchBindings, FastPathWritesItsSlotAndNullBeforeARaise)
{
    GameObject& gameObject = NewGameObject("Searched");
    ScriptHandle probe = AddProbe(gameObject);
    ASSERT_NE(probe, nullptr);
    auto fastPath = BINDING("PlimoEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)",
                            ComponentHandle(*)(GameObjectHandle, System::Type*, void*));
    GameObjectHandle wrapper = Wrapper(&gameObject);
    // The managed caller passes the address just past its slot; the word after it stays as it was.
    ScriptingObjectPtr slots[2] = {nullptr, reinterpret_cast<ScriptingObjectPtr>(0x1234)};
    // The result is expected one pointer before the address passed: with &slots[1] as the
    // argument, slots[0] is written. The marker 0x1234 in slots[1] would reveal a write at the
    // address itself.
    fastPath(wrapper, TypeOf(ClassOf<BindingTests::Probe>()), &slots[1]);
    EXPECT_EQ(slots[0], (probe));
    EXPECT_EQ(slots[1], reinterpret_cast<ScriptingObjectPtr>(0x1234));
    fastPath(wrapper, TypeOf(ClassOf<PlimoEngine::Transform>()), &slots[1]);
    EXPECT_EQ(slots[0], Wrapper(gameObject.GetTransformComponent()));

    // The wrapper outlives its native object. Since slots[0] still holds the transform from the
    // previous call, finding null there afterwards proves that the slot was cleared before the
    // exception was raised.
    DestroyImmediate(&gameObject);
    Raised raised = RaisedBy([&] { fastPath(wrapper, TypeOf(ClassOf<BindingTests::Probe>()), &slots[1]); });
    EXPECT_EQ(raised.type, "System.NullReferenceException");
    EXPECT_EQ(slots[0], nullptr);
}

TEST(ComponentSearchBindings, FastPathAnswersTheLiveFirstMatchOnEveryCall)
{
    // Each game object: transform, probe script, audio source. Behaviour matches the probe first; the
    // second source gets its wrapper only when a lookup finds it.
    GameObject& first = NewGameObject("First");
    GameObject& second = NewGameObject("Second");
    ScriptHandle probe = AddProbe(first);
    ASSERT_NE(probe, nullptr);
    AddComponent(first, AudioSource::GetClassTypeRecord());
    Component* secondSource = AddComponent(second, AudioSource::GetClassTypeRecord());
    ASSERT_NE(secondSource, nullptr);
    auto fastPath = BINDING("PlimoEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)",
                            ComponentHandle(*)(GameObjectHandle, System::Type*, void*));
    System::Type* sourceType = TypeOf(ClassOf<PlimoEngine::AudioSource>());
    System::Type* behaviourType = TypeOf(ClassOf<PlimoEngine::Behaviour>());
    ScriptingObjectPtr slots[2] = {nullptr, nullptr};
    // Puts a marker in the slot before each lookup, so a call that forgets to write it cannot pass
    // on the previous answer. The returned value and the slot must agree, also when the answer is
    // null.
    auto lookUp = [&](GameObject& gameObject, System::Type* type) {
        slots[0] = reinterpret_cast<ScriptingObjectPtr>(0x1234);
        ComponentHandle answer = fastPath(Wrapper(&gameObject), type, &slots[1]);
        EXPECT_EQ(answer, slots[0]);
        return answer;
    };

    // Repeated calls go through what the first call kept about the type; the answers stay the same.
    for (int call = 0; call < 3; ++call)
    {
        SCOPED_TRACE(call);
        EXPECT_EQ(lookUp(first, behaviourType), probe);
        ComponentHandle made = lookUp(second, sourceType);
        ASSERT_NE(made, nullptr);
        // The wrapper is asked for only after the lookup, so in the first round the lookup is the
        // one that has to produce it. Later rounds must get that same object again.
        EXPECT_EQ(made, Wrapper(secondSource));
        EXPECT_EQ(lookUp(second, behaviourType), made);
        // A miss is checked in every round as well, for a type that this object lacks but the
        // other one has: what is kept about a type must not carry an answer from one object to
        // another.
        EXPECT_EQ(lookUp(second, TypeOf(ClassOf<BindingTests::Probe>())), nullptr);
    }

    // A game object without components answers null through the kept type, first and last entries alike.
    GameObject* bare = NewGameObjectWithComponents("Bare", nullptr);
    // The object has not even a transform, so the search runs over an empty component list.
    ASSERT_EQ(bare->GetComponentCount(), 0);
    EXPECT_EQ(lookUp(*bare, sourceType), nullptr);
    EXPECT_EQ(slots[0], nullptr);
    DestroyImmediate(bare);

    // Destroyed components are no longer found: the next match, then nothing.
    DestroyImmediate(Scripting::GetCachedNativePointer(probe));
    ComponentHandle firstSource = lookUp(first, behaviourType);
    ASSERT_NE(firstSource, nullptr);
    EXPECT_EQ(lookUp(first, sourceType), firstSource);
    DestroyImmediate(secondSource);
    EXPECT_EQ(lookUp(second, sourceType), nullptr);
    // The second object still has its transform, which does not count as a Behaviour, so the
    // broader type finds nothing either.
    EXPECT_EQ(lookUp(second, behaviourType), nullptr);
    DestroyImmediate(&first);
    DestroyImmediate(&second);
}

TEST(ComponentSearchBindings, ArraysListsAndSingleResults)
{
    GameObject& parent = NewGameObject("Parent");
    GameObject& child = NewGameObject("Child");
    TransformOf(child).SetParent(&TransformOf(parent));
    // The probe sits on the child only, so an answer obtained from the parent shows whether a
    // search went down the hierarchy.
    ScriptHandle childProbe = AddProbe(child);
    GameObjectHandle parentWrapper = Wrapper(&parent);
    GameObjectHandle childWrapper = Wrapper(&child);
    System::Type* probeType = TypeOf(ClassOf<BindingTests::Probe>());

    // Without a search of the children, the parent itself has no probe and the answer is null,
    // with no exception.
    EXPECT_EQ(BINDING("PlimoEngine.GameObject::GetComponent(System.Type)",
                      ComponentHandle(*)(GameObjectHandle, System::Type*))(parentWrapper, probeType),
              nullptr);
    EXPECT_EQ(
        (BINDING("PlimoEngine.GameObject::GetComponentInChildren(System.Type,System.Boolean)",
                 ComponentHandle(*)(GameObjectHandle, System::Type*, bool))(parentWrapper, probeType, false)),
        (childProbe));
    // The search upwards begins at the object itself: the child's own transform is returned, not
    // the parent's.
    EXPECT_EQ((BINDING("PlimoEngine.GameObject::GetComponentInParent(System.Type)",
                       ComponentHandle(*)(GameObjectHandle, System::Type*))(
                  childWrapper, TypeOf(ClassOf<PlimoEngine::Transform>()))),
              Wrapper(child.GetTransformComponent()));
    // A missing type is an error of the caller and raises, unlike a type that is merely not found.
    Raised nullType = RaisedBy(
        [&]
        {
            BINDING("PlimoEngine.GameObject::GetComponent(System.Type)",
                    ComponentHandle(*)(GameObjectHandle, System::Type*))
            (parentWrapper, nullptr);
        });
    EXPECT_EQ(nullType.type, "System.ArgumentException");
    EXPECT_EQ(nullType.message, "Type cannot be null.");

    auto getComponents = BINDING(
        "PlimoEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,"
        "System.Boolean,System.Boolean,System.Boolean,System.Object)",
        System::Array * (*)(GameObjectHandle, System::Type*, bool, bool, bool, bool, System::Object*));
    struct Case
    {
        bool typedArray;
        ScriptingClassPtr elementClass;
    };
    // The first flag decides the class of the array's elements: true gives an array of the
    // requested Probe class, false one of the general Component class. The contents are the same
    // single probe either way, found on the child although the search starts at the parent.
    for (const Case& c :
         {Case{true, ClassOf<BindingTests::Probe>()}, Case{false, ClassOf<PlimoEngine::Component>()}})
    {
        System::Array* found =
            getComponents(parentWrapper, probeType, c.typedArray, true, false, false, nullptr);
        ASSERT_NE(found, nullptr);
        ASSERT_EQ(GetScriptingArrayLength(found), 1);
        EXPECT_EQ(ScriptingArrayGetObjectElement(found, 0), (childProbe));
        EXPECT_EQ(ScriptingObjectGetClass(found)->elementClass, c.elementClass) << c.typedArray;
    }
    // A list is filled and nothing returned.
    brenic::Ref<System::Collections::Generic::List<brenic::Ref<PlimoEngine::Component>>> list =
        brenic::New<System::Collections::Generic::List<brenic::Ref<PlimoEngine::Component>>>();
    EXPECT_EQ(getComponents(parentWrapper, probeType, true, true, false, false, list.GetObject()), nullptr);
    EXPECT_EQ(list->get_Count(), 1);

    // The call is made on the probe, yet it finds the transform beside it: a lookup through a
    // component searches that component's game object.
    auto byName = BINDING("PlimoEngine.Component::GetComponent(System.String)",
                          ComponentHandle(*)(ComponentHandle, ScriptingStringPtr));
    EXPECT_EQ((byName(childProbe, Text("Transform"))), Wrapper(child.GetTransformComponent()));
    DestroyImmediate(&parent);
}

TEST(MessageBindings, MessagesReachScriptsByName)
{
    GameObject& parent = NewGameObject("Parent");
    GameObject& child = NewGameObject("Child");
    TransformOf(child).SetParent(&TransformOf(parent));
    ScriptHandle parentProbe = AddProbe(parent);
    AddProbe(child);
    // Drops whatever the probes logged while they were being added, so the comparisons below see
    // only the messages.
    TakeCalls();

    typedef void (*Send)(ComponentHandle, ScriptingStringPtr, System::Object*, int32_t);
    ComponentHandle fromParent = parentProbe;
    // Both objects carry a probe, but a plain send stays on its own object, hence a single entry.
    BINDING("PlimoEngine.GameObject::SendMessage(System.String,System.Object,PlimoEngine.SendMessageOptions)",
            void (*)(GameObjectHandle, ScriptingStringPtr, System::Object*, int32_t))
    (Wrapper(&parent), Text("Ping"), nullptr, 0);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"Ping"});
    // The broadcast is started from a component and reaches the scripts on its object and on the
    // child, one entry for each.
    BINDING(
        "PlimoEngine.Component::BroadcastMessage(System.String,System.Object,PlimoEngine.SendMessageOptions)",
        Send)
    (fromParent, Text("Ping"), nullptr, 1);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"Ping", "Ping"}));
    // Nobody receives it: dropped without a word, whatever the options.
    LogCapture log;
    BINDING("PlimoEngine.Component::SendMessageUpwards(System.String,System.Object,PlimoEngine."
            "SendMessageOptions)",
            Send)
    (fromParent, Text("NoSuchMethod"), nullptr, 0);
    BINDING("PlimoEngine.Component::SendMessage(System.String,System.Object,PlimoEngine.SendMessageOptions)",
            Send)
    (fromParent, Text("NoSuchMethod"), nullptr, 0);
    EXPECT_TRUE(log.Entries().empty());
    DestroyImmediate(&parent);
}

TEST(ScriptComponentBindings, InvokesAndCoroutines)
{
    GameObject& gameObject = NewGameObject("Host");
    ScriptHandle probe = AddProbe(gameObject);
    TakeCalls();

    // Even with a delay of 0 the method is not called inside Invoke. It stays pending, which the
    // two queries below depend on, and runs once the frames advance.
    BINDING("PlimoEngine.MonoBehaviour::Invoke(System.String,System.Single)",
            void (*)(ScriptHandle, ScriptingStringPtr, float))
    (probe, Text("Ping"), 0.0f);
    auto isInvoking = BINDING("PlimoEngine.MonoBehaviour::IsInvoking(System.String)",
                              bool (*)(ScriptHandle, ScriptingStringPtr));
    EXPECT_TRUE(isInvoking(probe, Text("Ping")));
    EXPECT_TRUE(
        BINDING("PlimoEngine.MonoBehaviour::Internal_IsInvokingAll()", bool (*)(ScriptHandle))(probe));
    RunFrames(2);
    // Two frames have passed and there is one entry, so the call is not repeated, and the pending
    // state ends with it.
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"Ping"});
    EXPECT_FALSE(isInvoking(probe, Text("Ping")));

    auto start = BINDING("PlimoEngine.MonoBehaviour::StartCoroutine(System.String,System.Object)",
                         ScriptingObjectPtr(*)(ScriptHandle, ScriptingStringPtr, System::Object*));
    // Starting a coroutine runs it up to its first yield before returning, so the first entry is
    // already in the log with no frame run.
    EXPECT_NE(start(probe, Text("Twice"), nullptr), nullptr);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"Twice.0"});
    // The coroutine is stopped while it waits at its first yield. Two more frames must then add
    // nothing.
    BINDING("PlimoEngine.MonoBehaviour::StopAllCoroutines()", void (*)(ScriptHandle))(probe);
    RunFrames(2);
    EXPECT_TRUE(TakeCalls().empty());

    // An enumerator that could take several steps: were it still running after the stop, the frame
    // below would log a further entry after "Enumerated.0".
    brenic::Ref<BindingTests::Steps> steps = BindingTests::Steps::Make("Enumerated", 3);
    ScriptingObjectPtr running =
        BINDING("PlimoEngine.MonoBehaviour::StartCoroutine_Auto_Internal(System.Collections.IEnumerator)",
                ScriptingObjectPtr(*)(ScriptHandle, System::Object*))(probe, steps.GetObject());
    // The returned coroutine is the handle for stopping just this one, so it must not be null
    // before it is passed on.
    ASSERT_NE(running, nullptr);
    BINDING("PlimoEngine.MonoBehaviour::StopCoroutine_Auto(PlimoEngine.Coroutine)",
            void (*)(ScriptHandle, ScriptingObjectPtr))
    (probe, running);
    RunFrames(1);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"Enumerated.0"});
    // A null name stops nothing and raises nothing.
    EXPECT_EQ(RaisedBy(
                  [&]
                  {
                      BINDING("PlimoEngine.MonoBehaviour::StopCoroutine(System.String)",
                              void (*)(ScriptHandle, ScriptingStringPtr))
                      (probe, nullptr);
                  })
                  .type,
              "");
    DestroyImmediate(&gameObject);
}

TEST(ScriptComponentBindings, CoroutineArgumentsAndOwnersAreChecked)
{
    GameObject& gameObject = NewGameObject("NotAScript");
    // A transform's wrapper where a script component is expected.
    ScriptHandle transform = reinterpret_cast<ScriptHandle>(Wrapper(gameObject.GetTransformComponent()));
    auto start = BINDING("PlimoEngine.MonoBehaviour::StartCoroutine(System.String,System.Object)",
                         ScriptingObjectPtr(*)(ScriptHandle, ScriptingStringPtr, System::Object*));
    auto startEnumerator =
        BINDING("PlimoEngine.MonoBehaviour::StartCoroutine_Auto_Internal(System.Collections.IEnumerator)",
                ScriptingObjectPtr(*)(ScriptHandle, System::Object*));
    auto stopEnumerator =
        BINDING("PlimoEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto(System.Collections.IEnumerator)",
                void (*)(ScriptHandle, System::Object*));
    auto stopRecord = BINDING("PlimoEngine.MonoBehaviour::StopCoroutine_Auto(PlimoEngine.Coroutine)",
                              void (*)(ScriptHandle, ScriptingObjectPtr));
    // The enumerator is valid, so the cases using it can fail only because of the owner.
    brenic::Ref<BindingTests::Steps> steps = BindingTests::Steps::Make("Never", 1);
    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* type;
        const char* message;
    };
    // The owner is wrong in every case, which makes the order of the checks visible: a null
    // argument raises NullReferenceException first, and only a usable argument gets as far as the
    // complaint about the owner.
    const Case cases[] = {
        {"null name first", [&] { start(transform, nullptr, nullptr); }, "System.NullReferenceException",
         "(null)"},
        {"start by name", [&] { start(transform, Text("Twice"), nullptr); }, "System.ArgumentException",
         "Coroutines can only be started from a MonoBehaviour"},
        {"null enumerator", [&] { startEnumerator(transform, nullptr); }, "System.NullReferenceException",
         "(null)"},
        {"start enumerator", [&] { startEnumerator(transform, steps.GetObject()); },
         "System.ArgumentException", "Coroutines can only be started from a MonoBehaviour"},
        {"stop enumerator", [&] { stopEnumerator(transform, steps.GetObject()); }, "System.ArgumentException",
         "Coroutines can only be stopped on a MonoBehaviour"},
        {"null coroutine", [&] { stopRecord(transform, nullptr); }, "System.NullReferenceException",
         "(null)"},
    };
    for (const Case& c : cases)
    {
        // RaisedBy returns the exception as data, so one failing case does not keep the others
        // from running.
        Raised raised = RaisedBy(c.call);
        EXPECT_EQ(raised.type, c.type) << c.name;
        EXPECT_EQ(raised.message, c.message) << c.name;
    }
    DestroyImmediate(&gameObject);
}

TEST(ScriptComponentBindings, ScriptAccessorsAndObjectsWithoutGameObject)
{
    GameObject& gameObject = NewGameObject("Scripted");
    ScriptHandle probe = AddProbe(gameObject);
    // The class name comes without its namespace, while ToString puts the game object's name in
    // front of it.
    EXPECT_EQ(Utf8(BINDING("PlimoEngine.MonoBehaviour::GetScriptClassName()",
                           ScriptingStringPtr(*)(ScriptHandle))(probe)),
              "Probe");
    EXPECT_EQ(
        Utf8(BINDING("PlimoEngine.Object::ToString()", ScriptingStringPtr(*)(ScriptingObjectPtr))(probe)),
        "Scripted (Probe)");
    auto setGUILayout =
        BINDING("PlimoEngine.MonoBehaviour::set_useGUILayout(System.Boolean)", void (*)(ScriptHandle, bool));
    auto getGUILayout = BINDING("PlimoEngine.MonoBehaviour::get_useGUILayout()", bool (*)(ScriptHandle));
    // The flag is set in both directions, so a getter that returned a constant would fail one of
    // the two checks.
    setGUILayout(probe, false);
    EXPECT_FALSE(getGUILayout(probe));
    setGUILayout(probe, true);
    EXPECT_TRUE(getGUILayout(probe));

    typedef ScriptingObjectPtr BehaviourHandle;
    BehaviourHandle behaviour = reinterpret_cast<BehaviourHandle>(probe);
    auto setEnabled =
        BINDING("PlimoEngine.Behaviour::set_enabled(System.Boolean)", void (*)(BehaviourHandle, bool));
    auto activeAndEnabled =
        BINDING("PlimoEngine.Behaviour::get_isActiveAndEnabled()", bool (*)(BehaviourHandle));
    // Being active and enabled takes both conditions. Each is switched off in turn while the other
    // holds: first the component's own flag, then, with that flag restored, the game object.
    EXPECT_TRUE(activeAndEnabled(behaviour));
    setEnabled(behaviour, false);
    EXPECT_FALSE(BINDING("PlimoEngine.Behaviour::get_enabled()", bool (*)(BehaviourHandle))(behaviour));
    EXPECT_FALSE(activeAndEnabled(behaviour));
    setEnabled(behaviour, true);
    gameObject.Deactivate(0);
    EXPECT_FALSE(activeAndEnabled(behaviour));

    // A scriptable object is a script component without game object.
    ScriptingObjectPtr settings =
        BINDING("PlimoEngine.ScriptableObject::CreateInstanceFromType(System.Type)",
                ScriptingObjectPtr(*)(System::Type*))(TypeOf(ClassOf<BindingTests::Settings>()));
    ASSERT_NE(settings, nullptr);
    ComponentHandle asComponent = settings;
    // Of two accessors on an object without a game object, the transform raises while the game
    // object is simply null.
    Raised raised = RaisedBy(
        [&]
        {
            BINDING("PlimoEngine.Component::get_transform()", ScriptingObjectPtr(*)(ComponentHandle))
            (asComponent);
        });
    EXPECT_EQ(raised.type, "PlimoEngine.PlimoException");
    EXPECT_EQ(raised.message, "The component is not attached to any game object!");
    EXPECT_EQ(
        BINDING("PlimoEngine.Component::get_gameObject()", GameObjectHandle(*)(ComponentHandle))(asComponent),
        nullptr);
    // No game object owns this instance, so destroying the one below would not remove it.
    DestroyImmediate(Scripting::GetCachedNativePointer((settings)));
    DestroyImmediate(&gameObject);
}

namespace
{
// The destroy hook is a plain function pointer and cannot capture anything, so the test passes the
// source in and gets the copy back through these two variables.
GameObject* s_Source = nullptr;
GameObject* s_Copy = nullptr;

// Instantiates the source under the dying object's transform.
void InstantiateUnderDyingParent(void* self)
{
    // The hook receives its own script object as an untyped pointer. From there the way leads to
    // the native component, its game object and that object's transform, whose wrapper serves as
    // the parent.
    ScriptingObjectPtr parent = Wrapper(
        static_cast<Component*>(Scripting::GetCachedNativePointer(static_cast<ScriptingObjectPtr>(self)))
            ->GetGameObject()
            .GetTransformComponent());
    // Position and the identity rotation are passed by address, because the managed signature
    // takes both by reference.
    const Vector3f position(0, 0, 0);
    const Quaternionf rotation(0, 0, 0, 1);
    ScriptingObjectPtr copy =
        BINDING("PlimoEngine.Object::INTERNAL_CALL_Internal_InstantiateSingleWithParent("
                "PlimoEngine.Object,PlimoEngine.Transform,PlimoEngine.Vector3&,"
                "PlimoEngine.Quaternion&)",
                ScriptingObjectPtr(*)(ScriptingObjectPtr, ScriptingObjectPtr, Vector3f*, Quaternionf*))(
            Wrapper(s_Source), parent, V(&position), Q(&rotation));
    // Keeps the native pointer, so that the test can inspect and destroy the copy once the parent
    // is gone.
    s_Copy = static_cast<GameObject*>(Scripting::GetCachedNativePointer(copy));
}
} // namespace

TEST(ObjectBindings, InstantiatingUnderAParentBeingDestroyedMakesARoot)
{
    // Must be set before the destruction below, since the hook reads it while that call is
    // running.
    s_Source = &NewGameObject("Source");
    GameObject& dying = NewGameObject("Dying");
    BINDING("PlimoEngine.GameObject::Internal_AddComponentWithType(System.Type)",
            ScriptingObjectPtr(*)(ScriptingObjectPtr, System::Type*))
    (Wrapper(&dying), TypeOf(ClassOf<BindingTests::DestroyHook>()));
    // Set just before the destruction and cleared right after it, so that a DestroyHook dying in
    // another test does not instantiate anything.
    BindingTests::DestroyHook::s_Action = &InstantiateUnderDyingParent;
    LogCapture log;
    // The hook runs inside this call, so the copy and the logged error both exist when it returns.
    // The log capture therefore has to be in place beforehand.
    DestroyImmediate(&dying);
    BindingTests::DestroyHook::s_Action = nullptr;
    ASSERT_NE(s_Copy, nullptr);
    // The copy is not merely detached: it has to survive the destruction of the parent it was
    // asked to join.
    EXPECT_EQ(TransformOf(*s_Copy).GetParent(), nullptr);
    EXPECT_TRUE(
        log.Contains("Cannot instantiate objects with a parent which is being destroyed. New object will be "
                     "created without a parent.",
                     kLogModeError));
    DestroyImmediate(s_Copy);
    DestroyImmediate(s_Source);
}

TEST(ObjectBindings, DestructionAndSearchByType)
{
    System::Type* probeType = TypeOf(ClassOf<BindingTests::Probe>());
    auto find =
        BINDING("PlimoEngine.Object::FindObjectsOfType(System.Type)", System::Array * (*)(System::Type*));
    auto findScene = BINDING("PlimoEngine.Object::FindSceneObjectsOfType(System.Type)",
                             System::Array * (*)(System::Type*));
    GameObject& first = NewGameObject("First");
    GameObject& second = NewGameObject("Second");
    AddProbe(first);
    AddProbe(second);
    System::Array* all = find(probeType);
    System::Array* inScene = findScene(probeType);
    // The exact count relies on no other Probe being alive, so a test that left one behind would
    // fail here.
    ASSERT_EQ(GetScriptingArrayLength(all), 2);
    ASSERT_EQ(GetScriptingArrayLength(inScene), 2);
    // Compares element by element, so the two searches must agree on the order as well as on the
    // objects.
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(ScriptingArrayGetObjectElement(all, i), ScriptingArrayGetObjectElement(inScene, i));

    // The flag that would allow destroying assets makes no difference.
    auto destroyImmediate = BINDING("PlimoEngine.Object::DestroyImmediate(PlimoEngine.Object,System.Boolean)",
                                    void (*)(ScriptingObjectPtr, bool));
    // The IDs are read while the objects live, as the references may not be used after the
    // destruction.
    const int32_t firstID = first.GetInstanceID();
    const int32_t secondID = second.GetInstanceID();
    destroyImmediate(Wrapper(&first), false);
    destroyImmediate(Wrapper(&second), true);
    auto exists =
        BINDING("PlimoEngine.Object::DoesObjectWithInstanceIDExist(System.Int32)", bool (*)(int32_t));
    EXPECT_FALSE(exists(firstID));
    EXPECT_FALSE(exists(secondID));
    // The probes went with their game objects, and the search answers with an empty array instead
    // of null.
    EXPECT_EQ(GetScriptingArrayLength(find(probeType)), 0);
    // A null object is accepted quietly; nothing here would catch an exception.
    destroyImmediate(nullptr, false);

    // Destroy with a delay of 0 takes effect at the end of the frame.
    GameObject& later = NewGameObject("Later");
    const int32_t laterID = later.GetInstanceID();
    BINDING("PlimoEngine.Object::Destroy(PlimoEngine.Object,System.Single)",
            void (*)(ScriptingObjectPtr, float))
    (Wrapper(&later), 0.0f);
    // The object can still be found after the call that condemned it, and disappears only when a
    // frame has run.
    EXPECT_TRUE(exists(laterID));
    RunFrames(1);
    EXPECT_FALSE(exists(laterID));
}
