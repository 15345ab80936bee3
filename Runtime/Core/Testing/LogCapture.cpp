/*
 * Subscribes a static callback to the engine's log event, with the object itself as the user
 * pointer, and keeps a copy of each report in a list. The callback and the queries take the same
 * mutex, so tests may read while other threads report.
 */
#include "Runtime/Core/Testing/LogCapture.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Logging/LogEntry.h"

namespace
{
// Constructing std::string from a null pointer is undefined, so null fields are stored as empty
// text.
std::string TextOrEmpty(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}
} // namespace

LogCapture::LogCapture()
{
    EngineCallbackHub::Get().logMessage.Register(&LogCapture::Record, this);
}

LogCapture::~LogCapture()
{
    // Names the same function and user pointer pair that the constructor registered.
    EngineCallbackHub::Get().logMessage.Unregister(&LogCapture::Record, this);
}

void LogCapture::Record(void* user, const LogEntry& entry, LogType logType, bool mainThread)
{
    LogCapture* self = static_cast<LogCapture*>(user);
    // The texts are copied before the lock is taken, which keeps the locked part down to the push.
    Entry recorded{TextOrEmpty(entry.message),
                   entry.mode,
                   logType,
                   TextOrEmpty(entry.file),
                   entry.line,
                   entry.errorNumber,
                   entry.instanceID,
                   entry.identifier,
                   TextOrEmpty(entry.stackTrace),
                   TextOrEmpty(entry.processedStackTrace),
                   mainThread};
    Mutex::AutoLock lock(self->m_Mutex);
    self->m_Entries.push_back(std::move(recorded));
}

std::vector<LogCapture::Entry> LogCapture::Entries() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Entries;
}

bool LogCapture::Contains(const std::string& message) const
{
    // The whole message must match, not a part of it. Count does the locking.
    return Count(message) > 0;
}

bool LogCapture::Contains(const std::string& message, int mode) const
{
    Mutex::AutoLock lock(m_Mutex);
    for (const Entry& entry : m_Entries)
        if (entry.message == message && entry.mode == mode)
            return true;
    return false;
}

int LogCapture::Count(const std::string& message) const
{
    Mutex::AutoLock lock(m_Mutex);
    int count = 0;
    for (const Entry& entry : m_Entries)
        if (entry.message == message)
            ++count;
    return count;
}

void LogCapture::Clear()
{
    Mutex::AutoLock lock(m_Mutex);
    m_Entries.clear();
}
