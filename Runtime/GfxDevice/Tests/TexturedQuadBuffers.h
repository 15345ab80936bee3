#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelsInfo.h"

#include <cstdint>

// A full-viewport quad with positions and one texture coordinate set, in one interleaved stream and a
// 16-bit index buffer, made on the given device; the frame tests draw it with their own programs.
struct TexturedQuadBuffers
{
    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    VertexChannelsInfo layout = {};
    VertexStreamSource streams[1] = {};
    DrawBuffersRange range;

    explicit TexturedQuadBuffers(GfxDevice& device)
    {
        static const float kVertices[20] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, 1, 1, 0, 1, 1, -1, 1, 0, 0, 1};
        static const uint16_t kIndices[6] = {0, 1, 2, 0, 2, 3};
        GfxBufferDesc vertexDesc;
        vertexDesc.size = sizeof(kVertices);
        vertexBuffer = device.CreateBuffer(vertexDesc, kVertices);
        GfxBufferDesc indexDesc;
        indexDesc.size = sizeof(kIndices);
        indexDesc.target = kGfxBufferTargetIndex;
        indexBuffer = device.CreateBuffer(indexDesc, kIndices);
        layout.channels[0] = ChannelInfo{0, 0, 0, 3};
        layout.channels[3] = ChannelInfo{0, 12, 0, 2};
        streams[0] = {vertexBuffer, 20};
        range.indexCount = 6;
        range.vertexCount = 4;
        range.instanceCount = 1;
    }

    void Delete(GfxDevice& device)
    {
        device.DeleteBuffer(vertexBuffer);
        device.DeleteBuffer(indexBuffer);
        vertexBuffer = indexBuffer = nullptr;
    }
};
