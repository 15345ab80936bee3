#pragma once

#include "Platform/Brenic/ClassLibrary/Diagnostics.h"

// The stack-trace text that goes with log messages and exception reports, built from the class
// library's stack traces. Every literal of the text is in StackTraceTexts.

namespace PlimoEngine
{
// The literal texts, each with one role; the managed frames and the post-processed raw lines share them.
struct StackTraceTexts
{
    static constexpr const char* kNamespaceSeparator = ".";
    static constexpr const char* kMemberSeparator = ":";
    static constexpr const char* kArgumentsOpen = " (";
    static constexpr const char* kArgumentSeparator = ", ";
    static constexpr const char* kArgumentsClose = ")";
    static constexpr const char* kLocationPrefix = " (in ";
    static constexpr const char* kLineEnd = "\n";
    static constexpr const char* kPathSeparatorFrom = "\\";
    static constexpr const char* kPathSeparatorTo = "/";
    static constexpr const char* kMessageSeparator = ": ";
    static constexpr const char* kRethrowPrefix = "Wrapped in ";
    static constexpr const char* kSystemPrefixes[6] = {
        "PlimoEngine.Debug",
        "PlimoEngine.DebugLogHandler",
        "PlimoEngine.ScriptLogger",
        "PlimoEngine.StackTraceUtility",
        "PlimoEngine.Assertions.Assert",
        "System.",
    };
    // PostprocessStacktrace's markers.
    static constexpr const char* kIgnoredLineStart = "--- End of";
    static constexpr const char* kEndOfInterest = "PlimoEngine.DebugLogHandler:Internal_Log";
    static constexpr const char* kArgumentListMarker = " (";
    static constexpr const char* kRuntimeFrameMarkers[3] = {"<runtime invoke>", "<native call>",
                                                            "<delegate invoke>"};
    static constexpr const char* kStrippedLineOpen = "[";
    static constexpr const char* kStrippedLineClose = "]";
    static constexpr const char* kFramePrefix = "at "; // three characters
    static constexpr const char* kAddressOpen = " [0x";
    static constexpr const char* kAddressClose = "]";
    static constexpr const char* kRuntimeText = " <0x00000>";
    static constexpr const char* kLocationMarker = " in: "; // five characters
    static constexpr const char* kNullExceptionMessage = "The exception to extract the text of is null.";
    static constexpr const char* kNotAnExceptionMessage =
        "The object to extract the text of is no exception.";
};

class StackTraceUtility : public System::Object
{
    PLIMO_CLASS(StackTraceUtility, System::Object)
public:
    static void Cctor();
    static void SetProjectFolder(brenic::Ref<System::String> folder);
    // The caller's stack, formatted.
    static brenic::Ref<System::String> ExtractStackTrace();
    static brenic::Ref<System::String>
    ExtractFormattedStackTrace(brenic::Ref<System::Diagnostics::StackTrace> stackTrace);
    // Raises InvalidCastException for an object that is not a string.
    static bool IsSystemStacktraceType(brenic::Ref<System::Object> name);
    static void ExtractStringFromExceptionInternal(brenic::Ref<System::Object> exceptionObject,
                                                   brenic::Ref<System::String>& message,
                                                   brenic::Ref<System::String>& stackTrace);
    static brenic::Ref<System::String> PostprocessStacktrace(brenic::Ref<System::String> oldString,
                                                             bool stripEngineInternalInformation);

    static brenic::Ref<System::String> projectFolder;
};
} // namespace PlimoEngine
