#pragma once

// Stands in for the platform's exceptions as far as the platform layer meets them: a raised exception is
// never caught, so it goes to the uncaught-exception handler and then ends the process.
namespace uikit
{
struct Exception
{
    const char* name;
    const char* reason;
    // The call-stack symbols, one per line.
    const char* callStackSymbols;
};

typedef void (*UncaughtExceptionHandler)(const Exception& exception);
void SetUncaughtExceptionHandler(UncaughtExceptionHandler handler);
UncaughtExceptionHandler GetUncaughtExceptionHandler();

// The handler, when there is one, then abort.
[[noreturn]] void RaiseException(const char* name, const char* reason);
// The platform assertion handler: logs the message, then raises "NSInternalInconsistencyException" with
// it.
[[noreturn]] void AssertionFailure(const char* message);

// NSLog: the formatted line to standard error, with a line end.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
} // namespace uikit
