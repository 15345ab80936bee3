#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>

// The process-wide map from texture id to the real device's record of the API texture. The main and
// render threads both look ids up, so a reader/writer spin lock guards it; a holder keeps it for one map
// operation only.
namespace TextureIdMap
{
void Create();
void Destroy();
bool IsCreated();

// Replaces the record of an id already present. The map's two marker ids, 0xFFFFFFFF and 0xFFFFFFFE,
// are refused with an error; false then, and when the map does not exist.
bool Register(TextureID id, intptr_t record);
// True when an element was removed.
bool Unregister(TextureID id);
// 0 when the id is not registered.
intptr_t Query(TextureID id);
// Empties the map, handing each record to release first (a device freeing the records it made).
void UnregisterAll(void (*release)(intptr_t record));

size_t GetElementCount();
size_t GetBucketCount();

// The lock on its own, for code that must hold it across a look-up and its use.
void LockRead();
void UnlockRead();
void LockWrite();
void UnlockWrite();
} // namespace TextureIdMap
