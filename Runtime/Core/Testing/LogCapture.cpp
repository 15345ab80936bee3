#include "Runtime/Core/Testing/LogCapture.h"

#include "Runtime/Core/Logging/LogMessage.h"

LogCapture::LogCapture()
{
    SetLogListenerForTests(&LogCapture::Record, this);
}

LogCapture::~LogCapture()
{
    SetLogListenerForTests(nullptr, nullptr);
}

void LogCapture::Record(const char* message, int mode, void* user)
{
    static_cast<LogCapture*>(user)->m_Entries.push_back({message, mode});
}

bool LogCapture::Contains(const std::string& message) const
{
    return Count(message) > 0;
}

bool LogCapture::Contains(const std::string& message, int mode) const
{
    for (const Entry& entry : m_Entries)
        if (entry.message == message && entry.mode == mode)
            return true;
    return false;
}

int LogCapture::Count(const std::string& message) const
{
    int count = 0;
    for (const Entry& entry : m_Entries)
        if (entry.message == message)
            ++count;
    return count;
}
