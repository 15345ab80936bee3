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

private:
    mtl::Buffer* m_Buffer;
    uint32_t m_Offset;
};
