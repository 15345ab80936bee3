#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"

// Managed exceptions written to the engine log, with the message and stack trace the engine API
// extracts from them.

struct ScriptingExceptionStrings
{
    core::string message;
    core::string processedStackTrace;
    core::string stackTrace; // as the engine API produced it
    int errorNumber = 0;
    core::string file;
    int line = -1;
};

namespace Scripting
{
// The file text of every logged managed exception.
extern const char kExceptionFileText[];

// Asks the engine API's StackTraceUtility for the exception's message and trace. When the engine API
// lacks it the strings stay empty; when it throws, an error is logged and the strings stay empty.
void ExtractExceptionStrings(ScriptingObjectPtr exception, ScriptingExceptionStrings& strings);
// One exception entry (mode 0x20104) under the context instance ID; a prefix goes right before the
// message.
void LogException(ScriptingObjectPtr exception, int32_t contextInstanceID, const char* prefix);
// Runs the object's parameterless constructor; what it throws is logged. Null does nothing.
void RunDefaultConstructorAndLogException(ScriptingObjectPtr object);
} // namespace Scripting
