/*
 * Converts vertex channels from one interleaved layout to another, one channel at a time over all
 * the vertices. ConvertChannels finds each channel's start and step on both sides, then copies the
 * bytes when the formats match or hands a per-component converter to ConvertLoop. Converted values
 * pass through float for the float and normalized formats and through a 64-bit integer for the
 * integer ones, and no conversion crosses between those two families. Destination components with
 * no source counterpart are filled with constants. No state is kept between calls, and the
 * destination must already have its layout and block.
 */
#include "Runtime/Meshes/VertexData/VertexDataConversion.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/Half.h"

#include <cmath>
#include <cstring>

namespace
{
bool IsFloatLike(uint32_t format)
{
    return format == kComponentFormatFloat || format == kComponentFormatHalf;
}

bool IsByteNormalized(uint32_t format)
{
    return format == kComponentFormatColor || format == kComponentFormatUNorm8 ||
           format == kComponentFormatSNorm8;
}

// The range test needs the integer formats to stay consecutive in the enum, with UInt8 first and
// SInt32 last.
bool IsInteger(uint32_t format)
{
    return format >= kComponentFormatUInt8 && format <= kComponentFormatSInt32;
}

bool IsSignedInteger(uint32_t format)
{
    return format == kComponentFormatSInt8 || format == kComponentFormatSInt16 ||
           format == kComponentFormatSInt32;
}

float ReadFloat(const uint8_t* p, uint32_t format)
{
    switch (format)
    {
    case kComponentFormatFloat:
    {
        float v;
        std::memcpy(&v, p, 4);
        return v;
    }
    case kComponentFormatHalf:
    {
        uint16_t h;
        std::memcpy(&h, p, 2);
        return HalfToFloat(h);
    }
    // Color and UNorm8 share one encoding per component: code 255 reads as 1.0 and code 51 as 0.2.
    case kComponentFormatColor:
    case kComponentFormatUNorm8:
        return float(*p) / 255.0f;
    // Code 127 reads as 1.0 and -127 as -1.0; the extra code -128 lands slightly below -1.
    case kComponentFormatSNorm8:
        return float(int8_t(*p)) * (1.0f / 127.0f);
    default:
        return 0.0f;
    }
}

// NaN becomes 0 on the way to an integer code.
void WriteFloat(uint8_t* p, uint32_t format, float v)
{
    switch (format)
    {
    case kComponentFormatFloat:
        std::memcpy(p, &v, 4);
        break;
    case kComponentFormatHalf:
    {
        const uint16_t h = FloatToHalf(v);
        std::memcpy(p, &h, 2);
        break;
    }
    case kComponentFormatColor:
    case kComponentFormatUNorm8:
    {
        // The clamp comes before the cast because casting an out-of-range float to uint8_t is
        // undefined. Adding 0.5 rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
        const float c = std::isnan(v) ? 0.0f : (v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v));
        *p = uint8_t(c * 255.0f + 0.5f);
        break;
    }
    case kComponentFormatSNorm8:
    {
        // A cast alone truncates toward zero, so floor is needed to round negative values
        // properly: -1 gives floor(-126.5) = -127, stored as byte 0x81, where truncation would
        // give -126.
        const float c = std::isnan(v) ? 0.0f : (v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v));
        *p = uint8_t(int8_t(std::floor(c * 127.0f + 0.5f)));
        break;
    }
    default:
        break;
    }
}

uint64_t ReadInteger(const uint8_t* p, uint32_t format)
{
    const uint32_t size = GetVertexFormatSize(format);
    // Starts at zero because the copy fills only the format's own bytes, which are the low ones on
    // a little-endian machine.
    uint64_t v = 0;
    std::memcpy(&v, p, size);
    // Extends the sign so that a wider destination keeps the value: SInt8 0xFE becomes -2 in 64
    // bits and is still -2 when written as SInt32. The size test keeps the shift below 64.
    if (IsSignedInteger(format) && size < 8 && (v >> (size * 8 - 1)) != 0)
        v |= ~uint64_t(0) << (size * 8);
    return v;
}

void WriteInteger(uint8_t* p, uint32_t format, uint64_t v)
{
    // Only the low bytes are kept, so narrowing wraps instead of saturating: 300 written as UInt8
    // is stored as 44.
    std::memcpy(p, &v, GetVertexFormatSize(format));
}

const uint8_t* ChannelStart(const ChannelInfo& channel, const VertexStream* streams, const uint8_t* data)
{
    return data + streams[channel.stream].offset + channel.offset;
}
// Converts the first components of every vertex with one call per component, then copies the added ones.
template <uint32_t kComponents, class ConvertComponent>
void ConvertLoopOf(uint32_t vertexCount, const uint8_t* in, uint32_t inStride, uint8_t* out, uint32_t outStride,
                   const uint8_t* fill, uint32_t fillOffset, uint32_t fillBytes, ConvertComponent convert,
                   uint32_t inSize, uint32_t outSize)
{
    for (uint32_t v = 0; v < vertexCount; ++v, in += inStride, out += outStride)
    {
        // The bound is a template constant, which lets the compiler unroll this loop inside the
        // per-vertex one.
        for (uint32_t k = 0; k < kComponents; ++k)
            convert(in + k * inSize, out + k * outSize);
        // The fill buffer is laid out like one whole destination channel, so the same offset
        // indexes both sides.
        for (uint32_t b = 0; b < fillBytes; ++b)
            out[fillOffset + b] = fill[fillOffset + b];
    }
}

template <class ConvertComponent>
void ConvertLoop(uint32_t vertexCount, uint32_t components, const uint8_t* in, uint32_t inStride, uint8_t* out,
                 uint32_t outStride, const uint8_t* fill, uint32_t fillOffset, uint32_t fillBytes,
                 ConvertComponent convert, uint32_t inSize, uint32_t outSize)
{
    // Turns the run-time component count into the template argument once per channel, not once per
    // vertex. The default case converts four components, so the count has to be 1 to 4.
    switch (components)
    {
    case 1:
        ConvertLoopOf<1>(vertexCount, in, inStride, out, outStride, fill, fillOffset, fillBytes, convert, inSize,
                         outSize);
        break;
    case 2:
        ConvertLoopOf<2>(vertexCount, in, inStride, out, outStride, fill, fillOffset, fillBytes, convert, inSize,
                         outSize);
        break;
    case 3:
        ConvertLoopOf<3>(vertexCount, in, inStride, out, outStride, fill, fillOffset, fillBytes, convert, inSize,
                         outSize);
        break;
    default:
        ConvertLoopOf<4>(vertexCount, in, inStride, out, outStride, fill, fillOffset, fillBytes, convert, inSize,
                         outSize);
        break;
    }
}
} // namespace

bool IsVertexFormatConversionSupported(uint32_t from, uint32_t to)
{
    if (from == to)
        return from < kComponentFormatCount;
    // The order of these tests matters: a normalized target accepts only Float and Half, so Color
    // to UNorm8 is refused although both store bytes.
    if (IsByteNormalized(to))
        return IsFloatLike(from);
    if (IsFloatLike(to))
        return IsFloatLike(from) || IsByteNormalized(from);
    // An integer converts only to another integer format, whatever the width or sign.
    return IsInteger(from) && IsInteger(to);
}

void ConvertChannels(uint32_t vertexCount, uint32_t channelMask, const ChannelInfo* sourceChannels,
                     const VertexStream* sourceStreams, const uint8_t* sourceData,
                     const ChannelInfo* destChannels, const VertexStream* destStreams, uint8_t* destData)
{
    if (sourceData == nullptr || destData == nullptr)
        return;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        const ChannelInfo& src = sourceChannels[c];
        const ChannelInfo& dst = destChannels[c];
        // Dimension 0 marks an absent channel; skipping it leaves the destination bytes untouched
        // and guarantees at least one common component below.
        if (src.dimension == 0 || dst.dimension == 0)
            continue;
        const uint32_t srcSize = GetVertexFormatSize(src.format);
        const uint32_t dstSize = GetVertexFormatSize(dst.format);
        const uint32_t srcStride = sourceStreams[src.stream].stride;
        const uint32_t dstStride = destStreams[dst.stream].stride;
        const uint8_t* in = ChannelStart(src, sourceStreams, sourceData);
        uint8_t* out = const_cast<uint8_t*>(ChannelStart(dst, destStreams, destData));

        const uint32_t common = src.dimension < dst.dimension ? src.dimension : dst.dimension;
        const bool integer = IsInteger(dst.format);
        // A widened position gets w = 1 whatever its format; every other added component is 0.
        const bool positionW = c == kVertexChannelPosition && !integer && dst.dimension == 4 && common < 4;
        if (src.format == dst.format)
        {
            // Equal formats need no numeric step, so the bits survive exactly. Widening a Float
            // position from 3 to 4 copies 12 bytes, zeroes the next 4 and then writes 1.0 at byte
            // 12. The memcpy requires that source and destination do not overlap.
            const uint32_t copied = srcSize * common;
            const uint32_t dstBytes = dstSize * dst.dimension;
            for (uint32_t v = 0; v < vertexCount; ++v, in += srcStride, out += dstStride)
            {
                std::memcpy(out, in, copied);
                if (dstBytes > copied)
                    std::memset(out + copied, 0, dstBytes - copied);
                if (positionW)
                    WriteFloat(out + 3 * dstSize, dst.format, 1.0f);
            }
            continue;
        }
        // Only this channel is given up; the loop goes on with the remaining ones.
        if (!IsVertexFormatConversionSupported(src.format, dst.format))
        {
            LogReport(kLogModeError, 0, "Unsupported conversion of vertex data (format %d to %d, dimensions %d to %d)",
                      src.format, dst.format, src.dimension, dst.dimension);
            continue;
        }

        // The added components are the same for every vertex: made once, then copied.
        uint8_t fill[kMaxChannelDimension * 4] = {};
        for (uint32_t k = common; k < dst.dimension; ++k)
        {
            if (!integer)
                WriteFloat(fill + k * dstSize, dst.format, k == 3 && c == kVertexChannelPosition ? 1.0f : 0.0f);
        }
        // For a UNorm8 position going from 3 components to a Float one with 4, common is 3, so the
        // fill covers 4 bytes from byte 12 and holds 1.0.
        const uint32_t fillOffset = common * dstSize;
        const uint32_t fillBytes = (dst.dimension - common) * dstSize;
        // Float to Half and back get converters of their own, which avoid the format switches that
        // ReadFloat and WriteFloat would run for each component. The remaining pairs go through
        // the generic readers and writers.
        if (src.format == kComponentFormatFloat && dst.format == kComponentFormatHalf)
            ConvertLoop(vertexCount, common, in, srcStride, out, dstStride, fill, fillOffset, fillBytes,
                        [](const uint8_t* from, uint8_t* to)
                        {
                            float f;
                            std::memcpy(&f, from, 4);
                            const uint16_t h = FloatToHalf(f);
                            std::memcpy(to, &h, 2);
                        },
                        4, 2);
        else if (src.format == kComponentFormatHalf && dst.format == kComponentFormatFloat)
            ConvertLoop(vertexCount, common, in, srcStride, out, dstStride, fill, fillOffset, fillBytes,
                        [](const uint8_t* from, uint8_t* to)
                        {
                            uint16_t h;
                            std::memcpy(&h, from, 2);
                            const float f = HalfToFloat(h);
                            std::memcpy(to, &f, 4);
                        },
                        2, 4);
        else if (integer)
            ConvertLoop(vertexCount, common, in, srcStride, out, dstStride, fill, fillOffset, fillBytes,
                        [&](const uint8_t* from, uint8_t* to)
                        { WriteInteger(to, dst.format, ReadInteger(from, src.format)); }, srcSize, dstSize);
        else
            ConvertLoop(vertexCount, common, in, srcStride, out, dstStride, fill, fillOffset, fillBytes,
                        [&](const uint8_t* from, uint8_t* to)
                        { WriteFloat(to, dst.format, ReadFloat(from, src.format)); }, srcSize, dstSize);
    }
}

// Gathers the stream records into arrays, since VertexData hands them out one at a time. The count
// is not checked against either record, so both blocks must hold at least that many vertices.
void ConvertChannelsFrom(uint32_t vertexCount, uint32_t channelMask, const VertexData& source,
                         VertexData& destination)
{
    VertexStream sourceStreams[kMaxVertexStreams];
    VertexStream destStreams[kMaxVertexStreams];
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        sourceStreams[s] = source.GetStream(s);
        destStreams[s] = destination.GetStream(s);
    }
    ConvertChannels(vertexCount, channelMask, source.GetChannels(), sourceStreams, source.GetData(),
                    destination.GetChannels(), destStreams, destination.GetData());
}
