/*
 * Turns a report into listener callbacks and console text. LogReport formats and hands over to
 * LogMessage, which collects stack traces according to the mode bits and a per-type table, then
 * passes a LogEntry to DispatchLogEntry. That calls the listeners first and then writes through
 * ConsoleVPrintf, where an installed handler may consume the line. The table and the two handler
 * pointers are shared by all threads; the re-entry flag is per thread.
 */
#include "Runtime/Core/Logging/LogMessage.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Logging/LogEntry.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

#include <pthread.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
// Indexed by LogType. Plain logs (index 3) start with no trace, which also gives them the short
// console form without the file and line.
int s_StackTraceLogTypes[kStackTraceLogTypeCount] = {kStackTraceLogScriptOnly, kStackTraceLogScriptOnly,
                                                     kStackTraceLogScriptOnly, kStackTraceLogNone,
                                                     kStackTraceLogScriptOnly, kStackTraceLogScriptOnly};

ConsoleLogHandler s_ConsoleLogHandler = nullptr;
ScriptingStackTraceHandler s_ScriptingStackTraceHandler = nullptr;

// Looked up on first use: reports raised by static initialisers must not find it unset.
FILE* GetStandardOutput()
{
    static FILE* const stream = stdout;
    return stream;
}

// Per thread, so a report being written on one thread does not suppress those of another.
thread_local bool t_WritingReport = false;

// Static initialisation runs on the main thread; this stands in until the thread layer records it.
const pthread_t s_MainThread = pthread_self();

bool IsMainThreadForLog()
{
    return pthread_equal(pthread_self(), s_MainThread) != 0;
}

const char kNoStackTraceSupport[] = "Stacktrace is not supported on this platform.";

void ConsoleLevelPrintf(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ConsoleLevelPrintf(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ConsoleVPrintf(level, format, args);
    va_end(args);
}

// The first match wins, so the order counts: kLogModeManagedException (0x20104) contains 0x4 and
// gets level 3, although GetLogTypeFromMode makes it an exception.
int GetConsoleLevelFromMode(int mode)
{
    if (mode & 0x404)
        return 3;
    if (mode & 0x280)
        return 2;
    if (mode & 0x200002)
        return 1;
    return 0;
}
} // namespace

void LogReport(int mode, int instanceID, const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    // vsnprintf returns the length without the terminator: 1023 characters fit, 1024 need the
    // second pass. A negative result is a formatting failure, which is still reported, with an
    // empty message.
    if (length < 0 || static_cast<size_t>(length) < sizeof(buffer))
    {
        LogMessage(length < 0 ? "" : buffer, 0, "", 0, mode, instanceID);
        return;
    }
    // The first pass used up args, so the list is started again.
    va_start(args, format);
    const core::string message = VFormat(format, args);
    va_end(args);
    LogMessage(message.c_str(), 0, "", 0, mode, instanceID);
}

LogType GetLogTypeFromMode(int mode)
{
    // Exceptions come first because kLogModeManagedException also carries 0x100, which the error
    // mask below would catch.
    if (mode & 0x20000)
        return kLogTypeException;
    if (mode & 0x102951)
        return kLogTypeError;
    if (mode & 0x200002)
        return kLogTypeAssert;
    if (mode & 0x1280)
        return kLogTypeWarning;
    return kLogTypeLog;
}

void SetStackTraceLogTypeForAll(int setting)
{
    for (int& entry : s_StackTraceLogTypes)
        entry = setting;
}

void SetStackTraceLogType(int logType, int setting)
{
    // The index comes from loaded settings: ignore what is outside the table.
    if (logType < 0 || logType >= kStackTraceLogTypeCount)
        return;
    s_StackTraceLogTypes[logType] = setting;
}

int GetStackTraceLogType(int logType)
{
    if (logType < 0 || logType >= kStackTraceLogTypeCount)
        return kStackTraceLogNone;
    return s_StackTraceLogTypes[logType];
}

void SetConsoleLogHandler(ConsoleLogHandler handler)
{
    s_ConsoleLogHandler = handler;
}

void SetScriptingStackTraceHandler(ScriptingStackTraceHandler handler)
{
    s_ScriptingStackTraceHandler = handler;
}

void LogMessage(const char* message, int errorNumber, const char* file, int line, int mode, int instanceID,
                int identifier, void* extra)
{
    if (message == nullptr)
        message = "";
    if (file == nullptr)
        file = "";
    // These strings own text that the entry points to, so they must outlive the DispatchLogEntry
    // call; a listener that keeps an entry needs its own copies.
    core::string processedStackTrace(kMemTempAlloc);
    core::string stackTrace(kMemTempAlloc);
    core::string fileName(kMemTempAlloc);
    const char* entryFile = file;

    if ((mode & kLogModeNoStackTrace) == 0)
    {
        const int setting = GetStackTraceLogType(GetLogTypeFromMode(mode));
        if (setting == kStackTraceLogFull)
        {
            processedStackTrace.assign(kNoStackTraceSupport);
            stackTrace.assign(kNoStackTraceSupport);
        }
        else if (setting == kStackTraceLogScriptOnly && s_ScriptingStackTraceHandler != nullptr)
        {
            const core::string messageText(message, kMemTempAlloc);
            fileName.assign(file);
            s_ScriptingStackTraceHandler(messageText, processedStackTrace, stackTrace, errorNumber, fileName,
                                         &line, mode, instanceID);
            // Taken after the handler has run, since changing the string may move its storage.
            entryFile = fileName.c_str();
        }
    }

    LogEntry entry;
    entry.message = message;
    entry.processedStackTrace = processedStackTrace.c_str();
    entry.stackTrace = stackTrace.c_str();
    entry.errorNumber = errorNumber;
    entry.file = entryFile;
    entry.line = line;
    entry.mode = mode;
    entry.instanceID = instanceID;
    entry.identifier = identifier;
    entry.extra = extra;
    DispatchLogEntry(entry);
}

void DispatchLogEntry(const LogEntry& entry)
{
    if (t_WritingReport)
        return;
    // Set before the listeners run, so that a listener which logs does not recurse. Each way out
    // from here on has to clear it, or this thread's later reports are dropped.
    t_WritingReport = true;

    const LogType logType = GetLogTypeFromMode(entry.mode);
    EngineCallbackHub::Get().logMessage.Invoke(entry, logType, IsMainThreadForLog());

    core::string consoleText(entry.message, kMemTempAlloc);
    if (entry.stackTrace != nullptr)
    {
        // Even an empty trace adds the newline: a message "A" becomes "A\n", counts as multi-line,
        // and the file part goes on its own line.
        consoleText.append("\n", 1);
        consoleText.append(entry.stackTrace);
    }
    const int level = GetConsoleLevelFromMode(entry.mode);
    // Tests the table, not kLogModeNoStackTrace: with the initial table, kLogModeErrorNoStackTrace
    // still prints its file and line. Modes with 0x100 or 0x200 do so whatever the table says.
    if (GetStackTraceLogType(logType) != kStackTraceLogNone || (entry.mode & 0x300) != 0)
    {
        const bool multiLine = consoleText.find('\n') != core::string::npos;
        // The longest text, for -2147483648, takes 19 characters and the terminator.
        char errorText[32] = "";
        if (entry.errorNumber != 0)
            std::snprintf(errorText, sizeof(errorText), "Error: %i ", entry.errorNumber);
        ConsoleLevelPrintf(level, "%s %s(%sFilename: %s Line: %i)%s", consoleText.c_str(),
                           multiLine ? "\n" : "", errorText, entry.file != nullptr ? entry.file : "",
                           entry.line, multiLine ? "\n\n" : "\n");
    }
    else
        ConsoleLevelPrintf(level, "%s\n", entry.message);

    t_WritingReport = false;
}

void ConsoleVPrintf(int level, const char* format, va_list args)
{
    if (s_ConsoleLogHandler != nullptr)
    {
        va_list handlerArgs;
        // The handler may use up its argument list, so it gets a copy and vfprintf below can still
        // read args.
        va_copy(handlerArgs, args);
        const int result = s_ConsoleLogHandler(level, format, handlerArgs);
        va_end(handlerArgs);
        if ((result & 1) == 0)
            return;
    }
    FILE* stream = GetStandardOutput();
    if (stream == nullptr)
        return;
    std::vfprintf(stream, format, args);
    std::fflush(stream);
}

void ConsolePrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ConsoleVPrintf(5, format, args);
    va_end(args);
}

void PrintLongTextToConsole(const char* text, int maximumPiece)
{
    // A zero or negative maximum other than -1 would never advance.
    const size_t maximum = maximumPiece > 0 ? static_cast<size_t>(maximumPiece) : 1023;
    const char* p = text + std::strspn(text, "\r\n");
    core::string piece(kMemTempAlloc);
    while (*p != '\0')
    {
        const char* lineEnd = p + std::strcspn(p, "\r\n");
        // At least one character, since p is never on a line break here. A line of 2500 characters
        // with a maximum of 1023 prints as 1023, 1023 and 454.
        const size_t length = std::min(static_cast<size_t>(lineEnd - p), maximum);
        piece.assign(p, length);
        ConsolePrintf("%s\n", piece.c_str());
        p += length;
        if (p == lineEnd)
            p += std::strspn(p, "\r\n");
    }
}
