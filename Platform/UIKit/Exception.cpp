/*
 * Ends the process on an unrecoverable error. AssertionFailure logs its message and hands over to
 * RaiseException, which gathers the call stack, passes it to the handler held in s_Handler and
 * aborts. There is a single handler slot: setting one replaces the last, and null means going
 * straight to the abort.
 */
#include "Platform/UIKit/Exception.h"

#include <execinfo.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace uikit
{
namespace
{
UncaughtExceptionHandler s_Handler = nullptr;
} // namespace

void SetUncaughtExceptionHandler(UncaughtExceptionHandler handler)
{
    s_Handler = handler;
}

UncaughtExceptionHandler GetUncaughtExceptionHandler()
{
    return s_Handler;
}

void RaiseException(const char* name, const char* reason)
{
    // On the stack: the process is ending and may be ending because memory ran out.
    char stack[4096] = {};
    void* frames[32];
    const int count = backtrace(frames, 32);
    char** symbols = backtrace_symbols(frames, count);
    size_t used = 0;
    for (int i = 0; symbols != nullptr && i < count && used + 1 < sizeof(stack); ++i)
    {
        // snprintf returns the length it wanted, not what fitted. With 4090 bytes used, a
        // 50-character result makes used 4140, so the loop test ends the walk with the text cut
        // but still terminated.
        const int written = std::snprintf(stack + used, sizeof(stack) - used, "%s\n", symbols[i]);
        if (written < 0)
            break;
        used += static_cast<size_t>(written);
    }
    std::free(symbols);
    const Exception exception = {name, reason, stack};
    if (s_Handler != nullptr)
        s_Handler(exception);
    std::abort();
}

void AssertionFailure(const char* message)
{
    std::fprintf(stderr, "*** Assertion failure: %s\n", message);
    RaiseException("NSInternalInconsistencyException", message);
}

void Log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    const size_t length = std::strlen(format);
    if (length == 0 || format[length - 1] != '\n')
        std::fputc('\n', stderr);
}
} // namespace uikit
