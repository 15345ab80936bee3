/*
 * Checks how arguments are packed for a managed call and what comes back from it, using the
 * methods of CallTarget and a few value types. The first cases look straight into the argument
 * list: the form of each kind, copying, and the limit on the count. The later ones go through
 * ManagedCall: matching and trimming arguments, the ways to name a method, results after a throw,
 * and logging. Cases that provoke log output hold a LogCapture, so the messages can be counted.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingMethod.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Tests/BridgeTestClasses.h"
#include "Runtime/Mono/Tests/ScriptingTestClasses.h"

#include <gtest/gtest.h>

using namespace ScriptingTests;
using brenic::ClassOf;

namespace
{
ScriptingObjectPtr NewTarget()
{
    return ScriptingObjectNew(ClassOf<CallTarget>());
}

// The parameter count of -1 accepts a method with any number of parameters: the same call finds
// Mixed with five, One with one and Fail with none.
ScriptingMethodPtr TargetMethod(const char* name)
{
    return ScriptingClassFindMethod(ClassOf<CallTarget>(), name, -1);
}
} // namespace

TEST(ManagedCallArgs, EachKindIsPassedInItsCallingFormInOrder)
{
    ScriptingObjectPtr target = NewTarget();
    int32_t doubled = 0;
    ManagedCall call(target, TargetMethod("Mixed"));
    call.AddBool(true);
    call.AddInt(21);
    call.AddFloat(0.5f);
    call.AddString("text");
    // The method writes through this pointer during Invoke, so the variable has to live at least
    // as long as the call is used.
    call.AddOutParam(&doubled);
    ASSERT_EQ(call.GetCount(), 5);

    void** arguments = call.GetArguments();
    // A boolean takes one byte in the list, so it is read back as uint8_t and not as a wider
    // integer.
    EXPECT_EQ(*static_cast<uint8_t*>(arguments[0]), 1) << "values by the address of their inline copy";
    EXPECT_EQ(*static_cast<int32_t*>(arguments[1]), 21);
    EXPECT_EQ(*static_cast<float*>(arguments[2]), 0.5f);
    EXPECT_EQ(ScriptingStringToCpp(static_cast<ScriptingStringPtr>(arguments[3])), "text")
        << "the string itself";
    EXPECT_EQ(arguments[4], &doubled) << "the caller's variable";
    const ManagedCallArgs::ArgumentCode codes[] = {ManagedCallArgs::kArgBool, ManagedCallArgs::kArgInt,
                                                   ManagedCallArgs::kArgFloat, ManagedCallArgs::kArgString,
                                                   ManagedCallArgs::kArgOutParam};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(call.GetArgumentCode(i), codes[i]) << i;

    ScriptingObjectPtr exception = nullptr;
    // Mixed returns nothing, so a null result is normal here; only the exception variable tells
    // success from failure.
    EXPECT_EQ(call.Invoke(&exception), nullptr);
    EXPECT_EQ(exception, nullptr);
    EXPECT_TRUE(LastMixedCall().flag);
    EXPECT_EQ(LastMixedCall().number, 21);
    EXPECT_EQ(LastMixedCall().fraction, 0.5f);
    EXPECT_EQ(LastMixedCall().text, "text");
    EXPECT_EQ(doubled, 42) << "the out variable holds the method's result";

    // The arguments are not reset: a second invocation passes them again.
    doubled = 0;
    // Mixed doubles its number, so 21 gives 42 again only if the stored arguments survived the
    // first call.
    call.Invoke(&exception);
    EXPECT_EQ(doubled, 42);
}

TEST(ManagedCallArgs, CopiesRepointValuesAndShareReferences)
{
    ScriptingObjectPtr object = NewTarget();
    int32_t out = 0;
    float structValue = 1.0f;
    ManagedCallArgs source;
    source.AddInt(5);
    source.AddBool(true);
    source.AddObject(object);
    source.AddStruct(&structValue);
    // This value needs more than 32 bits, so a copy that moved only four bytes would come out as
    // 0.
    source.AddInt64(int64_t(1) << 40);
    source.AddIntPtr(-3);
    source.AddOutParam(&out);

    ManagedCallArgs copy(source);
    ManagedCallArgs assigned;
    // The target already holds an argument, which shows that assignment replaces the list: the
    // count below is 7 and not 8.
    assigned.AddFloat(9.0f);
    assigned = source;
    for (ManagedCallArgs* list : {&copy, &assigned})
    {
        ASSERT_EQ(list->GetCount(), 7);
        // These are the int, the bool, the 64-bit integer and the pointer-sized integer. Each is
        // stored inside the list, so a copy that kept the old addresses would point into the
        // source.
        for (int i : {0, 1, 4, 5})
            EXPECT_NE(list->GetArguments()[i], source.GetArguments()[i])
                << "value " << i << " has its own slot";
        // The object, the struct and the out variable belong to the caller; the list holds only
        // their addresses, and a copy refers to the same things.
        for (int i : {2, 3, 6})
            EXPECT_EQ(list->GetArguments()[i], source.GetArguments()[i]) << "reference " << i << " is shared";
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(list->GetArgumentCode(i), source.GetArgumentCode(i));
    }

    // Changing the source's inline values afterwards leaves the copies alone.
    *static_cast<int32_t*>(source.GetArguments()[0]) = 99;
    *static_cast<uint8_t*>(source.GetArguments()[1]) = 7;
    EXPECT_EQ(*static_cast<int32_t*>(copy.GetArguments()[0]), 5);
    EXPECT_EQ(*static_cast<uint8_t*>(copy.GetArguments()[1]), 1);
    EXPECT_EQ(*static_cast<int64_t*>(assigned.GetArguments()[4]), int64_t(1) << 40);
    EXPECT_EQ(*static_cast<intptr_t*>(assigned.GetArguments()[5]), -3);

    // A boolean byte other than 1 is copied as false.
    ManagedCallArgs again(source);
    // The byte was set to 7 above, so the copy tests for exactly 1 instead of for non-zero.
    EXPECT_EQ(*static_cast<uint8_t*>(again.GetArguments()[1]), 0);

    ManagedCallArgs& same = copy;
    // An assignment that cleared its target before reading the source would leave a count of 0
    // here.
    copy = same;
    EXPECT_EQ(copy.GetCount(), 7) << "assigning a list to itself does nothing";
    EXPECT_EQ(*static_cast<int32_t*>(copy.GetArguments()[0]), 5);
}

TEST(ManagedCallArgs, AnEnumIsRecordedWithItsOwnCode)
{
    ScriptingObjectPtr target = NewTarget();
    ManagedCall call(target, TargetMethod("MoodValue"));
    call.AddEnum(static_cast<int32_t>(Mood::Angry));
    EXPECT_EQ(call.GetArgumentCode(0), ManagedCallArgs::kArgEnum);
    // Pins the numeric value of the code as well as its name, so reordering the enumerators fails
    // this case.
    EXPECT_EQ(static_cast<int>(ManagedCallArgs::kArgEnum), 8);
    ScriptingObjectPtr exception = nullptr;
    // MoodValue multiplies by ten, so a result of 10 means that the enum arrived as the integer 1.
    EXPECT_EQ(call.InvokeReturningInt(&exception), 10);
}

TEST(ManagedCallArgs, AThirteenthArgumentIsRefused)
{
    ManagedCallArgs list;
    // Fills the list with 0 to 11, so the last slot holds 11 and the next argument has no room.
    for (int i = 0; i < ManagedCallArgs::kMaxArguments; ++i)
        list.AddInt(i);
#ifdef NDEBUG
    // With assertions compiled out, an extra argument is dropped and logged. Both the int and the
    // string are refused with the same message, hence the count of 2, and the last slot still
    // holds 11.
    fstest::ConsoleCapture quiet;
    LogCapture log;
    list.AddInt(12);
    list.AddString("thirteen");
    EXPECT_EQ(list.GetCount(), ManagedCallArgs::kMaxArguments);
    EXPECT_EQ(*static_cast<int32_t*>(list.GetArguments()[11]), 11);
    EXPECT_EQ(log.Count("A managed call takes at most 12 arguments: argument 13 was refused"), 2);
#else
    // The threadsafe style runs the death test in a freshly started process instead of continuing
    // from a fork, which matters when other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(list.AddInt(12), "at most twelve arguments");
#endif
}

TEST(ManagedCall, ArgumentCountChecksAndTrimming)
{
    ScriptingObjectPtr target = NewTarget();
    ManagedCall call(target, TargetMethod("One"));
    call.AddInt(4);
    call.AddInt(5);
    EXPECT_FALSE(call.MatchesParameterCount(call.GetMethod()));
    EXPECT_EQ(call.InvokeIfArgumentsMatch(), nullptr) << "two arguments for one parameter: nothing is called";

    // Trimming drops arguments from the end: the list 4, 5 becomes 4, and One returns 4 + 1 = 5.
    // Had the first one gone, the result would be 6.
    call.TrimArguments();
    EXPECT_EQ(call.GetCount(), 1);
    ScriptingObjectPtr result = call.InvokeIfArgumentsMatch();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(ScriptingObjectUnbox(result)), 5);

    ManagedCallArgs fewer;
    // The return value is the method's parameter count, not the length of the list, so an empty
    // list still gives 1.
    EXPECT_EQ(fewer.TrimToParameterCount(call.GetMethod()), 1);
    EXPECT_EQ(fewer.GetCount(), 0) << "trimming never raises the count";
}

TEST(ManagedCall, ValueTypeTargetsAndTheConstructorForms)
{
    ScriptingObjectPtr exception = nullptr;
    Vector vector{3.0f, 4.0f};
    // For a value type the target is the address of the native struct itself, so vector must
    // outlive the call; 3 * 3 + 4 * 4 gives 25.
    ManagedCall onValue(&vector, ScriptingClassFindMethod(ClassOf<Vector>(), "Length2", 0));
    ScriptingObjectPtr length = onValue.Invoke(&exception);
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(*static_cast<float*>(ScriptingObjectUnbox(length)), 25.0f)
        << "the value's address is the target";

    ScriptingObjectPtr target = NewTarget();
    ManagedCall byName(target, "FortyTwo");
    EXPECT_EQ(byName.InvokeReturningInt(&exception), 42);
    // A name that is not found still makes a ManagedCall, but one without a method, so the method
    // has to be checked before invoking.
    EXPECT_FALSE(ManagedCall(target, "NoSuchMethod").GetMethod());

    EXPECT_EQ(ManagedCall(ClassOf<CallTarget>(), "One").GetMethod(), TargetMethod("One"));
    EXPECT_EQ(ManagedCall("ScriptingTests.dll", "ScriptingTests", "CallTarget", "Fail").GetMethod(),
              TargetMethod("Fail"));
    EXPECT_EQ(ManagedCall("ScriptingTests", "ScriptingTests", "CallTarget", "Fail").GetMethod(),
              TargetMethod("Fail"))
        << "the assembly name without its extension";
    LogCapture log;
    EXPECT_FALSE(ManagedCall("Missing.dll", "ScriptingTests", "CallTarget", "Fail").GetMethod());
    EXPECT_FALSE(ManagedCall("ScriptingTests.dll", "ScriptingTests", "Square/Corner", "Fail").GetMethod())
        << "no nested paths";
    EXPECT_TRUE(log.Entries().empty()) << "a failed lookup logs nothing";

    // A static call has no target.
    ManagedCall staticCall(ScriptingClassFindMethodFiltered(ClassOf<Square>(), "Pick", 1, 2));
    staticCall.AddInt(0);
    EXPECT_EQ(staticCall.InvokeReturningInt(&exception), 20);
}

TEST(ManagedCall, ResultsOfBoolAndIntCallsAfterAThrow)
{
    ScriptingObjectPtr target = NewTarget();
    fstest::ConsoleCapture quiet;
    LogCapture log;
    struct Case
    {
        const char* method;
        bool expectBool;
        int32_t expectInt;
        bool throws;
    };
    // A non-zero integer reads as true, so FortyTwo gives true as a bool and 42 as an int. After a
    // throw the result is false or 0, which alone cannot be told from a real false or 0.
    const Case cases[] = {
        {"Yes", true, 1, false},
        {"FortyTwo", true, 42, false},
        {"FailingBool", false, 0, true},
        {"FailingInt", false, 0, true},
    };
    for (const Case& c : cases)
    {
        // Starts as a non-null object, so the check for the calls that do not throw fails if the
        // invocation leaves the variable untouched.
        ScriptingObjectPtr exception = target; // cleared on entry
        ManagedCall call(target, TargetMethod(c.method));
        EXPECT_EQ(call.InvokeReturningBool(&exception), c.expectBool) << c.method;
        EXPECT_EQ(exception != nullptr, c.throws) << c.method;
        if (c.throws)
        {
            EXPECT_EQ(call.InvokeReturningInt(&exception), 0) << c.method;
            EXPECT_EQ(ScriptingObjectGetClass(exception), ClassOf<System::InvalidOperationException>());
        }
        else if (c.expectInt != 1)
        {
            EXPECT_EQ(call.InvokeReturningInt(&exception), c.expectInt) << c.method;
        }
    }
    // Each failing method is invoked twice, once read as a bool and once as an int, and each throw
    // is logged.
    EXPECT_EQ(log.Count("InvalidOperationException: no bool"), 2);
    EXPECT_EQ(log.Count("InvalidOperationException: no int"), 2);
}

TEST(ManagedCall, AThrowIsLoggedUnderTheContextUnlessLoggingIsOff)
{
    ScriptingObjectPtr target = NewTarget();
    fstest::ConsoleCapture quiet;
    LogCapture log;
    ManagedCall call(target, TargetMethod("Fail"));
    call.SetContextInstanceID(-42);
    ScriptingObjectPtr exception = nullptr;
    EXPECT_EQ(call.Invoke(&exception), nullptr);
    ASSERT_NE(exception, nullptr);
    ASSERT_EQ(log.Entries().size(), 1u);
    // Taken as a copy, because the log is cleared further down while the entry's fields are still
    // being compared.
    const LogCapture::Entry entry = log.Entries()[0];
    EXPECT_EQ(entry.message, "InvalidOperationException: boom");
    EXPECT_EQ(entry.instanceID, -42);
    EXPECT_EQ(entry.mode, 0x20104);
    EXPECT_EQ(entry.logType, kLogTypeException);

    log.Clear();
    // Switching logging off silences only the log; the exception still reaches the caller through
    // the pointer.
    call.SetLogExceptions(false);
    call.Invoke(&exception);
    EXPECT_NE(exception, nullptr) << "the caller gets the exception to handle";
    EXPECT_TRUE(log.Entries().empty());
}
