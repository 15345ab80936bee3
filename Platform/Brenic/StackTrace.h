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

// Managed stack traces: the frames a raise captured, named through the symbol map the build writes
// beside each program ("<program>.symbols", from nm -C), joined with the records of the methods the
// invoker entered, so that an optimised build names the same described methods. No file or line.

namespace brenic
{
struct ManagedFrame
{
    void* returnAddress;        // null for a method only its invoke record names
    const MethodRecord* method; // the described method, null for other code
};

// The calling thread's frames, innermost first; returns how many were written.
int CaptureManagedFrames(ManagedFrame* frames, int maxFrames);
// The frames stored in the exception by its first raise; returns how many were written.
int CopyCapturedFrames(System::Object* exception, ManagedFrame* frames, int maxFrames);

// Stores the calling thread's frames in the exception, unless it has them from an earlier raise.
void CaptureStackTrace(System::Object* exception);
// One line per frame, "  at <function>\n"; frames the map does not know read "  at <unknown>".
core::string GetStackTrace(System::Object* exception);

// The described method whose code holds the return address (the call before it), found through the
// symbol map (a clone of a method's code counts as the method); null for code of no described method
// or without a map.
const MethodRecord* FindMethodAt(void* returnAddress);
} // namespace brenic
