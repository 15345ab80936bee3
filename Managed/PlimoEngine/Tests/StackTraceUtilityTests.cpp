/*
 * Checks how stack frames, managed exceptions and raw trace text are turned into the engine's
 * readable trace format. The helpers build single frames, pack them into an array for formatting,
 * or run a described method through the invoker so that real frames exist. The project folder is
 * state kept by the utility between calls, so a case that sets it puts back an empty one at its
 * end. Expected texts are compared whole, line breaks included.
 */
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Platform/StackTraceUtility.h"
#include "Managed/PlimoEngine/Tests/TestScripts.h"
#include "Managed/PlimoEngine/Tests/TestSupport.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Invoke.h"
#include "Platform/Brenic/Metadata.h"

#include <gtest/gtest.h>

#include <string>

using namespace PlimoEngineTests;
using namespace PlimoEngineTesting;
using brenic::ClassOf;
using brenic::Ref;
using PlimoEngine::StackTraceUtility;
using System::Diagnostics::StackFrame;
using System::Diagnostics::StackTrace;

namespace
{
// A null class leaves methodBase unset and a null file leaves fileName unset, so the same helper
// can build frames that lack either part. The line number is stored in both cases.
Ref<StackFrame> Frame(brenic::ClassRecord* klass, const char* method, const char* file = nullptr,
                      int32_t line = 0)
{
    Ref<StackFrame> frame = brenic::New<StackFrame>();
    if (klass != nullptr)
        frame->methodBase = brenic::NewMethodInfo(brenic::FindMethod(klass, method, -1));
    if (file != nullptr)
        frame->fileName = Text(file);
    frame->lineNumber = line;
    return frame;
}

// Keeps the order of the list: the first frame given becomes the first line. A null result would
// show as "<null>" through Utf8 and so could not pass for an empty trace.
std::string Formatted(std::initializer_list<Ref<StackFrame>> frames)
{
    auto array = brenic::NewArrayOf<Ref<StackFrame>>(static_cast<int32_t>(frames.size()));
    int32_t i = 0;
    for (Ref<StackFrame> frame : frames)
        array->Data()[i++] = frame;
    return Utf8(StackTraceUtility::ExtractFormattedStackTrace(StackTrace::FromFrames(array)));
}

// Runs a described method of the thrower through the invoker, as the engine would.
System::Object* RunThrower(Ref<Thrower> thrower, const char* method, void** arguments,
                           System::Object** exception)
{
    return brenic::InvokeMethod(brenic::FindMethod(ClassOf<Thrower>(), method, -1), thrower.GetObject(),
                                arguments, exception);
}
} // namespace

TEST(PlimoEngineStackTraces, FramesAreFormattedFromTheirMethodsAndFiles)
{
    StackTraceUtility::SetProjectFolder(Text("C:\\game\\"));
    // Parameter types print by their short names, String and Single. Loose has an empty namespace,
    // so its line starts at the class name with no leading dot.
    EXPECT_EQ(Formatted({Frame(ClassOf<Thrower>(), "Inner"), Frame(ClassOf<Loose>(), "Run")}),
              "PlimoEngineTests.Thrower:Inner (String, Single)\n"
              "Loose:Run (Int32)\n");
    // A frame without a method gives no line; a frame with a file gets its location, relative to the
    // project folder when it starts with it.
    EXPECT_EQ(
        Formatted({Frame(nullptr, nullptr), Frame(ClassOf<Thrower>(), "Outer", "C:\\game\\Scripts\\T.cs", 12),
                   Frame(ClassOf<Thrower>(), "Outer", "/elsewhere/T.cs", 3)}),
        "PlimoEngineTests.Thrower:Outer (Int32) (in Scripts/T.cs:12)\n"
        "PlimoEngineTests.Thrower:Outer (Int32) (in /elsewhere/T.cs:3)\n");
    // The logging machinery's frames never get a location.
    EXPECT_EQ(Formatted({Frame(ClassOf<PlimoEngine::MonoBehaviour>(), "PrintToLog", "/x/B.cs", 1)}), "");
    EXPECT_EQ(Formatted({Frame(ClassOf<PlimoEngine::ScriptLogger>(), "Accepts", "/x/L.cs", 2)}),
              "PlimoEngine.ScriptLogger:Accepts (Int32)\n");
    StackTraceUtility::SetProjectFolder(Text(""));
}

TEST(PlimoEngineStackTraces, TheCallersStackSkipsTheUtilityItself)
{
    Ref<Thrower> thrower = brenic::New<Thrower>();
    System::Object* exception = nullptr;
    // TraceHere takes no parameters, so a null argument array will do. The invoker hands back a
    // plain object, which is cast to a string here.
    Ref<System::String> trace =
        Ref<System::String>::FromObject(RunThrower(thrower, "TraceHere", nullptr, &exception));
    ASSERT_EQ(exception, nullptr);
    // Our frames carry no file: each ends right after its argument list.
    EXPECT_EQ(Utf8(trace), "PlimoEngineTests.Thrower:TraceHere ()\n");
}

TEST(PlimoEngineStackTraces, SystemLinesAreRecognisedByTheirPrefix)
{
    EXPECT_TRUE(StackTraceUtility::IsSystemStacktraceType(Text("System.Collections.Stack:Pop ()")));
    EXPECT_TRUE(StackTraceUtility::IsSystemStacktraceType(Text("PlimoEngine.Debug:Log (Object)")));
    EXPECT_FALSE(StackTraceUtility::IsSystemStacktraceType(Text("Game.Unit:Update ()")));
    EXPECT_EQ(RaisedClass([] { StackTraceUtility::IsSystemStacktraceType(brenic::New<Loose>()); }),
              ClassOf<System::InvalidCastException>());
}

TEST(PlimoEngineStackTraces, ExceptionTextNamesTheInnermostAndListsEveryChainFromInside)
{
    Ref<Thrower> thrower = brenic::New<Thrower>();
    // The argument array holds the address of depth, not its value, so the variable has to stay
    // alive through the call.
    int32_t depth = 2;
    void* arguments[] = {&depth};
    System::Object* raised = nullptr;
    RunThrower(thrower, "Outer", arguments, &raised);
    ASSERT_NE(raised, nullptr);
    Ref<System::Exception> inner = Ref<System::Exception>::FromObject(raised);
    // An exception's own trace has another format than the formatted one above: a leading "at", a
    // dot before the method, full parameter type names, and no line break after the last frame.
    EXPECT_EQ(Utf8(inner->get_StackTrace()),
              "  at PlimoEngineTests.Thrower.Inner (System.String, System.Single)\n"
              "  at PlimoEngineTests.Thrower.Outer (System.Int32)");

    // CreateException builds the object without raising it, and the link is set by hand. That
    // gives a chain of two: ArgumentException outside, the raised InvalidOperationException
    // inside.
    Ref<System::Exception> outer = Ref<System::Exception>::FromObject(
        brenic::CreateException(ClassOf<System::ArgumentException>(), "wrapping"));
    outer->_innerException = inner;
    Ref<System::String> message = nullptr;
    Ref<System::String> trace = nullptr;
    StackTraceUtility::ExtractStringFromExceptionInternal(outer, message, trace);
    // The outer exception was passed in, yet the message is that of the innermost one. The outer
    // one appears in the trace instead, on the "Wrapped in" line that follows the inner frames.
    EXPECT_EQ(Utf8(message), "InvalidOperationException: thrown two frames down");
    // The outer exception was never raised: its own trace is empty; the caller's frames close the text.
    EXPECT_EQ(Utf8(trace), "  at PlimoEngineTests.Thrower.Inner (System.String, System.Single)\n"
                           "  at PlimoEngineTests.Thrower.Outer (System.Int32)\n"
                           "Wrapped in ArgumentException: wrapping\n"
                           "\n");

    // A message of white space only is left out of the name.
    Ref<System::Exception> blank = Ref<System::Exception>::FromObject(
        brenic::CreateException(ClassOf<System::InvalidOperationException>(), " \t"));
    StackTraceUtility::ExtractStringFromExceptionInternal(blank, message, trace);
    EXPECT_EQ(Utf8(message), "InvalidOperationException");

    System::Object* nullError =
        RaisedBy([&] { StackTraceUtility::ExtractStringFromExceptionInternal(nullptr, message, trace); });
    System::Object* typeError =
        RaisedBy([&] { StackTraceUtility::ExtractStringFromExceptionInternal(Text("no"), message, trace); });
    // GetClass is called on both pointers next, so a null must end the test here; an EXPECT would
    // carry on and use it.
    ASSERT_NE(nullError, nullptr);
    ASSERT_NE(typeError, nullptr);
    EXPECT_EQ(nullError->GetClass(), ClassOf<System::ArgumentException>());
    EXPECT_EQ(typeError->GetClass(), ClassOf<System::ArgumentException>());
    // Null and a wrong type raise the same class, so their messages are what tells the two apart.
    EXPECT_NE(MessageOf(nullError), MessageOf(typeError));
}

TEST(PlimoEngineStackTraces, PostprocessingCleansRawLines)
{
    // A null trace gives an empty string, not null, which Utf8 would have shown as "<null>".
    EXPECT_EQ(Utf8(StackTraceUtility::PostprocessStacktrace(nullptr, true)), "");
    StackTraceUtility::SetProjectFolder(Text("/proj/"));
    // In the first row the "at" and the offset [0x0001c] go, and "in: /proj/Assets/Unit.cs:14"
    // loses the folder /proj/ and becomes "(in Assets/Unit.cs:14)". The next two drop blank lines,
    // the "---" line and the native call line, and turn backslashes into slashes. A line in square
    // brackets goes only when stripping. With stripping, the Internal_Log line ends the trace:
    // Game.C:D after it is lost too.
    const struct
    {
        const char* raw;
        bool strip;
        const char* expected;
    } cases[] = {
        {"  at Game.Unit:Update () [0x0001c] in: /proj/Assets/Unit.cs:14\n", false,
         "Game.Unit:Update () (in Assets/Unit.cs:14)\n"},
        {"\n\n--- End of inner trace\nGame.A:B ()\n", false, "Game.A:B ()\n"},
        {"Game.A:B () <0x00000>\n<native call> Game.C:D ()\nC:\\dir\\X ()\n", false,
         "Game.A:B ()\nC:/dir/X ()\n"},
        {"[engine frame]\nGame.A:B ()\n", true, "Game.A:B ()\n"},
        {"[engine frame]\n", false, "[engine frame]\n"},
        // Stripping: two system lines in a row keep the last; a lone one loses its argument list.
        {"System.Collections.Stack:Pop ()\nSystem.Collections.Stack:Peek (Int32)\nGame.A:B ()\n", true,
         "System.Collections.Stack:Peek\nGame.A:B ()\n"},
        {"Game.A:B ()\nPlimoEngine.DebugLogHandler:Internal_Log (LogType)\nGame.C:D ()\n", true,
         "Game.A:B ()\n"},
        {"Game.A:B ()\nPlimoEngine.DebugLogHandler:Internal_Log (LogType)\n", false,
         "Game.A:B ()\nPlimoEngine.DebugLogHandler:Internal_Log (LogType)\n"},
    };
    for (const auto& c : cases)
    {
        // The rows have no names, so a failure prints the raw text to show which one it came from.
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(Utf8(StackTraceUtility::PostprocessStacktrace(Text(c.raw), c.strip)), c.expected);
    }
    StackTraceUtility::SetProjectFolder(Text(""));
}
