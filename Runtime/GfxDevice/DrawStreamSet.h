#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class GfxDevice;

enum
{
    kMaxDrawStreams = 4,
};

// What one draw binds: an index buffer or none, up to four vertex streams and their declaration.
struct DrawStreamSet
{
    GfxBuffer* indexBuffer = nullptr;
    uint32_t streamCount = 0;
    VertexStreamSource streams[kMaxDrawStreams] = {};
    VertexDeclaration* declaration = nullptr;

    void Clear();
    // A fifth stream does not fit: it is refused and reported.
    bool AppendStream(GfxBuffer* buffer, uint32_t stride);
};

// Appends the device's default-value streams for requested channels the geometry lacks and the device
// always binds: one stream for normal and tangent, one for every other channel, each sized for the
// vertex count.
void AddDefaultVertexStreams(GfxDevice& device, DrawStreamSet& set, uint32_t vertexCount,
                             uint32_t requestedChannels, uint32_t availableChannels);
// The same with the vertex count a draw range reaches.
void AddDefaultVertexStreams(GfxDevice& device, DrawStreamSet& set, const DrawBuffersRange& range,
                             uint32_t requestedChannels, uint32_t availableChannels);
