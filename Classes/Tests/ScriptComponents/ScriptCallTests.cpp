/*
 * Calls managed methods of a recording script, Receiver, from native code and compares the events
 * it logs with expected text. Three routes are covered: a direct invoke with an optional argument,
 * a send by method name through the name cache, and engine messages whose data carries a type tag.
 * NewReceiver makes the target and empties the shared event log, the call under test adds to that
 * log, and TakeEvents reads and clears it for the comparison. A refused call shows as an exception
 * or a captured error, with no event logged.
 */
#include "Classes/Tests/ScriptComponents/ScriptComponentTestEngine.h"
#include "Classes/Tests/ScriptComponents/ScriptServiceTestScripts.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Modules/IPhysics.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Mono/Services/MethodByNameCache.h"
#include "Runtime/Mono/Services/ScriptMessages.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"
#include "Runtime/SceneGraph/Messages/MessageDef.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

using namespace ServiceTests;
using brenic::ClassOf;

// Messages of this test program, numbered with the engine's at start-up.
MessageDef kOnTestHostMessage("OnTestHostMessage", kSendToScripts, &BuiltinValueTypes::MonoObject);
// The second flag keeps this message from disabled scripts; the other two messages defined here
// lack it.
MessageDef kOnTestDisabledSkipped("OnTestDisabledSkipped", kSendToScripts | kDontSendToDisabled);
MessageDef kOnTestRoutineMessage("OnTestRoutineMessage", kSendToScripts);

namespace ScriptCallCases
{
namespace
{
typedef std::vector<std::string> Events;

// Fetched from the manager on each call, so the boxing helpers below need a running scripting
// manager.
const CommonScriptingClasses& Common()
{
    return GetScriptingManagerPtr()->GetCommonClasses();
}

ScriptingObjectPtr BoxInt(int32_t value)
{
    return ScriptingObjectBox(Common().int32, &value);
}

ScriptingObjectPtr BoxFloat(float value)
{
    return ScriptingObjectBox(Common().single, &value);
}

ScriptingObjectPtr BoxDouble(double value)
{
    return ScriptingObjectBox(Common().doubleClass, &value);
}

// The managed string is handed on as a plain object pointer, the form in which invokes and
// messages take their arguments.
ScriptingObjectPtr String(const char* text)
{
    return reinterpret_cast<ScriptingObjectPtr>(brenic::Strings::FromUtf8(text).Get());
}

struct Receivers
{
    GameObject& gameObject;
    MonoBehaviour& receiver;
};

// Creating the script may log events of its own; they are dropped here so that a test starts from
// an empty log. The expected texts in these tests begin with "A.", which is the default name.
Receivers NewReceiver(const char* name = "A")
{
    GameObject& gameObject = NewGameObject(name);
    MonoBehaviour& receiver = *AddScript(gameObject, ClassOf<Receiver>());
    TakeEvents();
    return {gameObject, receiver};
}

// One row of the conversion table: the method to call, the argument to pass and the event expected
// from it.
struct Conversion
{
    const char* method;
    // A function rather than a ready object, because the table is built during static
    // initialisation, before the engine that must box the value is running. The host parameter
    // lets a row pass an object that exists just for the test.
    std::function<ScriptingObjectPtr(MonoBehaviour& host)> argument;
    // Empty: no direct call; the managed InvokeMember was asked and refused.
    const char* received;
};

// Fractions are cut toward zero, so 3.75 arrives as 3 and -2.9 as -2. NaN becomes 0, and values
// beyond the int range stop at its ends: 1e10 gives 2147483647 and -1e10 gives -2147483648. A
// string parameter refuses a boxed int, while an object parameter takes it as it is.
const Conversion kConversions[] = {
    {"TakeInt", [](MonoBehaviour&) { return BoxInt(5); }, "TakeInt 5"},
    {"TakeInt", [](MonoBehaviour&) { return BoxFloat(3.75f); }, "TakeInt 3"},
    {"TakeInt", [](MonoBehaviour&) { return BoxDouble(-2.9); }, "TakeInt -2"},
    {"TakeInt", [](MonoBehaviour&) { return BoxDouble(std::numeric_limits<double>::quiet_NaN()); },
     "TakeInt 0"},
    {"TakeInt", [](MonoBehaviour&) { return BoxDouble(1e10); }, "TakeInt 2147483647"},
    {"TakeInt", [](MonoBehaviour&) { return BoxFloat(-1e10f); }, "TakeInt -2147483648"},
    {"TakeFloat", [](MonoBehaviour&) { return BoxDouble(0.5); }, "TakeFloat 0.5"},
    {"TakeFloat", [](MonoBehaviour&) { return BoxInt(3); }, "TakeFloat 3"},
    // The single's exact value, not its shortest decimal form.
    {"TakeDouble", [](MonoBehaviour&) { return BoxFloat(0.1f); }, "TakeDouble 0.10000000149011612"},
    {"TakeDouble", [](MonoBehaviour&) { return BoxInt(7); }, "TakeDouble 7"},
    {"TakeString", [](MonoBehaviour&) { return String("hi"); }, "TakeString hi"},
    {"TakeString", [](MonoBehaviour&) { return BoxInt(1); }, ""},
    {"TakeObject", [](MonoBehaviour&) { return BoxInt(1); }, "TakeObject set"},
    {"TakeHost", [](MonoBehaviour& host) { return host.GetInstance(); }, "TakeHost set"},
    {"TakeHost", [](MonoBehaviour&) { return String("not a host"); }, ""},
    // A parameterless method ignores the argument.
    {"TakeNothing", [](MonoBehaviour&) { return BoxInt(1); }, "TakeNothing"},
};
} // namespace

TEST(ScriptCalls, AnArgumentIsConvertedToTheParameter)
{
    Receivers a = NewReceiver();
    MonoBehaviour& host = *AddScript(NewGameObject("H"), ClassOf<Host>());
    for (const Conversion& c : kConversions)
    {
        // Built before the log is cleared, so anything logged while making the argument cannot
        // count as an event of the call.
        ScriptingObjectPtr argument = c.argument(host);
        SCOPED_TRACE(std::string(c.method) + " -> " + c.received);
        TakeEvents();
        ScriptingObjectPtr exception = nullptr;
        a.receiver.InvokeMethodWithArgument(a.receiver.FindMethod(c.method), argument, &exception);
        // An empty expectation marks a refusal, which must set the exception and leave the method
        // unrun.
        if (c.received[0] != '\0')
        {
            EXPECT_EQ(exception, nullptr);
            EXPECT_EQ(TakeEvents(), Events{std::string("A.") + c.received});
        }
        else
        {
            EXPECT_NE(exception, nullptr);
            EXPECT_EQ(TakeEvents(), Events{});
        }
    }
    // The host's game object was created inline without a variable, so it is reached through its
    // component.
    DestroyImmediate(host.GetGameObjectPtr());
    DestroyImmediate(&a.gameObject);
}

// With the wrong number of arguments the invoke returns null and logs one error naming the method,
// its class and both counts. The wording differs between "1 parameter" and "no parameters", so
// both forms have a row.
TEST(ScriptCalls, ParameterCountMismatchesAreReportedWithoutACall)
{
    Receivers a = NewReceiver();
    struct Case
    {
        const char* method;
        bool withArgument;
        const char* message;
    };
    const Case cases[] = {
        {"TakeTwo", true,
         "Failed to call function TakeTwo of class Receiver\nCalling function TakeTwo with 1 parameter but "
         "the "
         "function requires 2."},
        {"TakeTwo", false,
         "Failed to call function TakeTwo of class Receiver\nCalling function TakeTwo with no parameters but "
         "the "
         "function requires 2."},
        {"TakeInt", false,
         "Failed to call function TakeInt of class Receiver\nCalling function TakeInt with no parameters but "
         "the "
         "function requires 1."},
    };
    for (const Case& c : cases)
    {
        // A new capture for each row keeps the entry count below to the errors of that row alone.
        LogCapture log;
        ScriptingObjectPtr exception = nullptr;
        EXPECT_EQ(a.receiver.InvokeMethodWithArgument(a.receiver.FindMethod(c.method),
                                                      c.withArgument ? BoxInt(1) : nullptr, &exception),
                  nullptr);
        EXPECT_TRUE(log.Contains(c.message, kLogModeError)) << c.message;
        // Stops the test before entry 0 is read from an empty list.
        ASSERT_EQ(log.Entries().size(), 1u);
        // The error is tied to the component the call was made on, not just to its class.
        EXPECT_EQ(log.Entries()[0].instanceID, a.receiver.GetInstanceID());
    }
    EXPECT_EQ(TakeEvents(), Events{});
    DestroyImmediate(&a.gameObject);
}

// Two names with one hash under the cache's seed share a bucket chain, never an entry.
TEST(ScriptCalls, NamesOfOneHashReachTheirOwnMethods)
{
    // The test depends on this collision. If the hash or its seed changes, the two names may land
    // apart and the sends below would no longer exercise a shared chain, so a new colliding pair
    // has to be found.
    ASSERT_EQ(MethodByNameCache::HashName("OnHit7012"), MethodByNameCache::HashName("OnHit2486061"));
    Receivers a = NewReceiver();
    // The second round repeats names that the first has already looked up, so it checks that a
    // cached hit also tells the two apart.
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_TRUE(Scripting::SendMessage(a.gameObject, "OnHit2486061", nullptr));
        EXPECT_TRUE(Scripting::SendMessage(a.gameObject, "OnHit7012", nullptr));
    }
    EXPECT_EQ(TakeEvents(), (Events{"A.OnHit2486061", "A.OnHit7012", "A.OnHit2486061", "A.OnHit7012"}));
    DestroyImmediate(&a.gameObject);
}

TEST(ScriptCalls, TheNameCacheRemembersMissesUntilLookupsAreForgotten)
{
    MethodByNameCache& cache = *Scripting::GetMethodByNameCache();
    // Earlier tests may have filled the cache, and the exact counts below need it empty.
    EngineCallbackHub::Get().forgetCachedManagedLookups.Invoke();
    EXPECT_EQ(cache.GetEntryCount(), 0u);
    ScriptingClassPtr klass = ClassOf<Receiver>();
    EXPECT_FALSE(Scripting::LookupMethodCached(klass, "Missing"));
    EXPECT_FALSE(Scripting::LookupMethodCached(klass, "Missing"));
    EXPECT_TRUE(Scripting::LookupMethodCached(klass, "TakeInt"));
    // Three lookups but two entries: the miss for "Missing" is stored once and found again, and
    // "TakeInt" adds the other.
    EXPECT_EQ(cache.GetEntryCount(), 2u);
    // Static methods and other classes' methods are never reached by name.
    EXPECT_FALSE(Scripting::LookupMethodCached(ClassOf<Host>(), "StaticRoutine"));
    // Growth past half keeps every entry findable.
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back("Missing" + std::to_string(i));
    for (const std::string& name : names)
        Scripting::LookupMethodCached(klass, name.c_str());
    // By now 43 entries are held. Half of 64 buckets is 32, which is too few, while half of 128 is
    // 64, so the table has settled at 128.
    EXPECT_EQ(cache.GetBucketCount(), 128u);
    EXPECT_TRUE(Scripting::LookupMethodCached(klass, "TakeInt"));
    // The sum is "Missing", "TakeInt", the failed "StaticRoutine" lookup on Host and the 40
    // numbered misses. The repeated "TakeInt" lookup adds nothing.
    EXPECT_EQ(cache.GetEntryCount(), 43u);
    EngineCallbackHub::Get().forgetCachedManagedLookups.Invoke();
    EXPECT_EQ(cache.GetEntryCount(), 0u);
    // Forgetting also gives back the grown table, not just its entries.
    EXPECT_EQ(cache.GetBucketCount(), MethodByNameCache::kMinimumBuckets);
}

namespace
{
// Stands in for the physics module: it makes the managed collision of a native one.
class RecordingPhysics : public IPhysics
{
public:
    // Keeps the native pointer without reading through it, so a test can pass the address of any
    // variable. The returned string is merely a non-null object, which is enough for the event to
    // say "set".
    void* MakeScriptCollision(void* collision) override
    {
        converted.push_back(collision);
        return String("collision");
    }
    std::vector<void*> converted;
};

void Send(GameObject& gameObject, const MessageDef& message, MessageData data)
{
    gameObject.SendMessageToComponents(message, data);
}

// The type tag matches the one kOnTestHostMessage was defined with; a null object is allowed and
// is still sent as managed data.
MessageData ManagedData(ScriptingObjectPtr object)
{
    MessageData data;
    data.type = &BuiltinValueTypes::MonoObject;
    data.managedObject = object;
    return data;
}
} // namespace

// Covers a bool, an int, a native collision that has to be converted, and a managed object both
// set and null. The events must come in the order of the sends.
TEST(ScriptMessages, EngineMessagesCarryTheirDataByType)
{
    Receivers a = NewReceiver();
    MonoBehaviour& host = *AddScript(NewGameObject("H"), ClassOf<Host>());
    TakeEvents();
    RecordingPhysics physics;
    IPhysics* previous = GetIPhysics();
    SetIPhysics(&physics);

    MessageData paused;
    paused.SetBool(true);
    Send(a.gameObject, kOnApplicationPause, paused);
    MessageData level;
    level.SetInt(3);
    Send(a.gameObject, kOnLevelWasLoaded, level);
    int nativeCollision = 0;
    MessageData collision(&BuiltinValueTypes::Collision, nullptr);
    // The collision travels as an address in the integer value field, and that same address must
    // reach the physics module.
    collision.value = reinterpret_cast<uintptr_t>(&nativeCollision);
    Send(a.gameObject, kOnCollisionEnter, collision);
    Send(a.gameObject, kOnTestHostMessage, ManagedData(host.GetInstance()));
    Send(a.gameObject, kOnTestHostMessage, ManagedData(nullptr));
    SetIPhysics(previous);

    EXPECT_EQ(TakeEvents(),
              (Events{"A.OnApplicationPause true", "A.OnLevelWasLoaded 3", "A.OnCollisionEnter set",
                      "A.OnTestHostMessage set", "A.OnTestHostMessage null"}));
    // Exactly one conversion took place, so the other messages did not go through the physics
    // module.
    EXPECT_EQ(physics.converted, std::vector<void*>{&nativeCollision});
    DestroyImmediate(host.GetGameObjectPtr());
    DestroyImmediate(&a.gameObject);
}

// The method wants a Host and is sent the Receiver itself. The mismatch is logged with both class
// names and the method does not run.
TEST(ScriptMessages, AManagedObjectOfAnotherClassIsRefused)
{
    Receivers a = NewReceiver();
    LogCapture log;
    Send(a.gameObject, kOnTestHostMessage, ManagedData(a.receiver.GetInstance()));
    EXPECT_TRUE(
        log.Contains("OnTestHostMessage couldn't be called because the expected parameter Host doesn't "
                     "match Receiver.",
                     kLogModeError));
    EXPECT_EQ(TakeEvents(), Events{});
    DestroyImmediate(&a.gameObject);
}

TEST(ScriptMessages, DisabledScriptsGetMessagesUnlessTheMessageSaysOtherwise)
{
    Receivers a = NewReceiver();
    a.receiver.SetEnabled(false);
    // Drops whatever disabling the script may have logged.
    TakeEvents();
    MessageData paused;
    paused.SetBool(false);
    Send(a.gameObject, kOnApplicationPause, paused);
    Send(a.gameObject, kOnTestDisabledSkipped, MessageData());
    a.receiver.SetEnabled(true);
    // The same message was sent while the script was disabled and left no event, so its single
    // event in the expected list comes from this send.
    Send(a.gameObject, kOnTestDisabledSkipped, MessageData());
    EXPECT_EQ(TakeEvents(), (Events{"A.OnApplicationPause false", "A.OnTestDisabledSkipped"}));
    DestroyImmediate(&a.gameObject);
}

TEST(ScriptMessages, AMessageMethodReturningAnEnumeratorStartsACoroutine)
{
    Receivers a = NewReceiver();
    Send(a.gameObject, kOnTestRoutineMessage, MessageData());
    // Writes a "frame" marker to the log before the frame runs, which separates what the send did
    // from what the frame did.
    RunFrames(1);
    const Events events = TakeEvents();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0], "A.OnTestRoutineMessage");
    // This comes ahead of the "frame" marker, so the coroutine ran up to its first yield within
    // the send itself.
    EXPECT_EQ(events[1], "Message.Routine.0");
    // Searched for rather than indexed, since the marker and other events of the frame may come
    // before it.
    EXPECT_NE(std::find(events.begin(), events.end(), "Message.Routine.1"), events.end());
    DestroyImmediate(&a.gameObject);
}
} // namespace ScriptCallCases
