#pragma once

// The one report entry of engine code. The mode bits select the log type (error, assert, warning,
// log, exception), whether a stack trace is attached and how the report is written to the console.

enum LogMode : int
{
    kLogModeError = 0x1,
    kLogModeAssert = 0x2,
    kLogModeLog = 0x4,
    kLogModeInternalError = 0x11,
    kLogModeFatal = 0x8011,
    kLogModeErrorNoStackTrace = 0x40001,
    kLogModeScriptError = 0x100,
    kLogModeWarning = 0x200,
    kLogModeScriptLog = 0x400,
    kLogModeScriptingCache = 0x804,
    kLogModeFromManaged = 0x4000,
    kLogModeScriptException = 0x20000,
    kLogModeManagedException = 0x20104,
    kLogModeNoStackTrace = 0x40000,
    kLogModeScriptAssert = 0x200000,
};

enum LogType : int
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
};

enum StackTraceLogType : int
{
    kStackTraceLogNone = 0,
    kStackTraceLogScriptOnly = 1,
    kStackTraceLogFull = 2,
};

// Entries of the stack-trace table, indexed by log type; the sixth is kept but never read.
enum
{
    kStackTraceLogTypeCount = 6
};

void LogMessage(const char* message, int errorNumber, const char* file, int line, int mode, int instanceID,
                int identifier = 0, void* extra = nullptr);

// An engine report: the formatted message with no error number, the empty file and line 0. Messages up
// to 1 KiB are formatted on the stack, so a report from a failing allocation allocates nothing.
void LogReport(int mode, int instanceID, const char* format, ...) __attribute__((format(printf, 3, 4)));

LogType GetLogTypeFromMode(int mode);

void SetStackTraceLogTypeForAll(int setting);
void SetStackTraceLogType(int logType, int setting);
int GetStackTraceLogType(int logType);

// Plain console output at level 5, not a report.
void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints a long text line by line, pieces of at most maximumPiece characters (1023 for -1); runs of
// empty lines are not printed.
void PrintLongTextToConsole(const char* text, int maximumPiece = -1);
