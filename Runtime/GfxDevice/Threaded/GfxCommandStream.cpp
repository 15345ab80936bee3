/*
 * Moves data blocks between the client and the render thread, with a read function for each way of
 * writing. A block goes as a bare pointer, in streamed pieces, or inline in the ring. Neither side
 * records which way was taken: each repeats the same test on size and display-list state, so a
 * change to one side must be made to the other.
 */
#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"

void GfxCommandWriter::Blob(const void* data, size_t size)
{
    // An empty block leaves no bytes and no padding, and memcpy is not handed a null source.
    if (size == 0)
        return;
    std::memcpy(m_Stream->GetWriteDataPointer(static_cast<int>(size), 4), data, size);
}

void GfxCommandWriter::Inline(const void* data, size_t size)
{
    // Published on both sides of the bytes: the reader hands the bytes to the device in place, and the
    // writer cannot overwrite them before the reader publishes a later position.
    Submit();
    Blob(data, size);
    Submit();
}

void GfxCommandWriter::Data(const void* data, size_t size, bool byPointer)
{
    if (byPointer)
        Ptr(data);
    else if (IsGfxDataStreamed(*m_Stream, size, m_Recording))
        m_Stream->WriteStreamingData(data, static_cast<int>(size), kGfxStreamAlignment, kGfxStreamChunkSize);
    else
        Inline(data, size);
}

void GfxCommandWriter::Streamed(const void* data, size_t size)
{
    if (m_Recording)
        Inline(data, size);
    else
        m_Stream->WriteStreamingData(data, static_cast<int>(size), kGfxStreamAlignment, kGfxStreamChunkSize);
}

const uint8_t* GfxCommandReader::Inline(size_t size)
{
    Release();
    return Blob(size);
}

const uint8_t* GfxCommandReader::ReceiveStreamed(size_t size)
{
    // The one temporary array is reused, so the returned bytes last until the next streamed block.
    m_Temporary->resize_uninitialized(size);
    m_Stream->ReadStreamingData(m_Temporary->data(), static_cast<int>(size), kGfxStreamAlignment,
                                kGfxStreamChunkSize);
    return m_Temporary->data();
}

const uint8_t* GfxCommandReader::Data(size_t size, bool byPointer)
{
    if (byPointer)
    {
        const uint8_t* data = Ptr<const uint8_t>();
        // The bytes lie outside the ring, so the position can be released before they are used.
        Release();
        return data;
    }
    if (IsGfxDataStreamed(*m_Stream, size, m_InDisplayList))
        return ReceiveStreamed(size);
    return Inline(size);
}

const uint8_t* GfxCommandReader::Streamed(size_t size)
{
    return m_InDisplayList ? Inline(size) : ReceiveStreamed(size);
}

void GfxCommandReader::StreamedInto(void* destination, size_t size)
{
    if (size == 0)
        return;
    // A dropped block still has to be read, or its bytes would be taken for the next command.
    if (m_InDisplayList || destination == nullptr)
    {
        const uint8_t* bytes = Streamed(size);
        if (destination != nullptr && bytes != nullptr)
            std::memcpy(destination, bytes, size);
        return;
    }
    m_Stream->ReadStreamingData(destination, static_cast<int>(size), kGfxStreamAlignment, kGfxStreamChunkSize);
}
