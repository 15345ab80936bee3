#pragma once

#include "Runtime/Core/Strings/CoreString.h"

namespace System
{
class Object;
}

// Managed stack traces: the return addresses a raise captured, named through the symbol map the build
// writes beside each program ("<program>.symbols", from nm -C). No file or line.

namespace brenic
{
// Stores the calling thread's frames in the exception, unless it has them from an earlier raise.
void CaptureStackTrace(System::Object* exception);
// One line per frame, "  at <function>\n"; frames the map does not know read "  at <unknown>".
core::string GetStackTrace(System::Object* exception);
} // namespace brenic
