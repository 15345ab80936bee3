/*
 * Formats a violation into a fixed buffer and hands it to the installed handler, or prints it and
 * aborts when there is none.
 */
#include "Platform/Metal/MetalValidation.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace mtl
{
namespace
{
std::mutex s_HandlerMutex;
ValidationHandler s_Handler = nullptr;
void* s_HandlerData = nullptr;
} // namespace

void SetValidationHandler(ValidationHandler handler, void* userData)
{
    std::lock_guard<std::mutex> lock(s_HandlerMutex);
    s_Handler = handler;
    s_HandlerData = userData;
}

void ReportViolation(const char* format, ...)
{
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    // The lock is held through the handler call, so a handler must not report a violation or set a
    // handler itself.
    std::lock_guard<std::mutex> lock(s_HandlerMutex);
    if (s_Handler != nullptr)
    {
        s_Handler(message, s_HandlerData);
        return;
    }
    std::fprintf(stderr, "Metal validation failed: %s\n", message);
    std::fflush(stderr);
    std::abort();
}
} // namespace mtl
