#include "Managed/PlimoEngine/Terrain/TerrainAndParticles.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::Terrain, kPlimoEngineImage, "PlimoEngine", "Terrain")
{
}
PLIMO_DESCRIBE(PlimoEngine::TerrainData, kPlimoEngineImage, "PlimoEngine", "TerrainData")
{
}
PLIMO_DESCRIBE(PlimoEngine::ParticleSystem, kPlimoEngineImage, "PlimoEngine", "ParticleSystem")
{
}
