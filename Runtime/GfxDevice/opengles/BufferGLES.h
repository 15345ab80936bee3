#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>

class DataBufferGLES;

// The back end's vertex, index and compute buffers: a GfxBuffer whose GL storage is a data buffer of the
// pool, swapped for another when it is too small or the GPU may still read it.
class BufferGLES : public GfxBuffer
{
public:
    BufferGLES(const GfxBufferDesc& desc, const void* initialData);
    ~BufferGLES() override;
    BufferGLES(const BufferGLES&) = delete;
    BufferGLES& operator=(const BufferGLES&) = delete;

    // Null for compute buffers on a device without compute shaders: they have no GL storage.
    DataBufferGLES* GetDataBuffer() const { return m_Data; }
    int GetDataUsage() const { return m_DataUsage; }
    bool IsCompute() const { return m_Desc.target == kGfxBufferTargetCompute; }

    // Makes the data buffer fit the size and idle, replacing it from the pool when it is not.
    void ReserveStorage(size_t size);

private:
    DataBufferGLES* m_Data = nullptr;
    int m_DataUsage = 0;
};

// The data-buffer usage of a buffer description, by its target and update mode.
int GetDataBufferUsage(const GfxBufferDesc& desc);
