/*
 * Builds the text of stack traces for log messages and exception reports, along two paths. Live
 * stacks are written frame by frame in ExtractFormattedStackTrace, which ExtractStackTrace and
 * ExtractStringFromExceptionInternal both call; raw trace text goes line by line through
 * PostprocessStacktrace, where IsSystemStacktraceType and CleanLine decide what is dropped and how
 * the rest is rewritten. Both paths cut projectFolder from file paths, so paths get forward
 * slashes before the folder is looked for. The class must be initialized before the folder is
 * used, since Cctor resets it to empty.
 */
#include "Managed/PlimoEngine/Platform/StackTraceUtility.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/StringBuilder.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"

#include <cstring>

using brenic::Ref;
using brenic::Strings;
using PlimoEngine::StackTraceTexts;
using PlimoEngine::StackTraceUtility;
using System::Text::StringBuilder;
typedef Ref<System::String> S;

// Held with forward slashes, as SetProjectFolder converts it. A folder given without its final
// slash leaves that slash at the start of each shortened path.
S StackTraceUtility::projectFolder;

namespace
{
S Literal(const char* text)
{
    return Strings::FromUtf8(text);
}

// Applied to the folder as well as to the file paths, so that comparing them does not depend on
// which separator either came with.
S WithForwardSlashes(S path)
{
    return Strings::Replace(path, Literal(StackTraceTexts::kPathSeparatorFrom),
                            Literal(StackTraceTexts::kPathSeparatorTo));
}

bool IsNamed(brenic::ClassRecord* klass, const char* namespaze, const char* name)
{
    return std::strcmp(klass->namespaze, namespaze) == 0 && std::strcmp(klass->name, name) == 0;
}

// Frames of the engine's logging machinery get no location: they are where every message passes.
bool IsLoggingFrame(const brenic::MethodRecord* method)
{
    // The class that declares the method is compared, not the class of the object: a script's own
    // methods keep their location even when the script derives from MonoBehaviour, of which only
    // PrintToLog counts as logging.
    brenic::ClassRecord* klass = method->declaringClass;
    return IsNamed(klass, "PlimoEngine", "Debug") || IsNamed(klass, "PlimoEngine", "ScriptLogger") ||
           IsNamed(klass, "PlimoEngine", "DebugLogHandler") ||
           IsNamed(klass, "PlimoEngine.Assertions", "Assert") ||
           (IsNamed(klass, "PlimoEngine", "MonoBehaviour") && std::strcmp(method->name, "PrintToLog") == 0);
}

bool StartsWith(S text, const char* prefix)
{
    return Strings::StartsWith(text, Literal(prefix));
}

// One raw line of the post-processing, steps 3.3 to 3.8; false when the line is dropped.
bool CleanLine(S& line, bool strip)
{
    // A marker anywhere in the line drops it, whether or not stripping was asked for.
    for (const char* marker : StackTraceTexts::kRuntimeFrameMarkers)
        if (Strings::Contains(line, Literal(marker)))
            return false;
    if (strip && StartsWith(line, StackTraceTexts::kStrippedLineOpen) &&
        Strings::EndsWith(line, Literal(StackTraceTexts::kStrippedLineClose)))
        return false;
    // The three characters are the length of kFramePrefix; the two must change together.
    if (StartsWith(line, StackTraceTexts::kFramePrefix))
        line = Strings::Substring(line, 3);
    // Cuts the address with its brackets. The closing bracket is searched from the opening one, so
    // an earlier "]" is not taken for it; without a closing bracket the line stays as it is.
    const int32_t open = Strings::IndexOf(line, Literal(StackTraceTexts::kAddressOpen));
    if (open >= 0)
    {
        const int32_t close = Strings::IndexOf(line, Literal(StackTraceTexts::kAddressClose), open);
        if (close > open)
            line = Strings::Remove(
                line, open, close + static_cast<int32_t>(std::strlen(StackTraceTexts::kAddressClose)) - open);
    }
    line = Strings::Replace(line, Literal(StackTraceTexts::kRuntimeText), Strings::Empty());
    line = WithForwardSlashes(line);
    // Here the path stands in the middle of the line, so the folder is replaced wherever it
    // occurs, not just at the start as for managed frames.
    if (!Strings::IsNullOrEmpty(StackTraceUtility::projectFolder))
        line = Strings::Replace(line, StackTraceUtility::projectFolder, Strings::Empty());
    line = Strings::Replace(line, Literal("\\"), Literal("/"));
    // Gives a raw location the form of the managed frames. With the folder "C:/proj/", "at Foo.Bar
    // () [0x00012] in: C:\proj\A.cs:7" has by now become "Foo.Bar () in: A.cs:7", and ends as
    // "Foo.Bar () (in A.cs:7)". The last marker counts, and the 5 removed characters are its
    // length.
    const int32_t location = Strings::LastIndexOf(line, Literal(StackTraceTexts::kLocationMarker));
    if (location >= 0 && std::strlen(StackTraceTexts::kLocationMarker) == 5)
    {
        line = Strings::Remove(line, location, 5);
        line = Strings::Insert(line, location, Literal(StackTraceTexts::kLocationPrefix));
        line = Strings::Concat(line, Literal(StackTraceTexts::kArgumentsClose));
    }
    return true;
}
} // namespace

void StackTraceUtility::Cctor()
{
    projectFolder = Strings::Empty();
}

void StackTraceUtility::SetProjectFolder(S folder)
{
    // Were the class initialized only later, Cctor would overwrite the folder set here with the
    // empty string.
    brenic::EnsureClassInitialized(brenic::ClassOf<StackTraceUtility>());
    projectFolder = WithForwardSlashes(folder);
}

// Kept out of line so that it has a frame of its own: the 1 passed to StackTrace skips exactly
// that frame, and inlining would make it skip the caller's.
__attribute__((noinline)) S StackTraceUtility::ExtractStackTrace()
{
    S text = ExtractFormattedStackTrace(System::Diagnostics::StackTrace::New(1, true));
    return text;
}

// Writes one line per frame, for example "Game.Player:Hit (Int32, String) (in
// Assets/Player.cs:42)". A frame without a method or a declaring type gives no line, and a type
// without a namespace starts with its own name.
S StackTraceUtility::ExtractFormattedStackTrace(Ref<System::Diagnostics::StackTrace> stackTrace)
{
    brenic::EnsureClassInitialized(brenic::ClassOf<StackTraceUtility>());
    Ref<StringBuilder> text = StringBuilder::New(255);
    for (int32_t i = 0; i < stackTrace->get_FrameCount(); ++i)
    {
        Ref<System::Diagnostics::StackFrame> frame = stackTrace->GetFrame(i);
        Ref<System::Reflection::MethodBase> method = frame->GetMethod();
        if (!method)
            continue;
        Ref<System::Type> type = method->get_DeclaringType();
        if (!type)
            continue;
        S namespaze = type->get_Namespace();
        if (!Strings::IsNullOrEmpty(namespaze))
        {
            text->Append(namespaze);
            text->AppendUtf8(StackTraceTexts::kNamespaceSeparator);
        }
        text->Append(type->get_Name());
        text->AppendUtf8(StackTraceTexts::kMemberSeparator);
        text->Append(method->get_Name());
        text->AppendUtf8(StackTraceTexts::kArgumentsOpen);
        Ref<brenic::Array<Ref<System::Reflection::ParameterInfo>>> parameters = method->GetParameters();
        for (int32_t p = 0; p < parameters->GetLength(); ++p)
        {
            if (p > 0)
                text->AppendUtf8(StackTraceTexts::kArgumentSeparator);
            text->Append(parameters->Data()[p]->get_ParameterType()->get_Name());
        }
        text->AppendUtf8(StackTraceTexts::kArgumentsClose);
        S file = frame->GetFileName();
        // The file name is null when the frame has no source information; the line then ends after
        // the parameter list.
        if (file && !IsLoggingFrame(method->GetRecord()))
        {
            text->AppendUtf8(StackTraceTexts::kLocationPrefix);
            file = WithForwardSlashes(file);
            if (Strings::StartsWith(file, projectFolder))
                file = Strings::Substring(file, projectFolder->GetLength());
            text->Append(file);
            text->AppendUtf8(StackTraceTexts::kMemberSeparator);
            text->Append(frame->GetFileLineNumber());
            text->AppendUtf8(StackTraceTexts::kArgumentsClose);
        }
        text->AppendUtf8(StackTraceTexts::kLineEnd);
    }
    return text->ToString();
}

bool StackTraceUtility::IsSystemStacktraceType(Ref<System::Object> name)
{
    S text = brenic::CastClass<System::String>(name);
    // A plain prefix test, so "PlimoEngine.Debug" also matches longer names that begin with it.
    // PostprocessStacktrace passes whole trace lines here, not just type names.
    for (const char* prefix : StackTraceTexts::kSystemPrefixes)
        if (StartsWith(text, prefix))
            return true;
    return false;
}

__attribute__((noinline)) void
StackTraceUtility::ExtractStringFromExceptionInternal(Ref<System::Object> exceptionObject, S& message,
                                                      S& stackTrace)
{
    // Both argument checks come before the outputs are touched, so a rejected object leaves
    // message and stackTrace as they were.
    if (!exceptionObject)
        brenic::RaiseNew(brenic::ClassOf<System::ArgumentException>(),
                         StackTraceTexts::kNullExceptionMessage);
    Ref<System::Exception> exception = brenic::As<System::Exception>(exceptionObject);
    if (!exception)
        brenic::RaiseNew(brenic::ClassOf<System::ArgumentException>(),
                         StackTraceTexts::kNotAnExceptionMessage);

    S ownTrace = exception->get_StackTrace();
    Ref<StringBuilder> builder = StringBuilder::New(ownTrace ? ownTrace->GetLength() * 2 : 512);
    message = Strings::Empty();
    S text = Strings::Empty();
    // Walks from the outermost exception inwards and puts each trace above the text so far, so the
    // innermost comes first. For A "x" wrapping B "y", the first pass gives "Wrapped in A: x" and
    // A's trace; the second puts B's trace above it. The message is overwritten on each pass and
    // ends as "B: y".
    for (Ref<System::Exception> current = exception; current; current = current->get_InnerException())
    {
        S trace = current->get_StackTrace();
        if (!Strings::IsNullOrEmpty(text))
            trace = Strings::Concat(trace, Literal(StackTraceTexts::kLineEnd), text);
        S name = brenic::TypeObjectOf(current->GetClass())->get_Name();
        S own = current->get_Message();
        // A null or blank message leaves the type name alone, without the separator.
        if (own && Strings::Trim(own)->GetLength() > 0)
            name = Strings::Concat(name, Literal(StackTraceTexts::kMessageSeparator), own);
        message = name;
        if (current->get_InnerException())
            trace = Strings::Concat(Literal(StackTraceTexts::kRethrowPrefix), name,
                                    Strings::Concat(Literal(StackTraceTexts::kLineEnd), trace));
        text = trace;
    }
    builder->Append(Strings::Concat(text, Literal(StackTraceTexts::kLineEnd)));
    // Below the exception's traces comes the stack of whoever asked for the report; the 1 skips
    // this method's own frame, hence noinline here too.
    builder->Append(ExtractFormattedStackTrace(System::Diagnostics::StackTrace::New(1, true)));
    stackTrace = builder->ToString();
}

S StackTraceUtility::PostprocessStacktrace(S oldString, bool stripEngineInternalInformation)
{
    if (!oldString)
        return Strings::Empty();
    brenic::EnsureClassInitialized(brenic::ClassOf<StackTraceUtility>());
    Ref<brenic::Array<S>> lines = Strings::Split(oldString, u'\n');
    Ref<StringBuilder> builder = StringBuilder::New(oldString->GetLength());
    // All lines are trimmed before the main loop because it also looks ahead at line j + 1, whose
    // prefix test needs the indentation gone.
    for (int32_t i = 0; i < lines->GetLength(); ++i)
        lines->Data()[i] = Strings::Trim(lines->Data()[i]);
    for (int32_t j = 0; j < lines->GetLength(); ++j)
    {
        S line = lines->Data()[j];
        if (line->GetLength() == 0 || line->GetChars()[0] == '\n' ||
            StartsWith(line, StackTraceTexts::kIgnoredLineStart))
            continue;
        if (stripEngineInternalInformation)
        {
            // Has to come before the system test: this line carries a system prefix too and could
            // be skipped there, and the loop would go on instead of ending.
            if (StartsWith(line, StackTraceTexts::kEndOfInterest))
                break;
            // Of a run of system lines only the last is kept, cut before its argument list:
            // "PlimoEngine.Debug:Log (Object)" followed by "Player:Update ()" becomes
            // "PlimoEngine.Debug:Log". The text's very last line has no successor to test and
            // passes on uncut.
            if (j < lines->GetLength() - 1 && IsSystemStacktraceType(line))
            {
                if (IsSystemStacktraceType(lines->Data()[j + 1]))
                    continue;
                const int32_t arguments =
                    Strings::IndexOf(line, Literal(StackTraceTexts::kArgumentListMarker));
                if (arguments >= 0)
                    line = Strings::Substring(line, 0, arguments);
            }
        }
        if (!CleanLine(line, stripEngineInternalInformation))
            continue;
        builder->Append(line);
        builder->AppendUtf8(StackTraceTexts::kLineEnd);
    }
    return builder->ToString();
}

PLIMO_DESCRIBE(StackTraceUtility, kPlimoEngineImage, "PlimoEngine", "StackTraceUtility")
{
    d.StaticField("projectFolder", &StackTraceUtility::projectFolder);
    d.Method("SetProjectFolder", &StackTraceUtility::SetProjectFolder);
    d.Method("ExtractStackTrace", &StackTraceUtility::ExtractStackTrace);
    d.Method("ExtractFormattedStackTrace", &StackTraceUtility::ExtractFormattedStackTrace);
    d.Method("IsSystemStacktraceType", &StackTraceUtility::IsSystemStacktraceType);
    d.Method("ExtractStringFromExceptionInternal", &StackTraceUtility::ExtractStringFromExceptionInternal);
    d.Method("PostprocessStacktrace", &StackTraceUtility::PostprocessStacktrace);
}
