#pragma once

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Core/Memory/MemoryLabels.h"

// The kit's memory goes to the engine's memory manager, its files through the engine's file layer (so
// packed bundles play too). Both are called on kit threads.
MemLabelIdentifier AudioKitMemoryLabel(unsigned type);
void* AudioKitAlloc(unsigned size, unsigned type);
void* AudioKitRealloc(void* pointer, unsigned size, unsigned type);
void AudioKitFree(void* pointer, unsigned type);

audiokit::Result AudioKitFileOpen(const char* name, int unicode, unsigned* fileSize, void** handle, void** userData);
audiokit::Result AudioKitFileClose(void* handle, void* userData);
audiokit::Result AudioKitFileRead(void* handle, void* buffer, unsigned sizeBytes, unsigned* bytesRead, void* userData);
audiokit::Result AudioKitFileSeek(void* handle, unsigned position, void* userData);
