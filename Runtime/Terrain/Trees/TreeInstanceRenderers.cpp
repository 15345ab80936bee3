/*
 * Holds the per-instance renderers of trees: one for plain mesh trees, one for the mesh levels and
 * one for the billboard level of trees with level of detail. The mesh kinds register with their
 * mesh's user list, while the billboard kind packs its data into a draw record for the render
 * queue. UpdateVisibleTreeWind runs over the culled list and gives the level-of-detail kinds their
 * wind properties. It must run before FinishNode, which copies the wind phase into the record.
 */
#include "Runtime/Terrain/Trees/TreeInstanceRenderers.h"

#include "Runtime/Cameras/Culling/VisibleIndexList.h"
#include "Runtime/Cameras/Renderers/BillboardRenderData.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/Trees/TerrainTreeRenderer.h"
#include "Runtime/Terrain/Trees/TreeWindRecords.h"

#include <new>

// A missing material, or one without the property, counts as wind off.
bool IsTreeWindOff(Material* material)
{
    static const int32_t windQuality = FastPropertyName::IDFromString("_WindQuality");
    if (material == nullptr || !material->HasProperty(windQuality))
        return true;
    return material->GetFloat(windQuality) == 0.0f;
}

ShaderPropertySheet& TreeIntermediateRenderer::GetWritableTreeProperties()
{
    return WritableCustomProperties(kMemTerrain);
}

// Keeps the pointer to the material array and its count, not a copy, so the caller's array must
// live as long as the renderer.
LegacyTreeInstanceRenderer::LegacyTreeInstanceRenderer(TerrainTreeRenderer* owner, int32_t instanceIndex,
                                                       const Matrix4x4f& matrix, const AABB& localBounds,
                                                       Mesh* mesh, Material* const* materials,
                                                       size_t materialCount)
    : TreeIntermediateRenderer(kMeshTree, owner, instanceIndex), m_MeshLink(this), m_Materials(materials),
      m_MaterialCount(materialCount)
{
    if (mesh != nullptr)
    {
        m_Mesh = mesh;
        mesh->GetMeshUsers().PushBack(m_MeshLink);
    }
    Initialize(matrix, localBounds, 0, 0, kTreeSceneCullingMask, 1, true);
    SetReflectionProbeUsage(1);
    SetLightProbeUsage(1);
}

LegacyTreeInstanceRenderer::~LegacyTreeInstanceRenderer()
{
    // Also reached when no mesh was ever linked, so Unlink has to accept a link that is in no
    // list.
    m_MeshLink.Unlink();
}

void LegacyTreeInstanceRenderer::SetMesh(Mesh* mesh)
{
    if (mesh == m_Mesh)
        return;
    // The renderer has a single link, so it must leave the old mesh's list before it can join
    // another's.
    m_MeshLink.Unlink();
    m_Mesh = mesh;
    if (mesh != nullptr)
        mesh->GetMeshUsers().PushBack(m_MeshLink);
}

int32_t LegacyTreeInstanceRenderer::GetMaterial(int index) const
{
    // An index out of range and an empty slot both end as id 0.
    const Material* material = index >= 0 && size_t(index) < m_MaterialCount ? m_Materials[index] : nullptr;
    return material != nullptr ? material->GetInstanceID() : 0;
}

// The wind switch is read from the first material once, here; a later change to that material does
// not reach this renderer. Billboards, by contrast, have theirs read again at each wind update.
LODTreeInstanceRenderer::LODTreeInstanceRenderer(TerrainTreeRenderer* owner, int32_t instanceIndex,
                                                 int32_t windRecord, Material* firstMaterial, int32_t source,
                                                 Mesh* mesh)
    : TreeIntermediateRenderer(kLODMesh, owner, instanceIndex), m_MeshLink(this), m_Source(source),
      m_WindRecord(windRecord), m_WindOff(IsTreeWindOff(firstMaterial))
{
    if (mesh != nullptr)
    {
        m_Mesh = mesh;
        mesh->GetMeshUsers().PushBack(m_MeshLink);
    }
}

LODTreeInstanceRenderer::~LODTreeInstanceRenderer()
{
    m_MeshLink.Unlink();
}

int LODTreeInstanceRenderer::GetMaterialCount() const
{
    // The source renderer is kept as an id and looked up at each call, so once it is gone the
    // count is 0 and GetMaterial returns 0.
    const MeshRenderer* source = ObjectCast<MeshRenderer>(Object::IDToPointer(m_Source));
    return source != nullptr ? source->GetMaterialCount() : 0;
}

int32_t LODTreeInstanceRenderer::GetMaterial(int index) const
{
    const MeshRenderer* source = ObjectCast<MeshRenderer>(Object::IDToPointer(m_Source));
    return source != nullptr && index >= 0 && index < source->GetMaterialCount() ? source->GetMaterial(index)
                                                                                 : 0;
}

BillboardTreeInstanceRenderer::BillboardTreeInstanceRenderer(TerrainTreeRenderer* owner,
                                                             int32_t instanceIndex, int32_t windRecord,
                                                             BillboardRenderData* data, float width,
                                                             float height, float rotation)
    : TreeIntermediateRenderer(kLODBillboard, owner, instanceIndex), m_Data(data), m_Width(width),
      m_Height(height), m_Rotation(rotation), m_WindRecord(windRecord)
{
}

bool BillboardTreeInstanceRenderer::FillDrawRecord(DrawRecord& out) const
{
    if (m_Data == nullptr)
        return false;
    // The record acquires the billboard data for itself, so each filled record needs one
    // ReleaseDrawRecord.
    out = DrawRecord{{BillboardAssetAcquireData(*m_Data), {m_Width, m_Height, m_Rotation, m_WindPhase}}, 0.0f};
    return true;
}

void BillboardTreeInstanceRenderer::ReleaseDrawRecord(DrawRecord& record)
{
    if (record.billboard.data != nullptr)
        record.billboard.data->Release();
    // Cleared so that a second call on the same record releases nothing.
    record.billboard.data = nullptr;
}

bool BillboardTreeInstanceRenderer::FinishNode(IntermediateRenderer& renderer, RenderNode& node,
                                               RenderNodePayloadBuffer& payload)
{
    // Only billboard tree renderers ask for this kind.
    const BillboardTreeInstanceRenderer& billboard =
        static_cast<const BillboardTreeInstanceRenderer&>(renderer);
    // Tested before allocating, so a renderer without data takes no payload space. It also means
    // the FillDrawRecord call below cannot fail.
    if (billboard.m_Data == nullptr)
        return false;
    void* memory = payload.Allocate(sizeof(DrawRecord));
    if (memory == nullptr)
        return false;
    // The payload memory is raw, so a record has to be constructed in it before FillDrawRecord can
    // assign to it.
    DrawRecord* record = new (memory) DrawRecord();
    billboard.FillDrawRecord(*record);
    // Points into the payload buffer, which therefore has to outlive the node.
    node.typeData = &record->billboard;
    node.batchKind = kRenderNodeBatchable;
    node.drawCallback = &DrawBillboardNode;
    node.drawManyCallback = &DrawBillboardNodes;
    node.cleanupCallback = &ReleaseBillboardNode;
    return true;
}

// Group index 0 stands for no group, and its mask is dropped: group 0 with mask 5 gives 0, group 3
// with mask 5 gives 5.
uint8_t TreeRendererLevelMask(uint32_t groupIndex, uint8_t levelMask)
{
    return groupIndex != 0 ? levelMask : 0;
}

// Updates each visible tree's wind at most once for a given set of flags, even if several lists
// share them. Nothing here resets the flags, so the caller must clear them before the next round.
// Trees of the plain mesh kind are flagged but otherwise left alone.
void UpdateVisibleTreeWind(const VisibleIndexList& visible, const CullingRendererSource& source,
                           uint8_t* processed, size_t processedCount, bool worldPlaying)
{
    if (!worldPlaying)
        return;
    for (int32_t i = 0; i < visible.size; ++i)
    {
        const int32_t entry = visible.indices[i];
        // An entry past the flags belongs to a list built after them: it waits for its own pass.
        if (entry < 0 || size_t(entry) >= processedCount || size_t(entry) >= source.count || processed[entry])
            continue;
        processed[entry] = 1;
        // The cast is unchecked: the nodes of this source must all belong to tree renderers.
        TreeIntermediateRenderer& renderer =
            *static_cast<TreeIntermediateRenderer*>(source.nodes[entry].renderer);
        TreeWindRecords& records = renderer.GetOwner()->GetWindRecords();
        if (renderer.GetKind() == TreeIntermediateRenderer::kLODMesh)
        {
            LODTreeInstanceRenderer& mesh = static_cast<LODTreeInstanceRenderer&>(renderer);
            // With wind off, Update is still called, with record -1, so that the sheet and the
            // flag from an earlier update are replaced.
            const TreeWindRecords::Result wind =
                records.Update(mesh.IsWindOff() ? -1 : mesh.GetWindRecord(), kWindLayoutFull);
            mesh.SetCustomProperties(wind.sheet);
            mesh.SetHasWind(wind.hasWind);
        }
        else if (renderer.GetKind() == TreeIntermediateRenderer::kLODBillboard)
        {
            BillboardTreeInstanceRenderer& billboard = static_cast<BillboardTreeInstanceRenderer&>(renderer);
            // The material is looked up afresh each time, and an id that leads to no material
            // counts as wind off.
            Object* object = Object::IDToPointer(billboard.GetMaterial(0));
            Material* material =
                object != nullptr && object->Is<Material>() ? static_cast<Material*>(object) : nullptr;
            billboard.SetWindOff(IsTreeWindOff(material));
            const TreeWindRecords::Result wind =
                records.Update(billboard.IsWindOff() ? -1 : billboard.GetWindRecord(), kWindLayoutBillboard);
            billboard.SetCustomProperties(wind.sheet);
            // Kept in the renderer, since the phase travels in the draw record beside width,
            // height and rotation.
            billboard.SetWindPhase(wind.globalPhase);
        }
    }
}
