#include "Runtime/GfxDevice/opengles/BufferGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"

int GetDataBufferUsage(const GfxBufferDesc& desc)
{
    const int mode = static_cast<int>(desc.usage);
    switch (desc.target)
    {
    case kGfxBufferTargetCompute:
        return kDataBufferCompute;
    case kGfxBufferTargetIndex:
        return mode <= 2 ? kDataBufferIndexStatic + mode : kDataBufferIndexDynamic;
    case kGfxBufferTargetVertex:
        return mode <= 3 ? mode : kDataBufferVertexDynamic;
    default:
        return kDataBufferVertexStatic;
    }
}

BufferGLES::BufferGLES(const GfxBufferDesc& desc, const void* initialData) : GfxBuffer(desc)
{
    // Compute buffers need compute shaders to mean anything to GL.
    if (IsCompute() && (GetGraphicsCaps().shaderCapsFlags & kShaderCapsCompute) == 0)
        return;
    m_DataUsage = GetDataBufferUsage(desc);
    ReserveStorage(desc.size);
    if (initialData != nullptr)
    {
        ReserveStorage(desc.size);
        m_Data->Upload(0, desc.size, initialData);
    }
}

BufferGLES::~BufferGLES()
{
    if (m_Data != nullptr)
        GetDataBufferPool().ReleaseDataBuffer(m_Data);
}

void BufferGLES::ReserveStorage(size_t size)
{
    DataBufferPoolGLES& pool = GetDataBufferPool();
    if (m_Data != nullptr)
    {
        if (m_Data->GetSize() >= size && !pool.IsInFlight(*m_Data))
        {
            if (m_DataUsage == kDataBufferVertexCopy)
                m_Data->EnsureStorage(size);
            return;
        }
        pool.ReleaseDataBuffer(m_Data);
    }
    m_Data = pool.AcquireDataBuffer(size, m_DataUsage, IsCompute());
    if (m_DataUsage == kDataBufferVertexCopy)
        m_Data->EnsureStorage(size);
}
