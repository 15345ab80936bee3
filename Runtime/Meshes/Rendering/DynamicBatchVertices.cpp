#include "Runtime/Meshes/Rendering/DynamicBatchVertices.h"

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Meshes/VertexData/VertexData.h"
#include "Runtime/Meshes/VertexData/VertexDataConversion.h"

#include <cstring>

namespace
{
const uint32_t kTransformedChannels =
    (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) | (1u << kVertexChannelTangent);

Vector3f Read3(const uint8_t* p)
{
    float v[3];
    std::memcpy(v, p, sizeof(v));
    return Vector3f(v[0], v[1], v[2]);
}

void Write3(uint8_t* p, const Vector3f& v)
{
    const float out[3] = {v.x, v.y, v.z};
    std::memcpy(p, out, sizeof(out));
}

Vector3f NormalizeSafe(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-20f ? v / length : v;
}
} // namespace

DynamicBatchFormat BuildDynamicBatchFormat(const ChannelInfo* sourceChannels, uint32_t channelMask,
                                           uint32_t convertMask)
{
    DynamicBatchFormat format;
    std::memset(&format, 0, sizeof(format));
    uint32_t offset = 0;
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        const ChannelInfo& source = sourceChannels[channel];
        if ((channelMask & (1u << channel)) == 0 || source.dimension == 0)
            continue;
        ChannelInfo& out = format.layout.channels[channel];
        const bool toFloat = ((kTransformedChannels | convertMask) & (1u << channel)) != 0;
        out.stream = 0;
        out.offset = uint8_t(offset);
        out.format = toFloat ? uint8_t(kComponentFormatFloat) : source.format;
        out.dimension = source.dimension;
        // Every channel starts on four bytes.
        offset += (GetVertexFormatSize(out.format) * out.dimension + 3u) & ~3u;
        format.channelMask |= 1u << channel;
    }
    format.stride = offset;
    return format;
}

void TransformVertices(uint8_t* destination, const DynamicBatchFormat& format, const Matrix4x4f& matrix,
                       const VertexData& source, uint32_t firstVertex, uint32_t vertexCount, uint32_t flags)
{
    if (vertexCount == 0 || source.GetData() == nullptr)
        return;
    // The source streams moved to the first vertex.
    VertexStream sourceStreams[kMaxVertexStreams];
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        sourceStreams[s] = source.GetStream(s);
        sourceStreams[s].offset += firstVertex * sourceStreams[s].stride;
    }
    VertexStream destStreams[kMaxVertexStreams] = {};
    destStreams[0].channelMask = format.channelMask;
    destStreams[0].stride = uint8_t(format.stride);
    ConvertChannels(vertexCount, format.channelMask, source.GetChannels(), sourceStreams, source.GetData(),
                    format.layout.channels, destStreams, destination);

    const ChannelInfo& position = format.layout.channels[kVertexChannelPosition];
    const ChannelInfo& normal = format.layout.channels[kVertexChannelNormal];
    const ChannelInfo& tangent = format.layout.channels[kVertexChannelTangent];
    const bool normals = (flags & kTransformNormals) != 0 && normal.dimension >= 3;
    const bool tangents = (flags & kTransformTangents) != 0 && tangent.dimension >= 3;
    const bool flip = (flags & kTransformOddNegativeScale) != 0 && tangent.dimension == 4;
    uint8_t* vertex = destination;
    for (uint32_t v = 0; v < vertexCount; ++v, vertex += format.stride)
    {
        if (position.dimension >= 3)
            Write3(vertex + position.offset, matrix.MultiplyPoint3(Read3(vertex + position.offset)));
        if (normals)
            Write3(vertex + normal.offset, NormalizeSafe(matrix.MultiplyVector3(Read3(vertex + normal.offset))));
        if (tangents)
        {
            uint8_t* t = vertex + tangent.offset;
            Write3(t, NormalizeSafe(matrix.MultiplyVector3(Read3(t))));
            if (flip)
            {
                float w;
                std::memcpy(&w, t + 12, 4);
                w = -w;
                std::memcpy(t + 12, &w, 4);
            }
        }
    }
}
