#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/Threaded/GfxCommands.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Every streamed block goes through the ring in pieces this size, so that any block fits.
enum
{
    kGfxStreamChunkSize = 4096,
    kGfxStreamAlignment = 4,
};

// The one test writer and reader share for whether a data block is streamed: outside display lists,
// every block above the stream's threshold (which nothing sets, so every non-empty one).
inline bool IsGfxDataStreamed(const ThreadedStreamBuffer& stream, size_t size, bool inDisplayList)
{
    return !inDisplayList && size > static_cast<size_t>(stream.GetHalfSizeField());
}

// Writes the units of commands: values at 4-byte alignment, pointers and 64-bit values at 8, and data
// blocks under the transport rule. A recording writer fills a display list, where nothing is streamed.
class GfxCommandWriter
{
public:
    GfxCommandWriter(ThreadedStreamBuffer& stream, bool recording) : m_Stream(&stream), m_Recording(recording)
    {
    }

    ThreadedStreamBuffer& GetStream() { return *m_Stream; }
    bool IsRecording() const { return m_Recording; }

    void Command(GfxCommand id) { U32(id); }
    // A command and one value of 4-byte alignment, with one room check when both fit before the ring's
    // end; otherwise written one after the other, so the bytes are those the reader reads either way.
    template <typename T>
    void CommandWith(GfxCommand id, const T& value)
    {
        static_assert(alignof(T) <= 4, "values of wider alignment are padded after the id");
        constexpr int bytes = 4 + static_cast<int>(sizeof(T));
        if (!m_Stream->HasWriteRoom(bytes))
        {
            Command(id);
            m_Stream->WriteValueType<T>(value);
            return;
        }
        uint8_t* slot = static_cast<uint8_t*>(m_Stream->TakeWriteRoom(bytes));
        const uint32_t command = id;
        std::memcpy(slot, &command, 4);
        std::memcpy(slot + 4, &value, sizeof(T));
    }
    void U32(uint32_t value) { m_Stream->WriteValueType<uint32_t>(value); }
    void I32(int32_t value) { m_Stream->WriteValueType<int32_t>(value); }
    void F32(float value) { m_Stream->WriteValueType<float>(value); }
    void Bool(bool value) { U32(value ? 1u : 0u); }
    // A byte in a 4-byte unit whose other bytes are left as they are.
    void B8(uint8_t value) { *static_cast<uint8_t*>(m_Stream->GetWriteDataPointer(1, 4)) = value; }
    void U64(uint64_t value) { m_Stream->WriteValueType<uint64_t>(value); }
    void Ptr(const void* value) { m_Stream->WriteValueType<const void*>(value); }
    template <typename T>
    void Record(const T& value)
    {
        m_Stream->WriteValueType<T>(value);
    }
    // Raw bytes padded to 4.
    void Blob(const void* data, size_t size);
    // A data block: by pointer when asked, streamed, or inline.
    void Data(const void* data, size_t size, bool byPointer);
    // A block that is streamed whatever its size, except in a display list, where it is inline.
    void Streamed(const void* data, size_t size);
    // Makes everything written visible to the reader.
    void Submit() { m_Stream->WriteSubmitData(); }

private:
    void Inline(const void* data, size_t size);

    ThreadedStreamBuffer* m_Stream;
    bool m_Recording;
};

// Reads the units GfxCommandWriter writes, by the same rules. Streamed blocks land in the caller's
// temporary bytes; inline blocks are read in place.
class GfxCommandReader
{
public:
    GfxCommandReader(ThreadedStreamBuffer& stream, dynamic_array<uint8_t>& temporary, bool inDisplayList)
        : m_Stream(&stream), m_Temporary(&temporary), m_InDisplayList(inDisplayList)
    {
    }

    ThreadedStreamBuffer& GetStream() { return *m_Stream; }

    uint32_t U32() { return m_Stream->ReadValueType<uint32_t>(); }
    int32_t I32() { return m_Stream->ReadValueType<int32_t>(); }
    float F32() { return m_Stream->ReadValueType<float>(); }
    bool Bool() { return U32() != 0; }
    uint8_t B8()
    {
        const void* slot = m_Stream->GetReadDataPointer(1, 4);
        return slot != nullptr ? *static_cast<const uint8_t*>(slot) : 0;
    }
    uint64_t U64() { return m_Stream->ReadValueType<uint64_t>(); }
    template <typename T>
    T* Ptr()
    {
        return static_cast<T*>(const_cast<void*>(m_Stream->ReadValueType<const void*>()));
    }
    template <typename T>
    T Record()
    {
        return m_Stream->ReadValueType<T>();
    }
    // Points at a record in the stream itself, valid until the read position is next published.
    template <typename T>
    const T* RecordInPlace()
    {
        return static_cast<const T*>(
            m_Stream->GetReadDataPointer(sizeof(T), alignof(T) > 4 ? static_cast<int>(alignof(T)) : 4));
    }
    const uint8_t* Blob(size_t size)
    {
        return static_cast<const uint8_t*>(m_Stream->GetReadDataPointer(static_cast<int>(size), 4));
    }
    const uint8_t* Data(size_t size, bool byPointer);
    const uint8_t* Streamed(size_t size);
    // A streamed block received straight into the destination; a null destination drops the bytes.
    void StreamedInto(void* destination, size_t size);
    void Release() { m_Stream->ReadReleaseData(); }
    // Leaves a block's bytes behind without a destination (a refused command).
    void SkipData(size_t size, bool byPointer) { (void)Data(size, byPointer); }

private:
    const uint8_t* Inline(size_t size);
    const uint8_t* ReceiveStreamed(size_t size);

    ThreadedStreamBuffer* m_Stream;
    dynamic_array<uint8_t>* m_Temporary;
    bool m_InDisplayList;
};
