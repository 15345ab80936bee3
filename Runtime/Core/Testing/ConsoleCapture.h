/*
 * Installs a static handler that appends each formatted line to one function-local string. That
 * string is shared by all instances, so captures must not overlap: a second one clears the first
 * one's text, and destroying either removes the handler.
 */
#pragma once

#include "Runtime/Core/Logging/LogEntry.h"

#include <cstdarg>
#include <cstdio>
#include <string>

// Collects the console lines printed while it exists (main thread only), instead of standard output.
class ConsoleCapture
{
public:
    ConsoleCapture()
    {
        Text().clear();
        SetConsoleLogHandler(&Record);
    }
    ~ConsoleCapture() { SetConsoleLogHandler(nullptr); }

    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    const std::string& Get() const { return Text(); }
    void Clear() { Text().clear(); }

private:
    static std::string& Text()
    {
        static std::string text;
        return text;
    }

    static int Record(int, const char* format, va_list args)
    {
        char line[1024];
        // Longer lines are cut to 1023 characters plus the NUL.
        vsnprintf(line, sizeof(line), format, args);
        Text() += line;
        return 0;
    }
};
