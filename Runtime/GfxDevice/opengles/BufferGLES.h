#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>

class DataBufferGLES;

// The back end's vertex, index and compute buffers: a GfxBuffer whose GL storage is a data buffer of the
// pool, swapped for another when it is too small or the GPU may still read it.
class BufferGLES : public GfxBuffer
{
public:
    BufferGLES(const GfxBufferDesc& desc, const void* initialData);
    ~BufferGLES() override;
    BufferGLES(const BufferGLES&) = delete;
    BufferGLES& operator=(const BufferGLES&) = delete;

    // Null for compute buffers on a device without compute shaders: they have no GL storage.
    DataBufferGLES* GetDataBuffer() const { return m_Data; }
    // The 4-byte hidden counter of append and counter buffers while no kernel binds it; null otherwise.
    DataBufferGLES* GetCounterBuffer() const { return m_Counter; }
    struct ComputeBufferRecordGLES* GetComputeRecord() const { return m_ComputeRecord; }
    void SetComputeRecord(struct ComputeBufferRecordGLES* record) { m_ComputeRecord = record; }
    int GetDataUsage() const { return m_DataUsage; }
    bool IsCompute() const { return m_Desc.target == kGfxBufferTargetCompute; }

    // Makes the data buffer fit the size and idle, replacing it from the pool when it is not.
    void ReserveStorage(size_t size);

    // The whole buffer from data.
    void Update(const void* data);
    // Where the caller writes size bytes (0: up to the end) at the offset: a mapped range when mapping is
    // used, else the CPU copy. Null for a static buffer on the mapped path, and for a range outside the
    // buffer.
    void* BeginWrite(size_t offset, size_t size, bool useMapping);
    // Flushes and unmaps, or uploads what was written into the CPU copy.
    void EndWrite(size_t bytesWritten);
    bool IsMapped() const { return m_Mapped; }
    // Kind bits of the buffer statistics: 1 vertex, 2 index.
    uint32_t GetStatsKind() const;

private:
    DataBufferGLES* m_Data = nullptr;
    DataBufferGLES* m_Counter = nullptr;
    struct ComputeBufferRecordGLES* m_ComputeRecord = nullptr;
    int m_DataUsage = 0;
    bool m_Mapped = false;
    size_t m_WriteOffset = 0;
    // Writes land here when the driver cannot map buffers.
    dynamic_array<uint8_t> m_CpuCopy = dynamic_array<uint8_t>(kMemGfxDevice);
};

// The data-buffer usage of a buffer description, by its target and update mode.
int GetDataBufferUsage(const GfxBufferDesc& desc);
