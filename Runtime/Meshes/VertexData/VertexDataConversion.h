#pragma once

#include "Runtime/Meshes/VertexData/VertexData.h"

// Copies or converts the mask's channels of vertexCount vertices from one layout to another. A channel
// whose formats cannot be converted is reported and left as it was in the destination.
void ConvertChannels(uint32_t vertexCount, uint32_t channelMask, const ChannelInfo* sourceChannels,
                     const VertexStream* sourceStreams, const uint8_t* sourceData,
                     const ChannelInfo* destChannels, const VertexStream* destStreams, uint8_t* destData);
void ConvertChannelsFrom(uint32_t vertexCount, uint32_t channelMask, const VertexData& source,
                         VertexData& destination);

// Whether a channel of the first format converts into the second (any format into itself does).
bool IsVertexFormatConversionSupported(uint32_t from, uint32_t to);
