#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/StackTrace.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Mono/Scripting/ScriptingMethod.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Tests/BridgeTestClasses.h"
#include "Runtime/Mono/Tests/ScriptingTestClasses.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace ScriptingTests;
using brenic::ClassOf;

namespace
{
class ScriptingExceptionLog : public testing::Test
{
protected:
    // What a call of the method on a new CallTarget threw, not logged.
    ScriptingObjectPtr ThrownBy(const char* method)
    {
        ManagedCall call(ScriptingObjectNew(ClassOf<CallTarget>()), method);
        call.SetLogExceptions(false);
        ScriptingObjectPtr exception = nullptr;
        call.Invoke(&exception);
        return exception;
    }

    StandInGuard guard;
    fstest::ConsoleCapture console;
    LogCapture log;
};

void ReportUnhandled(System::Object* exception)
{
    std::fprintf(stderr, "unhandled %s\n", ScriptingObjectGetClass(exception)->name);
}

// An exception escaping a call with the player's fatal setting.
void CallFatally(const char* method)
{
    brenic::AddUnhandledExceptionHandler(&ReportUnhandled);
    Scripting::OverrideFatalScriptExceptions(true);
    ManagedCall call(ScriptingObjectNew(ClassOf<CallTarget>()), method);
    ScriptingObjectPtr exception = nullptr;
    call.Invoke(&exception);
    std::fprintf(stderr, "survived\n");
}
} // namespace

TEST_F(ScriptingExceptionLog, AnEntryCarriesTheExtractedStringsAndThePrefix)
{
    ScriptingObjectPtr exception = ThrownBy("Fail");
    ASSERT_NE(exception, nullptr);
    Scripting::LogException(exception, 1234, "Callback failed: ");

    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    const LogCapture::Entry& entry = entries[0];
    EXPECT_EQ(entry.message, "Callback failed: InvalidOperationException: boom")
        << "joined without a separator";
    const std::string raw = brenic::GetStackTrace(exception).c_str();
    EXPECT_EQ(entry.stackTrace, raw);
    EXPECT_EQ(entry.processedStackTrace, "processed:" + raw);
    EXPECT_EQ(entry.file, "currently not available on brenic");
    EXPECT_EQ(entry.line, -1);
    EXPECT_EQ(entry.errorNumber, 0);
    EXPECT_EQ(entry.mode, 0x20104);
    EXPECT_EQ(entry.logType, kLogTypeException);
    EXPECT_EQ(entry.instanceID, 1234);
    EXPECT_EQ(entry.identifier, 0);

    log.Clear();
    Scripting::LogException(exception, 0, nullptr);
    EXPECT_EQ(log.Entries().at(0).message, "InvalidOperationException: boom");
}

TEST_F(ScriptingExceptionLog, WithoutTheEngineApiExtractionTheEntryIsEmpty)
{
    GetCoreScriptingClasses().extractStringFromExceptionInternal = ScriptingMethodPtr();
    Scripting::LogException(ThrownBy("Fail"), 7, nullptr);
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "");
    EXPECT_EQ(entries[0].stackTrace, "");
    EXPECT_EQ(entries[0].processedStackTrace, "");
    EXPECT_EQ(entries[0].file, "currently not available on brenic");
    EXPECT_EQ(entries[0].line, -1);
    EXPECT_EQ(entries[0].instanceID, 7);
}

TEST_F(ScriptingExceptionLog, AFailedExtractionIsReportedOnceAndLeavesTheEntryEmpty)
{
    ScriptingObjectPtr exception = ThrownBy("Fail");
    GetStandInControl().extractStringThrows = true;
    Scripting::LogException(exception, 7, "prefix ");
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message,
              "Couldn't extract exception string from exception (another exception of class "
              "'FormatException' was thrown while processing the stack trace)");
    EXPECT_EQ(entries[0].logType, kLogTypeError);
    EXPECT_EQ(entries[1].message, "prefix ");
    EXPECT_EQ(entries[1].stackTrace, "");
    EXPECT_EQ(entries[1].processedStackTrace, "");
    EXPECT_EQ(entries[1].line, -1);
    EXPECT_EQ(entries[1].errorNumber, 0);
    EXPECT_EQ(entries[1].mode, 0x20104);
}

TEST_F(ScriptingExceptionLog, AFailedPostprocessingPrintsALineAndKeepsTheRawTrace)
{
    ScriptingObjectPtr exception = ThrownBy("Fail");
    GetStandInControl().postprocessThrows = true;
    Scripting::LogException(exception, 0, nullptr);
    EXPECT_EQ(console.Count("Failed to postprocess stacktrace\n"), 1);
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u) << "no entry of its own";
    EXPECT_EQ(entries[0].stackTrace, brenic::GetStackTrace(exception).c_str());
    EXPECT_EQ(entries[0].processedStackTrace, "");
}

TEST_F(ScriptingExceptionLog, AThrowThroughTwoEngineFramesIsLoggedOnceWithTheUtilitysTrace)
{
    ManagedCall call(ScriptingObjectNew(ClassOf<CallTarget>()), "ThroughEngine");
    call.SetContextInstanceID(88);
    ScriptingObjectPtr exception = nullptr;
    call.Invoke(&exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(exception), ClassOf<System::ArgumentException>());

    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "ArgumentException: deep 2");
    EXPECT_EQ(entries[0].instanceID, 88);
    const std::string& trace = entries[0].stackTrace;
    EXPECT_EQ(trace, brenic::GetStackTrace(exception).c_str()) << "the trace the utility built";
    const size_t two = trace.find("EngineFrameTwo");
    const size_t one = trace.find("EngineFrameOne");
    const size_t managed = trace.find("CallTarget::ThroughEngine");
    ASSERT_NE(two, std::string::npos) << trace;
    ASSERT_NE(one, std::string::npos) << trace;
    ASSERT_NE(managed, std::string::npos) << trace;
    EXPECT_LT(two, one);
    EXPECT_LT(one, managed);
    EXPECT_EQ(entries[0].processedStackTrace, "processed:" + trace);
}

TEST_F(ScriptingExceptionLog, AThrowingDefaultConstructorIsLogged)
{
    Scripting::RunDefaultConstructorAndLogException(nullptr);
    EXPECT_TRUE(log.Entries().empty());

    Scripting::RunDefaultConstructorAndLogException(ScriptingObjectNew(ClassOf<ThrowingCtor>()));
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "ArgumentException: no instance today");
    EXPECT_EQ(entries[0].instanceID, 0);

    log.Clear();
    Scripting::RunDefaultConstructorAndLogException(ScriptingObjectNew(ClassOf<Square>()));
    EXPECT_TRUE(log.Entries().empty());
}

// The player's setting: the unhandled-exception handlers run, then the process aborts; also when the
// exception is thrown while its strings are extracted.
TEST(ScriptingExceptionLogDeathTest, AnEscapingExceptionIsFatalInThePlayer)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(CallFatally("Fail"), "unhandled InvalidOperationException");
    EXPECT_DEATH(
        {
            GetStandInControl().extractStringThrows = true;
            CallFatally("Fail");
        },
        "unhandled FormatException");
}
