/*
 * Checks how a managed exception travels: raised in native frames, unwound through them, then
 * caught directly or turned by the invoker into an exception slot. Further cases cover the text of
 * the trace, creation of exceptions by name and the unhandled notification. The internal call
 * cases register native functions under names and check which one a signature resolves to, ending
 * with a call site that raises until its name is registered. Registrations and handlers are made
 * through free functions, so the order of the steps within a case matters.
 */
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Invoke.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Platform/Brenic/StackTrace.h"
#include "Platform/Brenic/Tests/BrenicTestSupport.h"
#include "Platform/Brenic/Tests/TestClasses.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace BrenicTests;
using BrenicTesting::MessageOf;

namespace
{
// Shared by the recorders and the raising functions, so a case must clear it before it starts.
std::vector<std::string> s_Events;

// Notes its name when its scope ends, which shows that an exception ran the destructors of a
// frame. The name is not copied and must outlive the recorder; string literals do.
struct ScopeRecorder
{
    const char* name;
    ~ScopeRecorder() { s_Events.push_back(name); }
};

// Kept out of line, like its caller, so that the raise has real frames to unwind.
__attribute__((noinline)) void RaiseBelowTwoFrames()
{
    ScopeRecorder inner{"inner"};
    brenic::RaiseNew(brenic::ClassOf<System::ArgumentException>(), "bad argument");
}

__attribute__((noinline)) void CallsRaise()
{
    ScopeRecorder outer{"outer"};
    RaiseBelowTwoFrames();
    // Reached only if the raise returned, so this entry in the list would expose it.
    s_Events.push_back("after the raise");
}

int32_t AddOne(int32_t value)
{
    return value + 1;
}

// Gives a different result from AddOne, so a call shows which of the two functions is bound.
int32_t AddTwo(int32_t value)
{
    return value + 2;
}
} // namespace

TEST(BrenicExceptions, ARaiseUnwindsTheFramesItLeavesAndReachesTheInvoker)
{
    s_Events.clear();
    System::Object* exception = nullptr;
    try
    {
        CallsRaise();
    }
    catch (const brenic::ManagedException& raised)
    {
        exception = raised.exception;
    }
    // Destructors run from the innermost frame outwards, so inner comes before outer.
    EXPECT_EQ(s_Events, (std::vector<std::string>{"inner", "outer"}));
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->GetClass(), brenic::ClassOf<System::ArgumentException>());
    EXPECT_EQ(MessageOf(exception), "bad argument");
}

TEST(BrenicExceptions, TheInvokerTurnsRaisesAndForeignExceptionsIntoTheSlot)
{
    // Each row names a method, the class expected in the slot and its message. A null class means
    // that the call must succeed with a result.
    const struct
    {
        const char* method;
        brenic::ClassRecord* raised;
        const char* message;
    } cases[] = {
        {"Fail", brenic::ClassOf<System::InvalidOperationException>(), "node failed"},
        {"Throws", brenic::ClassOf<System::ExecutionEngineException>(), "foreign"},
        {"GetValue", nullptr, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.method);
        brenic::Ref<Node> node = brenic::New<Node>();
        System::Object* exception = node.GetObject(); // the slot is cleared first
        System::Object* result;
        if (std::string(c.method) == "Throws")
        {
            // Only the invoker of this record is filled in. It throws a C++ exception that is not
            // a managed one, which must arrive as ExecutionEngineException with the same text.
            brenic::MethodRecord foreign{};
            foreign.invoker = [](const brenic::MethodRecord*, void*, void**) -> System::Object*
            { throw std::runtime_error("foreign"); };
            result = brenic::InvokeMethod(&foreign, node.GetObject(), nullptr, &exception);
        }
        else
            result = brenic::InvokeMethod(brenic::FindMethod(node->GetClass(), c.method, 0), node.GetObject(),
                                          nullptr, &exception);
        if (c.raised == nullptr)
        {
            EXPECT_EQ(exception, nullptr);
            ASSERT_NE(result, nullptr);
            continue;
        }
        // A raise yields a null result, so callers must look at the slot to tell what happened.
        EXPECT_EQ(result, nullptr);
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(exception->GetClass(), c.raised);
        EXPECT_EQ(MessageOf(exception), c.message);
    }
}

TEST(BrenicExceptions, TheTraceNamesTheFramesOfTheRaise)
{
    brenic::Ref<Node> node = brenic::New<Node>();
    System::Object* exception = nullptr;
    brenic::InvokeMethod(brenic::FindMethod(node->GetClass(), "Fail", 0), node.GetObject(), nullptr, &exception);
    ASSERT_NE(exception, nullptr);
    // The text is copied into a string here, so the later searches do not depend on the lifetime
    // of what GetStackTrace returned.
    const std::string trace = brenic::GetStackTrace(exception).c_str();
    EXPECT_NE(trace.find("  at BrenicTests::Node::Fail()\n"), std::string::npos) << trace;
    // Engine frames are named too, whatever the optimiser inlined into them.
    EXPECT_NE(trace.find("  at BrenicExceptions_TheTraceNamesTheFramesOfTheRaise_Test::TestBody()\n"),
              std::string::npos)
        << trace;
    EXPECT_EQ(brenic::GetStackTrace(nullptr), "");
}

TEST(BrenicExceptions, CreationByNameAndTheUnhandledNotification)
{
    System::Object* exception =
        brenic::CreateExceptionFromName(brenic::GetCorlibImage(), "System", "InvalidOperationException", "stop");
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(MessageOf(exception), "stop");
    // An unknown class name gives null rather than raising.
    EXPECT_EQ(brenic::CreateExceptionFromName(brenic::GetCorlibImage(), "System", "NoSuchException", "x"), nullptr);
    EXPECT_EQ(brenic::CreateExceptionFromName(brenic::GetCorlibImage(), "System", "String", "x"), nullptr)
        << "no exception class";

    // Static, so the lambda can use it without a capture and a notification after this case still
    // finds it alive.
    static std::vector<System::Object*> seen;
    seen.clear();
    brenic::AddUnhandledExceptionHandler([](System::Object* e) { seen.push_back(e); });
    brenic::NotifyUnhandledException(exception);
    EXPECT_EQ(seen, std::vector<System::Object*>{exception});
}

TEST(BrenicInternalCalls, ResolveExactThenCutAtTheFirstParenthesis)
{
    // One name is registered bare and the other with its parameter list, to exercise both ways of
    // matching.
    brenic::AddInternalCall("BrenicTests.Math::AddOne", &AddOne);
    brenic::AddInternalCall("BrenicTests.Math::Add(System.Int32)", &AddTwo);
    // The whole signature is tried first, then the part before the first parenthesis.
    // AddOne(System.Int32) is therefore found as AddOne, but Add(System.Single) is cut to Add,
    // which was never registered, and gives null. Letter case counts.
    const struct
    {
        const char* signature;
        brenic::InternalCallFunction expected;
    } cases[] = {
        {"BrenicTests.Math::AddOne(System.Int32)", reinterpret_cast<brenic::InternalCallFunction>(&AddOne)},
        {"BrenicTests.Math::AddOne", reinterpret_cast<brenic::InternalCallFunction>(&AddOne)},
        {"BrenicTests.Math::Add(System.Int32)", reinterpret_cast<brenic::InternalCallFunction>(&AddTwo)},
        {"BrenicTests.Math::Add(System.Single)", nullptr},
        {"BrenicTests.Math::addone(System.Int32)", nullptr},
        {"BrenicTests.Math::Missing", nullptr},
        {"BrenicTests.Math::AddOne(System.Int32)(x)", reinterpret_cast<brenic::InternalCallFunction>(&AddOne)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(brenic::ResolveInternalCall(c.signature), c.expected) << c.signature;

    // Adding a name again replaces the function.
    brenic::AddInternalCall("BrenicTests.Math::AddOne", &AddTwo);
    EXPECT_EQ(brenic::ResolveInternalCall("BrenicTests.Math::AddOne()"),
              reinterpret_cast<brenic::InternalCallFunction>(&AddTwo));
    // Leaves the name bound to the function it had at the start of the case.
    brenic::AddInternalCall("BrenicTests.Math::AddOne", &AddOne);
}

namespace
{
// Holds the one call site that the case below uses, so its calls share whatever that site has
// resolved.
int32_t CallLateBound(int32_t value)
{
    return PLIMO_ICALL("BrenicTests.Late::Bound(System.Int32)", int32_t (*)(int32_t))(value);
}
} // namespace

TEST(BrenicInternalCalls, ACallSiteRaisesMissingMethodUntilTheCallIsRegistered)
{
    // The first call must come before the registration, while the site has nothing to resolve to.
    System::Object* exception = nullptr;
    try
    {
        CallLateBound(1);
    }
    catch (const brenic::ManagedException& raised)
    {
        exception = raised.exception;
    }
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->GetClass(), brenic::ClassOf<System::MissingMethodException>());
    // The message carries the full signature from the call site, not the name cut at the
    // parenthesis.
    EXPECT_EQ(MessageOf(exception), "BrenicTests.Late::Bound(System.Int32)");

    brenic::AddInternalCall("BrenicTests.Late::Bound", &AddOne);
    // The earlier failure is not remembered: the same site now resolves through the bare name, and
    // 1 becomes 2.
    EXPECT_EQ(CallLateBound(1), 2);
    // The site keeps what it resolved.
    brenic::AddInternalCall("BrenicTests.Late::Bound", &AddTwo);
    // A fresh lookup would find AddTwo and return 3.
    EXPECT_EQ(CallLateBound(1), 2);
}
