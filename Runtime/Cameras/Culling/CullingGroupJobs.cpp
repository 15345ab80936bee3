/*
 * Computes the visible bit and distance band of every sphere in the enabled groups, then reports
 * what changed. Scheduling copies what the jobs need into one temporary block, and cuts all
 * spheres into chunks shared out over the jobs. Jobs write straight into the groups' state arrays,
 * each to its own chunks, so they need no locks. Processing waits for the fence, then compares the
 * states with those last reported and calls the installed sender. The spheres, thresholds and
 * states are borrowed, so the groups must not change until the fence completes.
 */
#include "Runtime/Cameras/Culling/CullingGroupJobs.h"

#include "Runtime/Cameras/Culling/CullingGroup.h"
#include "Runtime/Cameras/Culling/CullingParameters.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Jobs/ParallelFor.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstddef>

namespace
{
CullingGroupEventSender s_EventSender = nullptr;

// Bits that combine. Neither bit set means a group of another camera without bands, whose visible
// bits are only cleared.
enum WorkKind : uint8_t
{
    kWorkVisibility = 1,
    kWorkDistance = 2,
};

// What a job needs of one group, taken on the main thread before the jobs start.
struct GroupWork
{
    const Vector4f* spheres;
    uint8_t* states;
    const Vector4f* thresholds;
    int32_t thresholdCount;
    Vector3f referencePoint;
    uint8_t kind;
    bool cullBeyondLastBand;
};

// One block of temporary job memory: the header, then the group records, the chunks, each chunk's
// group and the jobs' chunk ranges.
struct CullingGroupJobData
{
    // A packed copy, so the jobs do not read the caller's culling parameters.
    Vector4f packedPlanes[kMaxPackedCullingPlanes];
    int32_t packedPlaneCount;
    GroupWork* groups;
    JobBlockPiece* chunks;
    uint64_t* chunkGroups;
    JobBlock* jobs;
};

constexpr uint64_t kMinSpheresPerJob = 256;

// The band is the number of thresholds the sphere's squared distance beyond its surface exceeds.
void ComputeDistanceBands(const GroupWork& work, uint64_t start, uint64_t count)
{
    for (uint64_t i = start; i < start + count; ++i)
    {
        const Vector4f& sphere = work.spheres[i];
        const float dx = sphere.x - work.referencePoint.x;
        const float dy = sphere.y - work.referencePoint.y;
        const float dz = sphere.z - work.referencePoint.z;
        // Negative when the reference point lies inside the sphere, which then exceeds no
        // threshold and gets band 0. A centre 5 away with radius 3 gives 25 - 9 = 16; with bands
        // at 3 and 10, kept as 9 and 100, that is band 1.
        const float distance = dx * dx + dy * dy + dz * dz - sphere.w * sphere.w;
        uint8_t band = 0;
        for (int32_t t = 0; t < work.thresholdCount; ++t)
            band += distance > work.thresholds[t].x ? 1 : 0;
        // Overwrites the whole byte and so clears the visible bit. The band is at most 127 and
        // never reaches bit 7 itself.
        work.states[i] = band;
    }
}

void ComputeVisibility(const GroupWork& work, const CullingGroupJobData& data, uint64_t start, uint64_t count)
{
    for (uint64_t i = start; i < start + count; ++i)
    {
        // Changes bit 7 only, so a band written just before survives.
        if (IntersectSpherePackedPlanes(work.spheres[i], data.packedPlanes, data.packedPlaneCount))
            work.states[i] |= CullingGroup::kVisibleBit;
        else
            work.states[i] &= uint8_t(~CullingGroup::kVisibleBit);
    }
}

void CullingGroupJob(void* userData, unsigned jobIndex)
{
    const CullingGroupJobData& data = *static_cast<const CullingGroupJobData*>(userData);
    const JobBlock& job = data.jobs[jobIndex];
    for (uint64_t c = job.firstPiece; c < job.firstPiece + job.pieceCount; ++c)
    {
        const JobBlockPiece& chunk = data.chunks[c];
        const GroupWork& work = data.groups[data.chunkGroups[c]];
        if (work.kind == 0)
        {
            for (uint64_t i = chunk.offset; i < chunk.offset + chunk.size; ++i)
                work.states[i] &= uint8_t(~CullingGroup::kVisibleBit);
        }
        // Bands go first because they overwrite the state byte; run after the visibility step,
        // they would erase its result.
        if ((work.kind & kWorkDistance) != 0)
            ComputeDistanceBands(work, chunk.offset, chunk.size);
        if ((work.kind & kWorkVisibility) != 0)
            ComputeVisibility(work, data, chunk.offset, chunk.size);
        if (work.cullBeyondLastBand)
        {
            // Bands run from 0 to the threshold count, and a band equal to the count is beyond the
            // last one. With three thresholds, bands 0 to 2 keep their visible bit and band 3
            // loses it.
            for (uint64_t i = chunk.offset; i < chunk.offset + chunk.size; ++i)
                if ((work.states[i] & CullingGroup::kBandMask) >= work.thresholdCount)
                    work.states[i] &= uint8_t(~CullingGroup::kVisibleBit);
        }
    }
}

// The arrays all lie inside the one block, so a single free returns everything.
void CullingGroupJobCleanup(void* userData)
{
    FreeWithLabel(userData, kMemTempJobAlloc);
}

template <typename T>
T* CarveJobArray(uint8_t*& cursor, uint64_t count)
{
    // Rounds the cursor up to the type's alignment: with alignment 8, address 0x1009 becomes
    // 0x1010. The elements are left uninitialized for the caller to fill.
    cursor = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(cursor) + alignof(T) - 1) &
                                        ~uintptr_t(alignof(T) - 1));
    T* array = reinterpret_cast<T*>(cursor);
    cursor += count * sizeof(T);
    return array;
}

// Reports one pass of changes and takes them as reported; visibleOnly picks the spheres whose new
// state is visible.
void SendChangedStates(CullingGroup& group, bool visibleOnly)
{
    dynamic_array<CullingGroupEvent> events(kMemTempAlloc);
    const dynamic_array<uint8_t>& states = group.GetStates();
    dynamic_array<uint8_t>& previous = group.GetPreviousStates();
    for (size_t i = 0; i < states.size(); ++i)
    {
        const uint8_t current = states[i];
        // A sphere going from 0x00 to 0x81 is sent in the visible pass. One going from 0x80 to
        // 0x00 is passed over there, keeps its previous state and is sent in the second pass.
        if (current == previous[i] || (visibleOnly && (current & CullingGroup::kVisibleBit) == 0))
            continue;
        events.push_back(CullingGroupEvent{int32_t(i), previous[i], current, {0, 0}});
        // Taken as reported even without a sender, and before the call below, so the second pass
        // does not repeat it.
        previous[i] = current;
    }
    // The group is not touched after this call, because a handler may dispose it.
    if (s_EventSender != nullptr)
        s_EventSender(group, events.data(), int32_t(events.size()));
}
} // namespace

void SetCullingGroupEventSender(CullingGroupEventSender sender)
{
    s_EventSender = sender;
}

void ScheduleCullingGroupJobs(JobDoneFence& fence, const CullingParameters& parameters,
                              int32_t cameraInstanceID, const JobDoneFence& dependency)
{
    const dynamic_array<CullingGroup*>& registry = GetCullingGroupRegistry();
    if (registry.empty())
        return;
    uint64_t total = 0;
    for (const CullingGroup* group : registry)
        total += uint64_t(group->GetSphereCount());
    // Groups without spheres need no jobs; the fence stays as the caller passed it.
    if (total == 0)
        return;

    const unsigned jobCount = ComputeParallelForJobCount(total, kMinSpheresPerJob);
    // Rounded up so that the jobs together hold every sphere: 1000 spheres over 3 jobs gives 334
    // each.
    const uint64_t perJob = (total + jobCount - 1) / jobCount;
    // A chunk ends at a group's end or a job's end: at most one per group plus one per job.
    const uint64_t maxChunks = registry.size() + jobCount;
    // The last term leaves one maximum alignment of slack for the padding of each of the four
    // arrays carved below. An array added to the block needs its share here too.
    const size_t bytes = sizeof(CullingGroupJobData) + registry.size() * sizeof(GroupWork) +
                         maxChunks * (sizeof(JobBlockPiece) + sizeof(uint64_t)) +
                         jobCount * sizeof(JobBlock) + 4 * alignof(std::max_align_t);
    uint8_t* memory =
        static_cast<uint8_t*>(AllocateWithLabel(bytes, alignof(std::max_align_t), kMemTempJobAlloc));
    CullingGroupJobData* data = reinterpret_cast<CullingGroupJobData*>(memory);
    uint8_t* cursor = memory + sizeof(CullingGroupJobData);
    data->groups = CarveJobArray<GroupWork>(cursor, registry.size());
    data->chunks = CarveJobArray<JobBlockPiece>(cursor, maxChunks);
    data->chunkGroups = CarveJobArray<uint64_t>(cursor, maxChunks);
    data->jobs = CarveJobArray<JobBlock>(cursor, jobCount);
    data->packedPlaneCount =
        PackPlanesSoA(parameters.cullingPlanes, parameters.cullingPlaneCount, data->packedPlanes);

    // The packing state and chunk count carry over from group to group, so one job can finish a
    // group and begin the next. With 300 spheres per job and groups of 200 and 400, job 0 gets all
    // of the first and 100 of the second, and job 1 gets the other 300.
    JobBlockPackingState packing;
    packing.blocks = data->jobs;
    packing.blockCapacity = perJob;
    uint64_t chunkCount = 0;
    for (size_t g = 0; g < registry.size(); ++g)
    {
        CullingGroup& group = *registry[g];
        const bool hasBands = !group.GetBandThresholds().empty();
        uint8_t kind = hasBands ? kWorkVisibility | kWorkDistance : kWorkVisibility;
        // Other cameras' cullings keep the distance bands only.
        if (group.GetTargetCamera() != cameraInstanceID)
            kind &= kWorkDistance;
        GroupWork& work = data->groups[g];
        work.spheres = group.GetSpheres();
        work.states = group.GetStates().data();
        work.kind = kind;
        work.thresholds = nullptr;
        work.thresholdCount = 0;
        work.referencePoint = Vector3f(0, 0, 0);
        work.cullBeyondLastBand = false;
        if ((kind & kWorkDistance) != 0)
        {
            work.thresholds = group.GetBandThresholds().data();
            work.thresholdCount = int32_t(group.GetBandThresholds().size());
            // Resolved once per group here, so every chunk of the group measures from the same
            // point and no job touches a transform.
            work.referencePoint = group.ResolveReferencePoint();
            work.cullBeyondLastBand = !group.GetKeepVisibleBeyondLastBand();
        }
        // Chunks of this group are recorded with their group's index, which the packing counts.
        PackItemsIntoJobBlocks(packing, uint64_t(group.GetSphereCount()), data->chunks, chunkCount,
                               data->chunkGroups);
    }
    const unsigned usedJobs = unsigned(packing.currentBlock + 1);
    ScheduleJobForEachDepends(&fence, &CullingGroupJob, data, usedJobs, dependency, &CullingGroupJobCleanup,
                              1);
}

void ProcessCullingGroups(const CullingParameters& parameters, int32_t cameraInstanceID,
                          const JobDoneFence& dependency)
{
    JobDoneFence fence;
    ScheduleCullingGroupJobs(fence, parameters, cameraInstanceID, dependency);
    // The states may be read only after the jobs have finished writing them.
    if (!fence.IsEmpty())
        WaitForJobFence(fence);

    // Handlers may enable, disable or dispose groups: the registry is read afresh each time. A group
    // that left it during its first batch gets no second one (a disposed group is freed), and the group
    // that took its place is visited next.
    const dynamic_array<CullingGroup*>& registry = GetCullingGroupRegistry();
    size_t g = 0;
    while (g < registry.size())
    {
        CullingGroup* group = registry[g];
        // Groups of other cameras send nothing here. Their previous states stay as last reported,
        // so their changes come out when their own camera culls.
        if (group->GetTargetCamera() == cameraInstanceID)
        {
            SendChangedStates(*group, true);
            // The handler may have shrunk the registry, so the bound is checked first. Only the
            // pointer is compared, as the group may already be freed.
            if (g >= registry.size() || registry[g] != group)
                continue;
            SendChangedStates(*group, false);
            if (g >= registry.size() || registry[g] != group)
                continue;
        }
        ++g;
    }
}
