#pragma once

#include <string>
#include <vector>

// Records every report logged while it exists, for tests that check what the engine said.
class LogCapture
{
public:
    struct Entry
    {
        std::string message;
        int mode;
    };

    LogCapture();
    ~LogCapture();

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Entry>& Entries() const { return m_Entries; }
    bool Contains(const std::string& message) const;
    bool Contains(const std::string& message, int mode) const;
    int Count(const std::string& message) const;
    void Clear() { m_Entries.clear(); }

private:
    static void Record(const char* message, int mode, void* user);
    std::vector<Entry> m_Entries;
};
