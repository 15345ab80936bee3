#pragma once

#include "Runtime/Cameras/Renderers/IntermediateRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"

#include <cstdint>

class MeshRenderer;
class SkinnedMeshRenderer;
struct RenderNodeFillContext;

// A node for a mesh renderer drawing its cached mesh with its world matrix: -1 without a mesh. The node
// holds references on the mesh's geometry and device buffers until its clean-up.
int AddMeshRendererNode(RenderNodeQueue& queue, MeshRenderer& renderer);

// The builders of mesh renderers' nodes over a run of visible entries (renderer type 1). On the main
// thread pending mesh changes are uploaded; in a job an entry whose mesh waits for an upload or whose
// materials are not ready is left for the main thread. Nodes hold their geometry and materials in the
// context's payload memory; draw flags are 1, plus 2 when not statically batched.
void BuildMeshRendererNodes(RenderNodeFillContext& context);
// The main-thread builder of intermediate renderers (type 10): a mesh one draws its sub-mesh with its one
// material (batch kind 3, the mesh callbacks) and gives no node once its mesh is gone; the others get the
// plain data and material, completed by the finisher of their node kind. They have no job builder: filling
// may load the material and upload the mesh.
void BuildIntermediateRendererNodes(RenderNodeFillContext& context);
// Completes the node of an intermediate renderer with geometry of its own (payload, draw and clean-up
// callbacks); false: no node. A kind without one gives no nodes.
typedef bool (*IntermediateNodeFinisher)(IntermediateRenderer& renderer, RenderNode& node,
                                         RenderNodePayloadBuffer& payload);
void SetIntermediateNodeFinisher(IntermediateNodeKind kind, IntermediateNodeFinisher finisher);
void BuildMeshRendererNodesThreaded(RenderNodeFillContext& context);

// A node for a skinned renderer drawing its deformed vertices in place of the mesh's skinned stream:
// skinned now when it became visible since the last pass, its pending write completed. -1 without a mesh
// or without deformed vertices.
int AddSkinnedMeshRendererNode(RenderNodeQueue& queue, SkinnedMeshRenderer& renderer);
// The same nodes over a run of visible skinned entries (renderer type 2), with their base data and
// materials. Main thread only: skinning now and completing writes touch the device.
void BuildSkinnedMeshRendererNodes(RenderNodeFillContext& context);

// The draw and clean-up of every node that carries a MeshRenderingData.
void MeshRenderNodeRender(const RenderNodeQueue& queue, int nodeIndex, uint32_t channelMask,
                          int subMeshIndex);
void MeshRenderNodeCleanup(RenderNodeQueue& queue, int nodeIndex);
// Their draw of a run: static-batch neighbours merged, small meshes batched, instanced runs instanced.
void MeshRenderNodeRenderMany(RenderNodeQueue& queue, const BatchRun& batch, uint32_t channelMask);
// A skinned node's draw for motion vectors: last frame's deformed vertices as one more stream.
void SkinnedMeshRenderNodeRenderMotionVectors(const RenderNodeQueue& queue, int nodeIndex,
                                              uint32_t channelMask, int subMeshIndex);


// What a line or trail renderer hands its node: a chunk of the frame's dynamic vertex buffer in one of
// two layouts (position, colour, uv: 24 bytes; with normal and tangent: 52 bytes).
struct LineGeometryNodeData
{
    DynamicVBOChunkHandle chunk;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    bool withNormalsAndTangents = false;
};

void LineGeometryRenderNodeRender(const RenderNodeQueue& queue, int nodeIndex, uint32_t channelMask,
                                  int subMeshIndex);
// One submission with a range per node, in the chunk and layout of the first.
void LineGeometryRenderNodeRenderBatch(RenderNodeQueue& queue, const BatchRun& batch, uint32_t channelMask);
