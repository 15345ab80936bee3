#pragma once

#include "Platform/Brenic/ObjectModel.h"

#include <cstddef>
#include <cstdint>

// The Brenic runtime: start-up, the collected heap, objects, strings, arrays and boxes.

namespace brenic
{
// Starts the collector and registers every class record linked into the program. Call once on the
// main thread, which stays attached. Returns false when the collector cannot start.
bool Initialize();
bool IsInitialized();

// Full collection of the managed heap.
void Collect();

// Runs the finalisers of objects the collector found unreachable since the last drain, on the calling
// (main) thread; under GC-stress mode it collects first. The player loop calls it at the end of every
// frame and once at shutdown; finalisers run nowhere else.
void DrainFinalizers();

// PLIMO_GC_STRESS=N: every N-th managed allocation collects first (0: off). Read by Initialize;
// tests may set it directly.
int GetGCStressInterval();
void SetGCStressInterval(int interval);

// A zero-filled instance of the class, its dispatch pointers set; no constructor runs and the class is
// not initialised. Raises OutOfMemoryException.
System::Object* AllocateObject(ClassRecord* klass);
// Initialises the class (its Cctor, once), then AllocateObject. Raises what the class initialisation raised.
System::Object* NewObject(ClassRecord* klass);
// A new object of a described class with its Ctor() run.
template <typename T>
Ref<T> New();

// A box holding a copy of the value (payload at 16).
System::Object* BoxValue(ClassRecord* klass, const void* value);

System::String* NewString(const char* utf8);
System::String* NewString(const char* utf8, size_t byteCount);
System::String* NewStringUTF16(const uint16_t* units, int32_t unitCount);
// A string of that many zero code units, for the caller to fill before anyone else sees it.
System::String* AllocateString(int32_t unitCount);
// Raises OverflowException for a negative length.
System::Array* NewArray(ClassRecord* elementClass, int32_t length);
template <typename E>
Ref<Array<E>> NewArrayOf(int32_t length)
{
    ClassOf<Array<E>>(); // makes the arrays of E as Array<E>
    return Ref<Array<E>>::FromObject(NewArray(ClassOf<E>(), length));
}

// The image of the class library.
const ImageRecord* GetCorlibImage();
} // namespace brenic

#include "Platform/Brenic/RuntimeInline.h"
