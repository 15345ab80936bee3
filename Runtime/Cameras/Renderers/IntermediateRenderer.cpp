/*
 * Makes one-frame draw requests and ends them together with the list they sit in. Create builds a
 * renderer in a pool block, links it to its mesh and appends it to one camera's list or the
 * scene-wide one; clearing that list destroys the renderer and gives the block back. Overrides use
 * two pointers, the writable own sheet and the sheet drawn with, which may be the same sheet with
 * a reference for each. The pool must outlive every listed renderer.
 */
#include "Runtime/Cameras/Renderers/IntermediateRenderer.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/Cameras/Renderers/SceneRendererList.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/MemoryPool.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <cmath>
#include <new>

namespace
{
MemoryPool* s_MeshRendererPool = nullptr;
MemoryPool* s_CanvasBatchRendererPool = nullptr;
// Bit 63 alone, not all bits: the mask used without a camera, or when the camera has no scene
// culling source.
const uint64_t kEveryScene = 1ull << 63;

RegisterRuntimeInitializeAndCleanup s_PoolLifetime([](void*) { MeshIntermediateRenderer::InitializePool(); },
                                                   [](void*) { MeshIntermediateRenderer::CleanupPool(); });

// 0 when every axis has unit length, 1 for a uniform scale, 2 otherwise; mirroring is not looked at.
uint32_t ComputeTransformType(const Matrix4x4f& matrix, float epsilon)
{
    // Squared lengths are enough for the unit test, so epsilon bounds the square; the roots are
    // taken only for the ratio below.
    const float lengths[3] = {SqrMagnitude(matrix.GetAxisX()), SqrMagnitude(matrix.GetAxisY()),
                              SqrMagnitude(matrix.GetAxisZ())};
    bool unit = true;
    for (float length : lengths)
        unit = unit && length >= 1.0f - epsilon && length <= 1.0f + epsilon;
    if (unit)
        return 0;
    const float longest = std::sqrt(std::max(lengths[0], std::max(lengths[1], lengths[2])));
    const float shortest = std::sqrt(std::min(lengths[0], std::min(lengths[1], lengths[2])));
    // Scale (2, 2, 2) has ratio 1 and gives 1; scale (1, 2, 1) has ratio 2 and gives 2. A zero
    // axis also gives 2, and testing it first avoids dividing by zero.
    return shortest != 0.0f && longest / shortest < 1.0f + epsilon ? 1 : 2;
}
} // namespace

IntermediateRenderer::IntermediateRenderer() : BaseRenderer(kRendererType)
{
}

IntermediateRenderer::~IntermediateRenderer()
{
    m_RendererFlags &= ~kVisibleBit;
    // After SetPropertyBlock both pointers can name this sheet, each with its own reference, so
    // both releases are needed.
    if (m_OwnProperties != nullptr)
        m_OwnProperties->Release();
    m_OwnProperties = nullptr;
    ReleaseCustomProperties();
}

void IntermediateRenderer::Initialize(const Matrix4x4f& worldMatrix, const AABB& localBounds, int32_t material,
                                      int layer, uint64_t sceneCullingMask, int shadowCastingMode,
                                      bool receiveShadows)
{
    m_Material = material;
    m_Layer = layer >= 0 && layer <= 31 ? uint32_t(layer) : 0u;
    m_SceneCullingMask = sceneCullingMask;
    // Clears bits 6 to 11, which also turns the constructor's motion vector mode 1 into 0. With
    // shadow mode 1 and receiving on, the flags become 10 + 64 + 256 = 330, and 4426 once visible.
    SetFlagField(6, 6, 0);
    SetShadowCastingMode(shadowCastingMode);
    SetReceiveShadows(receiveShadows);
    m_TransformInfo.worldMatrix = worldMatrix;
    // Equal matrices mean a new request shows no movement since the previous frame.
    m_TransformInfo.previousWorldMatrix = worldMatrix;
    m_TransformInfo.transformType = ComputeTransformType(worldMatrix, 0.00001f);
    m_TransformInfo.localAABB = localBounds;
    m_TransformInfo.worldAABB = TransformAABB(localBounds, worldMatrix);
    RendererBecameVisible();
}

void IntermediateRenderer::SetCustomProperties(ShaderPropertySheet* sheet)
{
    // Without this test, setting the same sheet again could release its last reference before
    // AddRef.
    if (sheet == m_CustomProperties)
        return;
    ReleaseCustomProperties();
    m_CustomProperties = sheet;
    if (sheet != nullptr)
        sheet->AddRef();
}

// The count includes m_CustomProperties when it points at the own sheet, so a write after
// SetPropertyBlock clones even if no render node shares it. The renderer goes on drawing with the
// old sheet until the new one is set.
ShaderPropertySheet& IntermediateRenderer::GetWritableProperties()
{
    if (m_OwnProperties == nullptr)
        m_OwnProperties = PLIMO_NEW(ShaderPropertySheet, kMemRenderer)(kMemRenderer);
    else if (m_OwnProperties->GetRefCount() != 1)
    {
        // A render node still draws with the shared sheet: it keeps the values it copied.
        ShaderPropertySheet* clone = PLIMO_NEW(ShaderPropertySheet, kMemRenderer)(*m_OwnProperties, kMemRenderer);
        m_OwnProperties->Release();
        m_OwnProperties = clone;
    }
    return *m_OwnProperties;
}

void IntermediateRenderer::SetPropertyBlock(const ShaderPropertySheet& block)
{
    if (m_OwnProperties == nullptr || m_OwnProperties->GetHash() != block.GetHash())
    {
        // The sheet is made unshared before the assignment, which would otherwise change values
        // other holders still draw with.
        ShaderPropertySheet& own = GetWritableProperties();
        own = block;
    }
    // Needed even when the hashes match, since another sheet may have been set in between; after a
    // clone it moves the renderer to the new sheet.
    SetCustomProperties(m_OwnProperties);
}

void MeshIntermediateRenderer::InitializePool()
{
    // Create calls this too, so the pool exists even if start-up hasn't run; the two pools are
    // made and dropped together, so one test covers both.
    if (s_MeshRendererPool != nullptr)
        return;
    s_MeshRendererPool = PLIMO_NEW(MemoryPool, kMemPoolAlloc)(kMemPoolAlloc, true, "MeshIntermediateRenderer",
                                                              int(sizeof(MeshIntermediateRenderer)), 65536);
    // Canvas batches would come from here; nothing in this engine makes them.
    s_CanvasBatchRendererPool = PLIMO_NEW(MemoryPool, kMemPoolAlloc)(
        kMemPoolAlloc, true, "CanvasBatchIntermediateRenderer", int(sizeof(MeshIntermediateRenderer)), 65536);
}

void MeshIntermediateRenderer::CleanupPool()
{
    // Renderers still listed live in the pool's blocks: they end first.
    if (s_MeshRendererPool != nullptr)
    {
        ClearIntermediateRendererList(GetSceneRendererList().GetIntermediateRenderers());
        for (Camera* camera : Camera::GetAllCameras())
            ClearIntermediateRendererList(camera->GetIntermediateRenderers());
    }
    if (s_MeshRendererPool != nullptr)
        PLIMO_DELETE(s_MeshRendererPool, kMemPoolAlloc);
    if (s_CanvasBatchRendererPool != nullptr)
        PLIMO_DELETE(s_CanvasBatchRendererPool, kMemPoolAlloc);
    // Null lets a later InitializePool build the pools again.
    s_MeshRendererPool = s_CanvasBatchRendererPool = nullptr;
}

MeshIntermediateRenderer* MeshIntermediateRenderer::Create(const Matrix4x4f& worldMatrix, Mesh* mesh,
                                                           int32_t material, int layer, int shadowCastingMode,
                                                           bool receiveShadows, int subMeshIndex, Camera* camera)
{
    InitializePool();
    const AABB bounds = mesh != nullptr ? mesh->GetBounds() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    void* memory = s_MeshRendererPool->Allocate();
    // Nothing is linked or listed yet, so a full stop here leaves no trace; callers must expect
    // null.
    if (memory == nullptr)
        return nullptr;
    MeshIntermediateRenderer* renderer = new (memory) MeshIntermediateRenderer();
    const CameraSceneCullingSource* scene = camera != nullptr ? camera->GetSceneCullingSource() : nullptr;
    const uint64_t sceneMask = scene != nullptr ? scene->GetSceneCullingMask() : kEveryScene;
    if (mesh != nullptr)
    {
        renderer->m_Mesh = mesh;
        // Through this link the renderer hears of the mesh's end and drops its pointer.
        mesh->GetMeshUsers().PushBack(renderer->m_MeshLink);
        // With 3 sub-meshes, index 2 is kept, while 3 and -1 become 0.
        renderer->m_SubMeshIndex =
            subMeshIndex >= 0 && subMeshIndex < mesh->GetSubMeshCount() ? uint32_t(subMeshIndex) : 0u;
    }
    else
        renderer->m_SubMeshIndex = uint32_t(subMeshIndex);
    // Must precede the listing, which copies the layer, scene mask, shadow mode and world box as
    // they are then.
    renderer->Initialize(worldMatrix, bounds, material, layer, sceneMask, shadowCastingMode, receiveShadows);
    AddToIntermediateRendererList(camera != nullptr ? camera->GetIntermediateRenderers()
                                                    : GetSceneRendererList().GetIntermediateRenderers(),
                                  *renderer);
    return renderer;
}

MeshIntermediateRenderer::~MeshIntermediateRenderer()
{
    // Leaves the mesh's user list, so that the mesh can't call into a block the pool has taken
    // back.
    m_MeshLink.Unlink();
}

void MeshIntermediateRenderer::Destroy()
{
    // The object was built by placement new in a pool block, so it is destroyed by hand and the
    // memory goes to the pool, not to delete.
    this->~MeshIntermediateRenderer();
    s_MeshRendererPool->Deallocate(this);
}

void AddToIntermediateRendererList(IntermediateRendererList& list, IntermediateRenderer& renderer)
{
    RendererCullNode node;
    node.renderer = &renderer;
    node.layer = uint32_t(renderer.GetLayer());
    node.sceneCullingMask = renderer.GetSceneCullingMask();
    // The shadow mode takes the top two bits: mode 2 gives 0x80000000, mode 3 gives 0xC0000000.
    node.flags = uint32_t(renderer.GetShadowCastingMode()) << 30;
    list.nodes.push_back(node);
    // Bounds run parallel to nodes: entry i of both belongs to one renderer, so they must grow and
    // empty together.
    list.bounds.push_back(renderer.GetTransformInfo().worldAABB);
}

void ClearIntermediateRendererList(IntermediateRendererList& list)
{
    // The cast relies on the list holding only intermediate renderers. After the loop the records
    // point at ended objects, so both arrays are emptied at once.
    for (RendererCullNode& node : list.nodes)
        static_cast<IntermediateRenderer*>(node.renderer)->Destroy();
    list.nodes.clear();
    list.bounds.clear();
}
