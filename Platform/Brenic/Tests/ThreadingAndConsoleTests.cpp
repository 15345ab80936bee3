/*
 * Checks monitors, synchronization contexts, unhandled-exception events, queues and stacks, and
 * console redirection. The monitor tests run real std::threads, which attach to the runtime before
 * using managed objects and detach before they end. Recording classes defined here act as writer,
 * event handler and callback target; two of them store results in statics that a test clears
 * before use. Tests that change the current context, the domain's handlers or the console writer
 * put the earlier state back at their end.
 */
#include "Platform/Brenic/ClassLibrary/AppDomain.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/ClassLibrary/Console.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/ClassLibrary/Threading.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Runtime.h"
#include "Platform/Brenic/Tests/BrenicTestSupport.h"
#include "Platform/Brenic/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using brenic::ClassOf;
using brenic::Ref;
using BrenicTesting::RaisedClass;
using System::Threading::Monitor;

namespace BrenicTests
{
// Collects what is written to it, piece by piece.
class RecordingWriter : public System::IO::TextWriter
{
    PLIMO_CLASS(RecordingWriter, System::IO::TextWriter)
public:
    void Write(brenic::Ref<System::String> value) override
    {
        // Copies the text into a std::string, so the record does not depend on the managed string
        // staying alive.
        s_Pieces.push_back(brenic::Strings::ToUtf8(value).c_str());
    }
    // Static so that a test can read the pieces without keeping the writer; it has to be cleared
    // before each use.
    static std::vector<std::string> s_Pieces;
};
std::vector<std::string> RecordingWriter::s_Pieces;

// An event handler that notes which exception it was told about, in a list shared by all its
// instances.
class UnhandledRecorder : public System::Object
{
    PLIMO_CLASS(UnhandledRecorder, System::Object)
public:
    void OnUnhandled(Ref<System::Object> sender, Ref<System::UnhandledExceptionEventArgs> e)
    {
        // Stores the exception when the sender is the current domain and the event says the
        // program is ending, otherwise null. One comparison of the list therefore checks all three
        // facts.
        s_Seen.push_back(sender == System::AppDomain::get_CurrentDomain() && e->get_IsTerminating()
                             ? e->get_ExceptionObject().GetObject()
                             : nullptr);
        if (raise)
            brenic::RaiseNew(ClassOf<System::InvalidOperationException>(), "handler failed");
    }
    bool raise;
    static std::vector<System::Object*> s_Seen;
};
std::vector<System::Object*> UnhandledRecorder::s_Seen;

class Poster : public System::Object
{
    PLIMO_CLASS(Poster, System::Object)
public:
    // Has the one-object signature of SendOrPostCallback and keeps the state, so a test can see
    // what was passed.
    void Run(Ref<System::Object> state) { last = state; }
    Ref<System::Object> last;
};
} // namespace BrenicTests

using namespace BrenicTests;

PLIMO_DESCRIBE(RecordingWriter, kBrenicTestImage, "BrenicTests", "RecordingWriter")
{
}
PLIMO_DESCRIBE(UnhandledRecorder, kBrenicTestImage, "BrenicTests", "UnhandledRecorder")
{
    d.Field("raise", &UnhandledRecorder::raise);
    // The test finds this method by name and parameter count to build its delegates, so it has to
    // be described.
    d.Method("OnUnhandled", &UnhandledRecorder::OnUnhandled);
}
PLIMO_DESCRIBE(Poster, kBrenicTestImage, "BrenicTests", "Poster")
{
    d.Field("last", &Poster::last);
    d.Method("Run", &Poster::Run);
}

TEST(BrenicThreading, MonitorsAreReentrantAndOwnedByOneThread)
{
    Ref<System::Object> lock = brenic::New<System::Object>();
    EXPECT_FALSE(Monitor::IsEntered(lock));
    Monitor::Enter(lock);
    Monitor::Enter(lock);
    EXPECT_TRUE(Monitor::IsEntered(lock));
    // Two enters need two exits: after this one the thread still holds the monitor once.
    Monitor::Exit(lock);
    EXPECT_TRUE(Monitor::IsEntered(lock));

    // Another thread neither holds it nor may leave it, and waits until it is free.
    std::atomic<int> stage{0};
    std::thread other(
        [&]
        {
            brenic::AttachCurrentThread();
            EXPECT_FALSE(Monitor::IsEntered(lock));
            EXPECT_EQ(RaisedClass([&] { Monitor::Exit(lock); }),
                      ClassOf<System::Threading::SynchronizationLockException>());
            // Set after the checks and just before the blocking Enter, so stage 1 tells the main
            // thread that the other is about to wait.
            stage = 1;
            Monitor::Enter(lock);
            stage = 2;
            Monitor::Exit(lock);
            brenic::DetachCurrentThread();
        });
    while (stage.load() < 1)
        std::this_thread::yield();
    // Gives the other thread time to get through Enter if the monitor failed to block it; stage
    // would then already be 2.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(stage.load(), 1);
    // This second exit frees the monitor. It has to come before join, or the other thread would
    // wait in Enter and the join would not return.
    Monitor::Exit(lock);
    other.join();
    EXPECT_EQ(stage.load(), 2);
    EXPECT_FALSE(Monitor::IsEntered(lock));
    EXPECT_EQ(RaisedClass([&] { Monitor::Exit(lock); }),
              ClassOf<System::Threading::SynchronizationLockException>());
    EXPECT_EQ(RaisedClass([] { Monitor::Enter(nullptr); }), ClassOf<System::ArgumentNullException>());
}

TEST(BrenicThreading, MonitorsExcludeEachOtherUnderContention)
{
    Ref<System::Object> lock = brenic::New<System::Object>();
    // A plain int on purpose of the check: the monitor is its sole protection, and lost updates
    // would leave the total below 4 * 500 = 2000.
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                brenic::AttachCurrentThread();
                for (int i = 0; i < 500; ++i)
                {
                    System::Threading::MonitorScope scope(lock);
                    // The second scope enters a monitor that this thread already holds. Scopes end
                    // in reverse order, so the monitor stays held until the outer one goes.
                    System::Threading::MonitorScope again(lock);
                    ++counter;
                }
                brenic::DetachCurrentThread();
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 2000);
}

TEST(BrenicThreading, SynchronizationContextIsPerThread)
{
    using System::Threading::SynchronizationContext;
    Ref<SynchronizationContext> previous = SynchronizationContext::get_Current();
    Ref<SynchronizationContext> context = brenic::New<SynchronizationContext>();
    SynchronizationContext::SetSynchronizationContext(context);
    // The collection runs while the context is installed, and the thread must still give back the
    // same object afterwards.
    brenic::Collect();
    EXPECT_EQ(SynchronizationContext::get_Current(), context);
    bool otherSawNone = false;
    // The new thread has set no context of its own, so it has to see none although the main thread
    // has one. The flag is read after join, which makes the plain bool sufficient.
    std::thread([&] { otherSawNone = !SynchronizationContext::get_Current(); }).join();
    EXPECT_TRUE(otherSawNone);

    Ref<Poster> poster = brenic::New<Poster>();
    Ref<System::Threading::SendOrPostCallback> callback =
        brenic::NewDelegate<System::Threading::SendOrPostCallback>(
            poster, brenic::FindMethod(ClassOf<Poster>(), "Run", 1));
    // The next line reads the result without waiting, so Post on this context has to run the
    // callback before it returns.
    context->Post(callback, poster);
    EXPECT_EQ(poster->last, poster);
    SynchronizationContext::SetSynchronizationContext(previous);
}

TEST(BrenicThreading, UnhandledExceptionsReachTheDomainsHandlersInOrder)
{
    Ref<System::AppDomain> domain = System::AppDomain::get_CurrentDomain();
    ASSERT_EQ(domain, System::AppDomain::get_CurrentDomain());
    Ref<UnhandledRecorder> first = brenic::New<UnhandledRecorder>();
    Ref<UnhandledRecorder> second = brenic::New<UnhandledRecorder>();
    first->raise = true; // the next handler still runs
    // One method record serves both delegates; the target object is what tells them apart.
    const brenic::MethodRecord* handler = brenic::FindMethod(ClassOf<UnhandledRecorder>(), "OnUnhandled", 2);
    auto a = brenic::NewDelegate<System::UnhandledExceptionEventHandler>(first, handler);
    auto b = brenic::NewDelegate<System::UnhandledExceptionEventHandler>(second, handler);
    domain->add_UnhandledException(a);
    domain->add_UnhandledException(b);
    System::Object* exception = brenic::CreateException(ClassOf<System::InvalidOperationException>(), "lost");
    UnhandledRecorder::s_Seen.clear();
    brenic::NotifyUnhandledException(exception);
    EXPECT_EQ(UnhandledRecorder::s_Seen, (std::vector<System::Object*>{exception}));

    first->raise = false;
    UnhandledRecorder::s_Seen.clear();
    brenic::NotifyUnhandledException(exception);
    // With neither handler raising, both record the exception, and the entries are compared by
    // object identity.
    EXPECT_EQ(UnhandledRecorder::s_Seen, (std::vector<System::Object*>{exception, exception}));

    // The domain outlives this test, so the handlers are removed again; the last notification
    // shows that neither is reached any more.
    domain->remove_UnhandledException(a);
    domain->remove_UnhandledException(b);
    UnhandledRecorder::s_Seen.clear();
    brenic::NotifyUnhandledException(exception);
    EXPECT_TRUE(UnhandledRecorder::s_Seen.empty());
}

TEST(BrenicCollections, QueuesAndStacksKeepTheirOrderAcrossGrowth)
{
    using System::Collections::Generic::Queue;
    Ref<Queue<int32_t>> queue = brenic::New<Queue<int32_t>>();
    // Each round fills and empties the queue, and the values differ by round (0 to 9, 100 to 109,
    // 200 to 209), so an entry left over from an earlier round would show.
    for (int32_t round = 0; round < 3; ++round)
    {
        for (int32_t i = 0; i < 10; ++i)
            queue->Enqueue(round * 100 + i);
        for (int32_t i = 0; i < 10; ++i)
            EXPECT_EQ(queue->Dequeue(), round * 100 + i);
    }
    EXPECT_EQ(queue->get_Count(), 0);
    EXPECT_EQ(RaisedClass([&] { queue->Dequeue(); }), ClassOf<System::InvalidOperationException>());

    // Wrapped around before it grows.
    Ref<Queue<Ref<System::String>>> strings = brenic::New<Queue<Ref<System::String>>>();
    // With room for two, a and b fill the buffer. Removing a frees the first slot, c wraps into
    // it, and d then forces growth while the order runs across the buffer's end. The copy has to
    // come out as b, c, d.
    strings->CtorWithCapacity(2);
    strings->Enqueue(brenic::Strings::FromUtf8("a"));
    strings->Enqueue(brenic::Strings::FromUtf8("b"));
    strings->Dequeue();
    strings->Enqueue(brenic::Strings::FromUtf8("c"));
    strings->Enqueue(brenic::Strings::FromUtf8("d"));
    // The queue is now what keeps these strings alive, so the collector has to find them in the
    // regrown buffer.
    brenic::Collect();
    EXPECT_EQ(brenic::Strings::ToUtf8(strings->Dequeue()), "b");
    EXPECT_EQ(brenic::Strings::ToUtf8(strings->Peek()), "c");
    EXPECT_EQ(strings->get_Count(), 2);

    Ref<System::Collections::Stack> stack = brenic::New<System::Collections::Stack>();
    // Sixteen slots at the start, so the 40 pushes below cannot fit without growth.
    EXPECT_EQ(stack->_array->GetLength(), 16);
    for (int32_t i = 0; i < 40; ++i)
        stack->Push(brenic::Strings::FromUtf8(std::to_string(i).c_str()));
    EXPECT_EQ(brenic::Strings::ToUtf8(Ref<System::String>::FromObject(stack->Pop().GetObject())), "39");
    EXPECT_EQ(brenic::Strings::ToUtf8(Ref<System::String>::FromObject(stack->Peek().GetObject())), "38");
    stack->Clear();
    EXPECT_EQ(RaisedClass([&] { stack->Pop(); }), ClassOf<System::InvalidOperationException>());

    using System::Collections::Generic::Stack;
    Ref<Stack<int32_t>> typed = brenic::New<Stack<int32_t>>();
    for (int32_t i = 0; i < 9; ++i)
        typed->Push(i);
    for (int32_t i = 8; i >= 0; --i)
        EXPECT_EQ(typed->Pop(), i);
}

TEST(BrenicConsole, OutputGoesToTheWriterSetLastInTheSamePieces)
{
    // The writer is shared by the whole process, so it is kept here and set again at the end.
    Ref<System::IO::TextWriter> original = System::Console::get_Out();
    ASSERT_TRUE(original);
    System::Console::SetOut(brenic::New<RecordingWriter>());
    RecordingWriter::s_Pieces.clear();
    System::Console::Write(brenic::Strings::FromUtf8("par"));
    System::Console::Write(brenic::Strings::FromUtf8("tial"));
    System::Console::WriteLine(brenic::Strings::FromUtf8(" line"));
    // WriteLine's end of line comes through the one-character Write, which this writer ignores.
    EXPECT_EQ(RecordingWriter::s_Pieces, (std::vector<std::string>{"par", "tial", " line"}));
    // Null is refused rather than taken as a request for silence.
    EXPECT_EQ(RaisedClass([] { System::Console::SetOut(nullptr); }),
              ClassOf<System::ArgumentNullException>());
    System::Console::SetOut(original);
}
