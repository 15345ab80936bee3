#pragma once

#include "Runtime/Core/Strings/CoreString.h"

namespace System
{
class Object;
}

namespace brenic
{
struct MethodRecord;
}

// Managed stack traces: the return addresses a raise captured, named through the symbol map the build
// writes beside each program ("<program>.symbols", from nm -C). No file or line.

namespace brenic
{
// Stores the calling thread's frames in the exception, unless it has them from an earlier raise.
void CaptureStackTrace(System::Object* exception);
// One line per frame, "  at <function>\n"; frames the map does not know read "  at <unknown>".
core::string GetStackTrace(System::Object* exception);

// The calling thread's return addresses, innermost first; returns how many were written.
int CaptureReturnAddresses(void** addresses, int maxAddresses);
// The described method whose code holds the return address (the call before it), found through the
// symbol map; null for code of no described method or without a map.
const MethodRecord* FindMethodAt(void* returnAddress);
} // namespace brenic
