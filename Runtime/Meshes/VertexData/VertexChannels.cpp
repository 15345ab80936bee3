/*
 * Answers lookups on vertex channels and packs a set of them into one interleaved vertex. Constant
 * tables, indexed by component format or by channel, supply sizes, names and default formats. The
 * packing functions walk the channels in index order, give each present one the running byte count
 * as its offset, and return the final count as the stride. No state is kept between calls.
 */
#include "Runtime/Meshes/VertexData/VertexChannels.h"

#include <cstring>

namespace
{
// Indexed by ComponentFormat, so the order must follow that enum. Color counts one byte per
// component, which makes the default (Color, 4) four bytes.
const uint8_t kFormatSizes[kComponentFormatCount] = {4, 2, 1, 1, 1, 2, 2, 1, 1, 2, 2, 4, 4};
const char* const kChannelNames[kVertexChannelCount] = {"vertices", "normals", "colors", "uv",
                                                        "uv2",      "uv3",     "uv4",    "tangents"};
const ChannelFormat kDefaultFormats[kVertexChannelCount] = {
    {kComponentFormatFloat, 3}, {kComponentFormatFloat, 3}, {kComponentFormatColor, 4},
    {kComponentFormatFloat, 2}, {kComponentFormatFloat, 2}, {kComponentFormatFloat, 2},
    {kComponentFormatFloat, 2}, {kComponentFormatFloat, 4}};

uint32_t ChannelBytes(const ChannelFormat& format)
{
    return GetVertexFormatSize(format.format) * format.dimension;
}
} // namespace

uint32_t GetVertexFormatSize(uint32_t format)
{
    return format < kComponentFormatCount ? kFormatSizes[format] : 0;
}

const char* GetVertexChannelName(int channel)
{
    return channel >= 0 && channel < kVertexChannelCount ? kChannelNames[channel] : "";
}

ChannelFormat GetDefaultChannelFormat(int channel)
{
    return channel >= 0 && channel < kVertexChannelCount ? kDefaultFormats[channel] : ChannelFormat{0, 0};
}

void GetDefaultChannelFormats(ChannelFormat out[kVertexChannelCount])
{
    std::memcpy(out, kDefaultFormats, sizeof(kDefaultFormats));
}

int CompareChannelLayouts(const ChannelInfo* a, const ChannelInfo* b)
{
    return std::memcmp(a, b, sizeof(ChannelInfo) * kVertexChannelCount);
}

uint32_t ComputeChannelOffsets(uint32_t mask, const ChannelFormat formats[kVertexChannelCount],
                               uint8_t offsets[kVertexChannelCount])
{
    uint32_t stride = 0;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        // With the default formats, mask 0x0B gives offsets 0, 12 and 24 for channels 0, 1 and 3
        // and a stride of 32; absent channels get 0.
        if (offsets != nullptr)
            offsets[c] = (mask & (1u << c)) != 0 ? uint8_t(stride) : 0;
        if ((mask & (1u << c)) != 0)
            stride += ChannelBytes(formats[c]);
    }
    return stride;
}

uint32_t BuildSingleStreamChannels(uint32_t mask, const ChannelFormat formats[kVertexChannelCount],
                                   ChannelInfo out[kVertexChannelCount])
{
    // The second mask is empty, so the second formats argument is never read.
    return BuildSingleStreamChannelsMerged(mask, formats, 0, formats, out);
}

uint32_t BuildSingleStreamChannelsMerged(uint32_t maskA, const ChannelFormat formatsA[kVertexChannelCount],
                                         uint32_t maskB, const ChannelFormat formatsB[kVertexChannelCount],
                                         ChannelInfo out[kVertexChannelCount])
{
    uint32_t stride = 0;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        // Absent channels are written as zeros, because CompareChannelLayouts looks at raw bytes
        // and leftovers would make equal layouts differ.
        out[c] = ChannelInfo{0, 0, 0, 0};
        const uint32_t bit = 1u << c;
        if (((maskA | maskB) & bit) == 0)
            continue;
        const ChannelFormat& format = (maskA & bit) != 0 ? formatsA[c] : formatsB[c];
        out[c] = ChannelInfo{0, uint8_t(stride), format.format, format.dimension};
        stride += ChannelBytes(format);
    }
    return stride;
}
