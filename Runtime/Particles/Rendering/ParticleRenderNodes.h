#pragma once

#include "Runtime/GfxDevice/VertexChannelsInfo.h"
#include "Runtime/Particles/Rendering/ParticleRenderData.h"

class ParticleSystemRenderer;
struct ParticleQuadChunk;
class RenderNodePayloadBuffer;
struct BatchRun;
struct RenderNodeFillContext;
struct RenderNodeQueue;

// What a particle renderer's node carries to its draw: the geometry of the camera pass and its layout.
struct ParticleNodeData
{
    ParticleRendererGeometry geometry;
    VertexChannelsInfo channels;
    uint16_t renderMode;
};

// The node builders of particle renderers, for the main thread and for jobs.
void BuildParticleRendererNodes(RenderNodeFillContext& context);
void BuildParticleRendererNodesInJob(RenderNodeFillContext& context);
void RegisterParticleRenderNodes();

// One renderer's node added to a queue outside a preparation, on the main thread, built as the node
// builders build it; its payload comes from the given buffer. The node's index, or -1 for none: the
// payload memory is exhausted, or the queue already holds callback nodes, which must stay last.
int AddParticleRendererNode(ParticleSystemRenderer& renderer, RenderNodeQueue& queue,
                            RenderNodePayloadBuffer& payload);

// The three depth-stencil states of the sprite-mask interaction (none, inside, outside), made with the
// device and dropped with its resources.
void CreateParticleMaskStencilStates();
void ReleaseParticleMaskStencilStates();

// Billboard nodes of one run, drawn with the stencil state of the mask interaction (0, 1 or 2): every
// renderer's quads in chunks of at most kMaxParticleQuadsPerDraw, all in one submission.
template <int kMaskInteraction>
void DrawParticleBillboardNodes(RenderNodeQueue& queue, const BatchRun& batch, uint32_t channelMask);

// One draw per batch of a mesh-particle renderer's geometry (batches without triangles left out); the
// chunks written, at most room.
size_t SplitMeshParticleBatches(const ParticleRendererGeometry& geometry, ParticleQuadChunk* out, size_t room);
