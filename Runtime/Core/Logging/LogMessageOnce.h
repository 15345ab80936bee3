#pragma once

#include "Runtime/Core/Strings/CoreString.h"

// Logs a (message, mode, instance ID) triple only the first time it is seen, while the runtime is up
// (every time before its initialisation and after its cleanup). Safe from any thread.
void LogMessageOnce(const core::string& message, int mode, int instanceID);
// Forgets every triple seen so far (at the end of a scene load).
void ClearLogMessageOnceSet();
