#include "Runtime/RenderLoops/RenderNodes/RenderNodeFill.h"

#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <algorithm>

void* RenderNodePayloadBuffer::Allocate(size_t size)
{
    size = (size + 7) & ~size_t(7);
    if (m_Current == nullptr || m_Capacity - m_Used < size)
    {
        m_Capacity = std::max(size, kPageSize);
        m_Current = static_cast<uint8_t*>(AllocateWithLabel(m_Capacity, 16, kMemRenderer));
        m_Pages.push_back(m_Current);
        m_Used = 0;
    }
    void* result = m_Current + m_Used;
    m_Used += size;
    return result;
}

void RenderNodePayloadBuffer::Adopt(RenderNodePayloadBuffer& other)
{
    m_Pages.insert(m_Pages.end(), other.m_Pages.begin(), other.m_Pages.end());
    other.m_Pages.clear();
    other.m_Current = nullptr;
    other.m_Used = other.m_Capacity = 0;
}

void RenderNodePayloadBuffer::FreeAll()
{
    for (void* page : m_Pages)
        FreeWithLabel(page, kMemRenderer);
    m_Pages.clear();
    m_Current = nullptr;
    m_Used = m_Capacity = 0;
}

void FillNodeBasicData(const Renderer& renderer, RenderNode& node, float lodFade)
{
    const RendererTransformInfo& info = renderer.GetTransformInfo();
    node.worldMatrix = info.worldMatrix;
    node.previousWorldMatrix = info.previousWorldMatrix;
    node.worldBounds = info.worldAABB;
    node.localBounds = info.localAABB;
    node.transformType = info.transformType;
    const StaticBatchInfo& batch = renderer.GetStaticBatchInfo();
    node.staticBatchSubMeshStart = batch.firstSubMesh;
    node.staticBatchSubMeshCount = batch.subMeshCount;
    node.staticallyBatched = batch.subMeshCount != 0;
    node.staticBatchId = 0;
    node.rendererKind = renderer.GetRendererType();
    node.layer = renderer.IsAttached() ? renderer.GetGameObject().GetLayer() : 0;
    node.rendererInstanceID = int32_t(renderer.GetRendererType()) < int32_t(kRendererFirstMeshBased) ? renderer.GetInstanceID() : 0;
    node.renderer = &renderer;
    node.lodFade = lodFade;
    node.batchKind = 0;
    node.flags = 0;
    node.meshData = nullptr;
    node.drawCallback = nullptr;
    node.motionVectorDrawCallback = nullptr;
    node.cleanupCallback = nullptr;
}

namespace
{
RenderNodeMaterial* TakeMaterialList(RenderNodePayloadBuffer& payload, RenderNode& node, int count)
{
    node.materialCount = std::max(count, 0);
    node.materials = count > 0 ? static_cast<RenderNodeMaterial*>(
                                     payload.Allocate(sizeof(RenderNodeMaterial) * size_t(count)))
                               : nullptr;
    return node.materials;
}
} // namespace

void FillNodeMaterials(const Renderer& renderer, RenderNodePayloadBuffer& payload, RenderNode& node)
{
    RenderNodeMaterial* entries = TakeMaterialList(payload, node, renderer.GetMaterialCount());
    for (int i = 0; i < node.materialCount; ++i)
    {
        Material* material = renderer.GetMaterial(i);
        if (material != nullptr)
        {
            entries[i] = RenderNodeMaterial{material->AcquireSharedMaterialData(), material->GetCustomRenderQueue()};
            continue;
        }
        Material* fallback = Material::GetMissingMaterial();
        entries[i] = RenderNodeMaterial{fallback != nullptr ? fallback->AcquireSharedMaterialData() : nullptr, -1};
    }
}

bool TryFillNodeMaterialsThreaded(const Renderer& renderer, RenderNodePayloadBuffer& payload, RenderNode& node)
{
    const int count = renderer.GetMaterialCount();
    RenderNodeMaterial* entries = TakeMaterialList(payload, node, count);
    for (int i = 0; i < count; ++i)
    {
        // A named material must be in memory and built; an empty slot takes the fallback.
        const int32_t id = renderer.GetMaterialInstanceID(i);
        const bool fallback = id == 0;
        Material* material = fallback ? Material::GetMissingMaterial()
                                      : ObjectCast<Material>(Object::FindInstanceIDInMapThreadSafe(id));
        SharedMaterialData* shared = material != nullptr ? material->AcquireSharedMaterialDataIfReady() : nullptr;
        if (shared == nullptr && (material != nullptr || !fallback))
        {
            node.materialCount = i;
            ReleaseNodeMaterials(node);
            return false;
        }
        entries[i] = RenderNodeMaterial{shared, fallback ? -1 : material->GetCustomRenderQueue()};
    }
    return true;
}

void ReleaseNodeMaterials(RenderNode& node)
{
    for (int i = 0; i < node.materialCount; ++i)
        if (node.materials[i].sharedMaterial != nullptr)
            node.materials[i].sharedMaterial->Release();
    node.materials = nullptr;
    node.materialCount = 0;
}
