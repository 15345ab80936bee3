#pragma once

namespace System
{
class Object;
}

namespace brenic
{
// The collector queues the object once it finds it unreachable; DrainFinalizers (Runtime.h) runs it.
void RegisterForFinalization(System::Object* object);

// A class whose statics keep objects with native parts for the program's life registers a function that
// lets go of them (from its Cctor; registering the same function again does nothing). Scripting's
// shutdown calls ReleaseStaticRoots before its last collection, so those objects are finalised too.
void RegisterStaticRootRelease(void (*release)());
void ReleaseStaticRoots();
} // namespace brenic
