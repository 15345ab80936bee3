#pragma once

#include "Runtime/Core/Threads/ThreadSharedData.h"
#include "Runtime/GfxDevice/DrawStreamSet.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class MeshVertexFormat;

// A mesh's buffers on the device: one index buffer and one vertex buffer per filled stream, with the
// shared format of the channel layout they hold. Shared copy-on-write like the geometry; the buffers are
// released explicitly before the last reference goes.
class MeshDeviceBuffers final : public ThreadSharedData
{
public:
    explicit MeshDeviceBuffers(MemLabelIdentifier label);
    MeshDeviceBuffers(const MeshDeviceBuffers& other, MemLabelIdentifier label);
    ~MeshDeviceBuffers() override = default;

    static MeshDeviceBuffers* Create(MemLabelIdentifier label);
    static MeshDeviceBuffers* CreateCopy(const MeshDeviceBuffers& other, MemLabelIdentifier label);

    void ReleaseAll(GfxDevice& device);
    void ReleaseIndexBuffer(GfxDevice& device);
    void ReleaseVertexStream(GfxDevice& device, int stream);
    // Refills a dynamic buffer of an equal description in place; anything else is made anew.
    void UpdateOrCreateIndexBuffer(GfxDevice& device, const GfxBufferDesc& desc, const void* data, const char* name);
    void UpdateOrCreateVertexStream(GfxDevice& device, int stream, const GfxBufferDesc& desc, const void* data,
                                    uint32_t stride, const char* name);

    GfxBuffer* indexBuffer = nullptr;
    VertexStreamSource vertexStreams[kMaxDrawStreams] = {};
    MeshVertexFormat* vertexFormat = nullptr;
};

// Whether an existing buffer can take new contents of that description in place.
bool CanRefillBuffer(const GfxBuffer* buffer, const GfxBufferDesc& desc);
