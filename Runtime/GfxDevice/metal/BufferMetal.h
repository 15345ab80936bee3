#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace mtl
{
class Buffer;
} // namespace mtl

// A device buffer on Metal: a Metal buffer and where in it the contents start.
class BufferMetal : public GfxBuffer
{
public:
    BufferMetal(const GfxBufferDesc& desc, mtl::Buffer* buffer, uint32_t offset);
    ~BufferMetal() override;
    BufferMetal(const BufferMetal&) = delete;
    BufferMetal& operator=(const BufferMetal&) = delete;

    mtl::Buffer* GetMetalBuffer() const { return m_Buffer; }
    uint32_t GetOffset() const { return m_Offset; }
    // The frame in which the GPU last used the buffer: its memory may be rewritten once that frame completed.
    uint32_t GetLastUseFrame() const { return m_LastUseFrame; }
    void StampUse(uint32_t frame) { m_LastUseFrame = frame; }

private:
    uint32_t m_LastUseFrame = 0;
    mtl::Buffer* m_Buffer;
    uint32_t m_Offset;
};
