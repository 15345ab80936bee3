/*
 * Finds, for lights that cast shadows into the view, the renderer nodes that may throw those
 * shadows, as index lists with optional bounds. Such a light gets a record with its own culling
 * parameters, and each renderer source with nodes becomes one parallel job whose ranges are
 * filtered separately and then packed together. The jobs keep raw pointers into the records and
 * the shadow input, so both must stay in place until the fences are done. Callers schedule once,
 * wait before reading the lists, and release at the end, which also allows scheduling again.
 */
#include "Runtime/RenderLoops/Shadows/LightCasterCulling.h"

#include "Runtime/Cameras/Culling/CullingJobs.h"
#include "Runtime/Cameras/Culling/ShadowCasterCulling.h"
#include "Runtime/Cameras/Culling/ShadowCullInput.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Jobs/ParallelFor.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"
#include "Runtime/RenderLoops/Shadows/ShadowCasterVolume.h"
#include "Runtime/RenderLoops/Shadows/ShadowRequests.h"

#include <algorithm>
#include <new>

namespace
{
// Caster culling of a light is light work per node: larger ranges than the camera's own culling.
const uint64_t kMinNodesPerCasterJob = 4096;
const uint64_t kEverySceneBit = 1ull << 63;

// One source's caster culling for one light: ranges write disjoint slices of the record's list and
// their own bounds slot; the combine step closes the gaps and merges the bounds.
struct CasterCullingJob
{
    // Points into the light's record, not at the camera's parameters.
    const CullingParameters* parameters;
    // The camera's custom cull callback runs on directional lights' casters too.
    CullingCallback cameraCallback;
    void* cameraCallbackUserData;
    ShadowCasterFilter filter;
    int32_t lightType;
    CullingRendererSource source;
    VisibleIndexList* list;
    // Null when the record wants no bounds; the ranges then skip computing theirs.
    MinMaxAABB* bounds;
    MinMaxAABB rangeBounds[kMaxParallelForRanges];
    JobRange ranges[kMaxParallelForRanges];
    // How many indices each range left at the start of its slice.
    int32_t kept[kMaxParallelForRanges];
    unsigned rangeCount;
};

// Runs the filters in sequence on one range: the frustum test fills the slice, then flags and
// distance, then the test for the light's type thin it out. It writes only to its own slice,
// bounds slot and kept count, so ranges need no lock between them.
void CullCasterRangeJob(void* userData, unsigned index)
{
    CasterCullingJob& job = *static_cast<CasterCullingJob*>(userData);
    const JobRange& range = job.ranges[index];
    // Starts empty, with room for every node of the range, at the same offset in the shared list
    // as the range has in the source.
    VisibleIndexList slice{job.list->indices + range.start, 0, int32_t(range.count)};
    CullNodeRangeByFrustum(slice, *job.parameters, job.source.bounds, int32_t(range.start),
                           int32_t(range.start + range.count));
    CullNodesByFlagsAndDistance(*job.parameters, job.source.nodes, job.source.bounds, slice);
    switch (job.lightType)
    {
    case kLightSpot:
        CullSpotShadowCasters(slice, job.source.nodes, job.source.bounds, job.filter);
        break;
    case kLightPoint:
        CullPointShadowCasters(slice, job.source.nodes, job.source.bounds, job.filter);
        break;
    case kLightDirectional:
        CullDirectionalShadowCasters(slice, job.source.nodes, job.source.bounds, job.filter);
        // The callback gets only the casters that survived the filters above. It is called from a
        // job once per range, so calls for different ranges may overlap in time.
        if (job.cameraCallback != nullptr)
            job.cameraCallback(job.source.nodes, job.source.bounds, slice, job.cameraCallbackUserData);
        break;
    default:
        break;
    }
    if (job.bounds != nullptr)
        job.rangeBounds[index] = CalculateNodeListBounds(job.source.bounds, slice);
    job.kept[index] = slice.size;
}

// Runs after all ranges of the job and turns their slices into one gapless list.
void CombineCasterCullingJob(void* userData)
{
    CasterCullingJob* job = static_cast<CasterCullingJob*>(userData);
    MergeCasterBounds(job->rangeBounds, int(job->rangeCount), job->bounds);
    int32_t total = 0;
    for (unsigned i = 0; i < job->rangeCount; ++i)
    {
        // Going in ascending order moves indices only towards the front, so no later slice is
        // overwritten before it is read. Ranges starting at 0, 100 and 200 that kept 40, 0 and 30
        // end up at 0-39 and 40-69, with size 70.
        const int32_t* from = job->list->indices + job->ranges[i].start;
        std::copy(from, from + job->kept[i], job->list->indices + total);
        total += job->kept[i];
    }
    job->list->size = total;
    // The combine step is the job data's last user and owns freeing it; nothing may touch the job
    // afterwards.
    FreeWithLabel(job, kMemTempJobAlloc);
}

// A spot light's view volume: its cone's perspective, looking down its forward axis.
void FillSpotFilter(const SharedLightData& light, ShadowCasterFilter& filter)
{
    filter.lightProjection.SetPerspectiveFromCotangent(light.m_CotanHalfSpotAngle, 0.0001f,
                                                       light.GetEffectiveRange());
    // The projection looks down negative z while the light shines along positive z, so z is
    // negated first: a point 5 units ahead of the light reaches the projection at -5.
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1, 1, -1));
    filter.lightProjection *= flip;
    filter.worldToLight = light.m_WorldToLocal;
    // Combining the projection with worldToLight makes the extracted planes world-space planes, so
    // bounds can be tested without moving them into light space.
    Matrix4x4f clip = filter.lightProjection;
    clip *= filter.worldToLight;
    FrustumPlanesFromMatrix(clip, filter.lightPlanes);
}

// Each source with nodes gets its jobs in the record's fence; a record without any keeps an empty
// fence and empty lists.
void ScheduleRecordJobs(LightCasterCullRecord& record, const CulledLight& light, const ShadowCullInput& input,
                        const CullingParameters& cameraParameters, const JobDoneFence& dependency)
{
    // The fence is initialised with the number of jobs it will receive, so the sources are counted
    // first, by the same test that skips empty ones in the loop below.
    int sources = 0;
    for (const CullingRendererSource& source : record.cullingParameters.rendererSources)
        sources += source.count > 0 ? 1 : 0;
    if (sources == 0)
        return;
    const SharedLightData& data = *light.light;
    const ShadowQualityValues quality = GetCurrentQualityValues();
    JobFenceList::Init(&record.fence, sources);
    for (int k = 0; k < kRendererSourceCount; ++k)
    {
        const CullingRendererSource& source = record.cullingParameters.rendererSources[k];
        if (source.count == 0)
            continue;
        CasterCullingJob* job = static_cast<CasterCullingJob*>(
            AllocateWithLabel(sizeof(CasterCullingJob), alignof(CasterCullingJob), kMemTempJobAlloc));
        // The allocation is raw memory; the empty parentheses also zero the plain members, such as
        // the kept counts.
        new (job) CasterCullingJob();
        job->parameters = &record.cullingParameters;
        // Taken from the camera's parameters because SetupLightCasterCulling has cleared the
        // callback in the record's copy. Other light types get null.
        job->cameraCallback = data.m_Type == kLightDirectional ? cameraParameters.cullCallback : nullptr;
        job->cameraCallbackUserData = cameraParameters.cullCallbackUserData;
        job->filter.cullInput = &input;
        job->filter.skipLightmappedCasters =
            SkipLightmappedCasters(data, light.occlusionMaskChannel, quality.shadowmaskMode == 0);
        // A caster's layer must be in both masks: 0b0110 for the view and 0b0011 for the light
        // leave 0b0010.
        job->filter.lightCullingMask = input.cullingMask & data.m_CullingMask;
        job->filter.lightSphere = light.sphere;
        if (data.m_Type == kLightSpot)
            FillSpotFilter(data, job->filter);
        job->lightType = data.m_Type;
        job->source = source;
        job->list = &record.casterLists[k];
        job->bounds = record.casterBoundsWanted ? &record.casterBounds : nullptr;
        // Every slot starts as the empty box.
        for (MinMaxAABB& box : job->rangeBounds)
            box = LightCasterCullRecord::EmptyCasterBounds();
        job->rangeCount = PrepareParallelForRanges(job->ranges, source.count, kMinNodesPerCasterJob);
        JobFenceList::AddForEach(&record.fence, &CullCasterRangeJob, job, job->rangeCount, dependency,
                                 &CombineCasterCullingJob);
    }
    // Comes after the loop, once every source's job has been added to the fence.
    JobFenceList::Schedule(&record.fence);
}

// Reserved once for every active light, so the records never move while their jobs run.
void ReserveRecords(CullResults& results)
{
    const size_t capacity = results.activeLights.size();
    results.shadowCasterRecordCapacity = int32_t(capacity);
    if (capacity == 0)
        return;
    // Raw memory only. CreateRecords constructs records from the front, so just the first
    // shadowCasterRecordCount entries are live objects.
    results.shadowCasterRecords = static_cast<LightCasterCullRecord*>(AllocateWithLabel(
        sizeof(LightCasterCullRecord) * capacity, alignof(LightCasterCullRecord), kMemTempJobAlloc));
}

// Lights in [first, last) that cast shadows into the view get a record and its index; the others -1.
int32_t CreateRecords(CullResults& results, size_t first, size_t last)
{
    int32_t created = 0;
    for (size_t i = first; i < last; ++i)
    {
        CulledLight& light = results.activeLights.entries[i];
        // Resets any earlier index, so a light rejected below does not point at a record.
        light.shadowIndex = -1;
        if (light.castsShadowsInView == 0 || light.visible == 0 || light.light == nullptr ||
            light.light->m_Shadows.m_Type == 0)
            continue;
        LightCasterCullRecord* record =
            new (&results.shadowCasterRecords[results.shadowCasterRecordCount]) LightCasterCullRecord();
        record->culledLightIndex = int32_t(i);
        // Records are packed without gaps while lights keep their places: if the second of three
        // lights casts no shadow, the indices become 0, -1 and 1. culledLightIndex leads back from
        // a record to its light.
        light.shadowIndex = results.shadowCasterRecordCount++;
        ++created;
    }
    return created;
}
} // namespace

// With the shadowmask in use, a light that has a mask channel skips lightmapped casters whatever
// its bake type. Otherwise a non-zero bake type decides.
bool SkipLightmappedCasters(const SharedLightData& light, int32_t occlusionMaskChannel, bool useShadowmask)
{
    if (useShadowmask && occlusionMaskChannel != -1)
        return true;
    return GetLightBakeType(light) != 0;
}

// Widens the given bounds rather than replacing them, so they must hold a starting value: 0 to 5
// on x merged with 3 to 9 gives 0 to 9. A count of 0 leaves them unchanged.
void MergeCasterBounds(const MinMaxAABB* boxes, int count, MinMaxAABB* bounds)
{
    if (bounds == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        const MinMaxAABB& box = boxes[i];
        bounds->m_Min = Vector3f(std::min(bounds->m_Min.x, box.m_Min.x), std::min(bounds->m_Min.y, box.m_Min.y),
                                 std::min(bounds->m_Min.z, box.m_Min.z));
        bounds->m_Max = Vector3f(std::max(bounds->m_Max.x, box.m_Max.x), std::max(bounds->m_Max.y, box.m_Max.y),
                                 std::max(bounds->m_Max.z, box.m_Max.z));
    }
}

// Must run before the record's jobs are scheduled, as they use its parameters and lists. It
// allocates the lists without freeing earlier ones, so it may run only once per record.
void SetupLightCasterCulling(const CulledLight& light, const ShadowCullInput& input,
                             const CullingParameters& cameraParameters, LightCasterCullRecord& record)
{
    // The copy brings in the renderer sources; the view-dependent settings are replaced further
    // down.
    record.cullingParameters = cameraParameters;
    for (int k = 0; k < kRendererSourceCount; ++k)
    {
        VisibleIndexList& list = record.casterLists[k];
        const size_t count = record.cullingParameters.rendererSources[k].count;
        list.size = 0;
        // Sized for the case where every node of the source is a caster, so the ranges can write
        // at their own offsets without growing the list.
        list.capacity = int32_t(count);
        list.indices = count > 0 ? static_cast<int32_t*>(
                                       AllocateWithLabel(sizeof(int32_t) * count, 16, kMemTempJobAlloc))
                                 : nullptr;
    }
    const SharedLightData& data = *light.light;
    // A directional light is described by its direction, the other types by their position.
    const Vector3f lightVector = data.m_Type == kLightDirectional ? data.GetForward() : data.GetPosition();
    const uint8_t noMask[6] = {};
    Vector4f planes[kMaxShadowCasterCullingPlanes];
    const int count =
        BuildShadowCasterCullingPlanes(input.orthographic, input.shadowDistancePlanes, input.clipToWorld,
                                       input.cameraPosition, data.m_Type, lightVector, planes, noMask, 1.0f,
                                       input.distanceOverFar);
    CullingParameters& parameters = record.cullingParameters;
    parameters.cullingMatrix = input.cachedWorldToClip;
    LODParameters lod;
    lod.orthographic = input.orthographic;
    lod.cameraPosition = input.cameraPosition;
    lod.fieldOfView = input.fieldOfView;
    lod.orthographicSize = input.orthographicSize;
    lod.cameraPixelHeight = int32_t(input.pixelHeightForLod);
    parameters.lodParameters = lod;
    std::copy(planes, planes + count, parameters.cullingPlanes);
    parameters.cullingPlaneCount = count;
    // Only the view's mask goes here; the light's own mask is applied through the filter built in
    // ScheduleRecordJobs.
    parameters.cullingMask = input.cullingMask;
    parameters.sceneCullingMask = kEverySceneBit;
    // Drops the camera's per-layer cull distances, which the copied parameters still carried.
    parameters.layerCullMode = kLayerCullNone;
    std::fill(parameters.layerCullDistances, parameters.layerCullDistances + 32, 0.0f);
    // Keeps the camera's callback out of the copied parameters; for directional lights the caster
    // job calls it explicitly instead.
    parameters.cullCallback = nullptr;
    parameters.cullCallbackUserData = nullptr;
}

// first and end are record indices, not light indices. The jobs wait for the visibility fence.
void ScheduleLocalShadowCasterCulling(int32_t first, int32_t end, CullResults& results)
{
    if (results.shadowCullInput == nullptr)
        return;
    for (int32_t i = first; i < end; ++i)
    {
        LightCasterCullRecord& record = results.shadowCasterRecords[i];
        const CulledLight& light = results.activeLights.entries[size_t(record.culledLightIndex)];
        SetupLightCasterCulling(light, *results.shadowCullInput, results.parameters, record);
        ScheduleRecordJobs(record, light, *results.shadowCullInput, results.parameters,
                           results.visibilityFence);
    }
}

// Takes records 0 to count - 1, so the directional records must have been created before any
// others.
void ScheduleDirectionalShadowCasterCulling(int32_t count, const CullingParameters& parameters,
                                            CullResults& results)
{
    if (count == 0 || results.renderingPath == 0 || results.shadowCullInput == nullptr)
        return;
    bool anyNodes = false;
    for (const CullingRendererSource& source : parameters.rendererSources)
        anyNodes = anyNodes || source.count > 0;
    // Returning here leaves the records as constructed, without lists or planes; there would be
    // nothing to cull.
    if (!anyNodes)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        LightCasterCullRecord& record = results.shadowCasterRecords[i];
        const CulledLight& light = results.activeLights.entries[size_t(record.culledLightIndex)];
        SetupLightCasterCulling(light, *results.shadowCullInput, parameters, record);
        ScheduleRecordJobs(record, light, *results.shadowCullInput, parameters, results.visibilityFence);
    }
}

void ScheduleShadowCasterCulling(CullResults& results)
{
    // Existing records mean the work was already scheduled, so a second call does nothing until
    // ReleaseLightCasterCullRecords has cleared them.
    if (results.shadowCullInput == nullptr || results.shadowCasterRecords != nullptr ||
        !AreShadowsEnabled(GetCurrentQualityValues()))
        return;
    ReserveRecords(results);
    if (results.shadowCasterRecordCapacity == 0)
        return;
    const CulledLightList& lights = results.activeLights;
    // Lights before FirstSpot are handled first, so that their records sit at the front of the
    // array.
    const int32_t directional = CreateRecords(results, 0, lights.FirstSpot());
    ScheduleDirectionalShadowCasterCulling(directional, results.parameters, results);
    // On this path the directional records exist, but no caster jobs run and the remaining lights
    // get no records.
    if (results.renderingPath == 0)
        return;
    // Marks where the local lights' records begin: with 2 directional records and 3 new ones,
    // records 2 to 4 are scheduled.
    const int32_t first = results.shadowCasterRecordCount;
    CreateRecords(results, lights.FirstSpot(), lights.FirstFadingSpot());
    ScheduleLocalShadowCasterCulling(first, results.shadowCasterRecordCount, results);
}

void WaitForShadowCasterCulling(CullResults& results)
{
    for (int32_t i = 0; i < results.shadowCasterRecordCount; ++i)
        WaitForJobFence(results.shadowCasterRecords[i].fence);
}

void ReleaseLightCasterCullRecords(CullResults& results)
{
    // Running jobs still read the records and write into their lists, so all of them must finish
    // before anything is freed.
    WaitForShadowCasterCulling(results);
    for (int32_t i = 0; i < results.shadowCasterRecordCount; ++i)
    {
        LightCasterCullRecord& record = results.shadowCasterRecords[i];
        for (VisibleIndexList& list : record.casterLists)
            if (list.indices != nullptr)
                FreeWithLabel(list.indices, kMemTempJobAlloc);
        // The records were built by placement new in one block, so each is destroyed by hand
        // before the block is freed.
        record.~LightCasterCullRecord();
    }
    if (results.shadowCasterRecords != nullptr)
        FreeWithLabel(results.shadowCasterRecords, kMemTempJobAlloc);
    // The null pointer is what lets ScheduleShadowCasterCulling run again, and the zero count
    // makes a repeated release do nothing.
    results.shadowCasterRecords = nullptr;
    results.shadowCasterRecordCount = 0;
    results.shadowCasterRecordCapacity = 0;
}
