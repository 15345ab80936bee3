/*
 * Holds one static crash record whose fields the Record functions overwrite in place;
 * EndProcessWithCrashReport prints the exception's texts from it and aborts.
 */
#include "Platform/CrashReporter/CrashRecord.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
ManagedExceptionCrashRecord s_Record;

// N comes from the array itself, so the cut follows the field: a 300-character identifier keeps
// 255 characters and the terminator. The "%s" keeps percent signs in a text from being read as a
// format.
template <size_t N>
void CopyField(char (&field)[N], const char* text)
{
    std::snprintf(field, sizeof field, "%s", text != nullptr ? text : "");
}
} // namespace

void RecordManagedExceptionCrash(const char* exceptionType, const char* message, const char* stackTrace)
{
    CopyField(s_Record.exceptionType, exceptionType);
    CopyField(s_Record.message, message);
    CopyField(s_Record.stackTrace, stackTrace);
    // Selects the branch in EndProcessWithCrashReport that prints the three texts.
    s_Record.managedExceptionIsCause = true;
}

void RecordCrashContextGraphicsText(const char* text)
{
    CopyField(s_Record.graphicsText, text);
}

void RecordCrashContextSession(const char* buildGuid, const char* deviceIdentifier,
                               const char* cloudUserIdentifier, uint64_t sessionIdentifier)
{
    CopyField(s_Record.buildGuidText, buildGuid);
    CopyField(s_Record.deviceIdentifierText, deviceIdentifier);
    CopyField(s_Record.cloudUserIdentifierText, cloudUserIdentifier);
    s_Record.sessionIdentifier = sessionIdentifier;
}

void ResetCrashRecordForTests()
{
    // All zero bytes give empty texts and a cleared cause flag.
    std::memset(&s_Record, 0, sizeof s_Record);
}

const ManagedExceptionCrashRecord& GetManagedExceptionCrashRecord()
{
    return s_Record;
}

void EndProcessWithCrashReport()
{
    if (s_Record.managedExceptionIsCause)
        std::fprintf(stderr, "Crash report: unhandled managed exception\n%s: %s\n%s\n",
                     s_Record.exceptionType, s_Record.message, s_Record.stackTrace);
    else
        std::fprintf(stderr, "Crash report: the process ended abnormally\n");
    // abort need not flush streams, so the report is pushed out first.
    std::fflush(stderr);
    std::abort();
}
