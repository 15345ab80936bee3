/*
 * Implements a GfxBuffer on top of data buffers borrowed from a shared pool. ReserveStorage keeps
 * or swaps the pooled buffer, and Update replaces the whole contents through it. Partial writes
 * are a BeginWrite and EndWrite pair, going either through a GL mapping or through a CPU copy that
 * EndWrite uploads.
 */
#include "Runtime/GfxDevice/opengles/BufferGLES.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"

#include <algorithm>

int GetDataBufferUsage(const GfxBufferDesc& desc)
{
    // The sums rely on the order of the enums: vertex usages 0 to 3 equal the pool's values, index
    // usages 0 to 2 count up from kDataBufferIndexStatic. Usage 3 thus stays 3 for vertices but
    // becomes kDataBufferIndexDynamic for indices.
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
    if (IsCompute() && (desc.flags & (kGfxBufferFlagAppend | kGfxBufferFlagCounter)) != 0)
        m_Counter = GetDataBufferPool().AcquireDataBuffer(4, kDataBufferCompute, true);
    if (initialData != nullptr)
    {
        // Keeps the buffer reserved above unless the pool reports it in flight.
        ReserveStorage(desc.size);
        m_Data->Upload(0, desc.size, initialData);
    }
}

BufferGLES::~BufferGLES()
{
    if (m_Data != nullptr)
        GetDataBufferPool().ReleaseDataBuffer(m_Data);
    if (m_Counter != nullptr)
        GetDataBufferPool().ReleaseDataBuffer(m_Counter);
}

void BufferGLES::ReserveStorage(size_t size)
{
    DataBufferPoolGLES& pool = GetDataBufferPool();
    if (m_Data != nullptr)
    {
        // A buffer still in flight is swapped, not overwritten. The old contents are not carried
        // over, so callers must refill what they need.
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

void BufferGLES::Update(const void* data)
{
    if (IsCompute() && m_Data == nullptr)
        return;
    ReserveStorage(m_Desc.size);
    m_Data->Upload(0, m_Desc.size, data);
}

void* BufferGLES::BeginWrite(size_t offset, size_t size, bool useMapping)
{
    // Testing the offset first keeps the subtraction from wrapping, and no sum can overflow. With
    // 100 bytes and offset 60, a size of 50 is refused and a size of 0 means the remaining 40.
    if (offset > m_Desc.size || (size != 0 && size > m_Desc.size - offset))
    {
        LogReport(kLogModeError, 0, "Buffer write of %zu bytes at %zu does not fit a buffer of %zu bytes",
                  size, offset, m_Desc.size);
        return nullptr;
    }
    if (size == 0)
        size = m_Desc.size - offset;
    m_WriteOffset = offset;
    if (!useMapping)
    {
        // The copy spans the whole buffer, so one offset serves both sides. Its new bytes are
        // uninitialised until the caller writes them.
        if (m_CpuCopy.size() < m_Desc.size)
            m_CpuCopy.resize_uninitialized(m_Desc.size);
        return m_CpuCopy.data() + offset;
    }
    if (m_Data == nullptr)
        return nullptr;
    uint32_t access = 0;
    if (m_Desc.usage == kGfxBufferUsageDynamic)
    {
        m_Data->EnsureStorage(offset + size);
        // Invalidating discards the entire old contents, not just the mapped range.
        access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_FLUSH_EXPLICIT_BIT |
                 GL_MAP_UNSYNCHRONIZED_BIT;
    }
    else if (m_Desc.usage == kGfxBufferUsageStream)
    {
        // A write from the start renames the storage rather than wait for the GPU.
        if (offset == 0)
            ReserveStorage(m_Desc.size);
        // Earlier bytes survive here, but GL does not wait, so a write at a later offset must
        // avoid ranges the GPU still reads.
        access = GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
    }
    else
        return nullptr;
    m_Mapped = true;
    return m_Data->Map(offset, size, access);
}

void BufferGLES::EndWrite(size_t bytesWritten)
{
    if (m_Data == nullptr)
        return;
    if (m_Mapped)
    {
        // With explicit flushing, only the bytes flushed here are sure to reach GL.
        m_Data->FlushMapped(0, bytesWritten);
        m_Data->Unmap();
        m_Mapped = false;
        return;
    }
    if (m_CpuCopy.empty())
        return;
    // With 100 bytes and a write begun at 60, a count of 50 is cut to 40.
    bytesWritten = std::min(bytesWritten, m_Desc.size - m_WriteOffset);
    m_Data->EnsureStorage(m_WriteOffset + bytesWritten);
    m_Data->Upload(m_WriteOffset, bytesWritten, m_CpuCopy.data() + m_WriteOffset);
    // Other usages keep the copy for the next write.
    if (m_Desc.usage == kGfxBufferUsageStatic)
        m_CpuCopy.clear_dealloc();
}

uint32_t BufferGLES::GetStatsKind() const
{
    switch (m_Desc.target)
    {
    case kGfxBufferTargetVertex:
        return 1;
    case kGfxBufferTargetIndex:
        return 2;
    default:
        return 0;
    }
}
