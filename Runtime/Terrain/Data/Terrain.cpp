#include "Runtime/Terrain/Data/Terrain.h"

#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Terrain/Data/TerrainData.h"

PLIMO_REGISTER_CLASS(Terrain, 218);

Terrain::Terrain(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode)
{
}

Terrain::~Terrain() = default;

TerrainData* Terrain::GetTerrainData() const
{
    return m_TerrainData;
}

void Terrain::SetTerrainData(TerrainData* data)
{
    m_TerrainData = data;
}

void Terrain::OnTerrainDataChanged(int32_t flags)
{
    (void)flags;
}
