#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class Semaphore;

// Carries a stream of values from one writing thread to one reading thread through a ring, without
// locks on the fast path: each side keeps a private cursor and publishes how far it has got. A side
// that finds no room or no data spins, then blocks until the other side publishes. The same class is
// also a growable single-threaded recording buffer and a read-only view over a finished recording.
//
// Both sides request the same sequence of value sizes (rounded up to 4 bytes); a value never straddles
// the end of the ring, both sides skip to the start instead.
class ThreadedStreamBuffer
{
public:
    enum Mode : int
    {
        kModeThreaded = 0,
        kModeReadOnly = 1,
        kModeGrowable = 2,
    };

    static constexpr int kDefaultGrowStep = 8192;
    static constexpr int kDefaultSpinCount = 10000;
    static constexpr int kStreamingMarker = 1234;
    // How many chunks of a streamed block a reader that caught up lets the writer publish before it
    // goes on.
    static constexpr int kStreamingLookAheadChunks = 16;

    ThreadedStreamBuffer() { SetDefaults(); }
    ThreadedStreamBuffer(Mode mode, int size, MemLabelIdentifier label);
    virtual ~ThreadedStreamBuffer();

    ThreadedStreamBuffer(const ThreadedStreamBuffer&) = delete;
    ThreadedStreamBuffer& operator=(const ThreadedStreamBuffer&) = delete;

    void Create(Mode mode, int size, MemLabelIdentifier label);
    // Views caller-owned data, which can then be read without waiting.
    void CreateReadOnly(const void* data, int size);
    // Rewinds both sides and keeps the buffer; only while no thread uses the stream.
    void ResetPositions();
    void Destroy();

    // Writer side.
    template <typename T>
    void WriteValueType(const T& value)
    {
        void* slot = GetWriteDataPointer(sizeof(T), alignof(T) > 4 ? static_cast<int>(alignof(T)) : 4);
        std::memcpy(slot, &value, sizeof(T));
    }
    // Room for size bytes (rounded up to 4) at the given power-of-two alignment.
    void* GetWriteDataPointer(int size, int alignment)
    {
        int start = AlignPosition(m_Writer.position, alignment);
        int end = start + RoundSize(size, alignment);
        if (end > m_Writer.limit)
            HandleWriteOverflow(start, end);
        m_Writer.position = end;
        return m_Writer.buffer + start;
    }
    // Whether size bytes (rounded up to 4) at 4-byte alignment fit at once, without waiting, growing or
    // wrapping. Then TakeWriteRoom takes them: a writer fills several 4-byte values with one check where
    // they land exactly where GetWriteDataPointer would put them one by one.
    bool HasWriteRoom(int size) const { return m_Writer.position + RoundSize(size, 4) <= m_Writer.limit; }
    void* TakeWriteRoom(int size)
    {
        void* slot = m_Writer.buffer + m_Writer.position;
        m_Writer.position += RoundSize(size, 4);
        return slot;
    }
    void WriteData(const void* data, int size) { std::memcpy(GetWriteDataPointer(size, 4), data, size); }
    // Publishes what was written so far and wakes the reader.
    void WriteSubmitData();
    void WriteStreamingData(const void* data, int size, int alignment, int chunkSize);

    // Reader side. Reading past the end of a read-only stream reports and gives zeroes or null.
    template <typename T>
    T ReadValueType()
    {
        T value{};
        const void* slot = GetReadDataPointer(sizeof(T), alignof(T) > 4 ? static_cast<int>(alignof(T)) : 4);
        if (slot != nullptr)
            std::memcpy(&value, slot, sizeof(T));
        return value;
    }
    const void* GetReadDataPointer(int size, int alignment)
    {
        int start = AlignPosition(m_Reader.position, alignment);
        int end = start + RoundSize(size, alignment);
        if (end > m_Reader.readableEnd && !HandleReadOverflow(start, end))
            return nullptr;
        m_Reader.position = end;
        return m_Reader.buffer + start;
    }
    bool ReadData(void* data, int size)
    {
        const void* slot = GetReadDataPointer(size, 4);
        if (slot == nullptr)
        {
            std::memset(data, 0, size);
            return false;
        }
        std::memcpy(data, slot, size);
        return true;
    }
    // Publishes how far the reader has got and wakes the writer.
    void ReadReleaseData();
    // Wakes a reader that sleeps waiting for data, publishing nothing: it looks again and sleeps on.
    void WakeReader();
    // A null destination skips the data.
    void ReadStreamingData(void* destination, int size, int alignment, int chunkSize);

    Mode GetMode() const { return m_Mode; }
    char* GetReadBuffer() const { return m_Reader.buffer; }
    // The bytes recorded in a growable stream; otherwise the size field.
    int GetCurrentSize() const { return m_Mode == kModeGrowable ? m_Writer.position : m_SizeField; }
    int GetHalfSizeField() const { return m_SizeField / 2; }
    void SetSizeField(int size) { m_SizeField = size; }
    int GetBufferSize() const { return m_Writer.size; }
    int GetWritePosition() const { return m_Writer.position; }
    int GetReadPosition() const { return m_Reader.position; }
    // The stream position the reader last handed back to the writer.
    int GetPublishedReadPosition() const;
    void SetWriteReserve(int bytes)
    {
        m_WriteReserve = bytes;
        SetWritableEnd(m_Writer.writableEnd);
    }
    void SetGrowStep(int bytes) { m_GrowStep = bytes; }
    void SetSpinCount(int count) { m_SpinCount = count; }

    // Seconds each side has spent blocked; the owner reads and resets them.
    double GetReadWaitTime() const { return m_ReadWaitTime; }
    double GetWriteWaitTime() const { return m_WriteWaitTime; }
    void ResetReadWaitTime() { m_ReadWaitTime = 0.0; }
    void ResetWriteWaitTime() { m_WriteWaitTime = 0.0; }

protected:
    virtual void SetDefaults();
    // For a custom mode of a derived stream; no mode of this class calls it.
    virtual void HandleCustomWriteOverflow(int& start, int& end)
    {
        (void)start;
        (void)end;
    }

private:
    struct alignas(64) WriterCursor
    {
        int position;
        int writableEnd;
        int base;
        int size;
        char* buffer;
        // The writable end less the write reserve, so that the inline room check is one compare.
        int limit;
    };
    struct alignas(64) ReaderCursor
    {
        int position;
        int readableEnd;
        int base;
        int size;
        char* buffer;
    };

    static int AlignPosition(int position, int alignment)
    {
        return alignment > 4 ? (position + alignment - 1) & ~(alignment - 1) : position;
    }
    static int RoundSize(int size, int alignment)
    {
        const int unit = alignment > 4 ? alignment : 4;
        return (size + unit - 1) & ~(unit - 1);
    }

    void SetWritableEnd(int end)
    {
        m_Writer.writableEnd = end;
        m_Writer.limit = end - m_WriteReserve;
    }
    void HandleWriteOverflow(int& start, int& end);
    bool HandleReadOverflow(int& start, int& end);
    // Ring mode: spins, then blocks, until the readable end reaches end (at most the ring's size).
    void WaitForReadableEnd(int end);
    void WaitForStreamedChunks(int bytesLeft, int alignment, int chunkSize);
    int ComputeWritableEnd(int& seenReleased);
    int ComputeReadableEnd(int& seenPublished);
    void WakeWriter();
    void PublishStreamedWrite();
    void PublishStreamedRead();

    Mode m_Mode;
    char* m_OwnedBuffer;
    MemLabelIdentifier m_Label;
    int m_SizeField;
    int m_WriteReserve;
    int m_GrowStep;
    int m_SpinCount;
    Semaphore* m_WriterSemaphore;
    Semaphore* m_ReaderSemaphore;
    int m_WriterWaiting;
    int m_ReaderWaiting;
    double m_ReadWaitTime;
    double m_WriteWaitTime;
    alignas(64) int m_PublishedReadPosition;
    alignas(64) int m_PublishedWritePosition;
    ReaderCursor m_Reader;
    WriterCursor m_Writer;
};
