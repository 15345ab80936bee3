#pragma once

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstdarg>

// A report on its way to the listeners and the console. Lives on the reporting call's stack; the
// strings belong to the caller.
struct LogEntry
{
    const char* message;
    const char* processedStackTrace; // prepared for listeners; empty when none
    const char* stackTrace;          // shown on the console; empty when none, null for no trace line
    int errorNumber;
    const char* file;
    int line;
    int mode;
    int instanceID;
    int identifier;
    void* extra;
};

// Writes out a complete entry: the log event list, then the console. A report raised while one is
// being written on the same thread is dropped.
void DispatchLogEntry(const LogEntry& entry);

// Console output at a level (0 to 5): through the console log handler when one is installed, and to
// standard output unless the handler consumed the line.
void ConsoleVPrintf(int level, const char* format, va_list args);

// Returns with bit 0 set when the line should also reach standard output.
typedef int (*ConsoleLogHandler)(int level, const char* format, va_list args);
// Installed once by the platform layer.
void SetConsoleLogHandler(ConsoleLogHandler handler);

// Fills the stack traces of a report from the scripting runtime; may replace the file and the line.
typedef void (*ScriptingStackTraceHandler)(const core::string& message, core::string& processedStackTrace,
                                           core::string& stackTrace, int errorNumber, core::string& file,
                                           int* line, int mode, int instanceID);
// Installed by the scripting runtime while it runs; null removes it.
void SetScriptingStackTraceHandler(ScriptingStackTraceHandler handler);
