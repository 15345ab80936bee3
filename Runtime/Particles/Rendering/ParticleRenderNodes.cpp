/*
 * Builds render nodes for particle renderers and draws them in batches. A builder fills the common
 * node parts, then attaches a payload holding a copy of the renderer's geometry and vertex layout,
 * so the geometry has to be prepared before the nodes are built. The draw functions work from that
 * payload: trails go out one strip at a time, while quads and mesh batches are split into chunks,
 * turned into draw ranges and submitted together. The mask stencil states are shared by the draws
 * and tied to one device.
 */
#include "Runtime/Particles/Rendering/ParticleRenderNodes.h"

#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Particles/Rendering/ParticleQuadChunks.h"
#include "Runtime/Particles/Rendering/ParticleSystemRenderer.h"
#include "Runtime/Particles/Rendering/ParticleTrailGeometry.h"
#include "Runtime/Particles/Rendering/ParticleVertexStreams.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeBuilding.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeFill.h"
#include "Runtime/Textures/Utilities/MaskInteraction.h"

#include <alloca.h>
#include <array>
#include <cstring>

namespace
{
constexpr int32_t kParticleTrailMaterial = 1;
// Indexed by mask interaction; entry 0 is also the state put back after a masked draw.
const DeviceStencilState* g_MaskStates[3] = {};
// The device the states belong to: a new device makes them again.
const GfxDevice* g_MaskStatesDevice = nullptr;

// Wraps a single node as a run of one, so single and batched drawing share one path. The cast is
// needed only because the batched function takes a mutable queue; the drawing code here just reads
// its nodes.
template <int kMask>
void DrawParticleBillboardNode(const RenderNodeQueue& queue, int nodeIndex, uint32_t channelMask,
                               int material)
{
    const BatchItem item = {nodeIndex, material};
    BatchRun run;
    run.items = &item;
    run.count = 1;
    DrawParticleBillboardNodes<kMask>(const_cast<RenderNodeQueue&>(queue), run, channelMask);
}

// Sets bit c for each channel with a non-zero dimension: a layout using channels 0 and 3 gives 1 |
// 8 = 9.
uint32_t AvailableChannels(const VertexChannelsInfo& channels)
{
    uint32_t mask = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (channels.channels[c].dimension != 0)
            mask |= 1u << c;
    return mask;
}

// The particle part of a node whose common parts are filled: the pass's geometry as payload, the sort
// bias, the streams' batch key and the draw functions of the mask interaction. False, with what the node
// held released, when the payload memory is exhausted.
bool AttachParticlePayload(ParticleSystemRenderer& renderer, RenderNodePayloadBuffer& payload,
                           RenderNode& node)
{
    auto* data = static_cast<ParticleNodeData*>(payload.Allocate(sizeof(ParticleNodeData)));
    if (data == nullptr)
    {
        // The caller has already filled materials and custom properties, so this failure must give
        // back both. Callers can then simply drop the node.
        ReleaseNodeMaterials(node);
        ReleaseNodeCustomProperties(node);
        return false;
    }
    const ParticleRendererSettings& settings = renderer.GetSettings();
    // Geometry and channels are copied by value, so the node keeps this pass's geometry even if
    // the renderer's own record is rewritten for another camera.
    data->geometry = renderer.GetGeometry();
    data->channels = renderer.GetVertexStreams().layout.channels;
    data->renderMode = settings.m_RenderMode;
    node.typeData = data;
    // Copies the float's bits unchanged instead of converting its value.
    std::memcpy(&node.typeValue, &settings.m_SortingFudge, sizeof(node.typeValue));
    // A batched draw submits everything with its first node's layout, so nodes with different
    // streams need different keys.
    node.batchKey = renderer.GetVertexStreams().streamsHash;
    // Quads and meshes draw through one family: each node's geometry says how it splits into draws.
    switch (settings.m_MaskInteraction)
    {
    case 1:
        node.drawCallback = &DrawParticleBillboardNode<1>;
        node.drawManyCallback = &DrawParticleBillboardNodes<1>;
        break;
    case 2:
        node.drawCallback = &DrawParticleBillboardNode<2>;
        node.drawManyCallback = &DrawParticleBillboardNodes<2>;
        break;
    default:
        node.drawCallback = &DrawParticleBillboardNode<0>;
        node.drawManyCallback = &DrawParticleBillboardNodes<0>;
        break;
    }
    return true;
}

// Consumes consecutive particle renderers from the context. It returns at the first entry that is
// empty or of another type, leaving position on that entry; position reaches end only if the whole
// range qualifies. The template flag selects the material fill: the job version defers a renderer
// it can't fill, the other version drops it.
template <bool kInJob>
void BuildNodes(RenderNodeFillContext& context)
{
    for (; context.position < context.end; ++context.position)
    {
        const RendererCullNode& entry = context.Current();
        if (entry.renderer == nullptr ||
            entry.renderer->GetRendererType() != uint32_t(Renderer::kRendererParticleSystem))
            return;
        if ((entry.flags & RendererCullNode::kPendingRemoval) != 0)
            continue;
        ParticleSystemRenderer& renderer =
            static_cast<ParticleSystemRenderer&>(*static_cast<Renderer*>(entry.renderer));
        RenderNode& node = context.nodes[context.outIndex];
        // The slot may hold leftovers of a renderer that failed just before, because a failure
        // doesn't advance outIndex. Resetting it keeps those fields out of this node.
        node = RenderNode();
        FillNodeBasicData(renderer, node, context.CurrentLODFade());
        if ((context.flags & RenderNodeFillContext::kFillLightingData) != 0)
            FillNodeLightingData(renderer, node);
        if (kInJob)
        {
            if (!TryFillNodeMaterialsThreaded(renderer, context.payload, node))
            {
                context.DeferCurrent();
                continue;
            }
        }
        else if (!FillNodeMaterials(renderer, context.payload, node))
        {
            // Custom properties may already be attached when the material fill fails, so they are
            // released before the slot is reused.
            ReleaseNodeCustomProperties(node);
            continue;
        }
        if (!AttachParticlePayload(renderer, context.payload, node))
            continue;
        // Only a finished node advances the output, which keeps the nodes packed: if the second of
        // three renderers fails, the first and third end up in neighbouring slots.
        ++context.outIndex;
    }
}
} // namespace

void BuildParticleRendererNodes(RenderNodeFillContext& context)
{
    BuildNodes<false>(context);
}

void BuildParticleRendererNodesInJob(RenderNodeFillContext& context)
{
    BuildNodes<true>(context);
}

int AddParticleRendererNode(ParticleSystemRenderer& renderer, RenderNodeQueue& queue,
                            RenderNodePayloadBuffer& payload)
{
    // Callback nodes follow the renderer nodes; one added after them would be read as theirs.
    if (queue.callbackNodeCount != 0)
        return -1;
    // The node is built in a local variable, so a failure leaves the queue's nodes and count
    // untouched.
    RenderNode node;
    FillNodeBasicData(renderer, node, 0.0f);
    FillNodeLightingData(renderer, node);
    if (!FillNodeMaterials(renderer, payload, node))
    {
        ReleaseNodeCustomProperties(node);
        return -1;
    }
    if (!AttachParticlePayload(renderer, payload, node))
        return -1;
    const uint32_t index = queue.rendererNodeCount;
    // The array can be longer than the live count: with 8 stored nodes and a count of 5, slot 5 is
    // overwritten and the array doesn't grow.
    if (index < queue.nodes.size())
        queue.nodes[index] = node;
    else
        queue.nodes.push_back(node);
    queue.rendererNodeCount = index + 1;
    return int(index);
}

void RegisterParticleRenderNodes()
{
    RegisterRenderNodeCallbacks(Renderer::kRendererParticleSystem, &BuildParticleRendererNodes,
                                &BuildParticleRendererNodesInJob, nullptr, nullptr);
}

void CreateParticleMaskStencilStates()
{
    for (int mode = 0; mode < 3; ++mode)
        g_MaskStates[mode] = CreateMaskInteractionStencilState(mode);
    // Remembering the device lets a masked draw notice that it runs on another one and make the
    // states again.
    g_MaskStatesDevice = &CurrentGfxDevice();
}

// Forgets the pointers without destroying the states. With the device cleared as well, the next
// masked draw finds a mismatch and creates them again.
void ReleaseParticleMaskStencilStates()
{
    for (const DeviceStencilState*& state : g_MaskStates)
        state = nullptr;
    g_MaskStatesDevice = nullptr;
}

// Boundaries are running ends, so each batch starts where the previous one stopped. With stride
// 36, vertex ends 100 and 160 and index ends 300 and 480, the second chunk starts 3600 vertex
// bytes and 600 index bytes further on, with 60 vertices and 180 indices. An index takes two
// bytes.
size_t SplitMeshParticleBatches(const ParticleRendererGeometry& g, ParticleQuadChunk* out, size_t room)
{
    const MeshParticleBatchTable& batches = g.meshBatches;
    size_t written = 0;
    int32_t vertexStart = 0, indexStart = 0;
    for (int b = 0; b < batches.boundaryCount && written < room; ++b)
    {
        const int32_t vertexEnd = batches.boundaryVertex[b], indexEnd = batches.boundaryIndex[b];
        if (indexEnd > indexStart)
            out[written++] = {g.stride, uint32_t(g.vertexByteOffset) + uint32_t(vertexStart) * g.stride,
                              uint32_t(vertexEnd - vertexStart),
                              uint32_t(g.indexByteOffset) + 2u * uint32_t(indexStart),
                              uint32_t(indexEnd - indexStart)};
        // The starts advance even for a batch that was skipped; otherwise the next batch would
        // also cover its vertices.
        vertexStart = vertexEnd;
        indexStart = indexEnd;
    }
    return written;
}

// The trail strips lay out as the particle streams position, colour and one coordinate set, with normals
// and tangents for lighting data: the same packing gives the same channels.
const VertexChannelsInfo& ParticleTrailChannels(bool lightingData)
{
    // Built once, on the first call; the language guards this initialisation against concurrent
    // callers. The returned reference stays valid for the rest of the run.
    static const std::array<ParticleVertexLayout, 2> layouts = [] {
        std::array<ParticleVertexLayout, 2> out;
        const uint8_t plain[] = {kParticleStreamPosition, kParticleStreamColor, kParticleStreamUV0,
                                 kParticleStreamListEnd};
        const uint8_t lit[] = {kParticleStreamPosition, kParticleStreamNormal, kParticleStreamColor,
                               kParticleStreamUV0, kParticleStreamTangent, kParticleStreamListEnd};
        BuildParticleVertexLayout(plain, out[0]);
        BuildParticleVertexLayout(lit, out[1]);
        return out;
    }();
    return layouts[lightingData ? 1 : 0].channels;
}

// Each renderer's trails are one strip of the pass's trail chunk.
void DrawParticleTrails(RenderNodeQueue& queue, const BatchRun& batch, uint32_t channelMask, GfxDevice& device)
{
    for (size_t i = 0; i < batch.count; ++i)
    {
        if (batch.items[i].subMeshIndex != kParticleTrailMaterial)
            continue;
        const auto* data =
            static_cast<const ParticleNodeData*>(queue.nodes[size_t(batch.items[i].nodeIndex)].typeData);
        if (data == nullptr || data->geometry.trailVertexCount == 0 ||
            !device.GetDynamicVBO().IsHandleValid(data->geometry.trailChunk))
            continue;
        const ParticleRendererGeometry& g = data->geometry;
        const uint32_t stride = ParticleTrailStride(g.trailLightingData);
        // The range wants a first vertex, not a byte offset, so the offset has to be a multiple of
        // the stride: 2400 bytes at stride 24 is vertex 100. The two zeros mean no indices, as the
        // strip is drawn from its vertices in order.
        const DynamicVBODrawRange range{stride, g.trailVertexByteOffset / stride, g.trailVertexCount, 0, 0};
        const VertexChannelsInfo& channels = ParticleTrailChannels(g.trailLightingData);
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetWorldMatrixAndType(identity, 0);
        device.GetDynamicVBO().SubmitChunk(g.trailChunk, channelMask, AvailableChannels(channels),
                                           device.GetVertexDeclaration(channels), &range, 1);
    }
}

// Works in two passes over the run: the first counts the chunks needed and finds the node that
// supplies chunk and layout, the second fills the chunks. The second pass must accept no node the
// first one rejected, or the room would run short and the split functions would cut geometry off.
template <int kMaskInteraction>
void DrawParticleBillboardNodes(RenderNodeQueue& queue, const BatchRun& batch, uint32_t channelMask)
{
    if (batch.count == 0 || !IsGfxDevice())
        return;
    GfxDevice& device = CurrentGfxDevice();
    // Trails have their own chunk and layout, so they can't join the single submission made below.
    DrawParticleTrails(queue, batch, channelMask, device);
    size_t chunkRoom = 0;
    const ParticleNodeData* first = nullptr;
    for (size_t i = 0; i < batch.count; ++i)
    {
        // Material 1 draws the trails.
        if (batch.items[i].subMeshIndex == kParticleTrailMaterial)
            continue;
        const auto* data =
            static_cast<const ParticleNodeData*>(queue.nodes[size_t(batch.items[i].nodeIndex)].typeData);
        if (data == nullptr || data->renderMode == kParticleRenderNone || data->geometry.particleCount <= 0)
            continue;
        if (first == nullptr)
            first = data;
        // Rounds up to whole draws: 20000 quads give (20000 + 16383) / 16384 = 2, and exactly
        // 16384 give 1. Mesh particles need at most one chunk per batch.
        chunkRoom += data->geometry.meshParticles ? data->geometry.meshBatches.boundaryCount
                                                  : (uint32_t(data->geometry.particleCount) +
                                                     kMaxParticleQuadsPerDraw - 1) /
                                                        kMaxParticleQuadsPerDraw;
    }
    if (first == nullptr)
        return;
    const size_t bytes = chunkRoom * sizeof(ParticleQuadChunk);
    // A chunk is five 32-bit values, 20 bytes, so up to 204 chunks stay on the stack and longer
    // lists use temporary memory.
    const bool onStack = bytes <= 4096;
    auto* chunks = static_cast<ParticleQuadChunk*>(onStack ? alloca(bytes)
                                                           : AllocateWithLabel(bytes, 16, kMemTempAlloc));
    if (chunks == nullptr)
        return;
    // Particle vertices are written in world space.
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrixAndType(identity, 0);
    if (kMaskInteraction != 0)
    {
        // Covers both a changed device and states that were released or never made.
        if (g_MaskStatesDevice != &device)
            CreateParticleMaskStencilStates();
        device.SetStencilState(g_MaskStates[kMaskInteraction], 1);
    }

    size_t used = 0;
    for (size_t i = 0; i < batch.count; ++i)
    {
        // Material 1 draws the trails.
        if (batch.items[i].subMeshIndex == kParticleTrailMaterial)
            continue;
        const auto* data =
            static_cast<const ParticleNodeData*>(queue.nodes[size_t(batch.items[i].nodeIndex)].typeData);
        if (data == nullptr || data->renderMode == kParticleRenderNone || data->geometry.particleCount <= 0)
            continue;
        // A queue is one camera pass, whose renderers share one chunk; geometry of another is stale.
        if (data->geometry.chunk.id != first->geometry.chunk.id)
            continue;
        const ParticleRendererGeometry& g = data->geometry;
        if (g.meshParticles)
        {
            // Passing the remaining room keeps the writes inside the array, whatever was added
            // before.
            used += SplitMeshParticleBatches(g, chunks + used, chunkRoom - used);
            continue;
        }
        used += SplitParticleQuads(uint32_t(g.particleCount), g.stride, uint32_t(g.vertexByteOffset),
                                   uint32_t(g.indexByteOffset), chunks + used, chunkRoom - used);
    }
    // The chunk's ranges count vertices of the stride, not bytes; the ranges are written over the chunks.
    static_assert(sizeof(ParticleQuadChunk) == sizeof(DynamicVBODrawRange), "chunks become draw ranges");
    auto* ranges = reinterpret_cast<DynamicVBODrawRange*>(chunks);
    for (size_t i = 0; i < used; ++i)
    {
        // The range occupies the same bytes as the chunk, so the chunk is copied out first. A byte
        // offset of 2359296 at stride 36 becomes first vertex 65536.
        const ParticleQuadChunk c = chunks[i];
        ranges[i] = DynamicVBODrawRange{c.stride, c.vertexByteOffset / c.stride, c.vertexCount,
                                        c.indexByteOffset, c.indexCount};
    }
    device.GetDynamicVBO().SubmitChunk(first->geometry.chunk, channelMask, AvailableChannels(first->channels),
                                       device.GetVertexDeclaration(first->channels), ranges, int(used));
    // Only the heap list is freed; stack memory goes away when the function returns.
    if (!onStack)
        FreeWithLabel(chunks, kMemTempAlloc);
    // Puts the unmasked state back, so draws that follow don't inherit this mask.
    if (kMaskInteraction != 0)
        device.SetStencilState(g_MaskStates[0], 0);
}

// The template body lives in this file, so other files can link only the variants instantiated
// here. A further mask mode needs its own line here, a state entry and a case in the payload
// switch.
template void DrawParticleBillboardNodes<0>(RenderNodeQueue&, const BatchRun&, uint32_t);
template void DrawParticleBillboardNodes<1>(RenderNodeQueue&, const BatchRun&, uint32_t);
template void DrawParticleBillboardNodes<2>(RenderNodeQueue&, const BatchRun&, uint32_t);
