#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

namespace mtl
{
class Buffer;
class CommandBuffer;
} // namespace mtl
class GfxDeviceMetal;
class MetalScratchBuffer;

// A device buffer on Metal. Buffers the device makes take their memory from a pool of their own, so one the
// GPU may still be reading is moved to fresh memory when written instead of stalling; compute buffers keep
// a 4-byte counter before their data and remember the command buffer that last wrote them.
class BufferMetal : public GfxBuffer
{
public:
    // Over memory someone else owns (a dynamic chunk): never moved.
    BufferMetal(const GfxBufferDesc& desc, mtl::Buffer* buffer, uint32_t offset);
    // A buffer of the device, with its own pool; initial data fills it (not for compute buffers).
    BufferMetal(GfxDeviceMetal& device, const GfxBufferDesc& desc, const void* initialData);
    ~BufferMetal() override;
    BufferMetal(const BufferMetal&) = delete;
    BufferMetal& operator=(const BufferMetal&) = delete;

    mtl::Buffer* GetMetalBuffer() const { return m_Buffer; }
    // Where the region starts in the Metal buffer.
    uint32_t GetOffset() const { return m_Offset; }
    uint32_t GetRegionSize() const { return m_RegionSize; }
    // 4 for compute buffers: their counter comes first.
    uint32_t GetDataOffset() const { return m_DataOffset; }
    uint8_t* GetRegionContents() const { return m_Contents != nullptr ? m_Contents + m_Offset : nullptr; }
    bool IsRelocatable() const { return m_Relocatable; }
    bool WasRelocated() const { return m_Relocated; }
    bool HasCounter() const { return m_HasCounter; }
    bool IsCompute() const { return m_Compute; }
    // The frame in which the GPU last used the buffer: its memory may be rewritten once that frame completed.
    uint32_t GetLastUseFrame() const { return m_LastUseFrame; }
    void StampUse(uint32_t frame) { m_LastUseFrame = frame; }

    // A CPU address to write size bytes at offset (size 0: to the end); moves to fresh memory first when
    // the GPU may still read the current one.
    void* BeginWrite(size_t offset, size_t size);
    void EndWrite();
    // The whole buffer (size 0) or its first size bytes from data.
    void WriteData(const void* data, size_t size);
    void SetLabel(const char* label);

    // The command buffers that last wrote the data and the counter; the CPU waits for them before touching
    // either.
    void SetWriter(mtl::CommandBuffer* writer, bool counter);
    mtl::CommandBuffer* GetWriter(bool counter) const { return counter ? m_CounterWriter : m_Writer; }
    void ForgetWriter(bool counter);
    bool IsWritePending() const { return m_WritePending; }
    void SetWritePending(bool pending) { m_WritePending = pending; }

private:
    bool TakeRegion();
    void ApplyLabel();
    void Release();

    GfxDeviceMetal* m_Device = nullptr;
    mtl::Buffer* m_Buffer = nullptr;
    uint8_t* m_Contents = nullptr;
    uint32_t m_Offset = 0;
    uint32_t m_RegionSize = 0;
    uint32_t m_LastUseFrame = 0;
    MetalScratchBuffer* m_Pool = nullptr;
    int64_t m_MappedOffset = -1;
    int64_t m_MappedSize = -1;
    bool m_Relocated = false;
    char* m_Label = nullptr;
    bool m_Relocatable = false;
    bool m_OwnsPool = false;
    uint32_t m_DataOffset = 0;
    mtl::CommandBuffer* m_Writer = nullptr;
    mtl::CommandBuffer* m_CounterWriter = nullptr;
    bool m_WritePending = false;
    bool m_HasCounter = false;
    bool m_Compute = false;
};
