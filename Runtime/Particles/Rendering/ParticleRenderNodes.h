#pragma once

#include "Runtime/GfxDevice/VertexChannelsInfo.h"
#include "Runtime/Particles/Rendering/ParticleRenderData.h"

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

// The three depth-stencil states of the sprite-mask interaction (none, inside, outside), made with the
// device and dropped with its resources.
void CreateParticleMaskStencilStates();
void ReleaseParticleMaskStencilStates();

// Billboard nodes of one run, drawn with the stencil state of the mask interaction (0, 1 or 2): every
// renderer's quads in chunks of at most kMaxParticleQuadsPerDraw, all in one submission.
template <int kMaskInteraction>
void DrawParticleBillboardNodes(RenderNodeQueue& queue, const BatchRun& batch, uint32_t channelMask);
