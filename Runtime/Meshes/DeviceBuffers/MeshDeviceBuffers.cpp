/*
 * Keeps the device buffers a mesh draws from and settles, at each upload, whether a buffer is
 * refilled or replaced. Index and vertex uploads share one helper that works on the slot it is
 * handed, so the slot ends up naming the current buffer or null. Copying takes over the pointers
 * and not the contents: the copy and its source name the same device buffers until one of them
 * replaces its own.
 */
#include "Runtime/Meshes/DeviceBuffers/MeshDeviceBuffers.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"

MeshDeviceBuffers::MeshDeviceBuffers(MemLabelIdentifier label) : ThreadSharedData(label) {}

MeshDeviceBuffers::MeshDeviceBuffers(const MeshDeviceBuffers& other, MemLabelIdentifier label)
    : ThreadSharedData(label), indexBuffer(other.indexBuffer), vertexFormat(other.vertexFormat)
{
    for (int s = 0; s < kMaxDrawStreams; ++s)
        vertexStreams[s] = other.vertexStreams[s];
}

MeshDeviceBuffers* MeshDeviceBuffers::Create(MemLabelIdentifier label)
{
    return new (label, alignof(MeshDeviceBuffers), __FILE__, __LINE__) MeshDeviceBuffers(label);
}

MeshDeviceBuffers* MeshDeviceBuffers::CreateCopy(const MeshDeviceBuffers& other, MemLabelIdentifier label)
{
    return new (label, alignof(MeshDeviceBuffers), __FILE__, __LINE__) MeshDeviceBuffers(other, label);
}

void MeshDeviceBuffers::ReleaseAll(GfxDevice& device)
{
    ReleaseIndexBuffer(device);
    for (int s = 0; s < kMaxDrawStreams; ++s)
        ReleaseVertexStream(device, s);
    // The format is shared, so its pointer is dropped and nothing is deleted.
    vertexFormat = nullptr;
}

void MeshDeviceBuffers::ReleaseIndexBuffer(GfxDevice& device)
{
    if (indexBuffer != nullptr)
        device.DeleteBuffer(indexBuffer);
    indexBuffer = nullptr;
}

void MeshDeviceBuffers::ReleaseVertexStream(GfxDevice& device, int stream)
{
    if (vertexStreams[stream].buffer != nullptr)
        device.DeleteBuffer(vertexStreams[stream].buffer);
    vertexStreams[stream] = VertexStreamSource();
}

// A static buffer gives false even when the descriptions match, so UpdateOrCreate replaces it on
// every upload.
bool CanRefillBuffer(const GfxBuffer* buffer, const GfxBufferDesc& desc)
{
    return buffer != nullptr && buffer->GetDesc() == desc &&
           (desc.usage == kGfxBufferUsageDynamic || desc.usage == kGfxBufferUsageStream);
}

namespace
{
void UpdateOrCreate(GfxDevice& device, GfxBuffer*& slot, const GfxBufferDesc& desc, const void* data,
                    const char* name)
{
    if (CanRefillBuffer(slot, desc))
    {
        device.UpdateBuffer(slot, data, kGfxUpdateBufferNone);
        return;
    }
    if (slot != nullptr)
        device.DeleteBuffer(slot);
    // Creation can give null; the slot then holds null and there is nothing to name.
    slot = device.CreateBuffer(desc, data);
    if (slot != nullptr)
        device.SetBufferName(slot, name);
}
} // namespace

void MeshDeviceBuffers::UpdateOrCreateIndexBuffer(GfxDevice& device, const GfxBufferDesc& desc, const void* data,
                                                  const char* name)
{
    UpdateOrCreate(device, indexBuffer, desc, data, name);
}

void MeshDeviceBuffers::UpdateOrCreateVertexStream(GfxDevice& device, int stream, const GfxBufferDesc& desc,
                                                   const void* data, uint32_t stride, const char* name)
{
    UpdateOrCreate(device, vertexStreams[stream].buffer, desc, data, name);
    // A stride is kept only beside a buffer, so a failed creation leaves 0.
    vertexStreams[stream].stride = vertexStreams[stream].buffer != nullptr ? stride : 0;
}
