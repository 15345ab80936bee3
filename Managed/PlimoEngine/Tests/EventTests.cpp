/*
 * Fires events at small script classes whose methods append a word to one shared log, then
 * compares the whole log with the expected text. The describe blocks register method names, Listen
 * stores a name, a target and an argument mode in an event, and the next Invoke turns stored
 * entries into calls. Later invocations reuse those calls until OnAfterDeserialize asks for a
 * rebuild. A handle counts as alive while its native pointer is set, so the tests destroy a target
 * by clearing that pointer. The fixture empties the log before each test, while loops over cases
 * empty it themselves.
 */
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Events/PlimoEventBase.h"
#include "Managed/PlimoEngine/Tests/TestScripts.h"
#include "Managed/PlimoEngine/Tests/TestSupport.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Describe.h"

#include <gtest/gtest.h>

#include <string>

// Serialized events over a small assembly of targets: persistent entries built by reflection, their
// order, argument modes, names from data and the shared argument array.

using brenic::ClassOf;
using brenic::Ref;
using PlimoEngine::Events::FixedArgumentCallDefinition;
using PlimoEngine::Events::ListenerArgumentMode;
using PlimoEngine::Events::ListenerArguments;
using PlimoEngine::Events::ListenerCall;
using PlimoEngine::Events::ListenerCallBase;
using PlimoEngine::Events::ListenerCallOf;
using PlimoEngine::Events::ListenerCallState;
using PlimoEngine::Events::ObjectArray;
using PlimoEngine::Events::PersistentListener;
using PlimoEngine::Events::PlimoEvent;
using PlimoEngine::Events::PlimoEventBase;
using PlimoEngine::Events::PlimoListener;
using PlimoEngine::Events::TypesOf;
using namespace PlimoEngineTesting;

namespace EventTargets
{
// The string is built at the first call, so the order of static initialisation does not matter. It
// has no lock: the targets must run on the test's own thread.
std::string& Log()
{
    static std::string log;
    return log;
}
void Note(const std::string& entry)
{
    // The space goes in front of later entries only, so a single call compares as "A" and two as
    // "A B".
    Log() += Log().empty() ? entry : " " + entry;
}

// Each word also shows the argument where that matters, so one comparison tells which method ran
// and what reached it.
class Target : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(Target, PlimoEngine::MonoBehaviour)
public:
    void A() { Note("A"); }
    void B() { Note("B"); }
    void TakeInt(int32_t value) { Note("int " + std::to_string(value)); }
    void TakeObject(Ref<System::Object> value) { Note(value ? "object" : "object null"); }
    void TakeString(Ref<System::String> value) { Note("string " + Utf8(value)); }
    void TakeBool(bool value) { Note(value ? "bool true" : "bool false"); }
    void TakeDouble(double) { Note("double"); }
    // The name is a field of the managed handle, so it can still be read after the native pointer
    // has been cleared. The destroyed argument test relies on this to log "target gone".
    void TakeTarget(Ref<Target> value) { Note(value ? "target " + Utf8(value->name) : "target null"); }
    void TakeEngineObject(Ref<PlimoEngine::Object> value)
    {
        Note(value ? "engine object" : "engine object null");
    }
    static void Static() { Note("static"); }
    // Has no line in the describe block; the "Unregistered" case depends on that.
    void Unregistered() { Note("unregistered"); }

    Ref<System::String> name;
};

// Shares only the MonoBehaviour base with Target: it passes where an engine object is wanted, but
// not where a Target is.
class Other : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(Other, PlimoEngine::MonoBehaviour)
};

// A listener that fires its own event again with another value.
class Reentrant : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(Reentrant, PlimoEngine::MonoBehaviour)
public:
    void Nested(int32_t value)
    {
        // Logged before the event fires again, so the outer call's word comes ahead of the inner
        // ones.
        Note("nested " + std::to_string(value));
        // Only the value 1 fires again. The inner call brings 2, which ends the recursion.
        if (value == 1)
            owner->Invoke(2);
    }
    void Record(int32_t value) { Note("record " + std::to_string(value)); }

    // Must be set before the event fires with 1, since Nested uses it without a null check.
    Ref<PlimoEvent<int32_t>> owner;
};
} // namespace EventTargets

using EventTargets::Log;
using EventTargets::Other;
using EventTargets::Reentrant;
using EventTargets::Target;

// The strings are what stored method names are matched against, so they must agree with the names
// in the test tables.
PLIMO_DESCRIBE(Target, kPlimoEngineTestImage, "EventTargets", "Target")
{
    d.Field("name", &Target::name, brenic::kFieldPublic);
    d.Method("A", &Target::A);
    // Registered as private, though the C++ method is public: the "B" case shows that access does
    // not keep a stored name from being found.
    d.Method("B", &Target::B, brenic::kMethodPrivate);
    d.Method("TakeInt", &Target::TakeInt);
    d.Method("TakeObject", &Target::TakeObject);
    d.Method("TakeString", &Target::TakeString);
    d.Method("TakeBool", &Target::TakeBool);
    d.Method("TakeDouble", &Target::TakeDouble);
    d.Method("TakeTarget", &Target::TakeTarget);
    d.Method("TakeEngineObject", &Target::TakeEngineObject);
    // Registered on purpose, so that the "Static" case is refused for being static and not for an
    // unknown name.
    d.Method("Static", &Target::Static);
}
PLIMO_DESCRIBE(Other, kPlimoEngineTestImage, "EventTargets", "Other")
{
}
PLIMO_DESCRIBE(Reentrant, kPlimoEngineTestImage, "EventTargets", "Reentrant")
{
    d.Field("owner", &Reentrant::owner);
    d.Method("Nested", &Reentrant::Nested);
    d.Method("Record", &Reentrant::Record);
}

namespace
{
// Takes the place of the engine's native object behind a handle. The order of the fields matters,
// because the instance ID is expected right after the dispatch pointer.
struct EventNativeStandIn
{
    void* dispatch;
    int32_t instanceID;
};

class PersistentEvents : public testing::Test
{
protected:
    // The log outlives a single test, so words from the one before would otherwise spoil the
    // comparison.
    void SetUp() override { Log().clear(); }

    template <typename T = Target>
    Ref<T> Make(const char* name = "t")
    {
        Ref<T> handle = brenic::New<T>();
        handle->m_NativeObject = &m_Native;
        // Only Target has a name field. The branch is dropped at compile time for other classes,
        // which would not compile with it.
        if constexpr (std::is_same_v<T, Target>)
            handle->name = Text(name);
        return handle;
    }

    // Writes the fields as loading would and adds the entry straight to the stored list. The event
    // is not told, so entries must be in place before the first Invoke, or OnAfterDeserialize must
    // follow. The listener is returned so that a test can fill in its state and arguments.
    static Ref<PersistentListener> Listen(Ref<PlimoEventBase> event, Ref<PlimoEngine::Object> target,
                                          const char* method, ListenerArgumentMode mode)
    {
        Ref<PersistentListener> listener = brenic::New<PersistentListener>();
        listener->m_Instance = target;
        listener->m_MethodName = Text(method);
        // Stored as a plain integer, which lets a test put in values outside the enum, such as 9
        // or -1.
        listener->m_Mode = static_cast<int32_t>(mode);
        event->m_PersistentGroup->m_Entries->Add(listener);
        return listener;
    }

    // Belongs to the fixture, so it stays valid for as long as the test body uses its handles.
    EventNativeStandIn m_Native{nullptr, 7};
};

// Keeps the order of the list, and a null item stays a null element. The array's length is what
// the entries check first.
Ref<ObjectArray> EventArguments(std::initializer_list<Ref<System::Object>> items)
{
    Ref<ObjectArray> array = brenic::NewArrayOf<Ref<System::Object>>(static_cast<int32_t>(items.size()));
    int32_t i = 0;
    for (const Ref<System::Object>& item : items)
        array->Data()[i++] = item;
    return array;
}

// A value type can travel in an object array only as a boxed object.
Ref<System::Object> BoxedInt(int32_t value)
{
    return Ref<System::Object>::FromObject(brenic::BoxValue(ClassOf<int32_t>(), &value));
}
} // namespace

TEST_F(PersistentEvents, PersistentEntriesRunInStoredOrderBeforeRuntimeEntries)
{
    Ref<PlimoEvent<>> event = brenic::New<PlimoEvent<>>();
    Ref<Target> target = Make();
    Listen(event, target, "A", ListenerArgumentMode::NoArgument);
    Listen(event, target, "B", ListenerArgumentMode::NoArgument);
    // A runtime entry, added before the first invocation, still runs after the persistent ones.
    Ref<ListenerCall> runtime = brenic::New<ListenerCall>();
    // The empty type list asks for the overload of A without parameters.
    runtime->CtorWith(target, PlimoEventBase::FindValidMethod(target, Text("A"), TypesOf<>()));
    event->m_CallList->m_Runtime->Add(runtime);
    event->Invoke();
    EXPECT_EQ(Log(), "A B A");
    // The runtime entry lives in its own list and does not count here.
    EXPECT_EQ(event->m_CallList->m_Persistent->get_Count(), 2);
    EXPECT_EQ(Utf8(event->m_EventTypeName), "PlimoEngine.Events.PlimoEvent, PlimoEngine");
}

// The first Invoke logs "A B". After the first target is destroyed the second logs only "B",
// without an exception, which makes "A B B".
TEST_F(PersistentEvents, ATargetDestroyedAfterTheBuildIsSkippedSilently)
{
    Ref<PlimoEvent<>> event = brenic::New<PlimoEvent<>>();
    Ref<Target> first = Make("first");
    Ref<Target> second = Make("second");
    Listen(event, first, "A", ListenerArgumentMode::NoArgument);
    Listen(event, second, "B", ListenerArgumentMode::NoArgument);
    event->Invoke();
    // The managed handle stays and only its native half goes, which is how a destroyed object
    // looks to scripts. The entry already built remains in the list and passes over its target.
    first->m_NativeObject = nullptr;
    event->Invoke();
    EXPECT_EQ(Log(), "A B B");
    // Destroyed before a build: no entry at all.
    event->OnAfterDeserialize();
    // Loading only marks the event as changed. The rebuild happens in this Invoke, so the count
    // can be checked only after it.
    event->Invoke();
    EXPECT_EQ(event->m_CallList->m_Persistent->get_Count(), 1);
}

// Each row stores one entry and fires an int event with 5. The stored int is 7, so "int 5" means
// the event's argument was passed on and "int 7" the stored one.
TEST_F(PersistentEvents, ArgumentModesSelectTheMethodAndTheStoredArgument)
{
    struct Case
    {
        const char* method;
        ListenerArgumentMode mode;
        // Goes into m_State as it is. The rows show that 1 and 2 both run and that 0 keeps the
        // entry silent.
        int32_t state;
        const char* expected; // after Invoke(5)
    };
    // An empty expectation means that Invoke returns normally and no method ran: an entry that
    // cannot be resolved is left out without an exception.
    const Case cases[] = {
        {"TakeInt", ListenerArgumentMode::FromEvent, 2, "int 5"},
        {"TakeInt", ListenerArgumentMode::IntArgument, 2, "int 7"},
        {"TakeInt", ListenerArgumentMode::IntArgument, 1, "int 7"},
        {"TakeInt", ListenerArgumentMode::IntArgument, 0, ""},
        {"TakeString", ListenerArgumentMode::StringArgument, 2, "string words"},
        {"TakeBool", ListenerArgumentMode::BoolArgument, 2, "bool true"},
        {"A", ListenerArgumentMode::NoArgument, 2, "A"},
        // A float stored for a method that now takes an object: the primitive test refuses it.
        {"TakeObject", ListenerArgumentMode::FloatArgument, 2, ""},
        {"TakeInt", ListenerArgumentMode::FloatArgument, 2, ""},
        {"TakeInt", static_cast<ListenerArgumentMode>(9), 2, ""},
        {"TakeInt", static_cast<ListenerArgumentMode>(-1), 2, ""},
        // Names from data reach only registered instance methods below the root object class.
        {"Static", ListenerArgumentMode::NoArgument, 2, ""},
        {"Unregistered", ListenerArgumentMode::NoArgument, 2, ""},
        {"Finalize", ListenerArgumentMode::NoArgument, 2, ""},
        {"B", ListenerArgumentMode::NoArgument, 2, "B"},
        {"", ListenerArgumentMode::NoArgument, 2, ""},
    };
    for (const Case& c : cases)
    {
        Log().clear();
        Ref<PlimoEvent<int32_t>> event = brenic::New<PlimoEvent<int32_t>>();
        Ref<PersistentListener> listener = Listen(event, Make(), c.method, c.mode);
        listener->m_State = c.state;
        // All stored arguments are filled in for every row, so only the mode can decide which one
        // is used.
        listener->m_Arguments->m_IntArgument = 7;
        listener->m_Arguments->m_StringArgument = Text("words");
        listener->m_Arguments->m_BoolArgument = true;
        event->Invoke(5);
        // The second call runs from the list built by the first. A row expecting "int 7" must give
        // "int 7 int 7", so an entry that was lost or doubled after the build would show.
        event->Invoke(5);
        const std::string once = c.expected;
        EXPECT_EQ(Log(), once.empty() ? once : once + " " + once)
            << c.method << " mode " << static_cast<int>(c.mode);
    }
}

// The stored type name chooses the method's parameter type, and the stored object is then tested
// against that type. These are separate steps: a wrong name can leave no method to call, while a
// wrong object still lets the call go ahead with null.
TEST_F(PersistentEvents, ObjectArgumentsPassWhenTheirTypeFitsElseAsNull)
{
    struct Case
    {
        const char* method;
        const char* typeName;
        // True stores an Other as the argument, false a Target named "stored".
        bool otherTypeArgument;
        const char* expected;
    };
    // A name that cannot be resolved falls back to engine Object. TakeEngineObject accepts that,
    // so its rows still run. TakeTarget wants the narrower class, so the last row finds no method
    // and logs nothing.
    const Case cases[] = {
        {"TakeTarget", "EventTargets.Target, PlimoEngineTests", false, "target stored"},
        {"TakeTarget",
         "EventTargets.Target, PlimoEngineTests, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null",
         false, "target stored"},
        // An argument of another class than the stored name: the call is made with null.
        {"TakeTarget", "EventTargets.Target, PlimoEngineTests", true, "target null"},
        // No name, an unknown one, or one in a missing assembly: engine Object, without a message.
        {"TakeEngineObject", "", false, "engine object"},
        {"TakeEngineObject", "EventTargets.Target, Missing", true, "engine object"},
        {"TakeEngineObject", "Nowhere.Nothing", false, "engine object"},
        // Without an assembly part the interface's own image comes first.
        {"TakeEngineObject", "PlimoEngine.Object", false, "engine object"},
        {"TakeTarget", "EventTargets.Target, Missing", false, ""},
    };
    for (const Case& c : cases)
    {
        Log().clear();
        Ref<PlimoEvent<>> event = brenic::New<PlimoEvent<>>();
        Ref<PersistentListener> listener =
            Listen(event, Make(), c.method, ListenerArgumentMode::ObjectArgument);
        listener->m_Arguments->m_ObjectArgumentAssemblyTypeName = Text(c.typeName);
        // Both branches are converted to the base reference because the conditional needs one
        // common type.
        listener->m_Arguments->m_ObjectArgument = c.otherTypeArgument
                                                      ? Ref<PlimoEngine::Object>(Make<Other>())
                                                      : Ref<PlimoEngine::Object>(Make("stored"));
        event->Invoke();
        EXPECT_EQ(Log(), c.expected) << c.method << " " << c.typeName;
    }

    // A destroyed argument passes on as it is.
    Ref<PlimoEvent<>> event = brenic::New<PlimoEvent<>>();
    Ref<PersistentListener> listener =
        Listen(event, Make(), "TakeTarget", ListenerArgumentMode::ObjectArgument);
    listener->m_Arguments->m_ObjectArgumentAssemblyTypeName = Text("EventTargets.Target, PlimoEngineTests");
    Ref<Target> destroyed = Make("gone");
    // Only the argument is destroyed, the receiver is another, living Target. The handle is not
    // null and its class still fits, so the method gets it and logs its name, not "target null".
    destroyed->m_NativeObject = nullptr;
    listener->m_Arguments->m_ObjectArgument = destroyed;
    Log().clear();
    event->Invoke();
    EXPECT_EQ(Log(), "target gone");
    // The entry was made at run time over the target class.
    Ref<ListenerCallBase> call = event->m_CallList->m_Persistent->get_Item(0);
    EXPECT_EQ(call->GetClass()->genericDefinition, FixedArgumentCallDefinition());
    EXPECT_EQ(call->GetClass()->genericArguments[0], ClassOf<Target>());
    // The base class must be made over the same argument as the entry class itself.
    EXPECT_EQ(call->GetClass()->parent->genericArguments[0], ClassOf<Target>());
}

// Every row goes through both the load and the save hook. The third row has the parts in another
// order and the second has only one of them, so the cut may not depend on Version coming first.
// The assembly name before them must stay.
TEST_F(PersistentEvents, StoredTypeNamesLoseVersionCultureAndKeyOnLoadAndSave)
{
    struct Case
    {
        const char* stored;
        const char* kept;
    };
    const Case cases[] = {
        {"A.B, Lib, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null", "A.B, Lib"},
        {"A.B, Lib, Culture=neutral", "A.B, Lib"},
        {"A.B, Lib, PublicKeyToken=abc, Version=2.0.0.0", "A.B, Lib"},
        {"A.B, Lib", "A.B, Lib"},
        {"A.B", "A.B"},
        {"", ""},
    };
    for (const Case& c : cases)
        for (bool saving : {false, true})
        {
            Ref<ListenerArguments> arguments = brenic::New<ListenerArguments>();
            arguments->m_ObjectArgumentAssemblyTypeName = Text(c.stored);
            saving ? arguments->OnBeforeSerialize() : arguments->OnAfterDeserialize();
            EXPECT_EQ(Utf8(arguments->get_objectArgumentAssemblyTypeName()), c.kept) << c.stored;
        }
    // A name that was never set stays null: the hook neither raises on it nor turns it into an
    // empty string.
    Ref<ListenerArguments> empty = brenic::New<ListenerArguments>();
    empty->OnAfterDeserialize();
    EXPECT_FALSE(empty->get_objectArgumentAssemblyTypeName());
}

TEST_F(PersistentEvents, EntriesCheckTheirArgumentsBeforeCalling)
{
    Ref<Target> target = Make();
    Ref<ListenerCallOf<int32_t>> call = brenic::New<ListenerCallOf<int32_t>>();
    // The entry is built and called by hand, without an event, so its own checks are the ones that
    // answer.
    call->CtorWith(target, PlimoEventBase::FindValidMethod(target, Text("TakeInt"), TypesOf<int32_t>()));

    // The count comes before any type check.
    EXPECT_EQ(RaisedClass(
                  [&] {
                      call->Invoke(EventArguments({Text("x"), Text("y")}));
                  }),
              ClassOf<System::ArgumentException>());
    // The count is right here, so the type check is reached.
    System::Object* wrongType = RaisedBy([&] { call->Invoke(EventArguments({Text("x")})); });
    ASSERT_TRUE(wrongType);
    EXPECT_EQ(wrongType->GetClass(), ClassOf<System::ArgumentException>());
    EXPECT_EQ(MessageOf(wrongType), "Passed argument of type System.String where System.Int32 is expected.");
    // A null element is not reported as a wrong type: it fails as unboxing null does.
    EXPECT_EQ(RaisedClass([&] { call->Invoke(EventArguments({nullptr})); }),
              ClassOf<System::NullReferenceException>());
    call->Invoke(EventArguments({BoxedInt(3)}));
    // A null element for a value type raises only while the target lives.
    target->m_NativeObject = nullptr;
    // The same array raised a moment ago. With the target gone the call is passed over, so the log
    // still holds only "int 3".
    call->Invoke(EventArguments({nullptr}));
    EXPECT_EQ(Log(), "int 3");

    // The no-argument entry takes any array, even none.
    target->m_NativeObject = &m_Native;
    Ref<ListenerCall> plain = brenic::New<ListenerCall>();
    plain->CtorWith(target, PlimoEventBase::FindValidMethod(target, Text("A"), TypesOf<>()));
    plain->Invoke(nullptr);
    plain->Invoke(EventArguments({Text("x"), Text("y")}));
    EXPECT_EQ(Log(), "int 3 A A");

    // Both arguments are null, and the message names the target, so the target is checked first.
    // With a target given, the next attempt complains about the method.
    System::Object* noTarget = RaisedBy([&] { brenic::New<ListenerCall>()->CtorWith(nullptr, nullptr); });
    ASSERT_TRUE(noTarget);
    EXPECT_EQ(noTarget->GetClass(), ClassOf<System::ArgumentNullException>());
    EXPECT_NE(MessageOf(noTarget).find("target"), std::string::npos);
    System::Object* noMethod = RaisedBy([&] { brenic::New<ListenerCall>()->CtorWith(target, nullptr); });
    EXPECT_NE(MessageOf(noMethod).find("method"), std::string::npos);
}

// Invoke(1) logs "nested 1" and fires the event again with 2, which logs "nested 2 record 2". Back
// in the outer run, Record reads the shared array, which now holds 2, so the last word is "record
// 2" and not "record 1".
TEST_F(PersistentEvents, ANestedInvocationOverwritesTheSharedArgumentsForLaterEntries)
{
    Ref<PlimoEvent<int32_t>> event = brenic::New<PlimoEvent<int32_t>>();
    Ref<Reentrant> listener = Make<Reentrant>();
    listener->owner = event;
    Listen(event, listener, "Nested", ListenerArgumentMode::FromEvent);
    Listen(event, listener, "Record", ListenerArgumentMode::FromEvent);
    event->Invoke(1);
    EXPECT_EQ(Log(), "nested 1 nested 2 record 2 record 2");
}

TEST_F(PersistentEvents, DeserializingRebuildsOnceAtTheNextInvocation)
{
    Ref<PlimoEvent<>> event = brenic::New<PlimoEvent<>>();
    Ref<PersistentListener> listener = Listen(event, Make(), "A", ListenerArgumentMode::NoArgument);
    event->Invoke();
    // Stored data changed in place is not seen until the event is loaded again.
    listener->m_MethodName = Text("B");
    event->Invoke();
    // Saving does not mark the event as changed, so the next call still runs A although B is
    // stored.
    event->OnBeforeSerialize();
    event->Invoke();
    event->OnAfterDeserialize();
    event->Invoke();
    event->Invoke();
    EXPECT_EQ(Log(), "A A A B B");
    // The rebuild replaced the old entry. Had it added to the list, the count would be 2.
    EXPECT_EQ(event->m_CallList->m_Persistent->get_Count(), 1);
}

TEST_F(PersistentEvents, ARebuildCutShortByAnExceptionLeavesNoEntryToRunTwice)
{
    Ref<PlimoEvent<>> event = brenic::New<PlimoEvent<>>();
    Ref<Target> target = Make();
    // Stored first, so its entry is already made when the next one raises.
    Listen(event, target, "A", ListenerArgumentMode::NoArgument);
    // An argument class no compiled body serves: making its entry raises.
    Ref<PersistentListener> failing =
        Listen(event, target, "TakeDouble", ListenerArgumentMode::ObjectArgument);
    failing->m_Arguments->m_ObjectArgumentAssemblyTypeName = Text("System.Double, mscorlib");
    // The second round must raise again, since a half-built list may not pass for a finished one.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(RaisedClass([&] { event->Invoke(); }), ClassOf<System::NotSupportedException>());
        EXPECT_TRUE(event->m_PersistentDirty);
    }
    // A was stored ahead of the failing entry and still did not run: the build is finished before
    // any entry is called.
    EXPECT_EQ(Log(), "");
    // An entry that is off is left out of the build, so its argument class is no longer needed and
    // the event recovers.
    failing->m_State = static_cast<int32_t>(ListenerCallState::Off);
    event->Invoke();
    event->Invoke();
    EXPECT_EQ(Log(), "A A");
    // Entries left over from the two failed builds would show here as a higher count.
    EXPECT_EQ(event->m_CallList->m_Persistent->get_Count(), 1);
}

TEST_F(PersistentEvents, CombinedDelegatesAndDestroyedTargets)
{
    Ref<Target> target = Make();
    Ref<PlimoListener<>> listener = Ref<PlimoListener<>>::FromObject(
        System::Delegate::CreateDelegate(brenic::TypeObjectOf<PlimoListener<>>(), target,
                                         PlimoEventBase::FindValidMethod(target, Text("A"), TypesOf<>()))
            .GetObject());
    EXPECT_TRUE(ListenerCallBase::CanInvoke(listener));
    // The delegate itself is unchanged. CanInvoke looks through it at the target, whose native
    // half is now gone.
    target->m_NativeObject = nullptr;
    EXPECT_FALSE(ListenerCallBase::CanInvoke(listener));
    Ref<PlimoEvent<>> event = brenic::New<PlimoEvent<>>();
    EXPECT_EQ(Utf8(event->ToString()), "PlimoEngine.Events.PlimoEvent PlimoEngine.Events.PlimoEvent");
}
