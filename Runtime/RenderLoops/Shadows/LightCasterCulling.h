#pragma once

#include "Runtime/Cameras/Culling/CullingParameters.h"
#include "Runtime/Cameras/Culling/VisibleIndexList.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/AABB.h"

#include <cstdint>
#include <limits>

struct CulledLight;
struct CullResults;
struct ShadowCullInput;
class SharedLightData;

// The shadow casters one shadowed light of a camera culling found: per renderer source the visible
// casters, and their bounds when asked for. Valid once the fence is done.
struct LightCasterCullRecord
{
    int32_t culledLightIndex = -1;
    MinMaxAABB casterBounds = EmptyCasterBounds();
    VisibleIndexList casterLists[kRendererSourceCount];
    JobDoneFence fence;
    CullingParameters cullingParameters;
    // Only an occlusion module fills it, and none is installed.
    void* occlusionResult = nullptr;
    bool casterBoundsWanted = false;

    static MinMaxAABB EmptyCasterBounds()
    {
        const float inf = std::numeric_limits<float>::infinity();
        return MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
    }
};

// Casters lightmapped for the light are left out: with a shadowmask, any light baked into a mask channel;
// else every light that is not realtime only.
bool SkipLightmappedCasters(const SharedLightData& light, int32_t occlusionMaskChannel, bool useShadowmask);
// Grows the box by the boxes; nothing for a null box.
void MergeCasterBounds(const MinMaxAABB* boxes, int count, MinMaxAABB* bounds);

// Gives the record room in its lists and the light's caster volume in its parameters: the camera's view
// cut at the shadow distance, seen from the light.
void SetupLightCasterCulling(const CulledLight& light, const ShadowCullInput& input,
                             const CullingParameters& cameraParameters, LightCasterCullRecord& record);

// Records [first, end) of the results (spot and point lights): each source's casters are culled in jobs
// after the camera's own culling, into the record's fence.
void ScheduleLocalShadowCasterCulling(int32_t first, int32_t end, CullResults& results);
// The first count records (directional lights); nothing for the vertex-lit path or without renderers.
void ScheduleDirectionalShadowCasterCulling(int32_t count, const CullingParameters& parameters,
                                            CullResults& results);

// After a camera's light culling: a record for every active light that casts shadows into the view
// (directional lights, then on-screen spot and point lights), its index stored in the light's entry, and
// the records' caster culling scheduled. Nothing unless shadows are enabled and the shadow cull input is
// filled.
void ScheduleShadowCasterCulling(CullResults& results);
// Waits for every record's jobs and frees the records.
void ReleaseLightCasterCullRecords(CullResults& results);
void WaitForShadowCasterCulling(CullResults& results);
