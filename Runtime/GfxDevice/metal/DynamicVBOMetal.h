#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"
#include "Runtime/GfxDevice/metal/ScratchBufferMetal.h"

class GfxDeviceMetal;

// The dynamic VBO on Metal: chunks live in the device's scratch pool and are given back by frame.
class MetalDynamicVBO : public DynamicVBO
{
public:
    struct Record : DynamicVBOChunkRecord
    {
        MetalScratchAllocation vertices;
        MetalScratchAllocation indices;
    };

    MetalDynamicVBO(GfxDeviceMetal& device, MetalScratchBuffer& pool);
    ~MetalDynamicVBO() override;

    void StartFrame(uint32_t frame) override;
    DynamicVBOChunkRecord* LookupChunkRecord(const DynamicVBOChunkHandle& handle, bool create) override;
    size_t GetRecordCount(int array) const { return m_Records[array].size(); }
    // Dynamic geometry taken from scratch memory so far.
    uint64_t GetAllocationCount() const { return m_Allocations; }
    uint64_t GetAllocatedBytes() const { return m_AllocatedBytes; }

protected:
    void* ReserveVertexMemory(size_t bytes, const DynamicVBOChunkHandle& handle) override;
    void* ReserveIndexMemory(size_t bytes, const DynamicVBOChunkHandle& handle) override;
    void SubmitChunkRanges(const DynamicVBOChunkHandle& handle, uint32_t requestedChannels,
                           uint32_t availableChannels, VertexDeclaration* declaration,
                           DrawBuffersRange* ranges, int rangeCount, uint32_t stride) override;
    void FinishChunkWrite(const DynamicVBOChunkHandle&, uint32_t, uint32_t) override {}

private:
    void* Reserve(MetalScratchAllocation& allocation, size_t bytes, const DynamicVBOChunkHandle& handle);
    void ReleaseRecords(dynamic_array<Record>& records);

    GfxDeviceMetal& m_Device;
    MetalScratchBuffer& m_Pool;
    // By the stamp of the handle: even frames, odd frames, and stamps with the top bit.
    dynamic_array<Record> m_Records[3];
    uint64_t m_Allocations = 0;
    uint64_t m_AllocatedBytes = 0;
};
