/*
 * Packs a range of mesh vertices into one interleaved stream, moving positions and, if the flags
 * ask, turning normals and tangents. BuildDynamicBatchFormat lays out the destination, and
 * TransformVertices takes that format for a source range. PlanChannels turns it into one step per
 * channel; if a channel's format differs, the whole range is converted into the destination first
 * and the steps are pointed back at it. The steps then run one after another, directions in SSE
 * groups of four with a scalar loop for the rest.
 */
#include "Runtime/Meshes/Rendering/DynamicBatchVertices.h"

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Meshes/VertexData/VertexData.h"
#include "Runtime/Meshes/VertexData/VertexDataConversion.h"

#include <cstring>
#include <xmmintrin.h>

namespace
{
// These become floats in the batch whatever the mesh stores, because the transform loops read and
// write them as raw floats.
const uint32_t kTransformedChannels =
    (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) | (1u << kVertexChannelTangent);

// Component by component, so each is one scalar load or store rather than a trip through the stack.
Vector3f Read3(const uint8_t* p)
{
    Vector3f v;
    std::memcpy(&v.x, p, 4);
    std::memcpy(&v.y, p + 4, 4);
    std::memcpy(&v.z, p + 8, 4);
    return v;
}

void Write3(uint8_t* p, const Vector3f& v)
{
    std::memcpy(p, &v.x, 4);
    std::memcpy(p + 4, &v.y, 4);
    std::memcpy(p + 8, &v.z, 4);
}

// One division per vertex rather than three: the divider is what bounds this loop.
Vector3f NormalizeSafe(const Vector3f& v)
{
    const float length = Magnitude(v);
    // A length of 1e-20 or less leaves the vector as it was, so a zero normal stays zero instead
    // of becoming NaN.
    return length > 1e-20f ? v * (1.0f / length) : v;
}
} // namespace

// Packs the chosen channels in channel order. Three floats, three floats, four one-byte components
// and two floats land at offsets 0, 12, 24 and 28 and give a stride of 36. Three two-byte
// components would take 8 bytes rather than 6.
DynamicBatchFormat BuildDynamicBatchFormat(const ChannelInfo* sourceChannels, uint32_t channelMask,
                                           uint32_t convertMask)
{
    DynamicBatchFormat format;
    // Channels left out keep dimension 0, which TransformVertices relies on when it looks for a
    // four-component tangent.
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
        // Offsets are kept in one byte, so each channel has to start below 256.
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

namespace
{
enum ChannelOp : uint8_t
{
    kCopy,
    kPoint,
    kDirection,
    kTangent,
};

// One channel's work for the range. bytes leaves out the padding up to the next four-byte
// boundary, so a copy step does not write those gaps.
struct ChannelStep
{
    const uint8_t* source;
    uint32_t sourceStride;
    uint32_t destOffset;
    uint32_t bytes;
    ChannelOp op;
};

// The channels' sources at the first vertex and what happens to each; false when a channel changes format,
// which the general conversion then does.
int PlanChannels(const DynamicBatchFormat& format, const VertexData& source, uint32_t firstVertex,
                 uint32_t flags, ChannelStep steps[kVertexChannelCount], bool* sameFormats)
{
    int count = 0;
    *sameFormats = true;
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        if ((format.channelMask & (1u << channel)) == 0)
            continue;
        const ChannelInfo& from = source.GetChannel(channel);
        const ChannelInfo& to = format.layout.channels[channel];
        // Only format and dimension matter here; a different offset, stream or stride is handled
        // by the step's own addresses.
        if (from.format != to.format || from.dimension != to.dimension)
            *sameFormats = false;
        const VertexStream& stream = source.GetStream(from.stream);
        ChannelStep& step = steps[count++];
        // Stream start, then whole vertices, then the channel's place in the vertex: with stride
        // 32, vertex 10 and channel offset 12 the read starts 332 bytes past the stream's offset.
        step.source = source.GetData() + stream.offset + size_t(firstVertex) * stream.stride + from.offset;
        step.sourceStride = stream.stride;
        step.destOffset = to.offset;
        step.bytes = GetVertexFormatSize(to.format) * to.dimension;
        step.op = kCopy;
        // The transforms touch twelve bytes per vertex, so a channel with fewer than three
        // components is copied instead, as are normals and tangents whose flag is not set.
        if (channel == kVertexChannelPosition && to.dimension >= 3)
            step.op = kPoint;
        else if (channel == kVertexChannelNormal && to.dimension >= 3 && (flags & kTransformNormals) != 0)
            step.op = kDirection;
        else if (channel == kVertexChannelTangent && to.dimension >= 3 && (flags & kTransformTangents) != 0)
            step.op = kTangent;
    }
    return count;
}

// The matrix's upper 3 x 3 applied to the direction at p, as MultiplyVector3 sums it (lane 3 is unused).
__m128 TurnVector(__m128 c0, __m128 c1, __m128 c2, const uint8_t* p)
{
    float x, y, z;
    std::memcpy(&x, p, 4);
    std::memcpy(&y, p + 4, 4);
    std::memcpy(&z, p + 8, 4);
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, _mm_set1_ps(x)), _mm_mul_ps(c1, _mm_set1_ps(y))),
                      _mm_mul_ps(c2, _mm_set1_ps(z)));
}

void StoreXYZ(uint8_t* p, __m128 v)
{
    // Two floats and then the third, exactly twelve bytes, so a w or the next channel right behind
    // stays untouched.
    _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
    _mm_store_ss(reinterpret_cast<float*>(p + 8), _mm_movehl_ps(v, v));
}

// NormalizeSafe of four vectors at once: the same sums, square root, division and products per lane.
void NormalizeFourSafe(__m128 v[4])
{
    __m128 x = v[0], y = v[1], z = v[2], w = v[3];
    // After the transpose x holds the four x components, and y and z likewise; w only carries the
    // unused lanes through so the second transpose can restore the rows.
    _MM_TRANSPOSE4_PS(x, y, z, w);
    const __m128 length =
        _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z)));
    const __m128 scale = _mm_div_ps(_mm_set1_ps(1.0f), length);
    // Lanes at or below the limit may have divided by zero; the mask drops that result and takes
    // the original component.
    const __m128 keep = _mm_cmpgt_ps(length, _mm_set1_ps(1e-20f));
    x = _mm_or_ps(_mm_and_ps(keep, _mm_mul_ps(x, scale)), _mm_andnot_ps(keep, x));
    y = _mm_or_ps(_mm_and_ps(keep, _mm_mul_ps(y, scale)), _mm_andnot_ps(keep, y));
    z = _mm_or_ps(_mm_and_ps(keep, _mm_mul_ps(z, scale)), _mm_andnot_ps(keep, z));
    _MM_TRANSPOSE4_PS(x, y, z, w);
    v[0] = x;
    v[1] = y;
    v[2] = z;
    v[3] = w;
}

void FlipTangentW(uint8_t* tangent)
{
    float w;
    std::memcpy(&w, tangent + 12, 4);
    w = -w;
    std::memcpy(tangent + 12, &w, 4);
}
} // namespace

void TransformVertices(uint8_t* destination, const DynamicBatchFormat& format, const Matrix4x4f& matrix,
                       const VertexData& source, uint32_t firstVertex, uint32_t vertexCount, uint32_t flags)
{
    if (vertexCount == 0 || source.GetData() == nullptr)
        return;
    ChannelStep steps[kVertexChannelCount];
    bool sameFormats;
    const int stepCount = PlanChannels(format, source, firstVertex, flags, steps, &sameFormats);
    // The sign change needs a stored w, and it is applied only in tangent steps, so it also
    // depends on kTransformTangents.
    const bool flip = (flags & kTransformOddNegativeScale) != 0 &&
                      format.layout.channels[kVertexChannelTangent].dimension == 4;

    if (!sameFormats)
    {
        // Formats change: convert every channel first, then transform in place.
        VertexStream sourceStreams[kMaxVertexStreams];
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            sourceStreams[s] = source.GetStream(s);
            // ConvertChannels is given a count but no first vertex, so each stream's start is
            // moved forward instead.
            sourceStreams[s].offset += firstVertex * sourceStreams[s].stride;
        }
        VertexStream destStreams[kMaxVertexStreams] = {};
        destStreams[0].channelMask = format.channelMask;
        destStreams[0].stride = uint8_t(format.stride);
        ConvertChannels(vertexCount, format.channelMask, source.GetChannels(), sourceStreams,
                        source.GetData(), format.layout.channels, destStreams, destination);
        for (int i = 0; i < stepCount; ++i)
        {
            // Source and destination are now the same bytes: copy steps have nothing left to do,
            // and transforms overwrite their own input.
            steps[i].source = destination + steps[i].destOffset;
            steps[i].sourceStride = format.stride;
        }
    }

    // Channel by channel, each channel's operation chosen once; the matrix columns are held in registers,
    // and directions are normalized four at a time. Every lane computes what the scalar expressions
    // compute, in the same order, so the results do not depend on how many vertices a call covers.
    const __m128 c0 = _mm_loadu_ps(matrix.m_Data), c1 = _mm_loadu_ps(matrix.m_Data + 4);
    const __m128 c2 = _mm_loadu_ps(matrix.m_Data + 8), c3 = _mm_loadu_ps(matrix.m_Data + 12);
    const uint32_t stride = format.stride;
    for (int i = 0; i < stepCount; ++i)
    {
        const ChannelStep& step = steps[i];
        const uint8_t* in = step.source;
        uint8_t* out = destination + step.destOffset;
        const bool inPlace = out == in;
        switch (step.op)
        {
        case kPoint:
            for (uint32_t v = 0; v < vertexCount; ++v, in += step.sourceStride, out += stride)
            {
                StoreXYZ(out, _mm_add_ps(TurnVector(c0, c1, c2, in), c3));
                if (step.bytes > 12 && !inPlace)
                    std::memcpy(out + 12, in + 12, step.bytes - 12);
            }
            break;
        case kDirection:
        case kTangent:
        {
            const bool flipW = step.op == kTangent && flip;
            uint32_t v = 0;
            // Ten vertices make two groups of four here and leave two for the scalar loop below,
            // which continues from the same v, in and out.
            for (; v + 4 <= vertexCount; v += 4, in += 4 * step.sourceStride, out += 4 * stride)
            {
                __m128 turned[4];
                for (int k = 0; k < 4; ++k)
                    turned[k] = TurnVector(c0, c1, c2, in + k * step.sourceStride);
                NormalizeFourSafe(turned);
                for (int k = 0; k < 4; ++k)
                {
                    uint8_t* o = out + k * stride;
                    // w has to be in place before FlipTangentW, which negates the value it finds
                    // in the destination.
                    if (step.bytes > 12 && !inPlace)
                        std::memcpy(o + 12, in + k * step.sourceStride + 12, step.bytes - 12);
                    StoreXYZ(o, turned[k]);
                    if (flipW)
                        FlipTangentW(o);
                }
            }
            for (; v < vertexCount; ++v, in += step.sourceStride, out += stride)
            {
                if (step.bytes > 12 && !inPlace)
                    std::memcpy(out + 12, in + 12, step.bytes - 12);
                Write3(out, NormalizeSafe(matrix.MultiplyVector3(Read3(in))));
                if (flipW)
                    FlipTangentW(out);
            }
            break;
        }
        default:
            if (inPlace)
                break;
            for (uint32_t v = 0; v < vertexCount; ++v, in += step.sourceStride, out += stride)
                std::memcpy(out, in, step.bytes);
            break;
        }
    }
}
