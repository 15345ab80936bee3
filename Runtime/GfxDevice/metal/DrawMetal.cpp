// Draws: the pipeline key of the bound state, vertex streams and draw calls with their statistics.

#include "Platform/Metal/MetalCommands.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexChannelsInfo.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/DisplaySurfaceMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalFrames.h"
#include "Runtime/GfxDevice/metal/RenderSurfacesMetal.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"

#include <algorithm>
#include <cstring>

namespace
{
// Triangles and the topologies without a case of their own are drawn as triangle lists.
uint32_t MetalPrimitive(GfxPrimitiveType topology)
{
    switch (topology)
    {
    case kPrimitiveTriangleStrip:
        return mtl::kPrimitiveTypeTriangleStrip;
    case kPrimitiveLines:
        return mtl::kPrimitiveTypeLine;
    case kPrimitiveLineStrip:
        return mtl::kPrimitiveTypeLineStrip;
    case kPrimitivePoints:
        return mtl::kPrimitiveTypePoint;
    default:
        return mtl::kPrimitiveTypeTriangle;
    }
}

// Counts primitives from n vertices or indices, for the statistics alone. Incomplete primitives
// are dropped: 7 quad vertices give 7 / 4 * 2 = 2 triangles. Strips share vertices, so 5 make 3
// triangles, and the tests for short strips keep the unsigned subtraction from wrapping to a huge
// count.
uint32_t PrimitiveCount(GfxPrimitiveType topology, uint32_t n)
{
    switch (topology)
    {
    case kPrimitiveTriangles:
        return n / 3;
    case kPrimitiveTriangleStrip:
        return n >= 2 ? n - 2 : 0;
    case kPrimitiveQuads:
        return n / 4 * 2;
    case kPrimitiveLines:
        return n / 2;
    case kPrimitiveLineStrip:
        return n >= 1 ? n - 1 : 0;
    default:
        return n;
    }
}
} // namespace

// Packs each channel into one word. The top byte of that word tells whether the channel is
// present: PrepareDraw and DrawBuffersIndirect take zero there as absent.
VertexDeclarationMetal::VertexDeclarationMetal(const VertexChannelsInfo& channels)
{
    for (int i = 0; i < kMetalVertexChannels && i < kShaderChannelCount; ++i)
    {
        const ChannelInfo& c = channels.channels[i];
        m_Layout.channels[i] = MakeMetalChannelWord(c.stream, c.offset, c.format, c.dimension);
    }
}

VertexDeclaration* VertexDeclarationCacheMetal::CreateVertexDeclaration(const VertexChannelsInfo& channels)
{
    return PLIMO_NEW(VertexDeclarationMetal, kMemGfxDevice)(channels);
}

void VertexDeclarationCacheMetal::ReleaseVertexDeclaration(VertexDeclaration* declaration)
{
    // The label has to match the one given to PLIMO_NEW in CreateVertexDeclaration.
    PLIMO_DELETE(declaration, kMemGfxDevice);
}

void GfxDeviceMetal::DestroyGpuProgram(GpuProgram* program)
{
    if (program != nullptr && program->m_ProgramForm == 2)
    {
        // Pipeline keys hold program pointers. The entries must go before the program is freed, or
        // a new program at the same address could match a pipeline built from the old one.
        m_Pipelines->ForgetProgram(static_cast<const GpuProgramMetal*>(program));
        // The current pipeline may be one of those just forgotten. Null makes the next draw set
        // its pipeline again.
        m_CurrentPipeline = nullptr;
    }
    GfxDevice::DestroyGpuProgram(program);
}

VertexDeclaration* GfxDeviceMetal::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    return m_VertexDeclarations->GetVertexDeclaration(channels);
}

// Turns the formats and sample count of the active targets into a small number for the pipeline
// key. The result is cached while it is not negative, so m_CurrentFormatId has to be made negative
// whenever the targets change.
int GfxDeviceMetal::LookupCurrentFormatId()
{
    if (m_CurrentFormatId >= 0)
        return m_CurrentFormatId;
    MetalRenderTargetFormatKey key;
    // Clears padding and unused slots as well, so equal targets give equal keys. A colour slot
    // without a surface keeps format 0.
    std::memset(&key, 0, sizeof(key));
    const int count = std::min<int>(m_ActiveTargets.colorCount, kMaxColorRenderTargets);
    key.colorCount = uint8_t(std::max(count, 0));
    for (int i = 0; i < count; ++i)
        if (const RenderSurfaceBase* surface = m_ActiveTargets.color[i].object)
        {
            uint32_t format = GetMetalSurfacePixelFormat(static_cast<const RenderSurfaceMetal*>(surface));
            // The screen draws into the drawable's texture, which has the display layer's format.
            if (format == 0 && surface->backBuffer != 0 && m_Display != nullptr && m_Display->layer != nullptr)
                format = m_Display->layer->pixelFormat();
            key.colors[i] = uint16_t(format);
        }
    if (const RenderSurfaceBase* depth = m_ActiveTargets.depth.object)
    {
        const RenderSurfaceMetal* metal = static_cast<const RenderSurfaceMetal*>(depth);
        key.depth = uint16_t(GetMetalSurfacePixelFormat(metal));
        key.stencil = uint16_t(GetMetalSurfaceStencilPixelFormat(metal));
    }
    int samples = 1;
    // The first colour target decides for the whole pass; without one the count stays 1.
    if (const RenderSurfaceBase* first = count > 0 ? m_ActiveTargets.color[0].object : nullptr)
    {
        const RenderSurfaceMetal* metal = static_cast<const RenderSurfaceMetal*>(first);
        samples = std::max(first->samples, 1);
        // A surface flagged as single sample is keyed with 1 sample when the device cannot store
        // and resolve in one action. With 4 samples the key holds 4 on a device that can and 1 on
        // one that cannot.
        if ((metal->flagsWord & kMetalSurfaceWordSingleSample) != 0 &&
            !GetGraphicsCaps().metal.hasStoreAndResolve)
            samples = 1;
    }
    key.sampleCount = uint8_t(samples);
    // Full registry: -1 stays current, so every draw into such targets is skipped.
    m_CurrentFormatId = m_Pipelines->Formats().Lookup(key);
    return m_CurrentFormatId;
}

// Gets the encoder ready for one draw call or a batch of them, and must succeed before any of the
// draw methods encodes. It finds the pipeline from programs, layout, blend state, strides and
// target formats, then sends what changed. False means the draw is to be skipped. The caller needs
// the filled key afterwards, because BindStreams reads the buffer slots from it.
bool GfxDeviceMetal::PrepareDraw(VertexDeclaration* declaration, const VertexStreamSource* streams,
                                 int streamCount, uint32_t channelMask, MetalRenderPipelineKey& key)
{
    mtl::RenderCommandEncoder* encoder = EnsureRenderEncoder();
    if (encoder == nullptr)
        return false;
    const int formatId = LookupCurrentFormatId();
    if (formatId < 0)
        return false;
    const GpuProgramMetal* vertex = static_cast<const GpuProgramMetal*>(m_Programs[kShaderVertex]);
    const MetalVertexLayout* layout =
        declaration != nullptr ? &static_cast<VertexDeclarationMetal*>(declaration)->GetLayout() : nullptr;
    // Unused strides and padding must be zero, or the same state could give different keys and
    // build a pipeline twice.
    std::memset(&key, 0, sizeof(key));
    key.vertexProgram = vertex;
    key.fragmentProgram = static_cast<const GpuProgramMetal*>(m_Programs[kShaderFragment]);
    key.layout = layout;
    key.blend = m_BlendState;
    for (int i = 0; i < streamCount && i < kMetalVertexStreams; ++i)
        key.strides[i] = uint8_t(streams[i].stride);

    bool missing = false;
    // Looks for a channel the draw asks for but the layout lacks. The loop stops when no higher
    // bit is set: for mask 5 it checks channels 0 and 2 and ends at 3. Draws without geometry pass
    // mask 0, so their null layout counts as nothing missing.
    for (int i = 0; i < kMetalVertexChannels && (channelMask >> i) != 0; ++i)
        if ((channelMask & (1u << i)) != 0 && (layout == nullptr || (layout->channels[i] >> 24) == 0))
        {
            missing = true;
            break;
        }
    // Vertex streams share Metal's buffer slots with the program's own buffers, so they start
    // after them: 2 buffers and 1 constant buffer put stream 0 in slot 3.
    int firstStream = 0;
    if (const GpuProgramParameters* params = m_ProgramParams[kShaderVertex])
        firstStream = int(params->GetBufferParams().size() + params->GetConstantBuffers().size());
    // BindStreams reads this word back: bit 0 says that a channel is missing, and the next five
    // bits hold the first stream. A missing channel with first stream 3 gives 7 in the low six
    // bits. A change of the packing must be made in both places.
    key.packed = PackMetalPipelineWord(missing, firstStream, channelMask, formatId);

    mtl::RenderPipelineState* pipeline = m_Pipelines->LookupRenderPipelineState(key);
    if (pipeline == nullptr)
        return false;
    // Placed after the last check that can fail, so a skipped draw leaves the dirty state for the
    // next one.
    BeforeDrawCall();
    // Saves setting the same pipeline twice. This holds only within one encoder, as a new Metal
    // encoder starts with no pipeline, so m_CurrentPipeline must be reset along with it.
    if (pipeline != m_CurrentPipeline)
    {
        m_CurrentPipeline = pipeline;
        encoder->setRenderPipelineState(pipeline);
    }
    ApplyDrawState(encoder);
    return true;
}

// Sends depth, stencil and raster state, each only when marked dirty. Encoder state does not carry
// over in Metal, so both marks have to be set again for a new encoder.
void GfxDeviceMetal::ApplyDrawState(mtl::RenderCommandEncoder* encoder)
{
    if (m_DepthStencilDirty)
    {
        m_DepthStencilDirty = false;
        const RenderSurfaceMetal* depth = static_cast<const RenderSurfaceMetal*>(m_ActiveTargets.depth.object);
        // A depth surface may lack either part. The key records which formats are really there, so
        // the state can be made to fit the attachments.
        const bool hasDepth = depth != nullptr && GetMetalSurfacePixelFormat(depth) != 0;
        const bool hasStencil = depth != nullptr && GetMetalSurfaceStencilPixelFormat(depth) != 0;
        MetalDepthStencilKey key;
        std::memset(&key, 0, sizeof(key));
        key.depth = m_DepthState;
        key.stencil = m_StencilState;
        key.frontFaceFlipped = m_InvertProjectionY ? 1 : 0;
        key.hasDepth = hasDepth ? 1 : 0;
        key.hasStencil = hasStencil ? 1 : 0;
        mtl::DepthStencilState* state = m_Pipelines->LookupDepthStencilState(key);
        if (hasDepth)
            encoder->setDepthStencilState(state);
        // After invalidation the reference is -1 until a stencil state is set; the encoder gets 0 then.
        encoder->setStencilReferenceValue(uint32_t(std::max(m_StencilRef, 0)));
    }
    // With no raster state bound yet the mark stays set, and the values are sent by the first draw
    // that has one.
    if (m_RasterDirty && m_RasterState != nullptr)
    {
        m_RasterDirty = false;
        // A forced mode of -1 means none, and the raster state's own mode is used.
        const int cull = m_ForceCullMode != -1 ? m_ForceCullMode : m_RasterState->cullMode;
        const uint32_t metalCull = cull == 1 ? mtl::kCullModeFront : cull == 2 ? mtl::kCullModeBack : mtl::kCullModeNone;
        encoder->setCullMode(metalCull);
        // Each of the three inversions turns the winding round, so two of them cancel out. With
        // culling on and none set, the left side is true and the projection flag false, which
        // gives clockwise; setting the projection flag alone gives counter-clockwise. Without
        // culling it is always clockwise.
        const bool counterClockwise =
            metalCull != mtl::kCullModeNone && ((m_InvertWinding ^ m_UserBackfaceMode ^ true) == m_InvertProjectionY);
        encoder->setFrontFacingWinding(counterClockwise ? mtl::kWindingCounterClockwise : mtl::kWindingClockwise);
        // The state's bias and the global one are added first and then negated: 1 and 0.5 are sent
        // as -1.5.
        encoder->setDepthBias(-(float(m_RasterState->depthBias) + m_GlobalDepthBias),
                              -(m_RasterState->slopeScaledDepthBias + m_GlobalSlopeDepthBias), 0.0f);
        encoder->setTriangleFillMode(m_Wireframe ? mtl::kTriangleFillModeLines : mtl::kTriangleFillModeFill);
    }
}

// Draws without vertex streams: the vertex program has to make its output from the vertex and
// instance numbers. An instance count below 1 draws one instance, and a negative vertex count
// becomes 0.
void GfxDeviceMetal::DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    MetalRenderPipelineKey key;
    if (!PrepareDraw(nullptr, nullptr, 0, 0, key))
        return;
    const uint32_t instances = uint32_t(std::max(instanceCount, 1));
    const uint32_t count = uint32_t(std::max(vertexCount, 0));
    m_Commands.renderEncoder->drawPrimitives(MetalPrimitive(topology), 0, count, instances);
    CountDraw(topology, count, count, instances, true);
}

void GfxDeviceMetal::DrawIndexedNullGeometry(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount,
                                             int instanceCount, int firstIndex)
{
    if (indexBuffer == nullptr)
        return;
    MetalRenderPipelineKey key;
    if (!PrepareDraw(nullptr, nullptr, 0, 0, key))
        return;
    BufferMetal* index = static_cast<BufferMetal*>(indexBuffer);
    index->StampUse(GetMetalFrameCounter());
    const uint32_t instances = uint32_t(std::max(instanceCount, 1));
    const uint32_t count = uint32_t(std::max(indexCount, 0));
    // Indices are 16 bits wide, so the first index is doubled to get bytes: index 6 starts 12
    // bytes after the buffer's offset.
    m_Commands.renderEncoder->drawIndexedPrimitives(MetalPrimitive(topology), count, mtl::kIndexTypeUInt16,
                                                    index->GetMetalBuffer(),
                                                    index->GetOffset() + 2 * size_t(std::max(firstIndex, 0)),
                                                    instances, 0);
    // The number of distinct vertices is not known from the index count, so none are added to the
    // statistics.
    CountDraw(topology, count, 0, instances, true);
}

// primitiveSource is the index count of an indexed draw and the vertex count otherwise. For 6
// indices, 4 vertices and 10 instances of a triangle list it adds 1 call, 20 triangles and 40
// vertices. The batch count grows only for the first range of a DrawBuffers call.
void GfxDeviceMetal::CountDraw(GfxPrimitiveType topology, uint32_t primitiveSource, uint32_t vertexCount,
                               uint32_t instances, bool firstOfBatch)
{
    GfxDeviceStats::DrawStats& stats = m_Stats.GetDraw();
    stats.calls += 1;
    stats.triangles += int32_t(instances * PrimitiveCount(topology, primitiveSource));
    stats.vertices += int32_t(instances * vertexCount);
    if (firstOfBatch)
        stats.batches += 1;
}

// Marks the buffers a draw uses with the current frame number. Any of them may be null: unindexed
// draws have no index buffer, streams can be empty, and direct draws pass no arguments.
void GfxDeviceMetal::StampBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                  BufferMetal* arguments)
{
    const uint32_t frame = GetMetalFrameCounter();
    if (indexBuffer != nullptr)
        static_cast<BufferMetal*>(indexBuffer)->StampUse(frame);
    for (int j = 0; j < streamCount; ++j)
        if (streams[j].buffer != nullptr)
            static_cast<BufferMetal*>(streams[j].buffer)->StampUse(frame);
    if (arguments != nullptr)
        arguments->StampUse(frame);
}

// Binds the streams to the slots the pipeline was built for, so the key must be the one
// PrepareDraw filled for this draw. The base vertex goes into the offset: base 100 with a stride
// of 32 moves the start by 3200 bytes, and index 0 then reads vertex 100. A stream without a
// buffer binds null.
void GfxDeviceMetal::BindStreams(const VertexStreamSource* streams, int streamCount, uint32_t baseVertex,
                                 const MetalRenderPipelineKey& key)
{
    mtl::RenderCommandEncoder* encoder = m_Commands.renderEncoder;
    const int firstStream = int(key.packed >> 1 & 0x1F);
    for (int j = 0; j < streamCount; ++j)
    {
        const BufferMetal* buffer = static_cast<const BufferMetal*>(streams[j].buffer);
        encoder->setVertexBuffer(buffer != nullptr ? buffer->GetMetalBuffer() : nullptr,
                                 (buffer != nullptr ? buffer->GetOffset() : 0) + size_t(baseVertex) * streams[j].stride,
                                 size_t(firstStream + j));
    }
    // Channels that the layout lacks read from the default stream, which keeps a slot of its own
    // after the first stream.
    if ((key.packed & 1) != 0)
        encoder->setVertexBuffer(m_DefaultVertexStream, 0, size_t(firstStream + kMetalDefaultStream));
}

// Copies count words of arguments out of the buffer's CPU memory as it stands while the draw is
// being encoded. Returns false and leaves words untouched when there is no such memory or the
// range does not fit.
bool GfxDeviceMetal::ReadIndirectArguments(BufferMetal& arguments, uint32_t offset, uint32_t* words, int count)
{
    const size_t room = arguments.GetRegionSize() - arguments.GetDataOffset();
    // The offset is compared first so that room - offset cannot wrap. With room for 64 bytes and
    // offset 56, three words need 12 but only 8 are left, so the read is refused.
    if (arguments.GetRegionContents() == nullptr || offset > room || room - offset < size_t(count) * 4)
        return false;
    std::memcpy(words, arguments.GetRegionContents() + arguments.GetDataOffset() + offset, size_t(count) * 4);
    return true;
}

// Shared by the three indirect draws. PrepareDraw must have succeeded just before, since the
// encoder is taken from m_Commands without a test.
void GfxDeviceMetal::DrawIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology, BufferMetal& arguments,
                                  uint32_t offset)
{
    mtl::RenderCommandEncoder* encoder = m_Commands.renderEncoder;
    const uint32_t primitive = MetalPrimitive(topology);
    const BufferMetal* index = static_cast<const BufferMetal*>(indexBuffer);
    if (GetGraphicsCaps().metal.hasNativeIndirect)
    {
        // The GPU needs the place within the whole Metal buffer, so the buffer's own offset is
        // added here. ReadIndirectArguments leaves it out, as it works on the region's contents.
        const size_t at = arguments.GetOffset() + arguments.GetDataOffset() + offset;
        if (index != nullptr)
            encoder->drawIndexedPrimitives(primitive, mtl::kIndexTypeUInt16, index->GetMetalBuffer(), index->GetOffset(),
                                           arguments.GetMetalBuffer(), at);
        else
            encoder->drawPrimitives(primitive, arguments.GetMetalBuffer(), at);
        return;
    }
    // Without indirect draws the arguments are read here: counts, instances and (unindexed) the first vertex.
    uint32_t words[3];
    // An indexed draw needs two words, and the third is then neither read nor used.
    if (!ReadIndirectArguments(arguments, offset, words, index != nullptr ? 2 : 3))
        return;
    if (index != nullptr)
        encoder->drawIndexedPrimitives(primitive, words[0], mtl::kIndexTypeUInt16, index->GetMetalBuffer(),
                                       index->GetOffset(), words[1], 0);
    else
        encoder->drawPrimitives(primitive, words[2], words[0], words[1]);
}

void GfxDeviceMetal::DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                         VertexDeclaration* declaration, GfxPrimitiveType topology,
                                         ComputeBufferID argsBuffer, uint32_t argsOffset)
{
    BufferMetal* arguments = FindComputeBuffer(argsBuffer);
    if (arguments == nullptr || declaration == nullptr)
        return;
    // The channels the layout has are the ones the draw feeds.
    const MetalVertexLayout& layout = static_cast<VertexDeclarationMetal*>(declaration)->GetLayout();
    uint32_t channelMask = 0;
    for (int i = 0; i < kMetalVertexChannels; ++i)
        if ((layout.channels[i] >> 24) != 0)
            channelMask |= 1u << i;
    MetalRenderPipelineKey key;
    if (!PrepareDraw(declaration, streams, streamCount, channelMask, key))
        return;
    StampBuffers(indexBuffer, streams, streamCount, arguments);
    // The base vertex is 0 here, so the streams start at their buffers' own offsets.
    BindStreams(streams, streamCount, 0, key);
    DrawIndirect(indexBuffer, topology, *arguments, argsOffset);
}

void GfxDeviceMetal::DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID argsBuffer, uint32_t offset)
{
    BufferMetal* arguments = FindComputeBuffer(argsBuffer);
    MetalRenderPipelineKey key;
    // The arguments are looked up before PrepareDraw runs, so an unknown buffer leaves the encoder
    // and the dirty state alone.
    if (arguments == nullptr || !PrepareDraw(nullptr, nullptr, 0, 0, key))
        return;
    StampBuffers(nullptr, nullptr, 0, arguments);
    DrawIndirect(nullptr, topology, *arguments, offset);
}

void GfxDeviceMetal::DrawIndexedNullGeometryIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer,
                                                     ComputeBufferID argsBuffer, uint32_t offset)
{
    BufferMetal* arguments = FindComputeBuffer(argsBuffer);
    MetalRenderPipelineKey key;
    if (arguments == nullptr || indexBuffer == nullptr || !PrepareDraw(nullptr, nullptr, 0, 0, key))
        return;
    StampBuffers(indexBuffer, nullptr, 0, arguments);
    DrawIndirect(indexBuffer, topology, *arguments, offset);
}

// Draws several ranges with one pipeline, since the ranges share declaration, streams and
// channels. Topology, instance count and base vertex may differ from range to range. A null index
// buffer makes all the ranges unindexed.
void GfxDeviceMetal::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                 const DrawBuffersRange* ranges, int rangeCount,
                                 VertexDeclaration* declaration, uint32_t channelMask)
{
    if (declaration == nullptr)
        return;
    MetalRenderPipelineKey key;
    if (!PrepareDraw(declaration, streams, streamCount, channelMask, key) || rangeCount <= 0)
        return;
    mtl::RenderCommandEncoder* encoder = m_Commands.renderEncoder;
    StampBuffers(indexBuffer, streams, streamCount, nullptr);
    for (int r = 0; r < rangeCount; ++r)
    {
        const DrawBuffersRange& range = ranges[r];
        // Streams are bound again only when the base vertex changes: bases 0, 0 and 100 bind for
        // the first and third range. The first range has to bind in any case, as the slots may
        // still hold an earlier draw's buffers.
        if (r == 0 || range.baseVertex != ranges[r - 1].baseVertex)
            BindStreams(streams, streamCount, range.baseVertex, key);
        const uint32_t instances = std::max<uint32_t>(range.instanceCount, 1);
        const uint32_t primitive = MetalPrimitive(range.topology);
        uint32_t n;
        if (indexBuffer != nullptr)
        {
            const BufferMetal* index = static_cast<const BufferMetal*>(indexBuffer);
            // firstIndexByte is already in bytes and is added as it is, unlike firstIndex in
            // DrawIndexedNullGeometry.
            encoder->drawIndexedPrimitives(primitive, range.indexCount, mtl::kIndexTypeUInt16,
                                           index->GetMetalBuffer(), index->GetOffset() + range.firstIndexByte,
                                           instances, 0);
            n = range.indexCount;
        }
        else
        {
            encoder->drawPrimitives(primitive, range.firstVertex, range.vertexCount, instances);
            n = range.vertexCount;
        }
        // n is what the primitives are made from, indices or vertices, while the vertex statistics
        // use the range's vertexCount in both cases.
        CountDraw(range.topology, n, range.vertexCount, instances, r == 0);
    }
}
