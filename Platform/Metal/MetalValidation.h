#pragma once

// The layer checks its callers as the platform's debug layer does; a violation goes to the handler.

namespace mtl
{
// Without a handler of its own a process prints the violation and aborts, so a test that breaks a rule
// fails. Tests that provoke a violation on purpose install one that collects the messages.
typedef void (*ValidationHandler)(const char* message, void* userData);
void SetValidationHandler(ValidationHandler handler, void* userData);
void ReportViolation(const char* format, ...) __attribute__((format(printf, 1, 2)));
} // namespace mtl
