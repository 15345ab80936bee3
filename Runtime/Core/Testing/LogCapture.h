#pragma once

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <string>
#include <vector>

struct LogEntry;

// Records every report raised on the engine's log event list while it exists, for tests that check
// what the engine said. Reports from any thread are recorded.
class LogCapture
{
public:
    struct Entry
    {
        std::string message;
        int mode;
        LogType logType;
        std::string file;
        int line;
        int errorNumber;
        int instanceID;
        int identifier;
        std::string stackTrace;
        std::string processedStackTrace;
        bool mainThread;
    };

    LogCapture();
    ~LogCapture();

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // A copy: other threads may still be adding.
    std::vector<Entry> Entries() const;
    bool Contains(const std::string& message) const;
    bool Contains(const std::string& message, int mode) const;
    int Count(const std::string& message) const;
    void Clear();

private:
    static void Record(void* user, const LogEntry& entry, LogType logType, bool mainThread);

    mutable Mutex m_Mutex;
    std::vector<Entry> m_Entries;
};
