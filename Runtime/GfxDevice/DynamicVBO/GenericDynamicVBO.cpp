/*
 * Keeps streamed chunks in lists of GPU buffers created on demand. A reservation picks a buffer
 * and offset, opens a write there and notes the buffer in the chunk's record; FinishChunkWrite
 * closes the writes and moves the offsets on by what was written; SubmitChunkRanges rebases the
 * ranges to the chunk's place and draws. The write offsets are shared by all chunks, so a chunk
 * must be finished before the next one is begun. StartFrame rewinds the offsets and drops old
 * records.
 */
#include "Runtime/GfxDevice/DynamicVBO/GenericDynamicVBO.h"

#include "Runtime/GfxDevice/DrawStreamSet.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
const size_t kReservedDynamicBuffers = 8;
const size_t kReservedRecords = 64;
// Has to match the bit NewChunkHandle sets in a stamp, or threaded handles would land in the main
// lists.
const uint32_t kThreadedRecordStamp = 0x80000000u;

// Gives the smallest power of two not below v: 1000 gives 1024, and 0 gives 1.
size_t DynamicBufferSize(size_t v)
{
    size_t p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

uint32_t DivideRoundingUp(uint32_t value, uint32_t divisor)
{
    return divisor == 0 ? 0 : (value + divisor - 1) / divisor;
}
} // namespace

GenericDynamicVBO::GenericDynamicVBO(GfxDevice& device, int usageMode, uint32_t minVertexBufferSize,
                                     uint32_t minIndexBufferSize)
    : m_Device(device), m_UsageMode(usageMode), m_VertexBuffers(kMemGfxDevice), m_IndexBuffers(kMemGfxDevice),
      m_MinVertexBufferSize(minVertexBufferSize), m_MinIndexBufferSize(minIndexBufferSize),
      m_Records{dynamic_array<DynamicVBOChunkRecord>(kMemGfxDevice),
                dynamic_array<DynamicVBOChunkRecord>(kMemGfxDevice),
                dynamic_array<DynamicVBOChunkRecord>(kMemGfxDevice)}
{
    m_VertexBuffers.reserve(kReservedDynamicBuffers);
    m_IndexBuffers.reserve(kReservedDynamicBuffers);
    for (dynamic_array<DynamicVBOChunkRecord>& records : m_Records)
        records.reserve(kReservedRecords);
}

GenericDynamicVBO::~GenericDynamicVBO()
{
    for (dynamic_array<GfxBuffer*>* list : {&m_VertexBuffers, &m_IndexBuffers})
    {
        for (GfxBuffer* buffer : *list)
        {
            if (buffer != nullptr)
                m_Device.DeleteBuffer(buffer);
        }
    }
}

void GenericDynamicVBO::StartFrame(uint32_t frame)
{
    DynamicVBO::StartFrame(frame);
    // Main records alternate between two lists by frame parity: when frame 7 ends, list 1 is
    // cleared, while list 0 may already hold chunks of frame 8. Threaded records share one list.
    m_Records[frame & 1].clear();
    m_Records[2].clear();
    if (m_CurrentVertexBuffer != -1)
        m_CurrentVertexBuffer = 0;
    if (m_CurrentIndexBuffer != -1)
        m_CurrentIndexBuffer = 0;
    m_VertexWriteOffset = 0;
    m_IndexWriteOffset = 0;
}

// Ids index the list directly, so creating id 5 in an empty list also adds default records 0 to 4.
// Growth can move the records, so don't keep a pointer across a lookup that creates another id.
DynamicVBOChunkRecord* GenericDynamicVBO::LookupChunkRecord(const DynamicVBOChunkHandle& handle, bool create)
{
    if (handle.id == 0xFFFFFFFFu)
        return nullptr;
    dynamic_array<DynamicVBOChunkRecord>& records =
        (handle.stamp & kThreadedRecordStamp) != 0 ? m_Records[2] : m_Records[handle.stamp & 1];
    if (handle.id >= records.size())
    {
        if (!create)
            return nullptr;
        records.resize_initialized(size_t(handle.id) + 1, DynamicVBOChunkRecord());
    }
    return &records[handle.id];
}

bool GenericDynamicVBO::EnsureBuffer(size_t index, size_t size, GfxBufferTarget target,
                                     dynamic_array<GfxBuffer*>& list)
{
    const size_t wanted = m_UsageMode == 1 ? size : DynamicBufferSize(size);
    GfxBufferDesc desc;
    desc.size = wanted;
    desc.target = target;
    desc.usage = static_cast<GfxBufferUsage>(m_UsageMode);
    desc.usageHint = 1;
    if (index < list.size())
    {
        GfxBuffer*& buffer = list[index];
        const size_t current = buffer != nullptr ? buffer->GetBufferSize() : 0;
        // Mode 1 wants the exact size and replaces a buffer of any other; the other modes keep one
        // that is large enough.
        if (buffer == nullptr || (m_UsageMode == 1 && current != size) || current < size)
        {
            if (buffer != nullptr)
                m_Device.DeleteBuffer(buffer);
            // On failure the slot stays in the list as null, and a later call for it tries again.
            buffer = m_Device.CreateBuffer(desc, nullptr);
        }
        return buffer != nullptr && buffer->GetBufferSize() >= size;
    }
    GfxBuffer* buffer = m_Device.CreateBuffer(desc, nullptr);
    if (buffer == nullptr)
        return false;
    list.push_back(buffer);
    return buffer->GetBufferSize() >= size;
}

void* GenericDynamicVBO::Reserve(size_t bytes, DynamicVBOChunkRecord* record, BufferList list,
                                 GfxBuffer** recordBuffer)
{
    const uint32_t stride = record != nullptr ? record->stride : 0;
    // Modes other than 2 move to another buffer for each reservation; mode 2 appends to the
    // current one while there is room.
    if (m_UsageMode != 2)
    {
        ++list.current;
        list.writeOffset = 0;
    }
    else if (list.current == -1)
    {
        list.current = 0;
        list.writeOffset = 0;
    }
    else
    {
        // Starting on a multiple of the stride lets the draw address the chunk by whole vertices:
        // offset 100 with stride 12 becomes 108, which is vertex 9.
        if (stride != 0)
            list.writeOffset = DivideRoundingUp(list.writeOffset, stride) * stride;
        const size_t index = size_t(list.current);
        const size_t size = index < list.buffers.size() && list.buffers[index] != nullptr
                                ? list.buffers[index]->GetBufferSize()
                                : 0;
        // An exact fit moves on as well: 24 bytes at offset 1000 of a 1024-byte buffer go to the
        // next one.
        if (size != 0 && list.writeOffset + bytes >= size)
        {
            ++list.current;
            list.writeOffset = 0;
        }
    }
    const size_t index = size_t(list.current);
    const size_t needed = list.writeOffset + bytes > list.minimumSize ? list.writeOffset + bytes : list.minimumSize;
    // An index equal to the list's size appends a buffer; a larger one would leave a gap.
    if (index > list.buffers.size() || !EnsureBuffer(index, needed, list.target, list.buffers))
        return nullptr;
    GfxBuffer* buffer = list.buffers[index];
    if (recordBuffer != nullptr)
        *recordBuffer = buffer;
    return m_Device.BeginBufferWrite(buffer, list.writeOffset, bytes);
}

void* GenericDynamicVBO::ReserveVertexMemory(size_t bytes, const DynamicVBOChunkHandle& handle)
{
    DynamicVBOChunkRecord* record = LookupChunkRecord(handle, true);
    BufferList list = {m_VertexBuffers, m_VertexWriteOffset, m_CurrentVertexBuffer, m_MinVertexBufferSize,
                       kGfxBufferTargetVertex};
    return Reserve(bytes, record, list, record != nullptr ? &record->vertexBuffer : nullptr);
}

void* GenericDynamicVBO::ReserveIndexMemory(size_t bytes, const DynamicVBOChunkHandle& handle)
{
    DynamicVBOChunkRecord* record = LookupChunkRecord(handle, true);
    BufferList list = {m_IndexBuffers, m_IndexWriteOffset, m_CurrentIndexBuffer, m_MinIndexBufferSize,
                       kGfxBufferTargetIndex};
    return Reserve(bytes, record, list, record != nullptr ? &record->indexBuffer : nullptr);
}

void GenericDynamicVBO::FinishChunkWrite(const DynamicVBOChunkHandle& handle, uint32_t vertexCount,
                                         uint32_t indexCount)
{
    DynamicVBOChunkRecord* record = LookupChunkRecord(handle, false);
    if (record == nullptr)
        return;
    const uint32_t vertexBytes = record->stride * vertexCount;
    // The offset is stored before it moves on, as it still marks where this chunk was reserved.
    // Reserving 100 vertices of 12 bytes and writing 40 advances it by 480, so in mode 2 the next
    // chunk can use the rest.
    record->vertexByteOffset = m_VertexWriteOffset;
    m_VertexWriteOffset += vertexBytes;
    record->indexByteOffset = m_IndexWriteOffset;
    m_IndexWriteOffset += indexCount * 2;
    if (record->vertexBuffer != nullptr)
        m_Device.EndBufferWrite(record->vertexBuffer, vertexBytes);
    if (record->indexBuffer != nullptr)
        m_Device.EndBufferWrite(record->indexBuffer, size_t(indexCount) * 2);
}

void GenericDynamicVBO::SubmitChunkRanges(const DynamicVBOChunkHandle& handle, uint32_t requestedChannels,
                                          uint32_t availableChannels, VertexDeclaration* declaration,
                                          DrawBuffersRange* ranges, int rangeCount, uint32_t stride)
{
    // A chunk whose memory was refused has nothing to draw from.
    const DynamicVBOChunkRecord* record = LookupChunkRecord(handle, false);
    if (record == nullptr || record->vertexBuffer == nullptr || (record->hasIndices && record->indexBuffer == nullptr))
        return;
    DrawStreamSet set;
    set.AppendStream(record->vertexBuffer, stride);
    set.declaration = declaration;
    const bool indexed = record->indexBuffer != nullptr;
    // The division is exact when stride is the record's, because the reservation was aligned to
    // it.
    const uint32_t firstVertex = DivideRoundingUp(record->vertexByteOffset, stride);
    uint32_t vertexCount = 0;
    for (int i = 0; i < rangeCount; ++i)
    {
        DrawBuffersRange& range = ranges[i];
        if (indexed)
        {
            // Chunk indices count from the chunk's first vertex, so baseVertex carries the shift;
            // the index offset stays in bytes.
            range.firstIndexByte += record->indexByteOffset;
            range.baseVertex += firstVertex;
        }
        else
            range.firstVertex += firstVertex;
        const uint32_t end = range.baseVertex + range.firstVertex + range.vertexCount;
        vertexCount = end > vertexCount ? end : vertexCount;
    }
    // The default streams are read by the same vertex numbers, so they must reach the highest
    // vertex of the ranges.
    AddDefaultVertexStreams(m_Device, set, vertexCount, requestedChannels, availableChannels);
    m_Device.DrawBuffers(indexed ? record->indexBuffer : nullptr, set.streams, int(set.streamCount), ranges,
                         rangeCount, declaration, requestedChannels);
}
