/*
 * Sends reports through the logging entry points and checks what arrives at the three ends:
 * console text caught from stdout, the console handler, and the entries gathered by a LogCapture.
 * A report's mode and the stack trace setting of its log type together decide its layout and
 * traces. Handlers, settings, listeners and the set behind LogMessageOnce are process-wide, and
 * the recorders with the s_ prefix outlive a test, so the tests reset what they rely on before use
 * and the fixture clears the handlers afterwards.
 */
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Compression/Compression.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Logging/LogEntry.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Logging/LogMessageOnce.h"
#include "Runtime/Core/Memory/MemoryPool.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Core/Testing/StackTraceSettingsGuard.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Restores the process-wide log settings each test changes.
class LogMessageTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // A console handler that returns 0 swallows the text, so one left installed would leave
        // the stdout checks of later tests empty.
        SetConsoleLogHandler(nullptr);
        SetScriptingStackTraceHandler(nullptr);
    }

    static std::string Printed(int mode, int errorNumber = 0, const char* file = "", int line = 0)
    {
        testing::internal::CaptureStdout();
        LogMessage("msg", errorNumber, file, line, mode, 0);
        return testing::internal::GetCapturedStdout();
    }

    // googletest builds a new fixture object for each test, so the guard lives exactly as long as
    // one test and is destroyed after TearDown.
    StackTraceSettingsGuard m_SettingsGuard;
};

// The long form is message, newline, trace, space, newline, tail. An empty trace therefore still
// leaves a line holding a single space.
const char kLongEmpty[] = "msg\n \n(Filename:  Line: 0)\n\n";
const char kLongFull[] = "msg\nStacktrace is not supported on this platform. \n(Filename:  Line: 0)\n\n";
} // namespace

TEST_F(LogMessageTest, ConsoleTextByModeAndSetting)
{
    const struct
    {
        int mode;
        // With -1 the setter is not called and the row runs on the settings in force when the test
        // began.
        int logType; // -1: defaults
        int setting;
        const char* expected;
    } cases[] = {
        {kLogModeLog, -1, 0, "msg\n"},
        {kLogModeError, -1, 0, kLongEmpty},
        {kLogModeWarning, kLogTypeWarning, kStackTraceLogNone, kLongEmpty}, // 0x200 forces the long form
        {kLogModeScriptError, kLogTypeError, kStackTraceLogNone, kLongEmpty},
        {kLogModeError, kLogTypeError, kStackTraceLogNone, "msg\n"},
        {kLogModeError, kLogTypeError, kStackTraceLogFull, kLongFull},
        {kLogModeErrorNoStackTrace, kLogTypeError, kStackTraceLogFull, kLongEmpty},
        {kLogModeLog, kLogTypeLog, kStackTraceLogFull, kLongFull},
        {kLogModeManagedException, kLogTypeException, kStackTraceLogFull, kLongFull},
        {kLogModeManagedException, kLogTypeLog, kStackTraceLogFull, kLongEmpty}, // exception keeps ScriptOnly
        {kLogModeAssert, kLogTypeAssert, kStackTraceLogNone, "msg\n"},
    };
    for (const auto& c : cases)
    {
        // A guard per row keeps one row's setting from reaching the next. The kLogTypeError rows,
        // for instance, switch from None to Full.
        StackTraceSettingsGuard caseSettings;
        if (c.logType >= 0)
            SetStackTraceLogType(c.logType, c.setting);
        EXPECT_EQ(Printed(c.mode), c.expected) << std::hex << c.mode << " " << c.logType << " " << c.setting;
    }
    // A non-zero error number puts "Error: 5 " in front of the file name; the rows above pass 0
    // and get no such part.
    EXPECT_EQ(Printed(kLogModeError, 5, "a.cpp", 12), "msg\n \n(Error: 5 Filename: a.cpp Line: 12)\n\n");
}

// Engine reports carry the empty file and line 0: the console shows no source path of the build.
TEST_F(LogMessageTest, EngineReportsPrintNoSourcePath)
{
    struct Case
    {
        const char* name;
        void (*raise)();
    };
    // The lambdas capture nothing, which is what lets them convert to the plain function pointer
    // in Case.
    const Case cases[] = {
        {"read past a read-only stream",
         []
         {
             const int data = 1;
             ThreadedStreamBuffer stream;
             stream.CreateReadOnly(&data, sizeof(data));
             // Asks for eight bytes where the stream holds a single int.
             stream.ReadValueType<int64_t>();
         }},
        {"array too large",
         []
         {
             dynamic_array<int> values(kMemTempAlloc);
             // With a four-byte int and a 64-bit size_t this is 2^63 elements, whose byte size
             // wraps to 0. The count itself has to be judged, since the wrapped product looks
             // small.
             values.reserve(SIZE_MAX / 2 + 1);
         }},
        {"unknown compression", [] { CreateDecompressor(99, kMemTempAlloc); }},
        {"request larger than a pool's bubble",
         []
         {
             MemoryPool pool(kMemTempAlloc, false, "test", 16, 1024);
             pool.Allocate(64);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Created inside the loop, so the count of one below belongs to this case alone.
        LogCapture log;
        testing::internal::CaptureStdout();
        c.raise();
        const std::string printed = testing::internal::GetCapturedStdout();
        // ASSERT leaves the test here on failure; the next lines index entry 0 and need it to
        // exist.
        ASSERT_EQ(1u, log.Entries().size()) << printed;
        EXPECT_EQ("", log.Entries()[0].file);
        EXPECT_EQ(0, log.Entries()[0].line);
        const std::string tail = "(Filename:  Line: 0)\n\n";
        // Without this check a shorter text would make the unsigned subtraction below wrap, and
        // substr would throw.
        ASSERT_GE(printed.size(), tail.size());
        EXPECT_EQ(tail, printed.substr(printed.size() - tail.size()));
    }
}

TEST_F(LogMessageTest, EntryWithoutTraceLineUsesTheOneLineLongForm)
{
    // Built by hand with null pointers instead of empty strings and dispatched directly. That
    // gives the message and the file on one line, unlike the empty trace of kLongEmpty, which
    // keeps its own line.
    LogEntry entry{"msg", nullptr, nullptr, 0, "f.cpp", 3, kLogModeError, 0, 0, nullptr};
    testing::internal::CaptureStdout();
    DispatchLogEntry(entry);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "msg (Filename: f.cpp Line: 3)\n");
}

namespace
{
// Holds console levels when RecordingHandler fills it, but piece lengths in the long text test,
// which installs its own handler.
std::vector<int> s_Levels;
// Return value of RecordingHandler: 0 consumes the text, 1 lets it go on to stdout.
int s_HandlerResult = 1;
std::string s_HandlerText;
int RecordingHandler(int level, const char* format, va_list args)
{
    s_Levels.push_back(level);
    char buffer[512];
    // Cuts the text at 511 characters plus the terminator, enough for the short messages sent
    // here.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    s_HandlerText += buffer;
    return s_HandlerResult;
}
} // namespace

TEST_F(LogMessageTest, LogTypeAndConsoleLevelFromMode)
{
    const struct
    {
        int mode;
        LogType logType;
        // The level does not follow from the log type: kLogModeScriptException and
        // kLogModeManagedException share a type but give 0 and 3.
        int level;
    } cases[] = {
        {kLogModeError, kLogTypeError, 0},
        {kLogModeAssert, kLogTypeAssert, 1},
        {kLogModeLog, kLogTypeLog, 3},
        {kLogModeInternalError, kLogTypeError, 0},
        {kLogModeFatal, kLogTypeError, 0},
        {kLogModeScriptError, kLogTypeError, 0},
        {kLogModeWarning, kLogTypeWarning, 2},
        {kLogModeScriptLog, kLogTypeLog, 3},
        {kLogModeScriptingCache, kLogTypeError, 3},
        {kLogModeScriptException, kLogTypeException, 0},
        {kLogModeManagedException, kLogTypeException, 3},
        {kLogModeScriptAssert, kLogTypeAssert, 1},
        {0x1000, kLogTypeWarning, 0},
        {0x100000, kLogTypeError, 0},
    };
    SetConsoleLogHandler(&RecordingHandler);
    // Consuming the text keeps stdout quiet without a capture. The entries still reach LogCapture,
    // as the checks in the loop show.
    s_HandlerResult = 0;
    LogCapture capture;
    for (const auto& c : cases)
    {
        s_Levels.clear();
        capture.Clear();
        EXPECT_EQ(GetLogTypeFromMode(c.mode), c.logType) << std::hex << c.mode;
        LogMessage("typed", 0, "", 0, c.mode, 0);
        // One call per report, also for modes that print the long form over several lines.
        ASSERT_EQ(s_Levels.size(), 1u);
        EXPECT_EQ(s_Levels[0], c.level) << std::hex << c.mode;
        ASSERT_EQ(capture.Entries().size(), 1u);
        EXPECT_EQ(capture.Entries()[0].logType, c.logType);
        EXPECT_TRUE(capture.Entries()[0].mainThread);
    }
}

TEST_F(LogMessageTest, ConsoleHandlerConsumesOrPassesOn)
{
    SetConsoleLogHandler(&RecordingHandler);
    s_HandlerText.clear();
    s_Levels.clear();
    s_HandlerResult = 0;
    testing::internal::CaptureStdout();
    ConsolePrintf("consumed %d\n", 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    s_HandlerResult = 1;
    testing::internal::CaptureStdout();
    ConsolePrintf("passed %d\n", 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "passed 2\n");
    EXPECT_EQ(s_HandlerText, "consumed 1\npassed 2\n");
    // ConsolePrintf has no mode to derive a level from; the handler sees 5, outside the 0 to 3 of
    // the mode table. It is called for passed and consumed text alike.
    EXPECT_EQ(s_Levels, (std::vector<int>{5, 5}));
}

namespace
{
int s_ScriptHandlerCalls = 0;
// Stands in for the scripting side: checks what LogMessage hands over, then overwrites the in-out
// file and line and fills both traces.
void ScriptHandler(const core::string& message, core::string& processed, core::string& trace, int errorNumber,
                   core::string& file, int* line, int mode, int instanceID)
{
    ++s_ScriptHandlerCalls;
    EXPECT_EQ(message, "scripted");
    EXPECT_EQ(file, "engine.cpp");
    EXPECT_EQ(errorNumber, 0);
    EXPECT_EQ(mode, kLogModeError);
    EXPECT_EQ(instanceID, 77);
    processed = "processed trace";
    trace = "trace line";
    file = "Script.cs";
    *line = 42;
}
} // namespace

TEST_F(LogMessageTest, ScriptingHandlerFillsTracesForScriptOnly)
{
    SetScriptingStackTraceHandler(&ScriptHandler);
    s_ScriptHandlerCalls = 0;
    LogCapture capture;
    testing::internal::CaptureStdout();
    LogMessage("scripted", 0, "engine.cpp", 9, kLogModeError, 77);
    // The console shows the handler's trace together with the replaced file and line; the
    // processed trace is found in the captured entry instead.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "scripted\ntrace line \n(Filename: Script.cs Line: 42)\n\n");
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].processedStackTrace, "processed trace");
    EXPECT_EQ(capture.Entries()[0].file, "Script.cs");
    EXPECT_EQ(capture.Entries()[0].instanceID, 77);

    // Not asked for reports without traces, for "None" and for "Full".
    testing::internal::CaptureStdout();
    LogMessage("scripted", 0, "engine.cpp", 9, kLogModeErrorNoStackTrace, 77);
    LogMessage("scripted", 0, "engine.cpp", 9, kLogModeLog, 77);
    SetStackTraceLogType(kLogTypeError, kStackTraceLogFull);
    LogMessage("scripted", 0, "engine.cpp", 9, kLogModeError, 77);
    testing::internal::GetCapturedStdout();
    // Still 1 from the first report, so none of the three later ones reached the handler.
    EXPECT_EQ(s_ScriptHandlerCalls, 1);
}

namespace
{
// Reacts to "outer" alone. Were the nested report delivered, the listener would not answer it
// again, so the test would fail instead of recursing without end.
void LogsFromListener(const LogEntry& entry, LogType, bool)
{
    if (std::string(entry.message) == "outer")
        LogMessage("inner", 0, "", 0, kLogModeLog, 0);
}
} // namespace

TEST_F(LogMessageTest, ReportFromInsideAListenerIsDropped)
{
    LogCapture capture;
    EngineCallbackHub::Get().logMessage.Register(&LogsFromListener);
    testing::internal::CaptureStdout();
    LogMessage("outer", 0, "", 0, kLogModeLog, 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    // Removed before the checks, as the hub outlives the test and would call the listener for
    // later reports too.
    EngineCallbackHub::Get().logMessage.Unregister(&LogsFromListener);
    EXPECT_EQ(printed, "outer\n");
    EXPECT_FALSE(capture.Contains("inner"));
    EXPECT_TRUE(capture.Contains("outer", kLogModeLog));

    // Reports after the listener returned are written again.
    testing::internal::CaptureStdout();
    // Shows that the block on nested reports ends with the outer one and does not silence the
    // thread for good.
    LogMessage("after", 0, "", 0, kLogModeLog, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "after\n");
}

TEST_F(LogMessageTest, ReportsFromOtherThreadsSayWhereTheyRan)
{
    LogCapture capture;
    testing::internal::CaptureStdout();
    // The join comes before the capture is read, so the entry is complete and no other thread is
    // writing to it.
    std::thread([] { LogMessage("from worker", 0, "", 0, kLogModeLog, 0); }).join();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_FALSE(capture.Entries()[0].mainThread);
}

TEST_F(LogMessageTest, LongTextIsSplitIntoLinesAndPieces)
{
    testing::internal::CaptureStdout();
    // With -1 the text is split at its line breaks; "\r\n" counts as one break and empty lines are
    // dropped, so five breaks' worth of input prints two lines.
    PrintLongTextToConsole("\r\nfirst\r\n\r\nsecond\n", -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "first\nsecond\n");

    const std::string longLine(2500, 'x');
    s_Levels.clear();
    s_HandlerText.clear();
    s_HandlerResult = 0;
    SetConsoleLogHandler(
        [](int, const char* format, va_list args)
        {
            char piece[2048];
            std::vsnprintf(piece, sizeof(piece), format, args);
            // Each piece arrives with a newline added, hence the minus one: 2500 characters give
            // 1023 + 1023 + 454.
            s_Levels.push_back(static_cast<int>(std::string(piece).size()) - 1);
            return 0;
        });
    PrintLongTextToConsole(longLine.c_str(), -1);
    EXPECT_EQ(s_Levels, (std::vector<int>{1023, 1023, 454}));
    s_Levels.clear();
    // Lines are split first, then cut to the limit: "abc", "def", "g", then "hi". The rest of one
    // line is not joined with the next.
    PrintLongTextToConsole("abcdefg\nhi", 3);
    EXPECT_EQ(s_Levels, (std::vector<int>{3, 3, 1, 2}));
    s_Levels.clear();
    // A limit of 0 does not cut the text into empty pieces; "abc" comes out whole.
    PrintLongTextToConsole("abc", 0);
    EXPECT_EQ(s_Levels, (std::vector<int>{3}));
}

class LogMessageOnceTest : public LogMessageTest
{
protected:
    void SetUp() override
    {
        // The set of seen reports is made by the runtime initialisations.
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        // Has to follow the initialisation that makes the set. Reports seen by earlier tests would
        // otherwise be suppressed here.
        ClearLogMessageOnceSet();
    }
};

TEST_F(LogMessageOnceTest, LogsEachTripleOnceUntilCleared)
{
    LogCapture capture;
    testing::internal::CaptureStdout();
    // Message, mode and instance ID form the key. The second call repeats the first and is
    // dropped; the others differ in one part each and are logged.
    LogMessageOnce("once", kLogModeLog, 1);
    LogMessageOnce("once", kLogModeLog, 1);
    LogMessageOnce("once", kLogModeLog, 2);
    LogMessageOnce("once", kLogModeError, 1);
    LogMessageOnce("once!", kLogModeLog, 1);
    // Count compares the whole text: "once!" was logged as well but is not among the three.
    EXPECT_EQ(capture.Count("once"), 3);
    ClearLogMessageOnceSet();
    LogMessageOnce("once", kLogModeLog, 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(capture.Count("once"), 4);
    const auto entries = capture.Entries();
    EXPECT_EQ(entries.back().file, "");
    EXPECT_EQ(entries.back().line, 0);
    EXPECT_EQ(entries.back().instanceID, 1);
}

TEST_F(LogMessageOnceTest, ConcurrentCallersLogOnce)
{
    LogCapture capture;
    testing::internal::CaptureStdout();
    // i % 5 gives five distinct triples, each tried 100 times by either thread, so 200 attempts
    // must leave one entry apiece. The string is built anew per call, so equality has to rest on
    // its contents, not its address.
    auto worker = []
    {
        for (int i = 0; i < 500; ++i)
            LogMessageOnce(core::string("shared report that is long enough for the heap"), kLogModeLog,
                           i % 5);
    };
    std::thread a(worker);
    std::thread b(worker);
    a.join();
    b.join();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(capture.Count("shared report that is long enough for the heap"), 5);
}
