/*
 * Keeps patch bytes in main memory under an atomic reference count, with a device copy made lazily
 * by the first upload and refreshed only after the data was marked changed. The last release
 * deletes both.
 */
#include "Runtime/Terrain/Patches/TerrainPatchBuffer.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

TerrainPatchBuffer* TerrainPatchBuffer::Create(size_t bytes, MemLabelIdentifier label)
{
    return PLIMO_NEW(TerrainPatchBuffer, label)(bytes, label);
}

TerrainPatchBuffer::~TerrainPatchBuffer()
{
    ReleaseDeviceBuffer();
}

void TerrainPatchBuffer::ReleaseDeviceBuffer()
{
    if (m_DeviceBuffer == nullptr)
        return;
    // Without a device its buffers went with it.
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->DeleteBuffer(m_DeviceBuffer);
    m_DeviceBuffer = nullptr;
    m_DeviceDirty = true;
}

bool TerrainPatchBuffer::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this call dropped the last
    // reference. Acquire-release ordering makes the other holders' earlier writes visible before
    // the delete.
    if (m_Refs.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return true;
    // Copied out because m_Label dies with the object being deleted.
    const MemLabelIdentifier label = m_Label;
    PLIMO_DELETE(this, label);
    return false;
}

GfxBuffer* TerrainPatchBuffer::Upload(bool indices)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr || m_Data.empty())
        return nullptr;
    if (m_DeviceBuffer == nullptr)
    {
        GfxBufferDesc desc;
        desc.size = m_Data.size();
        desc.stride = indices ? uint32_t(sizeof(uint16_t)) : 0u;
        desc.target = indices ? kGfxBufferTargetIndex : kGfxBufferTargetVertex;
        desc.usage = kGfxBufferUsageStatic;
        m_DeviceBuffer = device->CreateBuffer(desc, m_Data.data());
        // Creation already passed the current bytes, so no update is due.
        m_DeviceDirty = false;
    }
    else if (m_DeviceDirty)
    {
        device->UpdateBuffer(m_DeviceBuffer, m_Data.data(), kGfxUpdateBufferNone);
        m_DeviceDirty = false;
    }
    return m_DeviceBuffer;
}
