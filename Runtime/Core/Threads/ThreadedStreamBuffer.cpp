#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Core/Threads/AtomicNode.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Semaphore.h"

#include <atomic>
#include <ctime>

namespace
{
double NowSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

int LoadShared(const int* value)
{
    return __atomic_load_n(value, __ATOMIC_ACQUIRE);
}

void StoreShared(int* value, int newValue)
{
    __atomic_store_n(value, newValue, __ATOMIC_RELEASE);
}

int Clamp(int value, int maximum)
{
    return value < 0 ? 0 : (value > maximum ? maximum : value);
}
} // namespace

ThreadedStreamBuffer::ThreadedStreamBuffer(Mode mode, int size, MemLabelIdentifier label)
{
    SetDefaults();
    Create(mode, size, label);
}

ThreadedStreamBuffer::~ThreadedStreamBuffer()
{
    Destroy();
}

void ThreadedStreamBuffer::SetDefaults()
{
    m_Mode = kModeReadOnly;
    m_OwnedBuffer = nullptr;
    m_Label = 0;
    m_SizeField = 0;
    m_WriteReserve = 0;
    m_GrowStep = kDefaultGrowStep;
    m_SpinCount = kDefaultSpinCount;
    m_WriterSemaphore = nullptr;
    m_ReaderSemaphore = nullptr;
    m_WriterWaiting = 0;
    m_ReaderWaiting = 0;
    m_ReadWaitTime = 0.0;
    m_WriteWaitTime = 0.0;
    m_PublishedReadPosition = 0;
    m_PublishedWritePosition = 0;
    m_Reader = ReaderCursor{0, 0, 0, 0, nullptr};
    m_Writer = WriterCursor{0, 0, 0, 0, nullptr, 0};
}

void ThreadedStreamBuffer::Create(Mode mode, int size, MemLabelIdentifier label)
{
    m_Mode = mode;
    m_Label = label;
    char* buffer = nullptr;
    if (size != 0)
        buffer = static_cast<char*>(AllocateWithLabel(size, 64, label));
    m_OwnedBuffer = buffer;
    m_PublishedReadPosition = 0;
    m_PublishedWritePosition = 0;
    m_Reader = ReaderCursor{0, 0, 0, size, buffer};
    m_Writer = WriterCursor{0, size, 0, size, buffer, 0};
    SetWritableEnd(size);
    if (mode == kModeThreaded)
    {
        m_WriterSemaphore = new Semaphore();
        m_ReaderSemaphore = new Semaphore();
    }
}

void ThreadedStreamBuffer::CreateReadOnly(const void* data, int size)
{
    m_Mode = kModeReadOnly;
    char* buffer = static_cast<char*>(const_cast<void*>(data));
    m_Reader = ReaderCursor{0, size, 0, size, buffer};
    m_Writer = WriterCursor{0, 0, 0, 0, nullptr, 0};
    SetWritableEnd(0);
    m_PublishedReadPosition = 0;
    m_PublishedWritePosition = size;
}

void ThreadedStreamBuffer::ResetPositions()
{
    m_Reader.position = 0;
    m_Reader.readableEnd = 0;
    m_Reader.base = 0;
    m_Writer.position = 0;
    m_Writer.base = 0;
    SetWritableEnd(m_Writer.size);
    m_PublishedReadPosition = 0;
    m_PublishedWritePosition = 0;
}

void ThreadedStreamBuffer::Destroy()
{
    if (m_OwnedBuffer != nullptr || m_Reader.buffer != nullptr)
    {
        if (m_Mode != kModeReadOnly)
            FreeWithLabel(m_OwnedBuffer, m_Label);
        m_Reader = ReaderCursor{0, 0, 0, 0, nullptr};
        m_Writer = WriterCursor{0, 0, 0, 0, nullptr, 0};
    }
    if (m_Mode == kModeThreaded)
    {
        delete m_WriterSemaphore;
        delete m_ReaderSemaphore;
    }
    SetDefaults();
}

// Callers publish with a full barrier before they look: a side raising its flag either sees that
// position or has its flag seen here. Only a raised flag is claimed, so a side that is not waiting costs
// the other no locked operation on the flags' shared line (which streaming would pay every chunk).
void ThreadedStreamBuffer::WakeWriter()
{
    if (__atomic_load_n(&m_WriterWaiting, __ATOMIC_SEQ_CST) == 0)
        return;
    int expected = 1;
    if (__atomic_compare_exchange_n(&m_WriterWaiting, &expected, 0, false, __ATOMIC_SEQ_CST,
                                    __ATOMIC_SEQ_CST))
        m_WriterSemaphore->Signal();
}

void ThreadedStreamBuffer::WakeReader()
{
    if (__atomic_load_n(&m_ReaderWaiting, __ATOMIC_SEQ_CST) == 0)
        return;
    int expected = 1;
    if (__atomic_compare_exchange_n(&m_ReaderWaiting, &expected, 0, false, __ATOMIC_SEQ_CST,
                                    __ATOMIC_SEQ_CST))
        m_ReaderSemaphore->Signal();
}

void ThreadedStreamBuffer::WriteSubmitData()
{
    FullMemoryBarrier();
    StoreShared(&m_PublishedWritePosition, m_Writer.base + m_Writer.position);
    FullMemoryBarrier();
    if (m_Mode == kModeThreaded)
        WakeReader();
}

void ThreadedStreamBuffer::ReadReleaseData()
{
    FullMemoryBarrier();
    StoreShared(&m_PublishedReadPosition, m_Reader.base + m_Reader.position);
    FullMemoryBarrier();
    if (m_Mode == kModeThreaded)
        WakeWriter();
}

// Between the chunks of a streamed block each side publishes with a release store and looks at the
// other's flag without a full barrier: the barrier would wait for a whole chunk of stores to drain, on
// every chunk. A sleeper whose flag this misses in the race window is seen at the next chunk, and the
// block ends with a fenced publish, so no side is left asleep.
void ThreadedStreamBuffer::PublishStreamedWrite()
{
    StoreShared(&m_PublishedWritePosition, m_Writer.base + m_Writer.position);
    if (m_Mode == kModeThreaded && __atomic_load_n(&m_ReaderWaiting, __ATOMIC_RELAXED) != 0)
        WakeReader();
}

void ThreadedStreamBuffer::PublishStreamedRead()
{
    StoreShared(&m_PublishedReadPosition, m_Reader.base + m_Reader.position);
    if (m_Mode == kModeThreaded && __atomic_load_n(&m_WriterWaiting, __ATOMIC_RELAXED) != 0)
        WakeWriter();
}

int ThreadedStreamBuffer::GetPublishedReadPosition() const
{
    return LoadShared(&m_PublishedReadPosition);
}

// The writer may run at most one full ring ahead of what the reader has released. Positions are
// compared by difference so that the 32-bit stream positions may wrap. The released position this
// check used goes to seenReleased: a side about to block compares against exactly that value.
int ThreadedStreamBuffer::ComputeWritableEnd(int& seenReleased)
{
    const int released = LoadShared(&m_PublishedReadPosition);
    seenReleased = released;
    const int writable = Clamp(static_cast<int>(static_cast<unsigned>(released) + m_Reader.size -
                                                static_cast<unsigned>(m_Writer.base)),
                               m_Writer.size);
    SetWritableEnd(writable);
    return writable;
}

int ThreadedStreamBuffer::ComputeReadableEnd(int& seenPublished)
{
    const int published = LoadShared(&m_PublishedWritePosition);
    seenPublished = published;
    const int readable =
        Clamp(static_cast<int>(static_cast<unsigned>(published) - static_cast<unsigned>(m_Reader.base)),
              m_Reader.size);
    m_Reader.readableEnd = readable;
    return readable;
}

void ThreadedStreamBuffer::HandleWriteOverflow(int& start, int& end)
{
    if (m_Mode == kModeGrowable)
    {
        const int grown = m_Writer.size + m_GrowStep;
        const int newSize = end > grown ? end : grown;
        char* buffer = static_cast<char*>(ReallocateWithLabel(m_OwnedBuffer, newSize, 64, m_Label));
        m_OwnedBuffer = buffer;
        m_Writer.size = m_Reader.size = newSize;
        m_Writer.buffer = m_Reader.buffer = buffer;
        SetWritableEnd(newSize);
        return;
    }
    if (m_Mode != kModeThreaded)
    {
        HandleCustomWriteOverflow(start, end);
        return;
    }

    if (end > m_Writer.size)
    {
        end -= start;
        start = 0;
        m_Writer.position = 0;
        m_Writer.base += m_Writer.size;
    }
    int seen;
    if (end <= ComputeWritableEnd(seen))
        return;
    // The reader may be waiting for exactly what fills the ring: hand it over before waiting for room,
    // or a run of writes longer than the ring without a submit would wait forever.
    WriteSubmitData();
    for (int i = 0; i < m_SpinCount; ++i)
    {
        if (end <= ComputeWritableEnd(seen))
            return;
    }
    do
    {
        __atomic_add_fetch(&m_WriterWaiting, 1, __ATOMIC_SEQ_CST);
        FullMemoryBarrier();
        // A release racing with the decision to block either moved the position past the one the
        // last check saw, or finds our flag raised and signals. Re-reading the position before
        // raising the flag would hide a release that landed in between.
        if (LoadShared(&m_PublishedReadPosition) != seen)
            WakeWriter();
        WakeReader();
        const double before = NowSeconds();
        m_WriterSemaphore->WaitForSignal();
        m_WriteWaitTime += NowSeconds() - before;
    } while (end > ComputeWritableEnd(seen));
}

bool ThreadedStreamBuffer::HandleReadOverflow(int& start, int& end)
{
    if (m_Mode == kModeReadOnly)
    {
        // A finished recording has no writer to wait for, and wrapping would read it again.
        int published;
        if (end <= ComputeReadableEnd(published))
            return true;
        LogReport(kLogModeError, 0, "Read past the end of a read-only ThreadedStreamBuffer");
        return false;
    }
    if (m_Mode == kModeGrowable)
    {
        // Written first and read afterwards: everything written is readable.
        m_Reader.readableEnd = m_Writer.position;
        if (end <= m_Reader.readableEnd)
            return true;
        LogReport(kLogModeError, 0, "Read past the end of a recorded ThreadedStreamBuffer");
        return false;
    }

    if (end > m_Reader.size)
    {
        end -= start;
        start = 0;
        m_Reader.position = 0;
        m_Reader.base += m_Reader.size;
    }
    WaitForReadableEnd(end);
    return true;
}

void ThreadedStreamBuffer::WaitForReadableEnd(int end)
{
    int seen;
    if (end <= ComputeReadableEnd(seen))
        return;
    for (int i = 0; i < m_SpinCount; ++i)
    {
        if (end <= ComputeReadableEnd(seen))
            return;
    }
    do
    {
        __atomic_add_fetch(&m_ReaderWaiting, 1, __ATOMIC_SEQ_CST);
        FullMemoryBarrier();
        if (LoadShared(&m_PublishedWritePosition) != seen)
            WakeReader();
        WakeWriter();
        const double before = NowSeconds();
        m_ReaderSemaphore->WaitForSignal();
        m_ReadWaitTime += NowSeconds() - before;
    } while (end > ComputeReadableEnd(seen));
}

void ThreadedStreamBuffer::WriteStreamingData(const void* data, int size, int alignment, int chunkSize)
{
    WriteValueType<int>(size);
    const char* source = static_cast<const char*>(data);
    for (int offset = 0; offset < size; offset += chunkSize)
    {
        const int n = size - offset < chunkSize ? size - offset : chunkSize;
        void* slot = GetWriteDataPointer(n, alignment);
        std::memcpy(slot, source + offset, n);
        WriteValueType<int>(kStreamingMarker);
        PublishStreamedWrite();
    }
    WriteSubmitData();
}

void ThreadedStreamBuffer::ReadStreamingData(void* destination, int size, int alignment, int chunkSize)
{
    ReadValueType<int>();
    char* target = static_cast<char*>(destination);
    for (int offset = 0; offset < size; offset += chunkSize)
    {
        const int n = size - offset < chunkSize ? size - offset : chunkSize;
        if (m_Mode == kModeThreaded)
            WaitForStreamedChunks(size - offset, alignment, chunkSize);
        const void* slot = GetReadDataPointer(n, alignment);
        if (slot == nullptr)
            return;
        if (target != nullptr)
            std::memcpy(target + offset, slot, n);
        ReadValueType<int>();
        if (size - offset > chunkSize)
            PublishStreamedRead();
        else
            ReadReleaseData();
    }
}

// A reader that has caught up with the writer would otherwise take the block one chunk at a time,
// reading the writer's published position right after each publish: the line holding it then moves
// between the two cores on every chunk, and the writer stalls on each of its stores. So a reader that
// runs dry waits until several chunks are out and then takes them without looking at the writer's
// position again. The wait never asks for more than the rest of the block (the writer publishes all of
// it without waiting for anything else), nor for more than half the ring beyond what this reader has
// handed back, so the writer always has room for what is awaited.
void ThreadedStreamBuffer::WaitForStreamedChunks(int bytesLeft, int alignment, int chunkSize)
{
    const int n = bytesLeft < chunkSize ? bytesLeft : chunkSize;
    const int chunkEnd = AlignPosition(m_Reader.position, alignment) + RoundSize(n, alignment) + 4;
    // Already there, or at the start of the next lap, which the plain read handles.
    if (chunkEnd <= m_Reader.readableEnd || chunkEnd > m_Reader.size)
        return;
    const int unit = alignment > 4 ? alignment : 4;
    const int chunkStride = RoundSize(chunkSize, alignment) + unit;
    const int chunksLeft = (bytesLeft + chunkSize - 1) / chunkSize;
    // At least what the awaited chunks and their markers take, however the writer pads them.
    int wanted = chunksLeft <= kStreamingLookAheadChunks
                     ? (chunksLeft - 1) * chunkStride +
                           RoundSize(bytesLeft - (chunksLeft - 1) * chunkSize, alignment) + 4
                     : kStreamingLookAheadChunks * chunkStride;
    const int unreleased = static_cast<int>(static_cast<unsigned>(m_Reader.base + m_Reader.position) -
                                            static_cast<unsigned>(LoadShared(&m_PublishedReadPosition)));
    const int room = m_Reader.size / 2 - unreleased;
    if (wanted > room)
        wanted = room;
    int end = m_Reader.position + wanted;
    if (end > m_Reader.size)
        end = m_Reader.size;
    if (end > m_Reader.readableEnd)
        WaitForReadableEnd(end);
}
