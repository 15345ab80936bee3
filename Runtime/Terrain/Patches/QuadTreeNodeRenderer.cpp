/*
 * Makes pooled, short-lived renderers for terrain patches and turns them into render nodes that
 * draw the patch's shared buffers. CreateForPatch picks the materials and Create places each
 * renderer in a camera's list or the scene's. FinishRenderNode later acquires and uploads the
 * buffers and records them in the node's payload, the draw callback reads that record, and the
 * cleanup callback gives the buffers back. The pool has to outlive every listed renderer, so
 * cleanup empties the lists before deleting it.
 */
#include "Runtime/Terrain/Patches/QuadTreeNodeRenderer.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/Cameras/Renderers/SceneRendererList.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/MemoryPool.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/VertexData/VertexChannels.h"
#include "Runtime/Meshes/VertexFormats/MeshVertexFormat.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/Patches/TerrainPatchBuffer.h"
#include "Runtime/Terrain/Patches/TerrainPatchTree.h"

#include <cstring>
#include <new>

namespace
{
MemoryPool* s_PatchRendererPool = nullptr;
// Renderers seen by every scene's cameras when drawn without a camera.
const uint64_t kEveryScene = 1ull << 63;

// A static object that registers the pool's creation and teardown with runtime start-up and
// shutdown.
RegisterRuntimeInitializeAndCleanup s_PatchPoolLifetime([](void*) { QuadTreeNodeRenderer::InitializePool(); },
                                                        [](void*) { QuadTreeNodeRenderer::CleanupPool(); });

// The channels a patch can supply. The draw callback masks the requested channels with this.
constexpr uint32_t kPatchChannels = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) |
                                    (1u << kVertexChannelTexCoord0) | (1u << kVertexChannelTexCoord1);
} // namespace

// Safe to repeat, since an existing pool is kept. Create calls it as well, so a renderer can be
// made even if the start-up callback has not run.
void QuadTreeNodeRenderer::InitializePool()
{
    if (s_PatchRendererPool != nullptr)
        return;
    s_PatchRendererPool = PLIMO_NEW(MemoryPool, kMemTerrain)(kMemTerrain, true, "QuadTreeNodeRenderer",
                                                             int(sizeof(QuadTreeNodeRenderer)), 32768);
}

void QuadTreeNodeRenderer::CleanupPool()
{
    if (s_PatchRendererPool == nullptr)
        return;
    // Renderers still listed live in the pool's blocks: they end first.
    ClearIntermediateRendererList(GetSceneRendererList().GetIntermediateRenderers());
    // Create puts renderers in the scene's list or in a camera's, so both kinds have to be
    // emptied.
    for (Camera* camera : Camera::GetAllCameras())
        ClearIntermediateRendererList(camera->GetIntermediateRenderers());
    PLIMO_DELETE(s_PatchRendererPool, kMemTerrain);
    // Null lets a later InitializePool build a fresh pool and makes a second cleanup do nothing.
    s_PatchRendererPool = nullptr;
}

// Returns null when the pool has no block to give. The renderer keeps plain pointers to the tree
// and node, so both must stay alive until its render node has been finished.
QuadTreeNodeRenderer* QuadTreeNodeRenderer::Create(TerrainPatchTree& tree, TerrainPatchNode& node,
                                                   Material* material,
                                                   const TerrainPatchRendererSettings& settings)
{
    InitializePool();
    void* memory = s_PatchRendererPool->Allocate();
    if (memory == nullptr)
        return nullptr;
    // Default-initialised: every member has its own initialiser, and value-initialising would first
    // clear the whole block, which cost more than the rest of making a patch's renderer.
    QuadTreeNodeRenderer* renderer = new (memory) QuadTreeNodeRenderer;
    const Vector3f& position = tree.GetTerrainPosition();
    Matrix4x4f matrix;
    matrix.SetTranslate(position);
    // Node bounds include the terrain's position while the renderer wants local ones, and the
    // matrix only translates. With the terrain at x = 100, a patch centred at 130 becomes 30
    // locally, and the matrix moves it back.
    const AABB local(node.bounds.m_Center - position, node.bounds.m_Extent);
    Camera* camera = settings.camera;
    const CameraSceneCullingSource* scene = camera != nullptr ? camera->GetSceneCullingSource() : nullptr;
    // A camera without a culling source gets the same mask as no camera at all.
    const uint64_t sceneMask = scene != nullptr ? scene->GetSceneCullingMask() : kEveryScene;
    renderer->Initialize(matrix, local, material != nullptr ? material->GetInstanceID() : 0, settings.layer,
                         sceneMask, settings.castShadows ? 2 : 0, true);
    renderer->m_Tree = &tree;
    renderer->m_Node = &node;
    renderer->SetReflectionProbeUsage(settings.reflectionProbeUsage);
    // The anchor is passed on only when reflection probes are in use; otherwise it is 0.
    renderer->SetProbeAnchor(settings.reflectionProbeUsage != 0 ? settings.probeAnchor : 0);
    renderer->SetLightmapIndex(tree.lightmapIndex, 0);
    renderer->SetLightmapIndex(tree.lightmapIndexDynamic, 1);
    renderer->SetLightmapST(tree.lightmapScaleOffset, 0);
    renderer->SetLightmapST(tree.lightmapScaleOffsetDynamic, 1);
    if (settings.customProperties != nullptr)
        renderer->SetCustomProperties(settings.customProperties);
    // With a camera the renderer goes into that camera's own list, and without one into the
    // scene's shared list.
    AddToIntermediateRendererList(camera != nullptr ? camera->GetIntermediateRenderers()
                                                    : GetSceneRendererList().GetIntermediateRenderers(),
                                  *renderer);
    return renderer;
}

// A far patch gets one renderer with the base-map material, while a near one gets a renderer per
// splat material. Three splat materials mean three renderers over the same node, and a count of 0
// makes none.
void QuadTreeNodeRenderer::CreateForPatch(TerrainPatchTree& tree, TerrainPatchNode& node,
                                          const TerrainPatchRendererSettings& settings)
{
    if ((node.flags & kPatchNear) == 0)
    {
        Create(tree, node, settings.baseMapMaterial, settings);
        return;
    }
    for (int32_t pass = 0; pass < settings.splatMaterialCount; ++pass)
        Create(tree, node, settings.splatMaterials[pass], settings);
}

// Everything that can fail comes before or at AcquireBuffers. Once the buffers are held nothing
// returns early, so the node always receives the cleanup callback that releases them.
bool QuadTreeNodeRenderer::FinishRenderNode(RenderNode& node, RenderNodePayloadBuffer& payload)
{
    if (m_Tree == nullptr || m_Node == nullptr)
        return false;
    MeshVertexFormat* format = GetTerrainPatchVertexFormat();
    if (format == nullptr)
        return false;
    // Payload space is taken before the buffers, because failing here after acquiring them would
    // leave them unreleased.
    void* memory = payload.Allocate(sizeof(TerrainPatchNodeData));
    if (memory == nullptr)
        return false;
    TerrainPatchBuffer* vertices = nullptr;
    TerrainPatchBuffer* indices = nullptr;
    uint32_t indexCount = 0;
    if (!m_Tree->AcquireBuffers(*m_Node, vertices, indices, indexCount))
        return false;
    // Uploads happen here, on the main thread; the draw only reads what was uploaded.
    vertices->Upload(false);
    indices->Upload(true);
    TerrainPatchNodeData* data = new (memory)
        TerrainPatchNodeData{format, vertices, indices, TerrainPatchTree::kVertexStride, indexCount};
    node.typeData = data;
    node.drawCallback = &TerrainPatchNodeRender;
    node.cleanupCallback = &TerrainPatchNodeCleanup;
    return true;
}

// Static form that takes the base type and forwards to the member function. The cast is unchecked,
// so it must not be given another kind of renderer.
bool QuadTreeNodeRenderer::FinishNode(IntermediateRenderer& renderer, RenderNode& node,
                                      RenderNodePayloadBuffer& payload)
{
    // Only patch renderers ask for this kind.
    return static_cast<QuadTreeNodeRenderer&>(renderer).FinishRenderNode(node, payload);
}

// The object was built by placement new in a pool block, so it is destroyed by hand and the block
// returned to the pool; a plain delete would be wrong. Nothing may use the renderer afterwards.
void QuadTreeNodeRenderer::Destroy()
{
    this->~QuadTreeNodeRenderer();
    s_PatchRendererPool->Deallocate(this);
}

// The format is cached together with the manager it came from and looked up again when the manager
// differs. Without a manager the result is null, and FinishRenderNode then refuses the node.
MeshVertexFormat* GetTerrainPatchVertexFormat()
{
    static MeshVertexFormat* s_Format = nullptr;
    static MeshVertexFormatManager* s_Manager = nullptr;
    MeshVertexFormatManager* manager = GetMeshVertexFormatManager();
    // A new runtime has its own formats.
    if (manager != s_Manager)
    {
        s_Manager = manager;
        s_Format = nullptr;
    }
    if (s_Format == nullptr && manager != nullptr)
    {
        VertexChannelsInfo layout;
        // Zeroing first leaves the channels not listed below with no components.
        std::memset(&layout, 0, sizeof(layout));
        // Position takes bytes 0 to 11, the normal 12 to 23 and the texture coordinates 24 to 31,
        // all in stream 0. These offsets must match how the patch vertices are written.
        layout.channels[kVertexChannelPosition] = {0, 0, kComponentFormatFloat, 3};
        layout.channels[kVertexChannelNormal] = {0, 12, kComponentFormatFloat, 3};
        layout.channels[kVertexChannelTexCoord0] = {0, 24, kComponentFormatFloat, 2};
        // Both texture coordinate channels read the same bytes, so the second set costs no extra
        // vertex data.
        layout.channels[kVertexChannelTexCoord1] = {0, 24, kComponentFormatFloat, 2};
        s_Format = manager->GetMeshVertexFormat(layout);
    }
    return s_Format;
}

// Draws one patch from the record alone, without going back to the renderer, tree or node. It
// skips the draw when there are no indices or a device buffer is missing.
void TerrainPatchNodeRender(const RenderNodeQueue& queue, int nodeIndex, uint32_t channelMask, int)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    const RenderNode& node = queue.nodes[size_t(nodeIndex)];
    const TerrainPatchNodeData* data = static_cast<const TerrainPatchNodeData*>(node.typeData);
    if (device == nullptr || data == nullptr || data->indexCount == 0)
        return;
    GfxBuffer* vertexBuffer = data->vertices->GetDeviceBuffer();
    GfxBuffer* indexBuffer = data->indices->GetDeviceBuffer();
    if (vertexBuffer == nullptr || indexBuffer == nullptr)
        return;
    // The same reduced mask goes to the vertex declaration and to the draw, so the two agree on
    // the channels in use.
    const uint32_t channels = channelMask & kPatchChannels;
    VertexStreamSource stream;
    stream.buffer = vertexBuffer;
    stream.stride = data->stride;
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.indexCount = data->indexCount;
    // The vertex count is the same for each patch; only the index count varies from one to
    // another.
    range.vertexCount = TerrainPatchTree::kVertexCount;
    device->DrawBuffers(indexBuffer, &stream, 1, &range, 1,
                        data->format->GetVertexDeclaration(*device, channels), channels);
}

// Balances the acquire in FinishRenderNode by releasing one hold on each buffer. Clearing typeData
// makes a second call return early instead of releasing twice.
void TerrainPatchNodeCleanup(RenderNodeQueue& queue, int nodeIndex)
{
    RenderNode& node = queue.nodes[size_t(nodeIndex)];
    TerrainPatchNodeData* data =
        const_cast<TerrainPatchNodeData*>(static_cast<const TerrainPatchNodeData*>(node.typeData));
    if (data == nullptr)
        return;
    data->vertices->Release();
    data->indices->Release();
    // The record itself lives in the queue's payload pages.
    node.typeData = nullptr;
}
