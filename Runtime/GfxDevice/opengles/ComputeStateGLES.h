#pragma once

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <map>

class BufferGLES;
class DataBufferGLES;

// What the device tracks of a compute buffer: GPU writes for barriers, where its hidden counter lives
// while bound, and the texture view made when a kernel reads or writes it as a texture buffer.
struct ComputeBufferRecordGLES
{
    BufferGLES* buffer = nullptr;
    uint64_t writeSerial = 0;
    int32_t counterBinding = -1;
    int32_t counterOffset = 0;
    // The slot of the shared counter buffer this buffer's counter sits in (-1: its own counter buffer).
    int32_t counterSlot = -1;
    uint64_t counterSerial = 0;
    TextureID bufferView = 0;
};

enum
{
    kCounterSlotCountGLES = 256,
    kMaxRandomWriteTargetsGLES = 8,
};

struct RandomWriteTargetGLES
{
    TextureID texture = 0;
    ComputeBufferID buffer = 0;
};

// A compute program handle points at one of these.
struct ComputeProgramGLES
{
    uint32_t name;
};

// The device's compute bookkeeping: buffers and constant buffers by id, the shared atomic-counter
// buffer with the owner of each slot, and the random-write targets of draws.
struct ComputeStateGLES
{
    template <typename T>
    using IdMap = std::map<uint32_t, T, std::less<uint32_t>,
                           stl_allocator<std::pair<const uint32_t, T>, kMemGfxDevice>>;

    ComputeBufferRecordGLES* FindBuffer(ComputeBufferID id) const
    {
        auto it = buffers.find(id);
        return it != buffers.end() ? it->second : nullptr;
    }

    IdMap<ComputeBufferRecordGLES*> buffers;
    IdMap<DataBufferGLES*> constantBuffers;
    DataBufferGLES* counterBuffer = nullptr;
    ComputeBufferRecordGLES* counterOwners[kCounterSlotCountGLES] = {};
    RandomWriteTargetGLES randomWrite[kMaxRandomWriteTargetsGLES];
    int highestRandomWrite = -1;
};
