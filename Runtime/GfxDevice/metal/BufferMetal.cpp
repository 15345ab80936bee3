#include "Runtime/GfxDevice/metal/BufferMetal.h"

#include "Platform/Metal/MetalResources.h"

BufferMetal::BufferMetal(const GfxBufferDesc& desc, mtl::Buffer* buffer, uint32_t offset)
    : GfxBuffer(desc), m_Buffer(mtl::Retain(buffer)), m_Offset(offset)
{
}

BufferMetal::~BufferMetal()
{
    mtl::Release(m_Buffer);
}
