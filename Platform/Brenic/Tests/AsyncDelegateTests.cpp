/*
 * Begins calls with BeginInvoke on delegates, mostly bound to the static methods of one described
 * class, and checks what those methods left behind from the pool's threads. The targets share a
 * list of notes and a sum that live as long as the program, so a case that reads either one clears
 * it first. EndInvoke waits for the call but not for its callback, so a case that needs the
 * callback's effect waits for that separately. Objects go to other native threads through
 * collector handles, and those threads attach before they touch them.
 */
#include "Platform/Brenic/ClassLibrary/Action.h"
#include "Platform/Brenic/ClassLibrary/AsyncResult.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/WaitHandle.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Handles.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Testing/PassingThread.h"
#include "Platform/Brenic/Tests/BrenicTestSupport.h"
#include "Platform/Brenic/Tests/ClassLibraryTestClasses.h"
#include "Platform/Brenic/ThreadPool.h"
#include "Platform/Brenic/Threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Asynchronous delegate calls: the worker that runs them, their callbacks, results and refusals, and the
// collector seeing what a queued call holds.

using brenic::ClassOf;
using brenic::Ref;
using System::IAsyncResult;
using System::Threading::ManualResetEvent;
using namespace BrenicTesting;

namespace BrenicTests
{
// Static targets that write down what they were called with and on which kind of thread.
class AsyncTargets : public System::Object
{
    PLIMO_CLASS(AsyncTargets, System::Object)
public:
    static void First(int32_t value) { Note("first " + std::to_string(value)); }
    static void Second(int32_t value) { Note("second " + std::to_string(value)); }
    static void Pair(Ref<System::String> text, int32_t value)
    {
        Note("pair " + Utf8(text) + " " + std::to_string(value));
    }
    static void Fail(int32_t)
    {
        brenic::RaiseNew(ClassOf<System::ApplicationException>(), "the call failed");
    }
    // Several workers may add at once, so the sum is atomic; a call run twice or lost shows up as
    // a wrong total.
    static void Add(int32_t value) { s_Sum += value; }
    // Holds its worker until the gate opens.
    static void Hold(Ref<System::Object> gate) { brenic::CastClass<ManualResetEvent>(gate)->WaitOne(); }

    // Writes down what the callback sees, then opens the event passed as the call's state.
    static void Done(Ref<IAsyncResult> result)
    {
        // The note is written before the event is set, so a test woken by the event is sure to
        // find the note in the list.
        Note(std::string("callback ") + (result->get_IsCompleted() ? "completed" : "running") +
             (result->get_CompletedSynchronously() ? " synchronously" : ""));
        brenic::CastClass<ManualResetEvent>(result->get_AsyncState())->Set();
    }
    static void FailingCallback(Ref<IAsyncResult>)
    {
        brenic::RaiseNew(ClassOf<System::InvalidOperationException>(), "the callback failed");
    }

    // Adds the kind of thread to the text, so First(5) run by the pool leaves "first 5 on worker".
    // The thread is looked up here, on the caller's own thread, and only the append needs the
    // lock.
    static void Note(const std::string& what)
    {
        const brenic::ThreadRecord* thread = brenic::GetCurrentThread();
        const char* where = thread == nullptr ? "detached" : thread->mainThread ? "main" : "worker";
        std::lock_guard<std::mutex> lock(s_Mutex);
        s_Notes.push_back(what + " on " + where);
    }
    // Swapping under the lock hands over the notes and empties the list in one step, so a note
    // written meanwhile lands either in this batch or in the next, never in both.
    static std::vector<std::string> TakeNotes()
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        std::vector<std::string> notes;
        notes.swap(s_Notes);
        return notes;
    }

    static std::mutex s_Mutex;
    static std::vector<std::string> s_Notes;
    static std::atomic<int32_t> s_Sum;
};
std::mutex AsyncTargets::s_Mutex;
std::vector<std::string> AsyncTargets::s_Notes;
std::atomic<int32_t> AsyncTargets::s_Sum{0};

// An IAsyncResult that no BeginInvoke made.
class ForeignResult : public System::Object, public IAsyncResult
{
    PLIMO_CLASS(ForeignResult, System::Object)
public:
    // The null state and wait handle are enough here, because EndInvoke is expected to refuse this
    // object for its class. It also claims to be completed, so nothing about it looks like a call
    // still running.
    Ref<System::Object> get_AsyncState() override { return nullptr; }
    Ref<System::Threading::WaitHandle> get_AsyncWaitHandle() override { return nullptr; }
    bool get_CompletedSynchronously() override { return true; }
    bool get_IsCompleted() override { return true; }
};
} // namespace BrenicTests

PLIMO_DESCRIBE(BrenicTests::AsyncTargets, kBrenicTestImage, "BrenicTests", "AsyncTargets")
{
    using BrenicTests::AsyncTargets;
    // AsyncTarget finds the methods by these strings, so a target has to be listed here before a
    // delegate can be made for it.
    d.Method("First", &AsyncTargets::First);
    d.Method("Second", &AsyncTargets::Second);
    d.Method("Pair", &AsyncTargets::Pair);
    d.Method("Fail", &AsyncTargets::Fail);
    d.Method("Add", &AsyncTargets::Add);
    d.Method("Hold", &AsyncTargets::Hold);
    d.Method("Done", &AsyncTargets::Done);
    d.Method("FailingCallback", &AsyncTargets::FailingCallback);
}

PLIMO_DESCRIBE(BrenicTests::ForeignResult, kBrenicTestImage, "BrenicTests", "ForeignResult")
{
    d.Implements<System::IAsyncResult>();
}

namespace
{
using BrenicTests::AsyncTargets;

// Makes a new delegate object at each call, so asking twice for "First" gives two delegates over
// one method, which the refusal case depends on. The target is null because the methods are
// static. D has to match the parameters of the named method, since the lookup goes by name alone.
template <typename D>
Ref<D> AsyncTarget(const char* name)
{
    const brenic::MethodRecord* method = brenic::FindMethod(ClassOf<AsyncTargets>(), name, -1);
    EXPECT_NE(method, nullptr) << name;
    return brenic::NewDelegate<D>(nullptr, method);
}

// Cases count on the new event being unset: Hold must block on it, and a wait for the callback
// must not pass before Done has run.
Ref<ManualResetEvent> NewEvent()
{
    return Ref<ManualResetEvent>::FromObject(brenic::NewObject(ClassOf<ManualResetEvent>()));
}

// Waits for a callback that opens the event; a generous bound so a stuck call fails instead of hanging.
bool WaitForCallback(Ref<ManualResetEvent> done)
{
    return done->WaitOneFor(30000);
}

Ref<System::AsyncCallback> DoneCallback()
{
    return AsyncTarget<System::AsyncCallback>("Done");
}

typedef System::Action<int32_t> IntAction;
typedef System::Action<Ref<System::Object>> ObjectAction;
} // namespace

TEST(BrenicAsyncDelegate, TheWholeListRunsOnAnAttachedWorkerThenTheCallbackWithTheState)
{
    // Drops whatever notes earlier cases left, since the comparisons below are against the whole
    // list.
    AsyncTargets::TakeNotes();
    // Combine returns a plain Delegate, so the result is turned back into the action type to reach
    // its typed BeginInvoke.
    Ref<IntAction> both = Ref<IntAction>::FromObject(
        System::Delegate::Combine(AsyncTarget<IntAction>("First"), AsyncTarget<IntAction>("Second")).GetObject());
    Ref<ManualResetEvent> done = NewEvent();
    Ref<IAsyncResult> result = both->BeginInvoke(5, DoneCallback(), done);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->get_CompletedSynchronously());
    EXPECT_EQ(result->get_AsyncState(), done);
    // Returns only after both targets have run, which is why the result must be completed right
    // after it and a wait of zero on its handle must succeed.
    both->EndInvoke(result);
    EXPECT_TRUE(result->get_IsCompleted());
    EXPECT_TRUE(result->get_AsyncWaitHandle()->WaitOneFor(0));
    // The callback starts after the call has completed, so EndInvoke may return before it has
    // written its note. Without this wait the list below could hold two notes instead of three.
    ASSERT_TRUE(WaitForCallback(done));
    EXPECT_EQ(AsyncTargets::TakeNotes(),
              (std::vector<std::string>{"first 5 on worker", "second 5 on worker", "callback completed on worker"}));

    // Without a callback; a reference and a value argument, the value boxed into the call.
    Ref<System::Action<Ref<System::String>, int32_t>> pair =
        AsyncTarget<System::Action<Ref<System::String>, int32_t>>("Pair");
    Ref<IAsyncResult> second = pair->BeginInvoke(Text("seven"), 7, nullptr, nullptr);
    EXPECT_FALSE(second->get_AsyncState());
    pair->EndInvoke(second);
    // With no callback there is nothing to wait for: once EndInvoke has returned, the one note is
    // in the list.
    EXPECT_EQ(AsyncTargets::TakeNotes(), (std::vector<std::string>{"pair seven 7 on worker"}));
    // The concrete class shows what the interface does not: which delegate the call belongs to and
    // whether it has been ended. The refusals tested further down turn on these two facts.
    Ref<System::Runtime::Remoting::Messaging::AsyncResult> call =
        brenic::As<System::Runtime::Remoting::Messaging::AsyncResult>(second);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->get_AsyncDelegate(), pair);
    EXPECT_TRUE(call->get_EndInvokeCalled());
}

TEST(BrenicAsyncDelegate, EndInvokeHandsBackTheResultOrRaisesWhatTheCallRaised)
{
    Ref<BrenicTests::Greeter> greeter = brenic::New<BrenicTests::Greeter>();
    Ref<System::Type> type = brenic::TypeObjectOf<BrenicTests::Greeter>();
    // These delegates are bound to the one greeter instance, unlike the static targets above, and
    // their methods are found through reflection by name and parameter types.
    Ref<BrenicTests::TextCallback> greet = Ref<BrenicTests::TextCallback>::FromObject(
        System::Delegate::CreateDelegate(brenic::TypeObjectOf<BrenicTests::TextCallback>(), greeter,
                                         type->GetMethod(Text("Greet"), 0))
            .GetObject());
    Ref<BrenicTests::CountCallback> count = Ref<BrenicTests::CountCallback>::FromObject(
        System::Delegate::CreateDelegate(brenic::TypeObjectOf<BrenicTests::CountCallback>(), greeter,
                                         type->GetMethod(Text("Count"), 0))
            .GetObject());

    // A reference result and a value result (boxed by the call, unboxed by EndInvoke).
    EXPECT_EQ(Utf8(greet->EndInvoke(greet->BeginInvoke(Text("there"), nullptr, nullptr))), "hello there");
    // The results 1 and then 2 show that both calls reached the same greeter and that each ran
    // once.
    EXPECT_EQ(count->EndInvoke(count->BeginInvoke(nullptr, nullptr)), 1);
    EXPECT_EQ(count->EndInvoke(count->BeginInvoke(nullptr, nullptr)), 2);

    // The call's exception, the same object, comes out of EndInvoke; the callback still runs after it.
    AsyncTargets::TakeNotes();
    Ref<IntAction> fail = AsyncTarget<IntAction>("Fail");
    Ref<ManualResetEvent> done = NewEvent();
    Ref<IAsyncResult> failed = fail->BeginInvoke(1, DoneCallback(), done);
    // The exception is raised on a worker but surfaces here, on the thread that ends the call.
    System::Object* first = RaisedException([&] { fail->EndInvoke(failed); });
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetClass(), ClassOf<System::ApplicationException>());
    EXPECT_EQ(MessageOf(first), "the call failed");
    EXPECT_TRUE(failed->get_IsCompleted());
    ASSERT_TRUE(WaitForCallback(done));
    // Fail raises without writing a note, so the callback's note is the only one expected.
    EXPECT_EQ(AsyncTargets::TakeNotes(), (std::vector<std::string>{"callback completed on worker"}));

    // The worker that ran the failing call serves the next one.
    Ref<IntAction> add = AsyncTarget<IntAction>("Add");
    AsyncTargets::s_Sum = 0;
    add->EndInvoke(add->BeginInvoke(3, nullptr, nullptr));
    EXPECT_EQ(AsyncTargets::s_Sum.load(), 3);
}

TEST(BrenicAsyncDelegate, EndInvokeRefusesResultsItMayNotEnd)
{
    Ref<IntAction> first = AsyncTarget<IntAction>("First");
    // Same method, another delegate object: not the delegate the call belongs to.
    Ref<IntAction> twin = AsyncTarget<IntAction>("First");
    // Stays unended through the whole table, so the twin's attempt can be refused only for being
    // the wrong delegate, and the last check can still end it.
    Ref<IAsyncResult> pending = first->BeginInvoke(1, nullptr, nullptr);
    Ref<IAsyncResult> ended = first->BeginInvoke(2, nullptr, nullptr);
    first->EndInvoke(ended);
    Ref<IAsyncResult> foreign = brenic::New<BrenicTests::ForeignResult>();

    // Each row is one call of callee->EndInvoke(result). The class raised must be exactly the one
    // named, as a derived class would not compare equal, and the message must match in full.
    const struct
    {
        const char* what;
        Ref<IntAction> callee;
        Ref<IAsyncResult> result;
        brenic::ClassRecord* raised;
        const char* message;
    } cases[] = {
        {"null", first, nullptr, ClassOf<System::ArgumentNullException>(), "result"},
        {"a result no BeginInvoke made", first, foreign, ClassOf<System::ArgumentException>(),
         "The IAsyncResult object was not returned from the corresponding asynchronous method on this class."},
        {"another delegate's call", twin, pending, ClassOf<System::InvalidOperationException>(),
         "The IAsyncResult object provided does not match this delegate."},
        {"a call already ended", first, ended, ClassOf<System::InvalidOperationException>(),
         "EndInvoke can only be called once for each asynchronous operation."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        System::Object* raised = RaisedException([&] { c.callee->EndInvoke(c.result); });
        ASSERT_NE(raised, nullptr);
        EXPECT_EQ(raised->GetClass(), c.raised);
        EXPECT_EQ(MessageOf(raised), c.message);
    }
    // A refusal does not use up the call: its own delegate still ends it.
    EXPECT_EQ(RaisedClass([&] { first->EndInvoke(pending); }), nullptr);
}

namespace
{
// Guards the list below, which a worker appends to while the test thread polls it.
std::mutex s_UnhandledMutex;
std::vector<std::string> s_Unhandled;

// Keeps the message text and not the exception object, because the collector does not scan the
// buffer of a native vector.
void RecordUnhandled(System::Object* exception)
{
    std::lock_guard<std::mutex> lock(s_UnhandledMutex);
    s_Unhandled.push_back(MessageOf(exception));
}
} // namespace

TEST(BrenicAsyncDelegate, WhatACallbackRaisesGoesToTheUnhandledHandlersAndTheWorkerGoesOn)
{
    // Registered before the call begins, as the callback may raise at any moment after that.
    brenic::AddUnhandledExceptionHandler(&RecordUnhandled);
    Ref<IntAction> add = AsyncTarget<IntAction>("Add");
    AsyncTargets::s_Sum = 0;
    // The callback raises after the call completed; the caller's EndInvoke is not disturbed.
    Ref<IAsyncResult> result = add->BeginInvoke(4, AsyncTarget<System::AsyncCallback>("FailingCallback"), nullptr);
    add->EndInvoke(result);
    // Polls for up to 3000 rounds of 10 ms, about 30 seconds. The lock is released before each
    // sleep, so the handler can get in to append.
    for (int i = 0; i < 3000; ++i)
    {
        {
            std::lock_guard<std::mutex> lock(s_UnhandledMutex);
            if (!s_Unhandled.empty())
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    {
        std::lock_guard<std::mutex> lock(s_UnhandledMutex);
        EXPECT_EQ(s_Unhandled, (std::vector<std::string>{"the callback failed"}));
    }
    // A second call proves the pool still works after the failure: 4 from the first call and 5
    // from this one make 9.
    add->EndInvoke(add->BeginInvoke(5, nullptr, nullptr));
    EXPECT_EQ(AsyncTargets::s_Sum.load(), 9);
}

namespace
{
constexpr int kQueuedCalls = 32;

// Calls begun on a thread that then ends: only the pool's queue knows their requests and arguments.
__attribute__((noinline)) void BeginUnheldCalls(std::vector<uint32_t>& weakArguments)
{
    // The delegate is made on the passing thread too, so neither it nor the strings are left on a
    // stack the collector scans.
    RunOnPassingThread(
        [&]
        {
            Ref<System::Action<Ref<System::String>, int32_t>> pair =
                AsyncTarget<System::Action<Ref<System::String>, int32_t>>("Pair");
            for (int32_t i = 0; i < kQueuedCalls; ++i)
            {
                Ref<System::String> text = Text(("queued " + std::to_string(i)).c_str());
                // A weak handle does not keep its string alive, so a null target later on means
                // that the string was collected.
                weakArguments.push_back(brenic::NewWeakHandle(text.GetObject()));
                pair->BeginInvoke(text, i, nullptr, nullptr);
            }
        });
}

// Zeroes 16 KB of stack below the caller's frame, where stale references could otherwise keep an
// argument alive by chance and let the test pass for the wrong reason. It must not be inlined, so
// that its buffer lies in that dead region.
__attribute__((noinline)) void ScrubAsyncStack()
{
    volatile char scratch[16384];
    std::memset(const_cast<char*>(scratch), 0, sizeof scratch);
}
} // namespace

TEST(BrenicAsyncDelegate, QueuedCallsKeepTheirArgumentsThroughCollections)
{
    AsyncTargets::TakeNotes();
    // Every worker waits at the gate, so the later calls stay in the queue while the collector runs.
    Ref<ManualResetEvent> gate = NewEvent();
    Ref<ObjectAction> hold = AsyncTarget<ObjectAction>("Hold");
    // A managed array, because the collector would not see results stored in a std::vector.
    Ref<brenic::Array<Ref<System::Object>>> held =
        brenic::NewArrayOf<Ref<System::Object>>(brenic::kThreadPoolSize);
    // One blocking call for each worker of the pool; with fewer, a free worker would run the
    // queued calls before the collections.
    for (int32_t i = 0; i < brenic::kThreadPoolSize; ++i)
        held->Data()[i] = Ref<System::Object>::FromObject(hold->BeginInvoke(gate, nullptr, nullptr).GetObject());

    std::vector<uint32_t> weakArguments;
    BeginUnheldCalls(weakArguments);
    for (int round = 0; round < 3; ++round)
    {
        ScrubAsyncStack();
        brenic::Collect();
        // Garbage of the same size, which would take the place of a collected argument.
        for (int i = 0; i < 256; ++i)
            Text("garbage garbage");
    }
    // Counted before the gate opens, while the queue is still what holds the strings; all 32 must
    // be there.
    int32_t kept = 0;
    for (uint32_t handle : weakArguments)
        kept += brenic::GetHandleTarget(handle) != nullptr ? 1 : 0;
    EXPECT_EQ(kept, kQueuedCalls);

    // One Set is enough for every holder, as a manual reset event stays open until it is reset.
    gate->Set();
    for (int32_t i = 0; i < brenic::kThreadPoolSize; ++i)
        hold->EndInvoke(Ref<IAsyncResult>::FromObject(held->Data()[i].GetObject()));
    // The queued calls run in order once workers are free; wait for the last one's note.
    std::vector<std::string> notes;
    // Each pass drains the shared list, so the batches are gathered in a local one until 32 notes
    // are in or about 30 seconds have gone by. Hold writes no notes, so only the queued calls
    // count.
    for (int i = 0; i < 3000 && notes.size() < static_cast<size_t>(kQueuedCalls); ++i)
    {
        std::vector<std::string> more = AsyncTargets::TakeNotes();
        notes.insert(notes.end(), more.begin(), more.end());
        if (notes.size() < static_cast<size_t>(kQueuedCalls))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(notes.size(), static_cast<size_t>(kQueuedCalls));
    // Several workers write notes at once, so their order in the list is not fixed. Both lists are
    // sorted as text, which puts "queued 10" before "queued 2" on both sides alike.
    std::sort(notes.begin(), notes.end());
    std::vector<std::string> expected;
    for (int32_t i = 0; i < kQueuedCalls; ++i)
        expected.push_back("pair queued " + std::to_string(i) + " " + std::to_string(i) + " on worker");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(notes, expected);
    for (uint32_t handle : weakArguments)
        brenic::FreeHandle(handle);
}

TEST(BrenicAsyncDelegate, CallsBegunAndEndedOnManyThreadsEachRunOnce)
{
    constexpr int kThreads = 4;
    constexpr int kCalls = 40;
    Ref<IntAction> add = AsyncTarget<IntAction>("Add");
    // The threads take the delegate from this strong handle after attaching, so it stays alive
    // however the collector treats their captures.
    const uint32_t addHandle = brenic::NewStrongHandle(add.GetObject());
    AsyncTargets::s_Sum = 0;
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&]
            {
                brenic::AttachCurrentThread();
                Ref<IntAction> action = Ref<IntAction>::FromObject(brenic::GetHandleTarget(addHandle));
                for (int i = 0; i < kCalls; ++i)
                {
                    Ref<IAsyncResult> result = action->BeginInvoke(1, nullptr, nullptr);
                    action->EndInvoke(result);
                    // Ending the same result again must be refused each time, so every pass adds
                    // one to the sum and one to the refusals: 4 threads of 40 calls give 160 of
                    // each.
                    if (RaisedClass([&] { action->EndInvoke(result); }) ==
                        ClassOf<System::InvalidOperationException>())
                        ++refused;
                }
                brenic::DetachCurrentThread();
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(AsyncTargets::s_Sum.load(), kThreads * kCalls);
    EXPECT_EQ(refused.load(), kThreads * kCalls);

    // Two threads ending one call at once: exactly one of them gets it.
    for (int round = 0; round < 20; ++round)
    {
        const uint32_t resultHandle =
            brenic::NewStrongHandle(add->BeginInvoke(1, nullptr, nullptr).GetObject());
        std::atomic<int> ended{0};
        std::atomic<int> raced{0};
        auto end = [&]
        {
            brenic::AttachCurrentThread();
            Ref<IAsyncResult> result = Ref<IAsyncResult>::FromObject(brenic::GetHandleTarget(resultHandle));
            brenic::ClassRecord* raised = RaisedClass([&] { add->EndInvoke(result); });
            // The conditional picks one of the two counters itself, not a copy, and the increment
            // applies to it.
            ++(raised == nullptr ? ended : raced);
            brenic::DetachCurrentThread();
        };
        std::thread other(end);
        // The test thread runs the same steps while the other thread is going, so both may reach
        // EndInvoke together.
        end();
        other.join();
        EXPECT_EQ(ended.load(), 1);
        EXPECT_EQ(raced.load(), 1);
        // Freed only after the join, since the other thread reads its target.
        brenic::FreeHandle(resultHandle);
    }
    brenic::FreeHandle(addHandle);
}
