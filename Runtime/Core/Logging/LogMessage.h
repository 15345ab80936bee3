#pragma once

// The one report entry of engine code. The mode bits select the log type (error, assert, warning,
// log, exception) and how the report is written to the console.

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
};

void LogMessage(const char* message, int errorNumber, const char* file, int line, int mode, int instanceID,
                int identifier = 0, void* extra = nullptr);

// Plain console output, not a report.
void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Until the engine's log event list exists, tests observe reports through this one hook.
typedef void (*LogListenerForTests)(const char* message, int mode, void* user);
void SetLogListenerForTests(LogListenerForTests listener, void* user);
