#pragma once

#include "Runtime/Core/Containers/StlAllocator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CallLayerGLES;
class DataBufferGLES;

// The device's uniform buffers, one per name and size: values collect in a CPU copy, and only buffers
// that changed are uploaded before a draw. A buffer the GPU may still read is swapped for another from
// the pool rather than written under it.
class ConstantBufferSetGLES
{
public:
    ConstantBufferSetGLES() = default;
    ~ConstantBufferSetGLES();
    ConstantBufferSetGLES(const ConstantBufferSetGLES&) = delete;
    ConstantBufferSetGLES& operator=(const ConstantBufferSetGLES&) = delete;

    int FindOrCreateConstantBuffer(int nameId, int size, const void* data);
    int FindConstantBuffer(int nameId, int size) const;
    int SetConstantBufferBinding(int nameId, int binding, int size);
    void ResetConstantBufferBindings();
    void SetConstantBufferData(int index, int offset, const void* data, int size);
    void UploadAndBindConstantBuffers(CallLayerGLES& layer);
    void ClearConstantBuffers();

    int GetCount() const { return static_cast<int>(m_Entries.size()); }
    int GetBinding(int index) const { return m_Entries[index].binding; }
    bool IsDirty(int index) const { return m_Entries[index].dirty; }
    const uint8_t* GetData(int index) const { return m_Entries[index].data; }
    DataBufferGLES* GetBuffer(int index) const { return m_Entries[index].buffer; }

private:
    struct Entry
    {
        uint8_t* data;
        int32_t size;
        DataBufferGLES* buffer;
        int16_t binding;
        bool dirty;
    };

    static uint32_t Key(int nameId, int size)
    {
        return static_cast<uint32_t>(nameId) | (static_cast<uint32_t>(size) << 16);
    }

    std::vector<Entry, stl_allocator<Entry, kMemGfxDevice>> m_Entries;
    std::vector<uint32_t, stl_allocator<uint32_t, kMemGfxDevice>> m_Keys;
};
