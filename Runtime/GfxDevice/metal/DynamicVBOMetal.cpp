/*
 * Keeps the scratch memory of dynamic geometry chunks and turns a written chunk into a draw. The
 * stamp and id of a handle lead to a record that owns one reference to its vertex buffer and one
 * to its index buffer. The reserve methods fill the record, SubmitChunkRanges draws from it, and
 * StartFrame gives back the records whose turn has come, after which their handles must not be
 * used.
 */
#include "Runtime/GfxDevice/metal/DynamicVBOMetal.h"

#include "Platform/Metal/MetalResources.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

namespace
{
const uint32_t kTopBit = 0x80000000u;

// Stamp 6 gives 0, stamp 7 gives 1 and 0x80000007 gives 2, as the top bit is tested before the
// parity.
int ArrayOf(const DynamicVBOChunkHandle& handle)
{
    return (handle.stamp & kTopBit) != 0 ? 2 : int(handle.stamp & 1);
}

// Rounds up; offset 96 with stride 32 gives 3. A zero divisor hands the value back undivided.
uint32_t CeilDiv(uint32_t value, uint32_t divisor)
{
    return divisor != 0 ? (value + divisor - 1) / divisor : value;
}
} // namespace

MetalDynamicVBO::MetalDynamicVBO(GfxDeviceMetal& device, MetalScratchBuffer& pool)
    : m_Device(device),
      m_Pool(pool), m_Records{dynamic_array<Record>(kMemGfxDevice), dynamic_array<Record>(kMemGfxDevice),
                              dynamic_array<Record>(kMemGfxDevice)}
{
    // Handles are stamped with the real device's frame, whichever thread records.
    m_UsesThreadedCounters = true;
    for (dynamic_array<Record>& records : m_Records)
        records.reserve(64);
}

MetalDynamicVBO::~MetalDynamicVBO()
{
    for (dynamic_array<Record>& records : m_Records)
        ReleaseRecords(records);
}

void MetalDynamicVBO::ReleaseRecords(dynamic_array<Record>& records)
{
    for (Record& record : records)
    {
        mtl::Release(record.vertices.buffer);
        mtl::Release(record.indices.buffer);
    }
    records.clear();
}

// An ordinary record lives through the frame after its own: frame 8 frees what stamp 6 filled and
// leaves stamp 7 alone. Records with the top bit last only until the next call.
void MetalDynamicVBO::StartFrame(uint32_t frame)
{
    DynamicVBO::StartFrame(frame);
    ReleaseRecords(m_Records[frame & 1]);
    ReleaseRecords(m_Records[2]);
}

DynamicVBOChunkRecord* MetalDynamicVBO::LookupChunkRecord(const DynamicVBOChunkHandle& handle, bool create)
{
    dynamic_array<Record>& records = m_Records[ArrayOf(handle)];
    if (handle.id >= records.size())
    {
        if (!create)
            return nullptr;
        // Id 70 makes the array 71 long, with empty records in the gap. Growing may move the
        // records, so a pointer from an earlier lookup must not be kept across one that creates.
        records.resize_initialized(size_t(handle.id) + 1, Record());
    }
    return &records[handle.id];
}

void* MetalDynamicVBO::Reserve(MetalScratchAllocation& allocation, size_t bytes,
                               const DynamicVBOChunkHandle& handle)
{
    // The caller has already created this record, so the array does not grow here and the
    // allocation reference, which points into it, stays valid.
    Record* record = static_cast<Record*>(LookupChunkRecord(handle, true));
    mtl::Release(allocation.buffer);
    // Emptied before the request, so that a failed one leaves no released buffer for
    // ReleaseRecords to release again.
    allocation = MetalScratchAllocation();
    uint8_t* memory = m_Pool.Allocate(static_cast<uint32_t>(bytes), &allocation, record->stride);
    if (memory == nullptr)
        return nullptr;
    mtl::Retain(allocation.buffer);
    ++m_Allocations;
    m_AllocatedBytes += bytes;
    return memory;
}

void* MetalDynamicVBO::ReserveVertexMemory(size_t bytes, const DynamicVBOChunkHandle& handle)
{
    Record* record = static_cast<Record*>(LookupChunkRecord(handle, true));
    return Reserve(record->vertices, bytes, handle);
}

void* MetalDynamicVBO::ReserveIndexMemory(size_t bytes, const DynamicVBOChunkHandle& handle)
{
    Record* record = static_cast<Record*>(LookupChunkRecord(handle, true));
    return Reserve(record->indices, bytes, handle);
}

void MetalDynamicVBO::SubmitChunkRanges(const DynamicVBOChunkHandle& handle, uint32_t requestedChannels,
                                        uint32_t, VertexDeclaration* declaration, DrawBuffersRange* ranges,
                                        int rangeCount, uint32_t stride)
{
    const Record* record = static_cast<const Record*>(LookupChunkRecord(handle, false));
    if (record == nullptr)
        return;
    GfxBufferDesc vertexDesc;
    vertexDesc.size = record->vertices.size;
    BufferMetal vertices(vertexDesc, record->vertices.buffer, record->vertices.offset);
    GfxBufferDesc indexDesc;
    indexDesc.size = record->indices.size;
    indexDesc.target = kGfxBufferTargetIndex;
    BufferMetal indices(indexDesc, record->indices.buffer, record->indices.offset);
    // Ranges count from the chunk's start; the draw sees the whole scratch buffer.
    const uint32_t firstVertexOfChunk = CeilDiv(record->vertices.offset, stride);
    // The caller's ranges are changed in place, so submitting the same array again would add the
    // offsets twice.
    for (int i = 0; i < rangeCount; ++i)
    {
        if (record->hasIndices)
        {
            ranges[i].firstIndexByte += record->indices.offset;
            ranges[i].baseVertex += firstVertexOfChunk;
        }
        else
            ranges[i].firstVertex += firstVertexOfChunk;
    }
    VertexStreamSource stream;
    stream.buffer = &vertices;
    stream.stride = stride;
    m_Device.DrawBuffers(record->hasIndices ? &indices : nullptr, &stream, 1, ranges, rangeCount, declaration,
                         requestedChannels);
}
