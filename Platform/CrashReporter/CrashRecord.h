#pragma once

#include <cstdint>

// Stands in for the platform crash reporter's context record: what describes the running game when it
// crashes. The managed exception that ends the process and the identifiers of the engine and the
// analytics client, all in fixed fields, so that filling the record allocates nothing and an event
// replaces the previous text in place.

enum
{
    kCrashRecordFieldSize = 4096,
    kCrashRecordIdentifierSize = 256
};

struct ManagedExceptionCrashRecord
{
    char graphicsText[kCrashRecordIdentifierSize];
    char buildGuidText[kCrashRecordIdentifierSize];
    char deviceIdentifierText[kCrashRecordIdentifierSize];
    char cloudUserIdentifierText[kCrashRecordIdentifierSize];
    uint64_t sessionIdentifier;
    bool managedExceptionIsCause;
    char exceptionType[kCrashRecordFieldSize];
    char message[kCrashRecordFieldSize];
    char stackTrace[kCrashRecordFieldSize];
};

// Copies the texts (null reads as empty; longer texts are cut) and sets the cause flag.
void RecordManagedExceptionCrash(const char* exceptionType, const char* message, const char* stackTrace);
// The graphics device's first capabilities text, after the device is set up.
void RecordCrashContextGraphicsText(const char* text);
// A play session started or resumed: the build's identifier, the device's and the analytics user's.
void RecordCrashContextSession(const char* buildGuid, const char* deviceIdentifier,
                               const char* cloudUserIdentifier, uint64_t sessionIdentifier);
const ManagedExceptionCrashRecord& GetManagedExceptionCrashRecord();
void ResetCrashRecordForTests();
// Writes the crash report (the exception's texts; never the identifiers) to standard error and ends the
// process abnormally.
[[noreturn]] void EndProcessWithCrashReport();
