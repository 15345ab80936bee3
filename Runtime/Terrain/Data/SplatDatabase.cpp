/*
 * Sets up the empty layer and alphamap lists and tears down the two base map textures.
 */
#include "Runtime/Terrain/Data/SplatDatabase.h"

#include "Runtime/Textures/Texture2D/Texture2D.h"

SplatDatabase::SplatDatabase(TerrainData* owner)
    : m_Splats(kMemTerrain), m_AlphaTextures(kMemTerrain), m_Owner(owner)
{
}

void SplatDatabase::DestroyBaseMaps()
{
    // Looping over the members' addresses lets each be nulled, so a repeated call finds nothing to
    // destroy.
    for (Texture2D** texture : {&m_BaseMap, &m_BaseMapMetallic})
        if (*texture != nullptr)
        {
            Object::DestroyAndFree(*texture);
            *texture = nullptr;
        }
}
