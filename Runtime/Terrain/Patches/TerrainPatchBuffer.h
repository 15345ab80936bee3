#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

#include <atomic>
#include <cstdint>

class GfxBuffer;

// Vertex or index data of patches, shared between the tree that fills it and the render nodes that draw
// it; the holder that drops the last reference frees it, with its copy on the device.
class TerrainPatchBuffer
{
public:
    static TerrainPatchBuffer* Create(size_t bytes, MemLabelIdentifier label);

    void AddRef() { m_Refs.fetch_add(1, std::memory_order_relaxed); }
    // False once this call freed the buffer.
    bool Release();
    int32_t GetRefCount() const { return m_Refs.load(std::memory_order_acquire); }

    // Through Release only; public for the labelled delete.
    ~TerrainPatchBuffer();

    uint8_t* GetData() { return m_Data.data(); }
    const uint8_t* GetData() const { return m_Data.data(); }
    size_t GetSize() const { return m_Data.size(); }

    // The data was written: the device copy is brought up to date at the next upload.
    void MarkChanged() { m_DeviceDirty = true; }
    // Main thread: the device copy, made or updated when the data changed since; null without a device.
    GfxBuffer* Upload(bool indices);
    // The device copy as last uploaded (any thread).
    GfxBuffer* GetDeviceBuffer() const { return m_DeviceBuffer; }
    // Main thread, with no node drawing it: the device copy deleted, made again at the next upload.
    void ReleaseDeviceBuffer();

private:
    TerrainPatchBuffer(size_t bytes, MemLabelIdentifier label) : m_Data(bytes, label), m_Label(label) {}

    std::atomic<int32_t> m_Refs{1};
    dynamic_array<uint8_t> m_Data;
    MemLabelIdentifier m_Label;
    GfxBuffer* m_DeviceBuffer = nullptr;
    bool m_DeviceDirty = true;
};
