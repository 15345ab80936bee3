/*
 * Turns a draw's channel mask, vertex layout and streams into attribute calls on the call layer,
 * which tracks enabled attributes between draws. Declarations hold only the layout and are created
 * and released under the same memory label, so the two must stay paired. BindVertexAttributes
 * first enables what it can source, collecting a bit for each, then uses those bits to disable
 * what earlier draws left behind.
 */
#include "Runtime/GfxDevice/opengles/VertexAttributesGLES.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"

#include <algorithm>

namespace
{
enum
{
    kChannelNormal = 1,
    kChannelTangent = 7,
};
} // namespace

VertexDeclaration* VertexDeclarationCacheGLES::CreateVertexDeclaration(const VertexChannelsInfo& layout)
{
    return PLIMO_NEW(VertexDeclarationGLES, kMemGfxDevice)(layout);
}

void VertexDeclarationCacheGLES::ReleaseVertexDeclaration(VertexDeclaration* declaration)
{
    PLIMO_DELETE(declaration, kMemGfxDevice);
}

uint32_t GetBufferNameGLES(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return 0;
    const DataBufferGLES* data = static_cast<BufferGLES*>(buffer)->GetDataBuffer();
    return data != nullptr ? data->GetName() : 0;
}

void BindVertexAttributes(CallLayerGLES& layer, uint32_t channelMask,
                          const VertexDeclarationGLES& declaration, const VertexStreamSource* streams,
                          uint32_t firstVertex, int streamCount, int vertexCount,
                          DefaultVertexStreamsGLES* defaults)
{
    // The call layer caches no more attributes than this.
    const int limit = std::min<int>(GetGraphicsCaps().gles.maxVertexAttribs, kMaxVertexAttributesGLES);
    uint32_t bound = 0;
    int attribute = 0;
    for (int channel = 0; channel < kShaderChannelCount && (channelMask >> channel) != 0; ++channel)
    {
        if ((channelMask & (1u << channel)) == 0)
            continue;
        const ChannelInfo& info = declaration.GetLayout().channels[channel];
        const int stream = info.stream;
        // A stream index equal to streamCount selects the default source. With streamCount 2,
        // index 2 asks for defaults, while index 3 binds nothing.
        if (info.dimension != 0 && stream <= streamCount)
        {
            VertexStreamSource source;
            if (stream == streamCount)
            {
                if (vertexCount != 0 && defaults != nullptr)
                    source = defaults->GetDefaultVertexStream(
                        channel == kChannelNormal || channel == kChannelTangent ? 1 : 0, vertexCount);
            }
            else
                source = streams[stream];
            if (source.buffer != nullptr)
            {
                if (attribute < limit)
                {
                    // The first vertex is folded into the byte offset: offset 12, firstVertex 100
                    // and stride 32 give 3212. Widening before the multiplication keeps the
                    // product in pointer width.
                    const uintptr_t offset =
                        info.offset + static_cast<uintptr_t>(firstVertex) * source.stride;
                    layer.EnableVertexAttribute(attribute, GetBufferNameGLES(source.buffer), info.format,
                                                info.dimension, source.stride,
                                                reinterpret_cast<const void*>(offset));
                    bound |= 1u << attribute;
                }
                else
                    ConsolePrintf(
                        "OpenGL warning: Trying to bind too many vertex attributes (got %i max is %i).\n",
                        attribute, limit);
            }
        }
        // Mask 0b1011 gives channels 0, 1 and 3 the attributes 0, 1 and 2; if channel 1 has no
        // source, channel 3 still lands on 2.
        ++attribute;
    }
    // Attribute 0 is never disabled; of the others only those the layer may hold enabled need a call.
    const uint32_t all = limit >= 32 ? ~0u : (1u << limit) - 1u;
    // Each step clears the lowest set bit, so 0b1100 disables attribute 2, then 3.
    for (uint32_t stale = all & ~1u & ~bound & layer.PossiblyEnabledAttributes(); stale != 0;
         stale &= stale - 1)
        layer.DisableVertexAttribute(__builtin_ctz(stale));
}
