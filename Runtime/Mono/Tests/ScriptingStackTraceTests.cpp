#include "Runtime/Core/Logging/LogEntry.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/Mono/Scripting/ScriptingStackTrace.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Mono/Tests/BridgeTestClasses.h"
#include "Runtime/Mono/Tests/ScriptingTestClasses.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
const char kTrace[] = "  at Game.Tick ()\n";

// The traces the callback gives a report of that mode from Game.cpp line 12; "untouched" when it
// leaves them alone.
struct Traces
{
    std::string processed;
    std::string raw;
};

Traces TracesFor(int mode)
{
    // A preset word tells a trace that was set to empty from one that was never written.
    core::string processed("untouched");
    core::string raw("untouched");
    core::string file("Game.cpp");
    int line = 12;
    Scripting::LogStackTraceCallback(core::string("message"), processed, raw, 0, file, &line, mode, 0);
    return Traces{processed.c_str(), raw.c_str()};
}

class ScriptingStackTrace : public testing::Test
{
protected:
    // Members are built in this order and destroyed in reverse, so the console capture ends before
    // the guard does.
    StandInGuard guard;
    fstest::ConsoleCapture console;
};
} // namespace

TEST_F(ScriptingStackTrace, TheModeDecidesWhetherAndHowTheManagedTraceIsAttached)
{
    const std::string withFile = std::string(kTrace) + "\n[Game.cpp line 12]";
    struct Case
    {
        int mode;
        std::string raw;
        std::string processed;
    };
    // Plain engine reports get the file and line added to the trace, the managed script log gets
    // the trace alone, and the two modes without a stack trace change nothing.
    const Case cases[] = {
        {kLogModeError, withFile, "processed:" + withFile},
        {kLogModeLog, withFile, "processed:" + withFile},
        {kLogModeScriptLog | kLogModeFromManaged, kTrace, std::string("processed:") + kTrace},
        {kLogModeErrorNoStackTrace, "untouched", "untouched"},
        {kLogModeFromManaged | kLogModeNoStackTrace, "untouched", "untouched"},
    };
    for (const Case& c : cases)
    {
        const Traces traces = TracesFor(c.mode);
        EXPECT_EQ(traces.raw, c.raw) << c.mode;
        EXPECT_EQ(traces.processed, c.processed) << c.mode;
    }
}

TEST_F(ScriptingStackTrace, AnEmptyOrFailedExtractionLeavesTheFirstTraceAlone)
{
    // An empty trace is still written to raw, but it is not postprocessed, so processed keeps its
    // preset text.
    GetStandInControl().stackTraceText = "";
    Traces traces = TracesFor(kLogModeError);
    EXPECT_EQ(traces.raw, "");
    EXPECT_EQ(traces.processed, "untouched");

    GetStandInControl().extractStackTraceThrows = true;
    traces = TracesFor(kLogModeError);
    EXPECT_EQ(traces.raw, "untouched");
    EXPECT_EQ(traces.processed, "untouched");
    // A count of one also shows that the empty trace before it was not reported as a failure.
    EXPECT_EQ(console.Count("Failed to extract brenic stacktrace from Log message\n"), 1);
}

TEST_F(ScriptingStackTrace, NoEngineApiNoTrace)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    const ScriptingImagePtr testsOnly[] = {&kScriptingTestImage};
    // With the engine image gone from the list there is nothing to extract a trace with, and the
    // callback must return without writing.
    manager->SetAssemblyImages(testsOnly, 1);
    const Traces traces = TracesFor(kLogModeError);
    // The manager is shared with other tests, so the usual list returns before the checks.
    const ScriptingImagePtr usual[] = {&kEngineStandInImage, &kScriptingTestImage};
    manager->SetAssemblyImages(usual, 2);
    EXPECT_EQ(traces.raw, "untouched");
    EXPECT_EQ(traces.processed, "untouched");
}

TEST_F(ScriptingStackTrace, ReportsGetTheTraceOnAttachedThreadsOnly)
{
    SetScriptingStackTraceHandler(&Scripting::LogStackTraceCallback);
    LogCapture log;
    LogMessage("on the main thread", 0, "Game.cpp", 30, kLogModeError, 0);
    // The new thread never attaches to the runtime, so its report is logged with empty traces.
    // Joining at once fixes the order of the two entries.
    std::thread([] { LogMessage("on a thread of its own", 0, "Game.cpp", 31, kLogModeError, 0); }).join();
    // The handler is global and would otherwise go on serving the reports of later tests.
    SetScriptingStackTraceHandler(nullptr);

    const std::vector<LogCapture::Entry> entries = log.Entries();
    // The entries are indexed below, so a wrong count has to stop the test here.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].stackTrace, std::string(kTrace) + "\n[Game.cpp line 30]");
    EXPECT_EQ(entries[0].processedStackTrace, "processed:" + entries[0].stackTrace);
    EXPECT_EQ(entries[1].stackTrace, "") << "the runtime does not know the thread";
    EXPECT_EQ(entries[1].processedStackTrace, "");
}

TEST_F(ScriptingStackTrace, PostprocessingHandsTheProjectFolderOverOnce)
{
    core::string out("kept");
    Scripting::PostprocessStackTrace("  at A ()\n", out);
    EXPECT_EQ(out, "processed:  at A ()\n");
    // The second call replaces the earlier output instead of adding to it, and does not pass the
    // project folder again.
    Scripting::PostprocessStackTrace("  at B ()\n", out);
    EXPECT_EQ(out, "processed:  at B ()\n");
    EXPECT_EQ(GetStandInControl().projectFolderCalls, 1);
    EXPECT_EQ(GetStandInControl().projectFolder, "BRENICTOBEIMPLEMENTED");

    GetStandInControl().postprocessThrows = true;
    out = "kept";
    Scripting::PostprocessStackTrace("  at C ()\n", out);
    // When postprocessing throws, the output keeps what the caller had in it.
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(console.Count("Failed to postprocess stacktrace\n"), 1);

    GetCoreScriptingClasses().postprocessStacktrace = ScriptingMethodPtr();
    // The output still holds "kept" from the failed call above, so an unchanged value shows that
    // nothing was written.
    Scripting::PostprocessStackTrace("  at D ()\n", out);
    EXPECT_EQ(out, "kept") << "without the engine API's post-processing";
    EXPECT_EQ(GetStandInControl().projectFolderCalls, 1);
}
