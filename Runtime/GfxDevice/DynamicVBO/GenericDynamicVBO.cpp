#include "Runtime/GfxDevice/DynamicVBO/GenericDynamicVBO.h"

#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
const size_t kReservedBuffers = 8;
}

GenericDynamicVBO::GenericDynamicVBO(GfxDevice& device, int usageMode, uint32_t minVertexBufferSize,
                                     uint32_t minIndexBufferSize)
    : m_Device(device), m_UsageMode(usageMode), m_VertexBuffers(kMemGfxDevice), m_IndexBuffers(kMemGfxDevice),
      m_MinVertexBufferSize(minVertexBufferSize), m_MinIndexBufferSize(minIndexBufferSize)
{
    m_VertexBuffers.reserve(kReservedBuffers);
    m_IndexBuffers.reserve(kReservedBuffers);
}

GenericDynamicVBO::~GenericDynamicVBO()
{
    for (GfxBuffer* buffer : m_VertexBuffers)
        m_Device.DeleteBuffer(buffer);
    for (GfxBuffer* buffer : m_IndexBuffers)
        m_Device.DeleteBuffer(buffer);
}

void GenericDynamicVBO::ReleaseChunk(const DynamicVBOChunkHandle&, uint32_t, uint32_t)
{
    m_ChunkLocked = false;
}

void GenericDynamicVBO::DrawChunk(const DynamicVBOChunkHandle&, uint32_t, uint32_t, VertexDeclaration*,
                                  const DrawBuffersRange*, int)
{
    // No chunk is ever filled yet, so there is nothing to draw.
}

void GenericDynamicVBO::HandleFrame(uint32_t frameIndex)
{
    DynamicVBO::HandleFrame(frameIndex);
    if (m_CurrentVertexBuffer != -1)
        m_CurrentVertexBuffer = 0;
    if (m_CurrentIndexBuffer != -1)
        m_CurrentIndexBuffer = 0;
    m_VertexWriteOffset = 0;
    m_IndexWriteOffset = 0;
}

void* GenericDynamicVBO::AcquireVertexMemory(size_t)
{
    return nullptr;
}

void* GenericDynamicVBO::AcquireIndexMemory(size_t)
{
    return nullptr;
}
