/*
 * Drives log messages, application hooks and preference setters through the managed layer and
 * compares what comes out, in order, with expected text. Hook tests go from Application through
 * delegates to the static methods of HookListeners, which append to s_Heard. Logger and preference
 * tests end in the recorder that GetRecorded returns. Both records, like the hooks on Application
 * and the logger stored in Debug, outlive a single test, so each test depends on them being
 * emptied or restored around it.
 */
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Managed/PlimoEngine/Tests/RecordingBindings.h"
#include "Managed/PlimoEngine/Tests/TestScripts.h"
#include "Managed/PlimoEngine/Tests/TestSupport.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Platform/Brenic/Threads.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using brenic::Ref;
// Named one by one: a using-directive would reach the engine's own log types in the files combined after
// this one.
using PlimoEngine::Application;
using PlimoEngine::Debug;
using PlimoEngine::DebugLogHandler;
using PlimoEngine::IScriptLogger;
using PlimoEngine::LogMessageHandler;
using PlimoEngine::LowMemoryHandler;
using PlimoEngine::PlayerPrefs;
using PlimoEngine::ScriptLogger;
namespace Events = PlimoEngine::Events;
using namespace PlimoEngineTesting;

namespace PlimoEngineTests
{
// Hook listeners that write down who heard what.
class HookListeners : public System::Object
{
    PLIMO_CLASS(HookListeners, System::Object)
public:
    static void First(Ref<System::String> text, Ref<System::String>, int32_t type)
    {
        Heard("first", text, type);
    }
    static void Second(Ref<System::String> text, Ref<System::String>, int32_t type)
    {
        Heard("second", text, type);
    }
    static void Threaded(Ref<System::String> text, Ref<System::String>, int32_t type)
    {
        Heard("threaded", text, type);
    }
    static void Low() { s_Heard.push_back("low"); }
    static void BeforeRender() { s_Heard.push_back("before render"); }

    // Writes one entry as listener, message and type, so First hearing "main" with type 2 gives
    // "first main 2". The stack trace is left out, so these tests do not check what arrives there.
    static void Heard(const char* who, Ref<System::String> text, int32_t type)
    {
        s_Heard.push_back(std::string(who) + " " + Utf8(text) + " " + std::to_string(type));
    }
    // Static because the listeners are static methods with no instance to hold state. It has no
    // lock, so a test must join any thread that fires a hook before reading it.
    static std::vector<std::string> s_Heard;
};
std::vector<std::string> HookListeners::s_Heard;
} // namespace PlimoEngineTests

// Listener looks methods up by these strings, so a new hook listener needs an entry here as well
// as its definition. Heard is called directly from C++ and needs none.
PLIMO_DESCRIBE(PlimoEngineTests::HookListeners, kPlimoEngineTestImage, "PlimoEngineTests", "HookListeners")
{
    d.Method("First", &PlimoEngineTests::HookListeners::First);
    d.Method("Second", &PlimoEngineTests::HookListeners::Second);
    d.Method("Threaded", &PlimoEngineTests::HookListeners::Threaded);
    d.Method("Low", &PlimoEngineTests::HookListeners::Low);
    d.Method("BeforeRender", &PlimoEngineTests::HookListeners::BeforeRender);
}

namespace
{
using PlimoEngineTests::HookListeners;

// Builds a delegate from a method name. The target is null because the listeners are static, and
// the -1 lets one lookup find First with three parameters as well as Low with none. Each call
// makes a new delegate object, even for the same name.
template <typename D>
Ref<D> Listener(const char* name)
{
    const brenic::MethodRecord* method = brenic::FindMethod(brenic::ClassOf<HookListeners>(), name, -1);
    EXPECT_NE(method, nullptr) << name;
    return brenic::NewDelegate<D>(nullptr, method);
}

class ApplicationHooks : public testing::Test
{
protected:
    void SetUp() override { HookListeners::s_Heard.clear(); }
    void TearDown() override
    {
        // The hooks are static fields, so a listener left in one would also be called in the next
        // test and add entries that test does not expect.
        Application::s_LowMemory = nullptr;
        Application::s_LogHandler = nullptr;
        Application::s_ThreadedLogHandler = nullptr;
        Application::s_BeforeRender = nullptr;
        HookListeners::s_Heard.clear();
    }
};
} // namespace

TEST_F(ApplicationHooks, MainThreadMessagesReachBothHandlersWorkerMessagesOnlyTheThreadedOne)
{
    // Empty hooks are skipped.
    Application::CallLowMemory();
    Application::InvokeOnBeforeRender();
    // With both log hooks empty the call has to return quietly, even for a main-thread message
    // that would go to both.
    Application::CallLogCallback(Text("nobody"), Text(""), 3, true);
    EXPECT_TRUE(HookListeners::s_Heard.empty());

    Application::add_logMessageReceived(Listener<LogMessageHandler>("First"));
    Application::add_logMessageReceived(Listener<LogMessageHandler>("Second"));
    Application::add_logMessageReceivedThreaded(Listener<LogMessageHandler>("Threaded"));
    // The last argument marks a main-thread message. Both ordinary listeners hear it in the order
    // they were added, and the threaded one follows.
    Application::CallLogCallback(Text("main"), Text("trace"), 2, true);
    // This call runs on the test's own thread but passes false, so it is the flag and not the
    // calling thread that keeps it from First and Second.
    Application::CallLogCallback(Text("worker"), Text("trace"), 0, false);

    // A message from a thread of its own, attached to the runtime as engine threads are.
    std::thread worker(
        []
        {
            // Attaching comes first because Text makes a runtime string on this thread, and
            // detaching comes last, once the message has been delivered.
            brenic::AttachCurrentThread();
            Application::CallLogCallback(Text("thread"), Text(""), 3, false);
            brenic::DetachCurrentThread();
        });
    // The join makes the worker's entry visible here and fixes its place as the last of the five.
    worker.join();
    const std::vector<std::string> expected = {"first main 2", "second main 2", "threaded main 2",
                                               "threaded worker 0", "threaded thread 3"};
    EXPECT_EQ(HookListeners::s_Heard, expected);

    // Taking one listener out leaves the other.
    HookListeners::s_Heard.clear();
    // The delegate passed here is a new object, not the one added earlier, so removal has to match
    // by target and method rather than by identity.
    Application::remove_logMessageReceived(Listener<LogMessageHandler>("First"));
    Application::CallLogCallback(Text("again"), Text(""), 3, true);
    EXPECT_EQ(HookListeners::s_Heard, (std::vector<std::string>{"second again 3", "threaded again 3"}));
}

TEST_F(ApplicationHooks, LowMemoryAndBeforeRenderCallTheirListeners)
{
    Application::add_lowMemory(Listener<LowMemoryHandler>("Low"));
    Application::add_onBeforeRender(Listener<Events::PlimoListener<>>("BeforeRender"));
    Application::CallLowMemory();
    Application::InvokeOnBeforeRender();
    EXPECT_EQ(HookListeners::s_Heard, (std::vector<std::string>{"low", "before render"}));
}

namespace
{
// The recorder is shared by the whole test program, so it is emptied on both sides: before, to
// drop what others left, and after, to leave nothing behind.
class ScriptLogging : public testing::Test
{
protected:
    void SetUp() override { GetRecorded().Clear(); }
    void TearDown() override { GetRecorded().Clear(); }
};
} // namespace

TEST_F(ScriptLogging, TheFilterPassesByEnabledTypeAndLevel)
{
    struct Case
    {
        bool enabled;
        int32_t filter;
        int32_t type;
        bool passes;
    };
    // An enabled logger passes a type no greater than its filter: type 3 fails against filter 2,
    // type 2 passes. Type 4 is the exception and passes even with filter 0, while filter 4 lets
    // through type 4 but not 0 or 3. A disabled logger passes nothing, and the unlisted type 7
    // fails against filter 1.
    const Case cases[] = {
        {true, 3, 0, true},   {true, 3, 1, true},   {true, 3, 2, true},   {true, 3, 3, true},
        {true, 3, 4, true},   {true, 2, 3, false},  {true, 2, 2, true},   {true, 0, 1, false},
        {true, 0, 4, true},   {true, 4, 0, false},  {true, 4, 3, false},  {true, 4, 4, true},
        {false, 3, 0, false}, {false, 3, 4, false}, {false, 4, 4, false}, {true, 1, 7, false},
    };
    Ref<ScriptLogger> logger = ScriptLogger::New(
        Ref<DebugLogHandler>::FromObject(brenic::NewObject(brenic::ClassOf<DebugLogHandler>())));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        logger->set_logEnabled(c.enabled);
        logger->set_filterLogType(c.filter);
        EXPECT_EQ(logger->Accepts(c.type), c.passes) << i;
        // Emptied for each case so that the size below is 0 or 1 for this case alone. Checking Log
        // next to Accepts shows that both follow the same rule.
        GetRecorded().logged.clear();
        logger->Log(c.type, Text("said"));
        EXPECT_EQ(GetRecorded().logged.size(), c.passes ? 1u : 0u) << i;
    }
}

TEST_F(ScriptLogging, ExceptionsPassUnlessDisabledAndMessagesAreFormatted)
{
    Recorded& recorded = GetRecorded();
    Ref<ScriptLogger> logger = ScriptLogger::New(
        Ref<DebugLogHandler>::FromObject(brenic::NewObject(brenic::ClassOf<DebugLogHandler>())));
    EXPECT_TRUE(logger->get_logEnabled());
    EXPECT_EQ(logger->get_filterLogType(), 3);

    // The exception is really raised and caught, which yields an object whose identity can be
    // compared below.
    System::Object* exception =
        RaisedBy([] { brenic::RaiseNew(brenic::ClassOf<System::ArgumentException>(), "x"); });
    logger->set_filterLogType(4);
    logger->LogException(Ref<System::Exception>::FromObject(exception), nullptr);
    logger->Log(0, Text("dropped"));
    logger->set_logEnabled(false);
    logger->LogException(Ref<System::Exception>::FromObject(exception), nullptr);
    // One entry, although LogException ran twice: the first call passed with filter 4, the second
    // came after logging was switched off. The type 0 message was dropped by the filter.
    EXPECT_EQ(recorded.loggedExceptions, std::vector<System::Object*>{exception});
    EXPECT_TRUE(recorded.logged.empty());

    // Composite formatting, culture-invariant; a null message has its own text.
    logger->set_logEnabled(true);
    logger->set_filterLogType(3);
    // The elements are object references, so the float has to be boxed before it can go in beside
    // the string.
    auto args = brenic::NewArrayOf<Ref<System::Object>>(2);
    (*args)[0] = Text("a");
    const float value = 1.5f;
    (*args)[1] = Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<float>(), &value));
    logger->LogFormatted(2, nullptr, Text("{0}={1}"), args);
    // Debug uses its own stored logger rather than the one made above, but both end in the same
    // recorder, so the entries line up in one list.
    Debug::Log(nullptr);
    Debug::LogError(Text("bad"));
    EXPECT_EQ(recorded.logged, (std::vector<std::string>{"2:a=1.5", "3:Null", "0:bad"}));

    // A logger without handler raises only once a message passes.
    logger->set_logHandler(nullptr);
    logger->set_filterLogType(2);
    // Type 3 is above filter 2, so the message is dropped before the missing handler is touched.
    // Type 2 passes, and using the null handler then raises.
    EXPECT_EQ(RaisedBy([&] { logger->Log(3, Text("filtered")); }), nullptr);
    EXPECT_EQ(RaisedClass([&] { logger->Log(2, Text("passes")); }),
              brenic::ClassOf<System::NullReferenceException>());
}

TEST_F(ScriptLogging, DebugGoesThroughWhateverLoggerIsStored)
{
    // Kept so that it can be put back below; clearing the recorder does not restore the logger
    // Debug holds.
    Ref<IScriptLogger> original = Debug::get_scriptLogger();
    ASSERT_TRUE(original);
    // The classes are known to scripts under their own names.
    const brenic::ImageRecord* engine = original.GetObject()->GetClass()->image;
    EXPECT_EQ(original.GetObject()->GetClass(), brenic::FindClass(engine, "PlimoEngine", "ScriptLogger"));
    EXPECT_EQ(brenic::ClassOf<IScriptLogger>(), brenic::FindClass(engine, "PlimoEngine", "IScriptLogger"));
    EXPECT_EQ(brenic::ClassOf<PlimoEngine::IScriptLogHandler>(), brenic::FindClass(engine, "PlimoEngine", "IScriptLogHandler"));
    Ref<ScriptLogger> quiet = ScriptLogger::New(
        Ref<DebugLogHandler>::FromObject(brenic::NewObject(brenic::ClassOf<DebugLogHandler>())));
    quiet->set_logEnabled(false);
    // From here until the original is restored, Debug's messages meet a disabled logger, so
    // "hidden" leaves no entry.
    Debug::set_scriptLogger(quiet);
    Debug::Log(Text("hidden"));
    Debug::set_scriptLogger(original);
    Debug::LogWarning(Text("shown"), nullptr);
    EXPECT_EQ(GetRecorded().logged, (std::vector<std::string>{"2:shown"}));
}

TEST(PlayerPrefsSetters, ARefusedValueRaisesAndAnAcceptedOneIsStored)
{
    Recorded& recorded = GetRecorded();
    // This test has no fixture, so it empties the recorder itself; earlier entries would break the
    // exact comparison below.
    recorded.Clear();
    PlimoEngine::PlayerPrefs::SetInt(Text("score"), 5);
    PlimoEngine::PlayerPrefs::SetString(Text("name"), Text("Ada"));
    EXPECT_EQ(recorded.stored, (std::vector<std::string>{"score=5", "name=Ada"}));
    // From here on the recorder turns values down, and each setter has to report that by raising
    // rather than by returning.
    recorded.storeRefuses = true;
    const std::function<void()> setters[] = {
        [] { PlimoEngine::PlayerPrefs::SetInt(Text("score"), 6); },
        [] { PlimoEngine::PlayerPrefs::SetFloat(Text("volume"), 0.5f); },
        [] { PlimoEngine::PlayerPrefs::SetString(Text("name"), Text("Bo")); },
    };
    for (const auto& set : setters)
    {
        System::Object* raised = RaisedBy(set);
        // An ASSERT, because the lines after it dereference the raised object.
        ASSERT_NE(raised, nullptr);
        EXPECT_EQ(raised->GetClass(), brenic::ClassOf<PlimoEngine::PlayerPrefsException>());
        EXPECT_EQ(MessageOf(raised), "Could not store preference value");
    }
    // Still the two entries from the accepted calls: none of the three refused values was
    // recorded.
    EXPECT_EQ(recorded.stored.size(), 2u);
    recorded.Clear();
}
