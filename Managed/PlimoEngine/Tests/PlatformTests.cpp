/*
 * Exercises console output, engine exceptions, unhandled-exception reports, composite formatting
 * and the main thread's work queue. A test triggers the code and then compares return values or
 * what GetRecorded() and Chore::s_Runs have collected. Those two are shared between tests, so they
 * are cleared just before the part being measured. The console writer and the current
 * synchronization context are shared as well, and the tests that replace them put the old one back
 * at the end.
 */
#include "Managed/PlimoEngine/Platform/PlimoException.h"
#include "Managed/PlimoEngine/Platform/PlimoLogWriter.h"
#include "Managed/PlimoEngine/Platform/PlimoString.h"
#include "Managed/PlimoEngine/Platform/PlimoSynchronizationContext.h"
#include "Managed/PlimoEngine/Platform/UnhandledExceptionHandler.h"
#include "Managed/PlimoEngine/Tests/RecordingBindings.h"
#include "Managed/PlimoEngine/Tests/TestScripts.h"
#include "Managed/PlimoEngine/Tests/TestSupport.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Metadata.h"

#include <gtest/gtest.h>

#include <vector>

using namespace PlimoEngineTesting;
using brenic::ClassOf;
using brenic::Ref;
using PlimoEngine::PlimoSynchronizationContext;
using System::Threading::SynchronizationContext;

namespace PlimoEngineTests
{
// Work for the synchronization context: records its state; "first" queues one more request, "fail" raises.
class Chore : public System::Object
{
    PLIMO_CLASS(Chore, System::Object)
public:
    void Run(Ref<System::Object> state)
    {
        const std::string text = Utf8(Ref<System::String>::FromObject(state.GetObject()));
        // Recorded before anything else happens, so a run that raises still leaves its text
        // behind.
        s_Runs.push_back(text);
        // The extra request goes behind whatever is already waiting: with "second" still queued,
        // it becomes the third to run.
        if (text == "first" && queue)
            Queue(queue, Text("queued while running"));
        if (text == "fail")
            brenic::RaiseNew(ClassOf<System::InvalidOperationException>(), "chore failed");
    }

    // Puts the request straight into workQueue instead of using the context's own methods, so a
    // test decides exactly what is waiting.
    void Queue(Ref<PlimoSynchronizationContext> context, Ref<System::String> state)
    {
        PlimoSynchronizationContext::WorkRequest request;
        // Run is looked up by name with one parameter, so it has to stay registered in the
        // description below.
        request.callback = brenic::NewDelegate<System::Threading::SendOrPostCallback>(
            Ref<System::Object>(this), brenic::FindMethod(ClassOf<Chore>(), "Run", 1));
        request.state = state;
        context->workQueue->Enqueue(request);
    }

    Ref<PlimoSynchronizationContext> queue;
    // Static, so the runs of different Chore objects form one sequence.
    static std::vector<std::string> s_Runs;
};
std::vector<std::string> Chore::s_Runs;
} // namespace PlimoEngineTests

PLIMO_DESCRIBE(PlimoEngineTests::Chore, kPlimoEngineTestImage, "PlimoEngineTests", "Chore")
{
    d.Field("queue", &PlimoEngineTests::Chore::queue);
    d.Method("Run", &PlimoEngineTests::Chore::Run);
}

using PlimoEngineTests::Chore;

TEST(PlimoEnginePlatform, ConsoleOutputReachesTheLogInTheSamePieces)
{
    // Kept so that later tests do not go on writing into the log.
    Ref<System::IO::TextWriter> original = System::Console::get_Out();
    GetRecorded().Clear();
    PlimoEngine::PlimoLogWriter::Init();
    System::Console::Write(Text("half a "));
    System::Console::Write(Text("line"));
    System::Console::WriteLine(Text("!"));
    System::Console::Write(nullptr);
    // One write is one piece: nothing is held back until the line is full, WriteLine sends its
    // newline separately, and a null string still makes a piece.
    EXPECT_EQ(GetRecorded().logPieces, (std::vector<std::string>{"half a ", "line", "!", "\n", "<null>"}));
    System::Console::SetOut(original);
}

TEST(PlimoEnginePlatform, EngineExceptionsCarryTheirResultCode)
{
    Ref<PlimoEngine::PlimoException> plain = brenic::New<PlimoEngine::PlimoException>();
    // Compared as unsigned because 0x80004003 has its top bit set and would be negative as an
    // int32_t.
    EXPECT_EQ(static_cast<uint32_t>(plain->get_HResult()), 0x80004003u);
    EXPECT_FALSE(Utf8(plain->get_Message()).empty());
    System::Object* made =
        brenic::CreateException(ClassOf<PlimoEngine::PlimoException>(), "GameObject has undefined tag!");
    Ref<PlimoEngine::PlimoException> withMessage = Ref<PlimoEngine::PlimoException>::FromObject(made);
    EXPECT_EQ(static_cast<uint32_t>(withMessage->get_HResult()), 0x80004003u);
    EXPECT_EQ(Utf8(withMessage->get_Message()), "GameObject has undefined tag!");
    Ref<PlimoEngine::PlimoException> wrapping = brenic::New<PlimoEngine::PlimoException>();
    // New has already given this object its default state. The constructor then sets the message
    // and the inner exception, and the result code must still be there afterwards.
    wrapping->CtorMessageInner(Text("outer"), withMessage);
    EXPECT_EQ(wrapping->get_InnerException(), withMessage);
    EXPECT_EQ(static_cast<uint32_t>(wrapping->get_HResult()), 0x80004003u);
}

TEST(PlimoEnginePlatform, UnhandledExceptionsAreLoggedWithTheirInnerOnesThenHandedToTheEngine)
{
    PlimoEngine::ClassLibraryInitializer::Init();
    // Held here so that the very same delegate can be taken out of the event at the end.
    Ref<System::UnhandledExceptionEventHandler> handler = PlimoEngine::UnhandledExceptionHandler::s_Handler;
    ASSERT_TRUE(handler);

    System::Object* inner = brenic::CreateException(ClassOf<System::ArgumentException>(), "inner");
    Ref<PlimoEngine::PlimoException> outer = brenic::New<PlimoEngine::PlimoException>();
    outer->CtorMessageInner(Text("outer"), Ref<System::Exception>::FromObject(inner));
    GetRecorded().Clear();
    brenic::NotifyUnhandledException(outer.GetObject());
    // Compared by address: the outer exception itself, then its inner one. The engine gets a
    // single report, for the outer one.
    EXPECT_EQ(GetRecorded().loggedExceptions, (std::vector<System::Object*>{outer.GetObject(), inner}));
    EXPECT_EQ(GetRecorded().unhandled, (std::vector<std::string>{"PlimoEngine.PlimoException|outer|<null>"}));

    // Something that is no exception reaches the engine as three nulls, unlogged.
    GetRecorded().Clear();
    brenic::NotifyUnhandledException(Text("not an exception").GetObject());
    EXPECT_TRUE(GetRecorded().loggedExceptions.empty());
    EXPECT_EQ(GetRecorded().unhandled, (std::vector<std::string>{"<null>|<null>|<null>"}));

    // One delegate for good: taking it out of the event once leaves nothing behind.
    System::AppDomain::get_CurrentDomain()->remove_UnhandledException(handler);
    GetRecorded().Clear();
    // A real exception this time, so a handler that was still attached would report it.
    brenic::NotifyUnhandledException(inner);
    EXPECT_TRUE(GetRecorded().unhandled.empty());
}

TEST(PlimoEnginePlatform, CompositeFormattingForTheValueTypes)
{
    float x = 1.25f, y = -2.0f;
    auto args = brenic::NewArrayOf<Ref<System::Object>>(2);
    // The argument array holds object references, so the floats are boxed first.
    args->Data()[0] = Ref<System::Object>::FromObject(brenic::BoxValue(ClassOf<float>(), &x));
    args->Data()[1] = Ref<System::Object>::FromObject(brenic::BoxValue(ClassOf<float>(), &y));
    // 1.25 is exact in binary and lies midway between 1.2 and 1.3. The expected 1.3 means that
    // halves round away from zero; rounding to even would give 1.2.
    EXPECT_EQ(Utf8(PlimoEngine::PlimoString::Format(Text("({0:F1}, {1:F1})"), args)), "(1.3, -2.0)");
}

TEST(PlimoEnginePlatform, TheMainThreadContextRunsItsQueueInOrderUnderItsMonitor)
{
    Ref<SynchronizationContext> previous = SynchronizationContext::get_Current();
    // Initialization keeps a context that is already there, so the slot must be empty for a new
    // one to be made.
    SynchronizationContext::SetSynchronizationContext(nullptr);
    PlimoSynchronizationContext::InitializeSynchronizationContext();
    Ref<PlimoSynchronizationContext> context =
        Ref<PlimoSynchronizationContext>::FromObject(SynchronizationContext::get_Current().GetObject());
    ASSERT_TRUE(context);
    ASSERT_EQ(context->GetClass(), ClassOf<PlimoSynchronizationContext>());
    // The queue starts with room for 20 requests.
    EXPECT_EQ(context->workQueue->_array->GetLength(), 20);
    PlimoSynchronizationContext::InitializeSynchronizationContext();
    EXPECT_EQ(SynchronizationContext::get_Current(), context) << "a context that is there stays";

    Chore::s_Runs.clear();
    // An empty queue is valid input and runs nothing.
    PlimoSynchronizationContext::ExecuteTasks();
    EXPECT_TRUE(Chore::s_Runs.empty());

    Ref<Chore> chore = brenic::New<Chore>();
    chore->queue = context;
    chore->Queue(context, Text("first"));
    chore->Queue(context, Text("second"));
    // The delegates are now reachable only through the context's queue, so this shows that the
    // queue keeps them alive through a collection.
    brenic::Collect();
    PlimoSynchronizationContext::ExecuteTasks();
    // Work queued by a callback on the same thread runs in the same pass.
    EXPECT_EQ(Chore::s_Runs, (std::vector<std::string>{"first", "second", "queued while running"}));
    // A monitor still held here would block any other thread that locks the queue.
    EXPECT_FALSE(System::Threading::Monitor::IsEntered(context->workQueue));

    // A raise leaves the monitor and reaches the caller; what is left stays queued.
    chore->Queue(context, Text("fail"));
    chore->Queue(context, Text("after"));
    Chore::s_Runs.clear();
    EXPECT_EQ(RaisedClass([] { PlimoSynchronizationContext::ExecuteTasks(); }),
              ClassOf<System::InvalidOperationException>());
    EXPECT_FALSE(System::Threading::Monitor::IsEntered(context->workQueue));
    // A request leaves the queue before its callback runs, so the failing one is not tried again.
    // Two were queued and one raised, which leaves "after" for the next pass.
    EXPECT_EQ(context->workQueue->get_Count(), 1);
    PlimoSynchronizationContext::ExecuteTasks();
    EXPECT_EQ(context->workQueue->get_Count(), 0);

    // Another current context, even a subclass's, is left alone.
    chore->Queue(context, Text("waits"));
    SynchronizationContext::SetSynchronizationContext(brenic::New<SynchronizationContext>());
    // The pass looks at the current context, which is now a plain one, so "waits" stays in the old
    // context's queue and the count remains 1.
    PlimoSynchronizationContext::ExecuteTasks();
    EXPECT_EQ(context->workQueue->get_Count(), 1);
    SynchronizationContext::SetSynchronizationContext(previous);
}
