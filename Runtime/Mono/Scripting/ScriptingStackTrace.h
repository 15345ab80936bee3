#pragma once

#include "Runtime/Core/Strings/CoreString.h"

// Managed stack traces for the engine log, made by the engine API's StackTraceUtility. Failures here
// never raise and write no log entry (the log is being written): at most a console line.

namespace Scripting
{
// The engine API's post-processing of a raw trace into out; out is left alone when the engine API has
// none. The first call of the process also hands the engine API its project folder.
void PostprocessStackTrace(const char* rawTrace, core::string& out);

// The log's stack-trace handler while scripting runs: fills both traces of a report with the managed
// trace of the calling thread. Nothing for mode bit 0x40000 or a thread the runtime does not know;
// with bit 0x4000 the trace goes without the report's file and line.
void LogStackTraceCallback(const core::string& message, core::string& processedStackTrace,
                           core::string& stackTrace, int errorNumber, core::string& file, int* line, int mode,
                           int instanceID);
} // namespace Scripting
