#pragma once

#include <cstdint>

// The shader vertex channels: position, normal, colour, texture coordinates 0 to 3, tangent.
enum
{
    kShaderChannelCount = 8,
};

// Where one vertex channel lives in the vertex streams; dimension 0 means the channel is absent.
struct ChannelInfo
{
    uint8_t stream;
    uint8_t offset;
    uint8_t format;
    uint8_t dimension;
};

// The layout of a draw's vertex channels, compared byte for byte.
struct VertexChannelsInfo
{
    ChannelInfo channels[kShaderChannelCount];
};

static_assert(sizeof(VertexChannelsInfo) == 32, "layouts are compared as 32 bytes");
