#pragma once

#include "Runtime/Core/Logging/LogMessage.h"

// Keeps the process-wide stack-trace settings of the log as they were when it was made, for tests
// that change them directly or through the command line.
class StackTraceSettingsGuard
{
public:
    StackTraceSettingsGuard()
    {
        for (int i = 0; i < kStackTraceLogTypeCount; ++i)
            m_Saved[i] = GetStackTraceLogType(i);
    }
    ~StackTraceSettingsGuard()
    {
        for (int i = 0; i < kStackTraceLogTypeCount; ++i)
            SetStackTraceLogType(i, m_Saved[i]);
    }
    StackTraceSettingsGuard(const StackTraceSettingsGuard&) = delete;
    StackTraceSettingsGuard& operator=(const StackTraceSettingsGuard&) = delete;

private:
    int m_Saved[kStackTraceLogTypeCount];
};
