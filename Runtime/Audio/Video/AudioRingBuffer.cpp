/*
 * Passes interleaved float frames from one writer to one reader through a byte buffer whose size
 * is a power of two. Write position minus read position is the number of bytes in use, and it
 * stays right when the 32-bit counters wrap. Read and Write each let Plan work out up to two
 * copies, do them, and only then move their own position, which hands the bytes to the other side.
 * Allocate and Free change plain fields, so neither may run while a Read or Write is under way.
 */
#include "Runtime/Audio/Video/AudioRingBuffer.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <algorithm>
#include <cstring>

namespace
{
// One side's move: up to two copies, the second from the start of the storage. The bytes before the
// storage end that hold no whole frame are skipped, never bytes that the first copy did not reach
// for want of data (or room): skipping those would shift every later frame.
struct Step
{
    uint32_t copied;
    uint32_t advance;
};

// With 24-byte frames, capacity 64 and offset 48, only 16 bytes remain before the end: nothing is
// copied and 16 are skipped. At offset 0 with 40 usable bytes, one frame is copied and the advance
// is 24, because the limit was the data and not the end. Both sides must pass the same frame size,
// or they would skip different bytes.
Step Plan(uint32_t capacity, uint32_t offset, uint32_t usable, uint32_t requested, uint32_t frameBytes)
{
    const uint32_t toEnd = capacity - offset;
    const uint32_t c = std::min(std::min(toEnd, usable), requested);
    const uint32_t m = c - c % frameBytes;
    return {m, c == toEnd && m != c ? c : m};
}
} // namespace

AudioRingBuffer::~AudioRingBuffer()
{
    Free();
}

uint32_t AudioRingBuffer::CapacityFor(int channels, int sampleRate)
{
    // Worked out in 64 bits so that large inputs cannot overflow. Two channels at 48000 give
    // 768000, hence a capacity of 524288, about 1.37 seconds. Zero or negative arguments count as
    // 1.
    const uint64_t bytes =
        static_cast<uint64_t>(std::max(channels, 1)) * static_cast<uint64_t>(std::max(sampleRate, 1)) * 8;
    uint64_t capacity = 1;
    while (capacity * 2 < bytes && capacity < (1ull << 31))
        capacity *= 2;
    return static_cast<uint32_t>(capacity);
}

bool AudioRingBuffer::Allocate(uint32_t capacityBytes, MemLabelIdentifier label)
{
    Free();
    // Offset masks with capacity - 1, which only works for a power of two: 8 & 7 is 0 and passes,
    // 6 & 5 is 4 and is refused. The old storage is gone by now even when the new size is refused.
    if (capacityBytes == 0 || (capacityBytes & (capacityBytes - 1)) != 0)
        return false;
    m_Data = static_cast<uint8_t*>(
        AllocateWithLabel(capacityBytes, 16, label, kAllocateOptionsNone, __FILE__, __LINE__));
    if (m_Data == nullptr)
        return false;
    m_Owned = true;
    m_Label = label;
    m_Capacity = capacityBytes;
    m_ReadPosition.store(0);
    m_WritePosition.store(0);
    return true;
}

void AudioRingBuffer::Free()
{
    if (m_Owned && m_Data != nullptr)
        FreeWithLabel(m_Data, m_Label);
    m_Data = nullptr;
    m_Owned = false;
    m_Capacity = 0;
}

uint32_t AudioRingBuffer::Read(float* destination, uint32_t samplesWanted, uint32_t frameSize)
{
    if (m_Data == nullptr || frameSize == 0)
        return 0;
    const uint32_t frameBytes = frameSize * 4;
    const uint32_t requested = samplesWanted * 4;
    uint32_t position = m_ReadPosition.load(std::memory_order_relaxed);
    // The acquire pairs with the writer's fetch_add, so the bytes counted here are visible before
    // they are copied. Unsigned subtraction survives the wrap: write 16 minus read 0xFFFFFFF0 is
    // 32.
    const uint32_t available = m_WritePosition.load(std::memory_order_acquire) - position;
    uint8_t* out = reinterpret_cast<uint8_t*>(destination);

    const Step first = Plan(m_Capacity, Offset(position), available, requested, frameBytes);
    std::memcpy(out, m_Data + Offset(position), first.copied);
    uint32_t total = first.copied;
    uint32_t moved = first.advance;
    // A short first copy means either the storage end or a lack of data. In the second case the
    // new plan finds less than a frame and copies nothing.
    if (first.copied != requested)
    {
        const Step second = Plan(m_Capacity, Offset(position + moved), available - moved,
                                 requested - first.copied, frameBytes);
        std::memcpy(out + first.copied, m_Data + Offset(position + moved), second.copied);
        total += second.copied;
        moved += second.advance;
    }
    // Moving the position earlier would let the writer overwrite bytes still being copied out.
    // Skipped bytes count in the move but not in the returned samples.
    m_ReadPosition.fetch_add(moved, std::memory_order_seq_cst);
    return total / 4;
}

uint32_t AudioRingBuffer::Write(const float* source, uint32_t samplesOffered, uint32_t frameSize)
{
    if (m_Data == nullptr || frameSize == 0)
        return 0;
    const uint32_t frameBytes = frameSize * 4;
    const uint32_t offered = samplesOffered * 4;
    const uint32_t position = m_WritePosition.load(std::memory_order_relaxed);
    // Capacity less the bytes in use: with 524288, write at 600000 and read at 200000, 124288 are
    // free. The acquire makes sure the reader has finished with the space it gave back.
    const uint32_t room = m_Capacity - (position - m_ReadPosition.load(std::memory_order_acquire));
    const uint8_t* in = reinterpret_cast<const uint8_t*>(source);

    const Step first = Plan(m_Capacity, Offset(position), room, offered, frameBytes);
    std::memcpy(m_Data + Offset(position), in, first.copied);
    uint32_t total = first.copied;
    uint32_t moved = first.advance;
    if (first.copied != offered)
    {
        const Step second =
            Plan(m_Capacity, Offset(position + moved), room - moved, offered - first.copied, frameBytes);
        std::memcpy(m_Data + Offset(position + moved), in + first.copied, second.copied);
        total += second.copied;
        moved += second.advance;
    }
    // Published after the copies, so the reader never sees a position that covers bytes not yet
    // written.
    m_WritePosition.fetch_add(moved, std::memory_order_seq_cst);
    return total / 4;
}
