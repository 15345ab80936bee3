/*
 * Collects the vertex streams of a draw and fills in default ones for requested channels the
 * geometry lacks. Default streams go after those already in the set, through AppendStream, and
 * share its limit of four.
 */
#include "Runtime/GfxDevice/DrawStreamSet.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
const uint32_t kNormalChannel = 1;
const uint32_t kTangentChannel = 7;
const uint32_t kChannelCount = 8;
} // namespace

void DrawStreamSet::Clear()
{
    *this = DrawStreamSet();
}

bool DrawStreamSet::AppendStream(GfxBuffer* buffer, uint32_t stride)
{
    if (streamCount >= kMaxDrawStreams)
    {
        LogReport(kLogModeError, 0, "A draw cannot bind more than %d vertex streams; the stream is left out",
                  int(kMaxDrawStreams));
        return false;
    }
    streams[streamCount].buffer = buffer;
    streams[streamCount].stride = stride;
    ++streamCount;
    return true;
}

void AddDefaultVertexStreams(GfxDevice& device, DrawStreamSet& set, uint32_t vertexCount,
                             uint32_t requestedChannels, uint32_t availableChannels)
{
    const uint32_t missing = requestedChannels & ~availableChannels & GetGraphicsCaps().defaultVertexChannels;
    bool groupAdded[2] = {false, false};
    for (uint32_t c = 0; c < kChannelCount; ++c)
    {
        if ((missing & (1u << c)) == 0)
            continue;
        // Channels of a group share one stream: missing channels 0, 1 and 7 add two streams, the
        // first for channel 0 and the second for 1 and 7.
        const int group = (c == kNormalChannel || c == kTangentChannel) ? 1 : 0;
        if (groupAdded[group])
            continue;
        groupAdded[group] = true;
        GfxBuffer* buffer = device.GetBuiltinBuffer(group == 0 ? kBuiltinBufferPerDrawA : kBuiltinBufferPerDrawB,
                                                    int(vertexCount));
        // With the set already full the stream is reported and left out, and the loop goes on.
        set.AppendStream(buffer, 8);
    }
}

void AddDefaultVertexStreams(GfxDevice& device, DrawStreamSet& set, const DrawBuffersRange& range,
                             uint32_t requestedChannels, uint32_t availableChannels)
{
    // Counts from vertex 0 of the buffer: first vertex 10, 20 vertices and base vertex 100 need
    // 130 entries.
    AddDefaultVertexStreams(device, set, range.firstVertex + range.vertexCount + range.baseVertex,
                            requestedChannels, availableChannels);
}
