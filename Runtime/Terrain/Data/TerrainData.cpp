#include "Runtime/Terrain/Data/TerrainData.h"

#include "Runtime/SceneGraph/Types/ClassRegistration.h"

PLIMO_REGISTER_CLASS(TerrainData, 156);

TerrainData::TerrainData(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_AlphamapResolution(512)
{
}

TerrainData::~TerrainData() = default;
