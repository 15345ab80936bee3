#include "Runtime/Terrain/Trees/TreeInstanceRenderers.h"

#include "Runtime/Cameras/Renderers/BillboardRenderData.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/Trees/TreeWindRecords.h"

bool IsTreeWindOff(Material* material)
{
    static const int32_t windQuality = FastPropertyName::IDFromString("_WindQuality");
    if (material == nullptr || !material->HasProperty(windQuality))
        return true;
    return material->GetFloat(windQuality) == 0.0f;
}

LODTreeInstanceRenderer::LODTreeInstanceRenderer(int32_t instanceIndex, int32_t windRecord,
                                                 Material* firstMaterial)
    : TreeIntermediateRenderer(kLODMesh, instanceIndex), m_WindRecord(windRecord),
      m_WindOff(IsTreeWindOff(firstMaterial))
{
}

BillboardTreeInstanceRenderer::BillboardTreeInstanceRenderer(int32_t instanceIndex, int32_t windRecord,
                                                             BillboardRenderData* data, float width,
                                                             float height, float rotation)
    : TreeIntermediateRenderer(kLODBillboard, instanceIndex), m_Data(data), m_Width(width), m_Height(height),
      m_Rotation(rotation), m_WindRecord(windRecord)
{
}

bool BillboardTreeInstanceRenderer::FillDrawRecord(DrawRecord& out) const
{
    if (m_Data == nullptr)
        return false;
    out = DrawRecord{BillboardAssetAcquireData(*m_Data), m_Width, m_Height, m_Rotation, m_WindPhase, 0.0f};
    return true;
}

void BillboardTreeInstanceRenderer::ReleaseDrawRecord(DrawRecord& record)
{
    if (record.data != nullptr)
        record.data->Release();
    record.data = nullptr;
}

uint8_t TreeRendererLevelMask(uint32_t groupIndex, uint8_t levelMask)
{
    return groupIndex != 0 ? levelMask : 0;
}

void UpdateVisibleTreeWind(TreeWindRecords& records, TreeIntermediateRenderer* const* visible, size_t count,
                           uint8_t* processed, bool worldPlaying)
{
    if (!worldPlaying)
        return;
    for (size_t i = 0; i < count; ++i)
    {
        if (processed[i])
            continue;
        processed[i] = 1;
        TreeIntermediateRenderer& renderer = *visible[i];
        if (renderer.GetKind() == TreeIntermediateRenderer::kLODMesh)
        {
            LODTreeInstanceRenderer& mesh = static_cast<LODTreeInstanceRenderer&>(renderer);
            const TreeWindRecords::Result wind =
                records.Update(mesh.IsWindOff() ? -1 : mesh.GetWindRecord(), kWindLayoutFull);
            mesh.SetCustomProperties(wind.sheet);
            mesh.SetHasWind(wind.hasWind);
        }
        else if (renderer.GetKind() == TreeIntermediateRenderer::kLODBillboard)
        {
            BillboardTreeInstanceRenderer& billboard = static_cast<BillboardTreeInstanceRenderer&>(renderer);
            Object* object = Object::IDToPointer(billboard.GetMaterial(0));
            Material* material =
                object != nullptr && object->Is<Material>() ? static_cast<Material*>(object) : nullptr;
            billboard.SetWindOff(IsTreeWindOff(material));
            const TreeWindRecords::Result wind =
                records.Update(billboard.IsWindOff() ? -1 : billboard.GetWindRecord(), kWindLayoutBillboard);
            billboard.SetCustomProperties(wind.sheet);
            billboard.SetWindPhase(wind.globalPhase);
        }
    }
}
