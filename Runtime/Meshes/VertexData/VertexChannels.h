#pragma once

#include "Runtime/GfxDevice/VertexChannelsInfo.h"

#include <cstdint>

// The channel index is also its bit in every channel mask.
enum VertexChannel : int32_t
{
    kVertexChannelNone = -1,
    kVertexChannelPosition = 0,
    kVertexChannelNormal = 1,
    kVertexChannelColor = 2,
    kVertexChannelTexCoord0 = 3,
    kVertexChannelTexCoord1 = 4,
    kVertexChannelTexCoord2 = 5,
    kVertexChannelTexCoord3 = 6,
    kVertexChannelTangent = 7,
    kVertexChannelCount = 8,
};

enum : uint32_t
{
    kVertexChannelMaskAll = 0xFF,
    kVertexChannelMaskTexCoords = 0x78,
};

enum ComponentFormat : uint8_t
{
    kComponentFormatFloat = 0,
    kComponentFormatHalf = 1,
    kComponentFormatColor = 2,
    kComponentFormatUNorm8 = 3,
    kComponentFormatSNorm8 = 4,
    kComponentFormatUNorm16 = 5,
    kComponentFormatSNorm16 = 6,
    kComponentFormatUInt8 = 7,
    kComponentFormatSInt8 = 8,
    kComponentFormatUInt16 = 9,
    kComponentFormatSInt16 = 10,
    kComponentFormatUInt32 = 11,
    kComponentFormatSInt32 = 12,
    kComponentFormatCount = 13,
};

enum
{
    kMaxVertexStreams = 4,
    kMaxChannelDimension = 4,
};

// A channel's (format, dimension) pair; dimension 0 means absent.
struct ChannelFormat
{
    uint8_t format;
    uint8_t dimension;
};

// Bytes of one component of the format; 0 for a value outside the table.
uint32_t GetVertexFormatSize(uint32_t format);
// The name messages use for the channel ("vertices", "normals", ...).
const char* GetVertexChannelName(int channel);
// Position (Float, 3), normal (Float, 3), colour (Color, 4), texture coordinates (Float, 2), tangent (Float, 4).
ChannelFormat GetDefaultChannelFormat(int channel);
void GetDefaultChannelFormats(ChannelFormat out[kVertexChannelCount]);

// Layouts compare as their 32 raw bytes.
int CompareChannelLayouts(const ChannelInfo* a, const ChannelInfo* b);

// Tightly packed single-stream layouts: the stride of the mask's channels packed in index order, and
// each one's offset when asked.
uint32_t ComputeChannelOffsets(uint32_t mask, const ChannelFormat formats[kVertexChannelCount],
                               uint8_t offsets[kVertexChannelCount] = nullptr);
uint32_t BuildSingleStreamChannels(uint32_t mask, const ChannelFormat formats[kVertexChannelCount],
                                   ChannelInfo out[kVertexChannelCount]);
// Channels of maskA take their format from formatsA, the others from formatsB.
uint32_t BuildSingleStreamChannelsMerged(uint32_t maskA, const ChannelFormat formatsA[kVertexChannelCount],
                                         uint32_t maskB, const ChannelFormat formatsB[kVertexChannelCount],
                                         ChannelInfo out[kVertexChannelCount]);
