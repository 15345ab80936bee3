#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"

#include <cstring>

// The device's own dynamic batching: recorded for the render thread when threaded, else made at once. The
// sub-mesh description travels as the device's opaque 96-byte record, copied.

void GfxDeviceClient::BeginDynamicBatch(uint32_t channelMask, uint32_t vertexChannels, uint32_t stride,
                                        VertexDeclaration* declaration, size_t vertexCount, size_t indexCount,
                                        GfxPrimitiveType topology)
{
    RecordOrCall(
        m_Threaded,
        [&](GfxCommandWriter& out)
        {
            GfxBeginDynamicBatchPayload batch{};
            batch.channelMask = channelMask;
            batch.vertexChannels = vertexChannels;
            batch.stride = stride;
            batch.declaration = declaration;
            batch.vertexCount = vertexCount;
            batch.indexCount = indexCount;
            batch.topology = static_cast<uint32_t>(topology);
            GfxCommandWrite::BeginDynamicBatch(out, batch);
        },
        [&](GfxDevice& real)
        {
            real.BeginDynamicBatch(channelMask, vertexChannels, stride,
                                   ResolveThreadedVertexDeclaration(real, declaration), vertexCount, indexCount,
                                   topology);
        });
}

void GfxDeviceClient::AddToDynamicBatch(const Matrix4x4f& matrix, const VertexStreams& streams,
                                        uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                        uint32_t indexCount, uint32_t transformType, uint32_t channels)
{
    RecordOrCall(
        m_Threaded,
        [&](GfxCommandWriter& out)
        {
            GfxAddToDynamicBatchPayload item{};
            std::memcpy(item.matrix, &matrix, sizeof(item.matrix));
            std::memcpy(item.streams, &streams, sizeof(item.streams));
            item.firstVertex = firstVertex;
            item.vertexCount = vertexCount;
            item.indices = indices;
            item.indexCount = indexCount;
            item.transformType = transformType;
            item.channels = channels;
            GfxCommandWrite::AddToDynamicBatch(out, item);
            out.Submit();
        },
        [&](GfxDevice& real)
        {
            real.AddToDynamicBatch(matrix, streams, firstVertex, vertexCount, indices, indexCount, transformType,
                                   channels);
        });
}

void GfxDeviceClient::EndDynamicBatch(uint32_t transformType)
{
    RecordOrCall(
        m_Threaded,
        [&](GfxCommandWriter& out)
        {
            GfxCommandWrite::EndDynamicBatch(out, transformType);
            out.Submit();
        },
        [&](GfxDevice& real) { real.EndDynamicBatch(transformType); });
}
