#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Managed/PlimoEngine/Math/Vectors.h"

#include <cstdint>

// Terrain, its data and its limits, and particle emission.

namespace PlimoEngine
{
class TerrainData : public Object
{
    PLIMO_CLASS(TerrainData, Object)
public:
    // Reads the engine's limits into the statics, in their declared order.
    static void Cctor();

    Vector3 get_size();
    // The alphamap resolution as a float.
    float GetAlphamapResolutionInternal();

    static int32_t kMaximumResolution;
    static int32_t kMinimumDetailResolutionPerPatch;
    static int32_t kMaximumDetailResolutionPerPatch;
    static int32_t kMaximumDetailPatchCount;
    static int32_t kMinimumAlphamapResolution;
    static int32_t kMaximumAlphamapResolution;
    static int32_t kMinimumBaseMapResolution;
    static int32_t kMaximumBaseMapResolution;
};

class Terrain : public Behaviour
{
    PLIMO_CLASS(Terrain, Behaviour)
public:
    // Null when the terrain has none.
    brenic::Ref<TerrainData> GetTerrainDataInternal();
};

class ParticleSystem : public Component
{
    PLIMO_CLASS(ParticleSystem, Component)
public:
    // Finishes the system's pending simulation step, then emits count particles at once.
    void Emit(int32_t count);
};
} // namespace PlimoEngine
