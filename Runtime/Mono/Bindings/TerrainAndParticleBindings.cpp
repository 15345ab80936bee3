/*
 * Answers script queries about terrain limits, terrain data and alphamap resolution, and lets
 * scripts emit particles. The limits are constants of TerrainData and need no object. The other
 * bindings resolve their native object on each call and pass the request on, keeping nothing
 * between calls. Emitting is the one case with an order to keep: the particle system's jobs are
 * synced first, then the system is looked up again and told to emit.
 */
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Terrain/Terrain/Terrain.h"
#include "Runtime/Terrain/Data/TerrainData.h"

// PlimoEngine.TerrainData, Terrain and ParticleSystem.

namespace PlimoBindings
{
// TerrainData: its limits, then what each instance answers.

int32_t TerrainData_Internal_GetMaximumResolution()
{
    // The limits are class constants, so these methods take no self and give the same answer
    // whatever terrain data exists.
    return TerrainData::kMaximumResolution;
}
PLIMO_REGISTER_BINDING(TerrainData, Internal_GetMaximumResolution, TerrainData_Internal_GetMaximumResolution)

int32_t TerrainData_Internal_GetMinimumDetailResolutionPerPatch()
{
    return TerrainData::kMinimumDetailResolutionPerPatch;
}
PLIMO_REGISTER_BINDING(TerrainData, Internal_GetMinimumDetailResolutionPerPatch,
                       TerrainData_Internal_GetMinimumDetailResolutionPerPatch)

int32_t TerrainData_Internal_GetMaximumDetailResolutionPerPatch()
{
    // Upper end of the range that the previous binding opens; both are counted per patch, not for
    // the whole terrain.
    return TerrainData::kMaximumDetailResolutionPerPatch;
}
PLIMO_REGISTER_BINDING(TerrainData, Internal_GetMaximumDetailResolutionPerPatch,
                       TerrainData_Internal_GetMaximumDetailResolutionPerPatch)

int32_t TerrainData_Internal_GetMaximumDetailPatchCount()
{
    return TerrainData::kMaximumDetailPatchCount;
}
PLIMO_REGISTER_BINDING(TerrainData, Internal_GetMaximumDetailPatchCount,
                       TerrainData_Internal_GetMaximumDetailPatchCount)

int32_t TerrainData_Internal_GetMinimumAlphamapResolution()
{
    return TerrainData::kMinimumAlphamapResolution;
}
PLIMO_REGISTER_BINDING(TerrainData, Internal_GetMinimumAlphamapResolution,
                       TerrainData_Internal_GetMinimumAlphamapResolution)

int32_t TerrainData_Internal_GetMaximumAlphamapResolution()
{
    return TerrainData::kMaximumAlphamapResolution;
}
PLIMO_REGISTER_BINDING(TerrainData, Internal_GetMaximumAlphamapResolution,
                       TerrainData_Internal_GetMaximumAlphamapResolution)

int32_t TerrainData_Internal_GetMinimumBaseMapResolution()
{
    return TerrainData::kMinimumBaseMapResolution;
}
PLIMO_REGISTER_BINDING(TerrainData, Internal_GetMinimumBaseMapResolution,
                       TerrainData_Internal_GetMinimumBaseMapResolution)

int32_t TerrainData_Internal_GetMaximumBaseMapResolution()
{
    return TerrainData::kMaximumBaseMapResolution;
}
PLIMO_REGISTER_BINDING(TerrainData, Internal_GetMaximumBaseMapResolution,
                       TerrainData_Internal_GetMaximumBaseMapResolution)

void TerrainData_INTERNAL_get_size(ScriptingObjectPtr self, Vector3f* out)
{
    *out = Scripting::RequireInstance<TerrainData>(self).GetHeightmap().GetSize();
}
PLIMO_REGISTER_BINDING(TerrainData, INTERNAL_get_size, TerrainData_INTERNAL_get_size)

float TerrainData_GetAlphamapResolutionInternal(ScriptingObjectPtr self)
{
    // Handed over as a float, unlike the alphamap limits above, which are int32_t. A whole number
    // survives this exactly up to 16777216.
    return float(Scripting::RequireInstance<TerrainData>(self).GetAlphamapResolution());
}
PLIMO_REGISTER_BINDING(TerrainData, GetAlphamapResolutionInternal, TerrainData_GetAlphamapResolutionInternal)

ScriptingObjectPtr Terrain_GetTerrainDataInternal(ScriptingObjectPtr self)
{
    // Scripts never see the native pointer: they get the managed wrapper of the data object, which
    // is created if there is none yet.
    return Scripting::GetOrCreateScriptingWrapper(Scripting::RequireInstance<Terrain>(self).GetTerrainData());
}
PLIMO_REGISTER_BINDING(Terrain, GetTerrainDataInternal, Terrain_GetTerrainDataInternal)

// The system is resolved again for each step: syncing may run code that destroys it.
void ParticleSystem_INTERNAL_CALL_Emit(ScriptingObjectPtr system, int32_t count)
{
    ParticleSystem::SyncJobs(Scripting::RequireInstance<ParticleSystem>(system), true);
    // A system destroyed during the sync makes this second lookup raise, where a reference kept
    // from the line above would dangle.
    Scripting::RequireInstance<ParticleSystem>(system).Emit(count);
}
PLIMO_REGISTER_BINDING(ParticleSystem, INTERNAL_CALL_Emit, ParticleSystem_INTERNAL_CALL_Emit)
} // namespace PlimoBindings
