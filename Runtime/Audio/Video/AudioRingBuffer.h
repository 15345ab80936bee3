#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"

#include <atomic>
#include <cstdint>

// Interleaved float samples passed from one writer thread to one reader thread without locks. Positions
// are byte counters that only grow; each side moves only its own. Reads and writes take whole frames:
// the bytes of a frame that the storage end would split are skipped by both sides alike.
class AudioRingBuffer
{
public:
    AudioRingBuffer() = default;
    ~AudioRingBuffer();
    AudioRingBuffer(const AudioRingBuffer&) = delete;
    AudioRingBuffer& operator=(const AudioRingBuffer&) = delete;

    // The largest power of two strictly below channels × sampleRate × 8 bytes: one to two seconds.
    static uint32_t CapacityFor(int channels, int sampleRate);

    // Owned, 16-byte aligned storage of the capacity (a power of two); false when it cannot be had.
    bool Allocate(uint32_t capacityBytes, MemLabelIdentifier label);
    void Free();

    // Samples read into the destination (whole frames of frameSize samples, at most the count wanted).
    uint32_t Read(float* destination, uint32_t samplesWanted, uint32_t frameSize);
    // Samples taken from the source; what does not fit is dropped.
    uint32_t Write(const float* source, uint32_t samplesOffered, uint32_t frameSize);

    uint32_t GetCapacity() const { return m_Capacity; }
    uint32_t GetReadPosition() const { return m_ReadPosition.load(std::memory_order_acquire); }
    uint32_t GetWritePosition() const { return m_WritePosition.load(std::memory_order_acquire); }

private:
    uint32_t Offset(uint32_t position) const { return position & (m_Capacity - 1); }

    uint8_t* m_Data = nullptr;
    bool m_Owned = false;
    MemLabelIdentifier m_Label = kMemAudio;
    uint32_t m_Capacity = 0;
    std::atomic<uint32_t> m_ReadPosition{0};
    std::atomic<uint32_t> m_WritePosition{0};
};
