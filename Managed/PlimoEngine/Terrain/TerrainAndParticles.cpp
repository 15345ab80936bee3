/*
 * Forwards terrain and particle calls to engine functions found by their signature text, and
 * describes the three classes to the runtime by name. An instance wrapper passes this as the first
 * argument and turns the raw result into the managed type. The terrain limits take another path:
 * Cctor fetches them once into statics, which later readers use without calling the engine.
 */
#include "Managed/PlimoEngine/Terrain/TerrainAndParticles.h"

#include "Managed/PlimoEngine/Core/NativeLayout.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Runtime/Core/Math/Vector3.h"

using brenic::Ref;
using PlimoEngine::ParticleSystem;
using PlimoEngine::Terrain;
using PlimoEngine::TerrainData;

// Static storage starts at zero, so a limit read before Cctor has run is 0 rather than the
// engine's value.
int32_t TerrainData::kMaximumResolution;
int32_t TerrainData::kMinimumDetailResolutionPerPatch;
int32_t TerrainData::kMaximumDetailResolutionPerPatch;
int32_t TerrainData::kMaximumDetailPatchCount;
int32_t TerrainData::kMinimumAlphamapResolution;
int32_t TerrainData::kMaximumAlphamapResolution;
int32_t TerrainData::kMinimumBaseMapResolution;
int32_t TerrainData::kMaximumBaseMapResolution;

// Builds the signature from the bare name and calls the function at once.
// TERRAIN_CONSTANT(MaximumResolution) looks up
// "PlimoEngine.TerrainData::Internal_GetMaximumResolution()", so the argument must match the
// engine's spelling exactly.
#define TERRAIN_CONSTANT(Name)                                                                               \
    PLIMO_ICALL("PlimoEngine.TerrainData::Internal_Get" #Name "()", int32_t (*)())()

void TerrainData::Cctor()
{
    kMaximumResolution = TERRAIN_CONSTANT(MaximumResolution);
    kMinimumDetailResolutionPerPatch = TERRAIN_CONSTANT(MinimumDetailResolutionPerPatch);
    kMaximumDetailResolutionPerPatch = TERRAIN_CONSTANT(MaximumDetailResolutionPerPatch);
    kMaximumDetailPatchCount = TERRAIN_CONSTANT(MaximumDetailPatchCount);
    kMinimumAlphamapResolution = TERRAIN_CONSTANT(MinimumAlphamapResolution);
    kMaximumAlphamapResolution = TERRAIN_CONSTANT(MaximumAlphamapResolution);
    kMinimumBaseMapResolution = TERRAIN_CONSTANT(MinimumBaseMapResolution);
    kMaximumBaseMapResolution = TERRAIN_CONSTANT(MaximumBaseMapResolution);
}

PlimoEngine::Vector3 TerrainData::get_size()
{
    Vector3 result;
    // The engine returns nothing here and writes the size through the pointer into result.
    // AsNative presents the managed vector as a Vector3f, so the two must agree in layout.
    PLIMO_ICALL("PlimoEngine.TerrainData::INTERNAL_get_size(PlimoEngine.Vector3&)",
                void (*)(System::Object*, Vector3f*))
    (this, AsNative<Vector3f>(result));
    return result;
}

float TerrainData::GetAlphamapResolutionInternal()
{
    // The signature text names no return type, so the float in the pointer type is the only
    // statement of it, and the compiler cannot check it against the engine.
    return PLIMO_ICALL("PlimoEngine.TerrainData::GetAlphamapResolutionInternal()",
                       float (*)(System::Object*))(this);
}

Ref<TerrainData> Terrain::GetTerrainDataInternal()
{
    // The engine hands back an untyped object pointer, which FromObject wraps as a TerrainData
    // reference.
    return Ref<TerrainData>::FromObject(PLIMO_ICALL("PlimoEngine.Terrain::GetTerrainDataInternal()",
                                                    System::Object * (*)(System::Object*))(this));
}

void ParticleSystem::Emit(int32_t count)
{
    // This signature lists the particle system as an explicit first parameter, unlike that of
    // get_size, yet this is passed the same way in both.
    PLIMO_ICALL("PlimoEngine.ParticleSystem::INTERNAL_CALL_Emit(PlimoEngine.ParticleSystem,System.Int32)",
                void (*)(System::Object*, int32_t))
    (this, count);
}

PLIMO_DESCRIBE(Terrain, kPlimoEngineImage, "PlimoEngine", "Terrain")
{
    d.Method("GetTerrainDataInternal", &Terrain::GetTerrainDataInternal);
}

PLIMO_DESCRIBE(TerrainData, kPlimoEngineImage, "PlimoEngine", "TerrainData")
{
    // Registers the address of the static, so a lookup by name reaches the same variable that
    // Cctor fills. The quoted names are plain text and do not follow a rename of the member.
    d.StaticField("kMaximumResolution", &TerrainData::kMaximumResolution);
    d.StaticField("kMinimumDetailResolutionPerPatch", &TerrainData::kMinimumDetailResolutionPerPatch);
    d.StaticField("kMaximumDetailResolutionPerPatch", &TerrainData::kMaximumDetailResolutionPerPatch);
    d.StaticField("kMaximumDetailPatchCount", &TerrainData::kMaximumDetailPatchCount);
    d.StaticField("kMinimumAlphamapResolution", &TerrainData::kMinimumAlphamapResolution);
    d.StaticField("kMaximumAlphamapResolution", &TerrainData::kMaximumAlphamapResolution);
    d.StaticField("kMinimumBaseMapResolution", &TerrainData::kMinimumBaseMapResolution);
    d.StaticField("kMaximumBaseMapResolution", &TerrainData::kMaximumBaseMapResolution);
    d.Method("get_size", &TerrainData::get_size);
    d.Method("GetAlphamapResolutionInternal", &TerrainData::GetAlphamapResolutionInternal);
}

PLIMO_DESCRIBE(ParticleSystem, kPlimoEngineImage, "PlimoEngine", "ParticleSystem")
{
    d.Method("Emit", &ParticleSystem::Emit);
}
