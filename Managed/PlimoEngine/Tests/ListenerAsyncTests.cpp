/*
 * Begins delegate calls on static methods that record a line with the kind of thread they ran on,
 * then compares those lines with the expected ones. BeginAndEnd finds a listener by name, begins
 * it with Done as the callback and a wait event as the state, and ends the call. The test must
 * then wait for that event before it takes the lines, because the callback may still be running
 * when EndInvoke returns. The lines are shared between the test and the workers under one mutex,
 * and each test empties them first.
 */
#include "Managed/PlimoEngine/Events/PlimoListener.h"
#include "Managed/PlimoEngine/SceneManagement/SceneManager.h"
#include "Managed/PlimoEngine/Tests/TestScripts.h"
#include "Managed/PlimoEngine/Tests/TestSupport.h"
#include "Platform/Brenic/ClassLibrary/AsyncResult.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/WaitHandle.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Threads.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

// The listener delegates' asynchronous calls, zero to four arguments: the call runs on a worker thread
// of the runtime with its arguments boxed into the request, the callback after it, and EndInvoke gives
// back what the listener raised.

using brenic::ClassOf;
using brenic::Ref;
using PlimoEngine::Events::PlimoListener;
using PlimoEngine::SceneManagement::LoadSceneMode;
using PlimoEngine::SceneManagement::Scene;
using System::IAsyncResult;
using System::Threading::ManualResetEvent;
using namespace PlimoEngineTesting;

namespace PlimoEngineTests
{
// The listeners are static, so their delegates need no target object.
class AsyncListeners : public System::Object
{
    PLIMO_CLASS(AsyncListeners, System::Object)
public:
    static void Zero() { Heard("zero"); }
    static void One(int32_t value) { Heard("one " + std::to_string(value)); }
    static void Loaded(Scene scene, LoadSceneMode mode)
    {
        // Both values are written as numbers: scene handle 41 with the additive mode gives "loaded
        // 41 1".
        Heard("loaded " + std::to_string(scene.m_SceneHandle) + " " + std::to_string(static_cast<int32_t>(mode)));
    }
    static void Three(Ref<System::String> a, Ref<System::String> b, Ref<System::Object> c)
    {
        Heard("three " + Utf8(a) + " " + Utf8(b) + (c ? " object" : " null"));
    }
    static void Four(Ref<System::String> a, Ref<System::String> b, Ref<System::String> c, Ref<System::String> d)
    {
        // The four strings are joined in parameter order, so arguments that changed places would
        // spoil "wxyz".
        Heard("four " + Utf8(a) + Utf8(b) + Utf8(c) + Utf8(d));
    }
    static void Unloaded(Scene scene) { Heard("unloaded " + std::to_string(scene.m_SceneHandle)); }
    static void Refuse(Scene scene)
    {
        // The message carries the scene handle, which lets the test see that the argument arrived
        // and that EndInvoke raises this very failure.
        brenic::RaiseNew(ClassOf<System::ArgumentException>(),
                         ("scene " + std::to_string(scene.m_SceneHandle) + " refused").c_str());
    }
    // The call's state is the event the test waits on.
    static void Done(Ref<IAsyncResult> result)
    {
        // The result must already be complete when the callback runs; "done early" would show that
        // it was not. The line is recorded before the event is set, because setting it releases
        // the test, which takes the lines at once.
        Heard(result->get_IsCompleted() ? "done" : "done early");
        brenic::CastClass<ManualResetEvent>(result->get_AsyncState())->Set();
    }

    static void Heard(const std::string& what)
    {
        // A thread the runtime has no record of and the main thread both count as "elsewhere".
        // Only an attached thread other than the main one gives "on worker".
        const brenic::ThreadRecord* thread = brenic::GetCurrentThread();
        std::lock_guard<std::mutex> lock(s_Mutex);
        s_Heard.push_back(what + (thread != nullptr && !thread->mainThread ? " on worker" : " elsewhere"));
    }
    static std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        std::vector<std::string> heard;
        // The swap hands over the lines and empties the shared list under one lock, so no line is
        // lost or taken twice. The tests also call this at their start to drop leftovers.
        heard.swap(s_Heard);
        return heard;
    }

    // Guards s_Heard, which workers write while the test thread may read it.
    static std::mutex s_Mutex;
    static std::vector<std::string> s_Heard;
};
std::mutex AsyncListeners::s_Mutex;
std::vector<std::string> AsyncListeners::s_Heard;
} // namespace PlimoEngineTests

PLIMO_DESCRIBE(PlimoEngineTests::AsyncListeners, kPlimoEngineTestImage, "PlimoEngineTests", "AsyncListeners")
{
    using PlimoEngineTests::AsyncListeners;
    // AsyncListener looks the methods up by these names. Heard and Take are called directly from
    // C++ and need no entry.
    d.Method("Zero", &AsyncListeners::Zero);
    d.Method("One", &AsyncListeners::One);
    d.Method("Loaded", &AsyncListeners::Loaded);
    d.Method("Three", &AsyncListeners::Three);
    d.Method("Four", &AsyncListeners::Four);
    d.Method("Unloaded", &AsyncListeners::Unloaded);
    d.Method("Refuse", &AsyncListeners::Refuse);
    d.Method("Done", &AsyncListeners::Done);
}

namespace
{
using PlimoEngineTests::AsyncListeners;

template <typename D>
Ref<D> AsyncListener(const char* name)
{
    // The -1 leaves the parameter count open, so one lookup serves listeners of every arity here.
    // That works because no name is registered twice.
    const brenic::MethodRecord* method = brenic::FindMethod(ClassOf<AsyncListeners>(), name, -1);
    // An ASSERT cannot be used in a function that returns a value, so a missing name is reported
    // and the code goes on.
    EXPECT_NE(method, nullptr) << name;
    return brenic::NewDelegate<D>(nullptr, method);
}

// Each call needs its own event: a manual reset event stays set, so a shared one would let later
// waits pass at once.
Ref<ManualResetEvent> NewDoneEvent()
{
    return Ref<ManualResetEvent>::FromObject(brenic::NewObject(ClassOf<ManualResetEvent>()));
}

// Begins the listener's call with the callback and the event as state, checks what the result says
// before the call is ended, then ends it.
template <typename D, typename... A>
void BeginAndEnd(const char* name, Ref<ManualResetEvent> done, A... arguments)
{
    Ref<D> listener = AsyncListener<D>(name);
    Ref<IAsyncResult> result =
        listener->BeginInvoke(arguments..., AsyncListener<System::AsyncCallback>("Done"), done);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->get_AsyncState(), done);
    // The work was handed to another thread, so the result may not claim that it finished inside
    // BeginInvoke.
    EXPECT_FALSE(result->get_CompletedSynchronously());
    // Waits for the listener to finish. Before this line IsCompleted could be either value, so it
    // is checked only afterwards.
    listener->EndInvoke(result);
    EXPECT_TRUE(result->get_IsCompleted());
}
} // namespace

TEST(ListenerAsyncCalls, EachArityRunsOnAWorkerWithItsArgumentsThenTheCallback)
{
    AsyncListeners::Take();
    const struct
    {
        const char* what;
        brenic::ClassRecord* listenerClass;
        // The listener's own parameters. BeginInvoke has two more, the callback and the state, so
        // a listener with 2 is looked up with 4.
        int32_t arguments;
        // Each row fixes its own delegate type inside a lambda without captures, which is why rows
        // of different types fit one function pointer.
        void (*run)(Ref<ManualResetEvent> done);
        const char* heard;
    } cases[] = {
        {"no argument", ClassOf<PlimoListener<>>(), 0,
         [](Ref<ManualResetEvent> done) { BeginAndEnd<PlimoListener<>>("Zero", done); }, "zero on worker"},
        {"a value", ClassOf<PlimoListener<int32_t>>(), 1,
         [](Ref<ManualResetEvent> done) { BeginAndEnd<PlimoListener<int32_t>>("One", done, int32_t{-12}); },
         "one -12 on worker"},
        {"a scene and a load mode, both boxed", ClassOf<PlimoListener<Scene, LoadSceneMode>>(), 2,
         [](Ref<ManualResetEvent> done)
         { BeginAndEnd<PlimoListener<Scene, LoadSceneMode>>("Loaded", done, Scene{41}, LoadSceneMode::Additive); },
         "loaded 41 1 on worker"},
        {"three references, one null",
         ClassOf<PlimoListener<Ref<System::String>, Ref<System::String>, Ref<System::Object>>>(), 3,
         [](Ref<ManualResetEvent> done)
         {
             BeginAndEnd<PlimoListener<Ref<System::String>, Ref<System::String>, Ref<System::Object>>>(
                 "Three", done, Text("a"), Text("b"), Ref<System::Object>(nullptr));
         },
         "three a b null on worker"},
        {"four references",
         ClassOf<PlimoListener<Ref<System::String>, Ref<System::String>, Ref<System::String>,
                               Ref<System::String>>>(),
         4,
         [](Ref<ManualResetEvent> done)
         {
             BeginAndEnd<PlimoListener<Ref<System::String>, Ref<System::String>, Ref<System::String>,
                                       Ref<System::String>>>("Four", done, Text("w"), Text("x"), Text("y"),
                                                             Text("z"));
         },
         "four wxyz on worker"},
    };
    for (const auto& c : cases)
    {
        // BeginAndEnd reports failures from its own lines, which are the same for all rows; the
        // trace adds which row was running.
        SCOPED_TRACE(c.what);
        // Reflection finds both halves with the class library's parameter lists.
        EXPECT_NE(brenic::FindMethod(c.listenerClass, "BeginInvoke", c.arguments + 2), nullptr);
        EXPECT_NE(brenic::FindMethod(c.listenerClass, "EndInvoke", 1), nullptr);
        Ref<ManualResetEvent> done = NewDoneEvent();
        c.run(done);
        // The limit makes a callback that never comes fail the test instead of hanging it.
        ASSERT_TRUE(done->WaitOneFor(30000));
        // The exact list also checks the order: the listener's line first, then the callback's,
        // both from a worker.
        EXPECT_EQ(AsyncListeners::Take(), (std::vector<std::string>{c.heard, "done on worker"}));
    }
}

TEST(ListenerAsyncCalls, ACombinedListenerStopsAtTheRaiseWhichEndInvokeRaisesAgain)
{
    typedef PlimoListener<Scene> SceneListener;
    AsyncListeners::Take();
    // The worker runs the list in order: the first listener has run, the one after the raise never does.
    Ref<SceneListener> unloaded = AsyncListener<SceneListener>("Unloaded");
    // The chain is Unloaded, Refuse, Unloaded. With the same listener at both ends, a run that
    // went on after the raise would record "unloaded 7" twice.
    Ref<SceneListener> chain = Ref<SceneListener>::FromObject(
        System::Delegate::Combine(System::Delegate::Combine(unloaded, AsyncListener<SceneListener>("Refuse")),
                                  unloaded)
            .GetObject());
    // Without a callback there is no event to wait on, and EndInvoke alone brings the threads
    // together.
    Ref<IAsyncResult> refused = chain->BeginInvoke(Scene{7}, nullptr, nullptr);
    // The exception was raised on the worker, and it comes out here on the thread that ends the
    // call.
    System::Object* raised = RaisedBy([&] { chain->EndInvoke(refused); });
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->GetClass(), ClassOf<System::ArgumentException>());
    char message[64];
    brenic::GetExceptionMessage(raised, message, sizeof message);
    EXPECT_STREQ(message, "scene 7 refused");
    EXPECT_EQ(AsyncListeners::Take(), (std::vector<std::string>{"unloaded 7 on worker"}));

    // A result belongs to the listener that began it, whatever its type, and ends once.
    Ref<PlimoListener<int32_t>> one = AsyncListener<PlimoListener<int32_t>>("One");
    Ref<IAsyncResult> other = one->BeginInvoke(3, nullptr, nullptr);
    // The refusal does not use up the result: the listener that began the call can still end it on
    // the next line.
    EXPECT_EQ(RaisedClass([&] { chain->EndInvoke(other); }), ClassOf<System::InvalidOperationException>());
    one->EndInvoke(other);
    // The right listener, but the result has already been ended, so a second attempt raises too.
    EXPECT_EQ(RaisedClass([&] { one->EndInvoke(other); }), ClassOf<System::InvalidOperationException>());
    // One line only: the refused attempts to end the call did not run the listener again.
    EXPECT_EQ(AsyncListeners::Take(), (std::vector<std::string>{"one 3 on worker"}));
}
