#pragma once

// Stands in for the platform crash reporter's record of a managed exception that ends the process: the
// exception's three texts, kept in fixed fields so that recording allocates nothing, and a flag that
// marks a managed exception as the cause.

enum
{
    kCrashRecordFieldSize = 4096
};

struct ManagedExceptionCrashRecord
{
    bool managedExceptionIsCause;
    char exceptionType[kCrashRecordFieldSize];
    char message[kCrashRecordFieldSize];
    char stackTrace[kCrashRecordFieldSize];
};

// Copies the texts (null reads as empty; longer texts are cut) and sets the cause flag.
void RecordManagedExceptionCrash(const char* exceptionType, const char* message, const char* stackTrace);
const ManagedExceptionCrashRecord& GetManagedExceptionCrashRecord();
// Writes the crash report (the record's texts) to standard error and ends the process abnormally.
[[noreturn]] void EndProcessWithCrashReport();
