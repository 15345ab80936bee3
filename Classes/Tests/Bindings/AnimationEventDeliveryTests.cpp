/*
 * Fires animation events at a game object that carries two script classes and records what the
 * scripts hear. The engine creates the scripts itself, so they report back through two globals,
 * which the fixture clears around each test and the tests clear between cases. The first group of
 * tests fires single events and checks argument matching, error reports and the contents of the
 * managed event. A second fixture adds a clip with three events and plays time windows over it,
 * checking which events fire and in what order. The describe blocks at the end give the script
 * classes the method names that events look up.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Classes/Tests/Bindings/BindingTestScripts.h"
#include "Managed/PlimoEngine/Animation/AnimationEvent.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Animation/Animator/AnimatorInfo.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/AnimationEvents.h"
#include "Runtime/Animation/Kinevra/Clip/ClipMuscleConstant.h"
#include "Runtime/Animation/Scripting/AnimationScriptingClasses.h"
#include "Runtime/Animation/Scripting/AnimationScriptingHooks.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Clip events reaching the scripts of the animated game object, on the engine started as the player
// starts it: which scripts hear them, with which argument, and what is reported instead.

using brenic::Ref;
namespace PE = PlimoEngine;

namespace AnimationEventTests
{
struct Heard
{
    std::string what;
    std::string argument;
    // Sampled while the script method is running, so a test can see which engine calls were
    // refused during delivery and not just before or after it.
    uint32_t disallowedCalls;
};
// In delivery order, so tests can check the sequence of scripts as well as who was reached.
std::vector<Heard> g_Heard;
// What the last AnimationEvent method found in the managed event, copied out while it ran.
struct ManagedEventSeen
{
    // Tells a delivered event apart from the zeroed record that SetUp leaves behind.
    bool received;
    ScriptingClassPtr klass;
    float time;
    std::string functionName;
    std::string stringParameter;
    // Holds the text from DescribeArgument and not a pointer, so it stays readable after the
    // managed event is gone.
    std::string objectReference;
    float floatParameter;
    int32_t intParameter;
    int32_t messageOptions;
    int32_t source;
    bool stateSender;
    PE::AnimatorStateInfo stateInfo;
    PE::AnimatorClipInfo clipInfo;
};
ManagedEventSeen g_LastEvent;

void Note(const char* what, const std::string& argument = "")
{
    g_Heard.push_back({what, argument, GetDisallowedCallsMask()});
}

// Separates three outcomes that would otherwise look alike: a true null, a managed object with no
// native object behind it ("unbound"), and a bound one, identified by instance ID. Tests compare
// the string, for example "object 12" for the native object whose ID is 12.
std::string DescribeArgument(System::Object* object)
{
    if (object == nullptr)
        return "null";
    Object* native = Scripting::GetCachedNativePointer(object);
    return native != nullptr ? std::string("object ") + std::to_string(native->GetInstanceID()) : "unbound";
}

class EventReceiver : public PE::MonoBehaviour
{
    // The methods differ mainly in parameter type, since that is what decides which field of the
    // event is passed. A method added here also needs a line in the matching describe block at the
    // end.
    PLIMO_CLASS(EventReceiver, PE::MonoBehaviour)
public:
    void NoArguments() { Note("NoArguments"); }
    void TakesInt(int32_t value) { Note("TakesInt", std::to_string(value)); }
    // std::to_string prints six decimals, so the event's 0.75 is expected as "0.750000".
    void TakesFloat(float value) { Note("TakesFloat", std::to_string(value)); }
    void TakesString(Ref<System::String> value) { Note("TakesString", Utf8(value.Get())); }
    // The enum is recorded as its integer, which shows that the event's int field is what arrives.
    void TakesSpace(PE::Space value) { Note("TakesSpace", std::to_string(static_cast<int32_t>(value))); }
    void TakesEvent(Ref<PE::AnimationEvent> value)
    {
        const PE::AnimationEvent& e = *value.Get();
        // Filled by position, so the order here must follow the member order of ManagedEventSeen.
        // Several neighbours share a type, and swapping them would compile without complaint.
        g_LastEvent = {true,
                       value->GetClass(),
                       e.m_Time,
                       Utf8(e.m_FunctionName.Get()),
                       Utf8(e.m_StringParameter.Get()),
                       DescribeArgument(e.m_ObjectReferenceParameter.GetObject()),
                       e.m_FloatParameter,
                       e.m_IntParameter,
                       e.m_MessageOptions,
                       e.m_Source,
                       static_cast<bool>(e.m_StateSender),
                       e.m_AnimatorStateInfo,
                       e.m_AnimatorClipInfo};
        Note("TakesEvent");
    }
    void TakesTransform(Ref<PE::Transform> value) { Note("TakesTransform", DescribeArgument(value.GetObject())); }
    void TakesReceiver(Ref<EventReceiver> value) { Note("TakesReceiver", DescribeArgument(value.GetObject())); }
    void TakesComponent(Ref<PE::Component> value) { Note("TakesComponent", DescribeArgument(value.GetObject())); }
    // A parameter of the root object type is not one that an event can serve, so delivery refuses
    // this method. The Note is there to expose a call that should not have happened, as it is in
    // TwoParameters.
    void TakesAnything(Ref<System::Object>) { Note("TakesAnything"); }
    void TwoParameters(int32_t, int32_t) { Note("TwoParameters"); }
    void Throws()
    {
        // Noted before raising, because nothing after the raise runs.
        Note("Throws");
        brenic::RaiseNew(brenic::ClassOf<System::InvalidOperationException>(), "event failed");
    }
};

// Another script class on the same game object: answers some of the names too.
class SecondReceiver : public PE::MonoBehaviour
{
    PLIMO_CLASS(SecondReceiver, PE::MonoBehaviour)
public:
    // The prefix lets tests tell which of the two scripts answered a shared name.
    void NoArguments() { Note("Second.NoArguments"); }
    void Throws() { Note("Second.Throws"); }
    void TwoParameters(int32_t, int32_t) { Note("Second.TwoParameters"); }
};

ScriptingObjectPtr AddScript(GameObject& gameObject, ScriptingClassPtr klass)
{
    // Adds the script through the binding behind the managed AddComponent, passing the class as
    // its System.Type object. What comes back is the managed wrapper, which SetUp turns into the
    // native pointer.
    auto add = BINDING("PlimoEngine.GameObject::Internal_AddComponentWithType(System.Type)",
                       ScriptingObjectPtr (*)(ScriptingObjectPtr, System::Type*));
    return add(Wrapper(&gameObject), reinterpret_cast<System::Type*>(ScriptingClassGetSystemTypeObject(klass)));
}

AnimationEvent MakeEvent(const char* function, float time = 0.0f)
{
    AnimationEvent event;
    event.time = time;
    event.functionName = function;
    event.data = "step";
    event.floatParameter = 0.75f;
    event.intParameter = 2;
    event.messageOptions = 1;
    return event;
}

std::vector<std::string> Names()
{
    std::vector<std::string> names;
    for (const Heard& heard : g_Heard)
        names.push_back(heard.what);
    return names;
}

// A game object with an EventReceiver, then a SecondReceiver, beside its transform.
struct Receivers : testing::Test
{
    void SetUp() override
    {
        g_Heard.clear();
        g_LastEvent = {};
        // The fatal-exceptions setting is global, so the old value is kept and restored in
        // TearDown. It is switched off because one test has a script throw on purpose and must
        // carry on afterwards.
        m_Fatal = Scripting::AreScriptExceptionsFatal();
        Scripting::OverrideFatalScriptExceptions(false);
        // The order of these two lines is the order in which the tests expect the scripts to hear
        // an event: EventReceiver first, then SecondReceiver.
        first = Scripting::GetCachedNativePointer(AddScript(gameObject, brenic::ClassOf<EventReceiver>()));
        second = Scripting::GetCachedNativePointer(AddScript(gameObject, brenic::ClassOf<SecondReceiver>()));
    }
    void TearDown() override
    {
        // Destroying the game object takes both scripts with it, so first and second must not be
        // used after this.
        DestroyImmediate(&gameObject);
        Scripting::OverrideFatalScriptExceptions(m_Fatal);
        g_Heard.clear();
        g_LastEvent = {};
    }
    Component& Animating() { return TransformOf(gameObject); }
    // The three nulls stand for the legacy state, the animator state info and the clip info, in
    // that order. Tests that need one of them call FireEvent directly.
    bool Fire(const AnimationEvent& event) { return FireEvent(event, Animating(), nullptr, nullptr, nullptr); }

    // Runs when the fixture is constructed, before SetUp, so the game object already exists when
    // the scripts are added. The test framework builds a new fixture for each test, so none is
    // shared.
    GameObject& gameObject = NewGameObject("Dancer");
    Object* first = nullptr;
    Object* second = nullptr;
    bool m_Fatal = false;
};

TEST_F(Receivers, EachScriptGetsTheArgumentItsParameterAsksFor)
{
    Transform& transform = TransformOf(gameObject);
    GameObject& other = NewGameObject("Prop");
    const std::string transformID = "object " + std::to_string(transform.GetInstanceID());
    const std::string firstID = "object " + std::to_string(first->GetInstanceID());
    struct ArgumentCase
    {
        const char* function;
        Object* reference;
        // The expected method names in delivery order; empty when no script should react.
        std::vector<std::string> heard;
        std::string argument;
    };
    // The expected arguments come from MakeEvent, so TakesInt records 2 and TakesString records
    // "step". TakesComponent is given the first script itself, which fits because a MonoBehaviour
    // is a Component. Only NoArguments is declared by both scripts, so it is the only entry heard
    // twice.
    const ArgumentCase cases[] = {
        {"NoArguments", nullptr, {"NoArguments", "Second.NoArguments"}, ""},
        {"TakesInt", nullptr, {"TakesInt"}, "2"},
        {"TakesFloat", nullptr, {"TakesFloat"}, "0.750000"},
        {"TakesString", nullptr, {"TakesString"}, "step"},
        {"TakesSpace", nullptr, {"TakesSpace"}, "2"},
        // An object argument by class: the referenced object when its class derives from the
        // parameter's, null for an empty reference.
        {"TakesTransform", &transform, {"TakesTransform"}, transformID},
        {"TakesTransform", nullptr, {"TakesTransform"}, "null"},
        {"TakesComponent", first, {"TakesComponent"}, firstID},
        {"TakesReceiver", first, {"TakesReceiver"}, firstID},
        // A method that no script has: nothing, silently.
        {"Missing", nullptr, {}, ""},
    };
    for (const ArgumentCase& c : cases)
    {
        SCOPED_TRACE(c.function);
        g_Heard.clear();
        AnimationEvent event = MakeEvent(c.function);
        event.objectReferenceParameter = c.reference;
        LogCapture log;
        // True even for "Missing": the result says that the event was delivered to an active game
        // object, not that a method was found.
        EXPECT_TRUE(Fire(event));
        EXPECT_EQ(Names(), c.heard);
        // The missing method leaves nothing recorded, and indexing an empty vector would be
        // undefined.
        if (!g_Heard.empty())
            EXPECT_EQ(g_Heard[0].argument, c.argument);
        // Scripts run with immediate destruction refused, and only that; the mask comes back.
        for (const Heard& heard : g_Heard)
            EXPECT_EQ(heard.disallowedCalls, kDisallowImmediateDestruction) << heard.what;
        EXPECT_EQ(GetDisallowedCallsMask(), 0u);
        EXPECT_TRUE(log.Entries().empty()) << log.Entries()[0].message;
        // The runtime pointers are set only during the delivery.
        EXPECT_EQ(event.animatorClipInfo, nullptr);
        EXPECT_EQ(event.animatorStateInfo, nullptr);
    }
    DestroyImmediate(&other);
}

TEST_F(Receivers, UnservableParametersAreReportedPerScriptAndThrowsDoNotStopTheOthers)
{
    Transform& transform = TransformOf(gameObject);
    GameObject& other = NewGameObject("Prop");
    struct ErrorCase
    {
        const char* function;
        Object* reference;
        // How many error entries to expect, one for each script that declares the method but
        // cannot be served.
        int reports;
    };
    // The second entry passes a game object where a Transform is wanted; a game object is not a
    // component, so it does not fit. TakesAnything fails even with an empty reference, because it
    // is the parameter type that is refused and not the value.
    const ErrorCase cases[] = {
        // A referenced object of an unrelated class does not fit.
        {"TakesReceiver", &transform, 1},
        {"TakesTransform", &other, 1},
        {"TakesAnything", nullptr, 1},
        // Both scripts declare it: one report each, neither called.
        {"TwoParameters", nullptr, 2},
    };
    for (const ErrorCase& c : cases)
    {
        SCOPED_TRACE(c.function);
        g_Heard.clear();
        AnimationEvent event = MakeEvent(c.function);
        event.objectReferenceParameter = c.reference;
        LogCapture log;
        // A refused parameter does not turn the result to false; the failure shows only in the log
        // and in the empty list of heard calls.
        EXPECT_TRUE(Fire(event));
        EXPECT_TRUE(g_Heard.empty());
        const std::vector<LogCapture::Entry> entries = log.Entries();
        ASSERT_EQ(entries.size(), static_cast<size_t>(c.reports));
        EXPECT_EQ(entries[0].message, std::string("Failed to call AnimationEvent ") + c.function +
                                          " of class EventReceiver.\nThe function must have either 0 or 1 "
                                          "parameters and the parameter can only be: string, float, int, "
                                          "enum, Object and AnimationEvent.");
        // Tests the error bits alone, so other flags in the mode do not matter.
        EXPECT_EQ(entries[0].mode & kLogModeError, kLogModeError);
        // Refused parameters are logged under the animating component, here the transform. An
        // exception thrown by a script is logged under that script instead, as checked further
        // down.
        EXPECT_EQ(entries[0].instanceID, transform.GetInstanceID());
        if (c.reports == 2)
            EXPECT_NE(entries[1].message.find("of class SecondReceiver."), std::string::npos);
    }

    // The first script throws: it is logged under that script, and the second still hears the event.
    g_Heard.clear();
    LogCapture log;
    EXPECT_TRUE(Fire(MakeEvent("Throws")));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Throws", "Second.Throws"}));
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    // A match at position 0 means that the message starts with this text; whatever follows it is
    // left open.
    EXPECT_EQ(entries[0].message.find("InvalidOperationException: event failed"), 0u) << entries[0].message;
    EXPECT_EQ(entries[0].instanceID, first->GetInstanceID());
    // The mask must return to 0 even though the first script left by way of an exception. If it
    // stayed set, later code would find immediate destruction refused.
    EXPECT_EQ(GetDisallowedCallsMask(), 0u);
    DestroyImmediate(&other);
}

TEST_F(Receivers, TheManagedEventCarriesTheFieldsAndItsSource)
{
    Transform& transform = TransformOf(gameObject);
    AnimationEvent event = MakeEvent("TakesEvent", 1.25f);
    event.objectReferenceParameter = &transform;
    AnimatorStateInfo state;
    // The nine words get distinct values, 100 to 108, so the byte comparison further down catches
    // a word that moved as well as one that was lost.
    for (int32_t i = 0; i < 9; ++i)
        state.words[i] = 100 + i;
    const AnimatorClipInfoValue clip{4242, 0.5f};

    // With no legacy state and both animator records given, the event must name the animator as
    // its source.
    ASSERT_TRUE(FireEvent(event, Animating(), nullptr, &state, &clip));
    // This is a reference to the global, so the checks through it have to come before the next
    // event is fired and overwrites the record.
    const ManagedEventSeen& managed = g_LastEvent;
    ASSERT_TRUE(managed.received);
    EXPECT_EQ(managed.klass, brenic::ClassOf<PE::AnimationEvent>());
    EXPECT_EQ(managed.time, 1.25f);
    EXPECT_EQ(managed.functionName, "TakesEvent");
    EXPECT_EQ(managed.stringParameter, "step");
    EXPECT_EQ(managed.objectReference, "object " + std::to_string(transform.GetInstanceID()));
    EXPECT_EQ(managed.floatParameter, 0.75f);
    EXPECT_EQ(managed.intParameter, 2);
    EXPECT_EQ(managed.messageOptions, 1);
    EXPECT_EQ(managed.source, PE::AnimationEvent::kSourceAnimator);
    EXPECT_FALSE(managed.stateSender);
    // Compares raw bytes, which requires the managed struct to have the same layout as the native
    // one.
    EXPECT_EQ(std::memcmp(&managed.stateInfo, &state, sizeof state), 0);
    EXPECT_EQ(managed.clipInfo.m_ClipInstanceID, 4242);
    EXPECT_EQ(managed.clipInfo.m_Weight, 0.5f);

    // Without the animator's records: source 0, zeros, and a null object for an empty reference.
    event.objectReferenceParameter = nullptr;
    ASSERT_TRUE(Fire(event));
    EXPECT_EQ(g_LastEvent.source, PE::AnimationEvent::kSourceNone);
    EXPECT_EQ(g_LastEvent.stateInfo.m_Name, 0);
    EXPECT_EQ(g_LastEvent.clipInfo.m_ClipInstanceID, 0);
    EXPECT_EQ(g_LastEvent.objectReference, "null");
    // Fired by a legacy state: source 1 whatever else is given.
    ASSERT_TRUE(FireEvent(event, Animating(), &state, nullptr, &clip));
    EXPECT_EQ(g_LastEvent.source, PE::AnimationEvent::kSourceLegacy);
}

TEST_F(Receivers, AnInactiveGameObjectHearsNothing)
{
    gameObject.SetActive(false);
    // False tells the caller that the game object was inactive. The same event is fired again
    // after reactivation to show that nothing else stood in the way; both scripts declare the
    // method, hence two entries.
    EXPECT_FALSE(Fire(MakeEvent("NoArguments")));
    EXPECT_TRUE(g_Heard.empty());
    gameObject.SetActive(true);
    EXPECT_TRUE(Fire(MakeEvent("NoArguments")));
    EXPECT_EQ(g_Heard.size(), 2u);
}

// A clip of length 1 whose events fire as an animator's window passes them.
struct Window : Receivers
{
    void SetUp() override
    {
        // The base fixture goes first, and TearDown runs the other way round: the clip is
        // destroyed before the game object and the globals are cleaned up.
        Receivers::SetUp();
        clip = static_cast<AnimationClip*>(
            Object::CreateObjectOfType(AnimationClip::GetClassTypeRecord(), 0, kMemBaseObject));
        kinevra::ClipMuscleConstant* constant = kinevra::CreateClipMuscleConstant(clip->GetAllocator());
        // Running from 0 to 1 makes one loop exactly one unit long, so a window position of 2.75
        // is simply event time 0.75 in the third loop.
        constant->m_StartTime = 0.0f;
        constant->m_StopTime = 1.0f;
        constant->m_LoopTime = true;
        clip->SetMuscleClip(constant, sizeof(kinevra::ClipMuscleConstant));
        // The events are stored in ascending time, with Start exactly on the loop boundary. Only
        // the first element spells out std::pair; it fixes the list's type for the other two.
        for (const auto& [name, time] : {std::pair{"Start", 0.0f}, {"Early", 0.05f}, {"Late", 0.75f}})
        {
            AnimationEvent event = MakeEvent("TakesString", time);
            // All three events call TakesString, so the name stored here comes back as the
            // recorded argument and shows which event fired.
            event.data = name;
            clip->m_Events.push_back(event);
        }
    }
    void TearDown() override
    {
        DestroyImmediate(clip);
        Receivers::TearDown();
    }
    // Plays one window over the clip and returns the names of the fired events in order. It clears
    // what was heard before, so calls do not build on each other.
    std::vector<std::string> Run(float previous, float current, float speed, bool zeroOnLastLoop,
                                 bool looping = true)
    {
        // Set on each call, so a case that turns looping off does not affect the next one. The
        // clip hands out its constant as const, hence the cast.
        const_cast<kinevra::ClipMuscleConstant*>(clip->GetMuscleClip())->m_LoopTime = looping;
        g_Heard.clear();
        const AnimatorClipInfoValue clipInfo{clip->GetInstanceID(), 1.0f};
        // The current time comes before the previous one here, the reverse of this method's own
        // parameters. Both are floats, so swapping them would silently turn forward windows into
        // backward ones.
        AnimationEventWindow window{current, previous, nullptr, &clipInfo, speed, zeroOnLastLoop};
        FireEventsInWindow(*clip, window, Animating());
        std::vector<std::string> fired;
        for (const Heard& heard : g_Heard)
            fired.push_back(heard.argument);
        return fired;
    }

    AnimationClip* clip = nullptr;
};

TEST_F(Window, EventsFireOncePerLoopTheWindowCrosses)
{
    using Fired = std::vector<std::string>;
    struct WindowCase
    {
        const char* what;
        float previous;
        float current;
        float speed;
        bool zeroOnLastLoop;
        bool looping;
        Fired fired;
    };
    // Take "several loops", 0.5 to 2.95: the window passes 0.75, 1.0, 1.05, 1.75, 2.0, 2.05 and
    // 2.75. Position 2.0 is time 0 of the last loop and is dropped without the flag, which leaves
    // six events; with the flag there are seven. Backwards from 0.75 to 0.05, the end at 0.75 is
    // left out and 0.05 is included, so only Early fires.
    const WindowCase cases[] = {
        // 2.9 to 3.1 is in the fourth loop (N = 4): 0.05 fires at 3.05; 0 at 3.0 only with the flag.
        {"worked window", 2.9f, 3.1f, 1.0f, false, true, {"Early"}},
        {"worked window, time 0 allowed", 2.9f, 3.1f, 1.0f, true, true, {"Start", "Early"}},
        // The window's own start is open, its end closed.
        {"from an event", 0.05f, 0.8f, 1.0f, false, true, {"Late"}},
        {"first frame", 0.0f, 0.5f, 1.0f, false, true, {"Early"}},
        // Time 0 of the last loop waits for the flag, the earlier loops' do not.
        {"across one wrap", 0.5f, 1.5f, 1.0f, false, true, {"Late", "Early"}},
        {"across one wrap, time 0 allowed", 0.5f, 1.5f, 1.0f, true, true, {"Late", "Start", "Early"}},
        {"several loops", 0.5f, 2.95f, 1.0f, false, true, {"Late", "Start", "Early", "Late", "Early", "Late"}},
        {"several loops, time 0 allowed",
         0.5f,
         2.95f,
         1.0f,
         true,
         true,
         {"Late", "Start", "Early", "Late", "Start", "Early", "Late"}},
        // A clip that does not loop has one cycle.
        {"not looping", 0.5f, 2.95f, 1.0f, false, false, {"Late"}},
        // Backwards: [current, previous), last event first.
        {"backward", 0.95f, 0.0f, -1.0f, false, true, {"Late", "Early", "Start"}},
        {"backward from an event", 0.75f, 0.05f, -1.0f, false, true, {"Early"}},
        // Forward with a negative speed (the sign bit, -0 too) fires nothing.
        {"negative speed", 0.0f, 0.95f, -1.0f, false, true, {}},
        {"negative zero speed", 0.0f, 0.95f, -0.0f, false, true, {}},
        {"standing still", 0.5f, 0.5f, 1.0f, false, true, {}},
        // A long-running state: only the loops the window touches.
        {"far into the state", 999.7f, 1000.1f, 1.0f, true, true, {"Late", "Start", "Early"}},
    };
    for (const WindowCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(c.previous, c.current, c.speed, c.zeroOnLastLoop, c.looping), c.fired);
    }
    // The window's records reach the managed event.
    clip->m_Events[1].functionName = "TakesEvent";
    EXPECT_EQ(Run(0.0f, 0.5f, 1.0f, false), std::vector<std::string>{""});
    ASSERT_TRUE(g_LastEvent.received);
    EXPECT_EQ(g_LastEvent.source, PE::AnimationEvent::kSourceAnimator);
    EXPECT_EQ(g_LastEvent.clipInfo.m_ClipInstanceID, clip->GetInstanceID());
}

// The animation class cache on the real assemblies: every class is there, none is reported missing,
// and a missing required class is reported in the bridge's words.
TEST(AnimationScriptingClassCache, FindsEveryClassOfTheEngineAssembly)
{
    LogCapture log;
    // Empties the cache while the log is being captured, so the lookup below runs afresh and its
    // reports would be seen.
    ClearAnimationScriptingClasses();
    const AnimationScriptingClasses* classes = GetAnimationScriptingClasses();
    ASSERT_NE(classes, nullptr);
    // Walks the struct as an array of pointers, which works only while its members are all class
    // pointers. A member of another type would break the count or be read as a pointer.
    const void* const* slots = reinterpret_cast<const void* const*>(classes);
    for (size_t i = 0; i < sizeof(AnimationScriptingClasses) / sizeof(void*); ++i)
        EXPECT_NE(slots[i], nullptr) << i;
    EXPECT_EQ(classes->animationEvent, brenic::ClassOf<PE::AnimationEvent>());
    EXPECT_TRUE(log.Entries().empty());

    const AnimationScriptingHooks& hooks = GetAnimationScriptingHooks();
    // The last argument says whether the class is required. An optional miss returns null without
    // a word, while a required miss returns null and logs one error. The log is checked between
    // the two calls to keep them apart.
    EXPECT_EQ(hooks.findClass("PlimoEngine.dll", "PlimoEngine", "NoSuchBehaviour", false), nullptr);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(hooks.findClass("PlimoEngine.dll", "PlimoEngine", "NoSuchBehaviour", true), nullptr);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Unable to find type [PlimoEngine.dll]PlimoEngine.NoSuchBehaviour");
}
} // namespace AnimationEventTests

PLIMO_DESCRIBE(AnimationEventTests::EventReceiver, kBindingTestImage, "BindingTests", "EventReceiver")
{
    using AnimationEventTests::EventReceiver;
    // The string is the name that an event's functionName is matched against, so it must agree
    // with the names in the test tables. The error reports checked above likewise expect the class
    // name EventReceiver.
    d.Method("NoArguments", &EventReceiver::NoArguments);
    d.Method("TakesInt", &EventReceiver::TakesInt);
    d.Method("TakesFloat", &EventReceiver::TakesFloat);
    d.Method("TakesString", &EventReceiver::TakesString);
    d.Method("TakesSpace", &EventReceiver::TakesSpace);
    d.Method("TakesEvent", &EventReceiver::TakesEvent);
    d.Method("TakesTransform", &EventReceiver::TakesTransform);
    d.Method("TakesReceiver", &EventReceiver::TakesReceiver);
    d.Method("TakesComponent", &EventReceiver::TakesComponent);
    d.Method("TakesAnything", &EventReceiver::TakesAnything);
    d.Method("TwoParameters", &EventReceiver::TwoParameters);
    d.Method("Throws", &EventReceiver::Throws);
}

PLIMO_DESCRIBE(AnimationEventTests::SecondReceiver, kBindingTestImage, "BindingTests", "SecondReceiver")
{
    using AnimationEventTests::SecondReceiver;
    // Only the names shared with EventReceiver are listed, so events such as TakesInt reach one
    // script and these three reach both.
    d.Method("NoArguments", &SecondReceiver::NoArguments);
    d.Method("Throws", &SecondReceiver::Throws);
    d.Method("TwoParameters", &SecondReceiver::TwoParameters);
}
