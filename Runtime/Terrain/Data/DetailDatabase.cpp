/*
 * Holds a terrain's detail patches and the atlas it owns, and repairs patch data whose sizes
 * disagree. The checks run from the patch grid to the contents of each patch and end with the
 * layers, so that each step can rely on the sizes settled before it.
 */
#include "Runtime/Terrain/Data/DetailDatabase.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Details/DetailPatchMeshes.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

DetailDatabase::DetailDatabase(TerrainData* owner, TreeDatabase* trees)
    : m_Patches(kMemTerrain), m_DetailPrototypes(kMemTerrain), m_Owner(owner), m_Trees(trees),
      m_RandomRotations(kMemTerrain), m_PreloadTextureAtlasData(kMemTerrain)
{
}

DetailDatabase::~DetailDatabase()
{
    DestroyAtlas();
}

void DetailDatabase::DestroyAtlas()
{
    if (m_Atlas != nullptr)
    {
        Object::DestroyAndFree(m_Atlas);
        // Cleared so that a repeated call, as from the destructor, finds nothing to destroy.
        m_Atlas = nullptr;
    }
}

void DetailDatabase::CheckConsistency()
{
    const int32_t owner = m_Owner != nullptr ? m_Owner->GetInstanceID() : 0;
    const char* name = m_Owner != nullptr ? m_Owner->GetName() : "";
    // Patch meshes read count x samples squared bytes of each patch and patch count squared patches.
    if (m_PatchCount < 0 || int64_t(m_PatchCount) * m_PatchCount > int64_t(m_Patches.size()))
    {
        int32_t stored = 0;
        // Finds the largest full square that the stored patches cover: 10 patches give 3 per side.
        while (int64_t(stored + 1) * (stored + 1) <= int64_t(m_Patches.size()))
            ++stored;
        LogReport(
            kLogModeError, owner,
            "Terrain data '%s' has %d detail patches per side but stores %d patches; %d per side are used.",
            name, int(m_PatchCount), int(m_Patches.size()), int(stored));
        m_PatchCount = stored;
    }
    const uint64_t cells = uint64_t(std::max(m_PatchSamples, 0)) * uint64_t(std::max(m_PatchSamples, 0));
    for (size_t i = 0; i < m_Patches.size(); ++i)
    {
        DetailPatch& patch = m_Patches[i];
        // Two layers of 16 samples per side need 2 x 256 = 512 counts. An emptied patch passes,
        // with 0 on both sides.
        if (patch.numberOfObjects.size() == patch.layerIndices.size() * cells)
            continue;
        LogReport(
            kLogModeError, owner,
            "Terrain data '%s': detail patch %d holds %d object counts for %d layers of %d samples; it is "
            "emptied.",
            name, int(i), int(patch.numberOfObjects.size()), int(patch.layerIndices.size()),
            int(m_PatchSamples));
        patch.layerIndices.clear_dealloc();
        patch.numberOfObjects.clear_dealloc();
    }
    ValidateDetailLayers(*this);
}
