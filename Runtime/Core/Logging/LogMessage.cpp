#include "Runtime/Core/Logging/LogMessage.h"

#include <cstdarg>
#include <cstdio>

namespace
{
LogListenerForTests s_Listener = nullptr;
void* s_ListenerUser = nullptr;
thread_local bool t_InsideLog = false;
} // namespace

void LogMessage(const char* message, int errorNumber, const char* file, int line, int mode, int instanceID,
                int identifier, void* extra)
{
    (void)errorNumber;
    (void)instanceID;
    (void)identifier;
    (void)extra;
    if (t_InsideLog)
        return;
    t_InsideLog = true;
    if (s_Listener != nullptr)
        s_Listener(message, mode, s_ListenerUser);
    if (mode & 0x4)
        std::printf("%s\n", message);
    else
        std::printf("%s \n(Filename: %s Line: %i)\n\n", message, file, line);
    std::fflush(stdout);
    t_InsideLog = false;
}

void ConsolePrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

void SetLogListenerForTests(LogListenerForTests listener, void* user)
{
    s_Listener = listener;
    s_ListenerUser = user;
}
