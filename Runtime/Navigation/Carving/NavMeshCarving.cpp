/*
 * Tracks which obstacle shapes changed and turns the changes into tile rebuilds. Obstacles
 * register in slots, and removed or changed shapes leave their old box in m_DirtyBoxes.
 * PrepareCarveJobs compares old and new boxes with the tiles and fills m_Jobs, ScheduleCarveJobs
 * runs them, and CompleteCarveJobs waits, hands the results to the manager and empties the lists.
 * The three calls must come in that order, and m_Jobs and m_Results share their indices.
 */
#include "Runtime/Navigation/Carving/NavMeshCarving.h"

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Navigation/Carving/CarveTile.h"
#include "Runtime/Navigation/Data/NavMeshData.h"
#include "Runtime/Navigation/Manager/NavMeshManager.h"
#include "Runtime/Navigation/Store/NavMesh.h"

#include <algorithm>

namespace
{
MinMaxAABB CarveShapeBounds(const CarveShape& shape)
{
    return MinMaxAABB(shape.boundsMin, shape.boundsMax);
}

bool AnyOverlaps(const dynamic_array<MinMaxAABB>& boxes, const MinMaxAABB& box)
{
    for (const MinMaxAABB& other : boxes)
        if (IntersectMinMaxAABB(other, box))
            return true;
    return false;
}
} // namespace

// Sorting by shape makes the cutting order independent of the slots the obstacles hold. Shapes
// with equal centers and equally long extents count as equivalent.
bool CompareCarveShapes(const CarveShape& a, const CarveShape& b)
{
    if (a.center.x != b.center.x)
        return a.center.x < b.center.x;
    if (a.center.z != b.center.z)
        return a.center.z < b.center.z;
    if (a.center.y != b.center.y)
        return a.center.y < b.center.y;
    return SqrMagnitude(a.extents) > SqrMagnitude(b.extents);
}

NavMeshCarving::NavMeshCarving(NavMeshManager& manager) : m_Manager(manager)
{
}

NavMeshCarving::~NavMeshCarving()
{
    // Workers may still write to m_Results, so the wait must come before the buffers are freed.
    WaitForJobFence(m_Fence);
    for (CarveResult& result : m_Results)
        FreeWithLabel(result.data, kMemAI);
}

// The slot keeps a pointer to the obstacle, so RemoveObstacle must be called before the obstacle
// goes away. Version -1 marks a slot whose shape RefreshShapes has yet to fetch.
void NavMeshCarving::AddObstacle(NavMeshObstacle& obstacle, int32_t& handle)
{
    int32_t index;
    if (!m_FreeSlots.empty())
    {
        index = m_FreeSlots[m_FreeSlots.size() - 1];
        m_FreeSlots.pop_back();
    }
    else
    {
        index = int32_t(m_Slots.size());
        m_Slots.push_back(Slot{});
    }
    Slot& slot = m_Slots[size_t(index)];
    slot = Slot{};
    slot.obstacle = &obstacle;
    slot.version = -1;
    handle = index;
}

// An unused handle is only reset to -1. The check for a null obstacle keeps a slot from entering
// the free list twice.
void NavMeshCarving::RemoveObstacle(int32_t& handle)
{
    if (handle < 0 || size_t(handle) >= m_Slots.size() || m_Slots[size_t(handle)].obstacle == nullptr)
    {
        handle = -1;
        return;
    }
    Slot& slot = m_Slots[size_t(handle)];
    slot.obstacle = nullptr;
    // A slot that never took a shape has no hole to remove.
    if (slot.version != -1)
        m_DirtyBoxes.push_back(slot.carvedBox);
    m_FreeSlots.push_back(handle);
    handle = -1;
}

void NavMeshCarving::MarkSurfaceDirty(int32_t surfaceID)
{
    // The list stays sorted and free of duplicates, as the binary search in PrepareCarveJobs
    // needs.
    auto at = std::lower_bound(m_DirtySurfaces.begin(), m_DirtySurfaces.end(), surfaceID);
    if (at != m_DirtySurfaces.end() && *at == surfaceID)
        return;
    m_DirtySurfaces.insert(at, &surfaceID, &surfaceID + 1);
}

bool NavMeshCarving::RefreshShapes(dynamic_array<MinMaxAABB>& newBoxes)
{
    if (m_Slots.empty() && m_DirtyBoxes.empty())
        return false;
    for (Slot& slot : m_Slots)
    {
        if (slot.obstacle == nullptr || slot.obstacle->GetShapeVersion() == slot.version)
            continue;
        // The old box is recorded before the new shape overwrites it; otherwise the tiles the
        // obstacle left would keep their hole.
        if (slot.version != -1)
            m_DirtyBoxes.push_back(slot.carvedBox);
        slot.version = slot.obstacle->GetShapeVersion();
        slot.obstacle->ComputeCarveShape(slot.shape);
        slot.carvedBox = CarveShapeBounds(slot.shape);
        newBoxes.push_back(slot.carvedBox);
    }
    return !(newBoxes.empty() && m_DirtyBoxes.empty() && m_DirtySurfaces.empty());
}

// Takes the unchanged shapes over the tile too, since a rebuild starts from baked data and would
// lose their holes.
bool NavMeshCarving::TakeOverlappingShapes(CarveJob& job, const MinMaxAABB& worldBox) const
{
    for (const Slot& slot : m_Slots)
        if (slot.obstacle != nullptr && slot.version != -1 && IntersectMinMaxAABB(slot.carvedBox, worldBox))
            job.shapes.push_back(slot.shape);
    return !job.shapes.empty();
}

void NavMeshCarving::PrepareCarveJobs()
{
    dynamic_array<MinMaxAABB> newBoxes(kMemTempAlloc);
    if (!RefreshShapes(newBoxes))
        return;
    const NavMesh* store = m_Manager.GetStore();
    dynamic_array<NavMeshTileRecord> tiles(kMemTempAlloc);
    if (store != nullptr)
        m_Manager.GetTileList(tiles);
    int32_t surface = 0;
    bool haveSurface = false;
    bool surfaceDirty = false;
    Vector3f position(0.0f, 0.0f, 0.0f);
    Quaternionf rotation = Quaternionf::Identity();
    Matrix4x4f toWorld;
    toWorld.SetTR(position, rotation);
    const NavMeshBuildSettings* settings = nullptr;
    for (const NavMeshTileRecord& tile : tiles)
    {
        // Surface data is looked up again only when the surface changes from one tile to the next.
        if (!haveSurface || tile.surfaceID != surface)
        {
            haveSurface = true;
            surface = tile.surfaceID;
            settings = m_Manager.GetSurfaceBuildSettings(surface);
            position = Vector3f(0.0f, 0.0f, 0.0f);
            rotation = Quaternionf::Identity();
            store->GetSurfaceTransform(surface, position, rotation);
            toWorld.SetTR(position, rotation);
            surfaceDirty = std::binary_search(m_DirtySurfaces.begin(), m_DirtySurfaces.end(), surface);
        }
        if (settings == nullptr)
            continue;
        const float r = settings->agentRadius;
        const float h = settings->agentHeight;
        // An agent radius of 0.5 widens the box by 0.7075 on each side in x and z. It grows by the
        // agent height only upward, so obstacles hanging low over the tile count as well.
        MinMaxAABB grown(tile.boundsMin - Vector3f(1.415f * r, 0.0f, 1.415f * r),
                         tile.boundsMax + Vector3f(1.415f * r, h, 1.415f * r));
        const MinMaxAABB worldBox = TransformMinMaxAABB(grown, toWorld);

        bool keepEmpty = false;
        if (!surfaceDirty)
        {
            // A tile under an old box needs a job even with no shape left, so that its hole goes
            // away. One that only meets a new box, or lies on a dirty surface, gets a job only if
            // a shape overlaps it.
            keepEmpty = AnyOverlaps(m_DirtyBoxes, worldBox);
            if (!keepEmpty && !AnyOverlaps(newBoxes, worldBox))
                continue;
        }
        CarveJob job;
        const bool took = TakeOverlappingShapes(job, worldBox);
        if (!took && !keepEmpty)
            continue;
        job.surfaceID = surface;
        job.tileIndex = tile.tileIndex;
        job.surfacePosition = position;
        job.surfaceRotation = rotation;
        if (const NavMeshTileData* baked = m_Manager.GetBakedTile(surface, tile.tileIndex))
        {
            // The job borrows this memory, so the baked tile must stay in place until the jobs
            // have finished.
            job.baked = baked->m_MeshData.data();
            job.bakedSize = baked->m_MeshData.size();
        }
        job.agentHeight = h;
        job.agentRadius = r;
        job.cellSize = settings->cellSize;
        m_Jobs.push_back(std::move(job));
    }
    // Sized before any job starts, so each worker writes to its own element and the array never
    // moves under it.
    m_Results.resize_initialized(m_Jobs.size(), CarveResult{nullptr, 0, 0});
    m_DirtySurfaces.clear();
    m_DirtyBoxes.clear();
}

void NavMeshCarving::CarveTileJob(void* userData, unsigned index)
{
    NavMeshCarving& self = *static_cast<NavMeshCarving*>(userData);
    CarveJob& job = self.m_Jobs[index];
    CarveResult& result = self.m_Results[index];
    // Without baked data this status stays, and CompleteCarveJobs then only removes the carved
    // tile.
    result = CarveResult{nullptr, 0, kCarveTileFailed};
    if (job.baked == nullptr)
        return;
    std::sort(job.shapes.begin(), job.shapes.end(), CompareCarveShapes);
    result.status = CarveTile(result.data, result.size, job.baked, job.bakedSize, job.shapes.data(),
                              int(job.shapes.size()), job.surfacePosition, job.surfaceRotation,
                              job.agentHeight, job.agentRadius, job.cellSize * (1.0f / 64.0f));
}

void NavMeshCarving::ScheduleCarveJobs()
{
    if (m_Jobs.empty())
        return;
    if (GetJobQueue() == nullptr)
    {
        // Without a job queue the jobs run right here, and the results are ready on return.
        for (unsigned i = 0; i < unsigned(m_Jobs.size()); ++i)
            CarveTileJob(this, i);
        return;
    }
    EnqueueJobForEach(&m_Fence, &NavMeshCarving::CarveTileJob, this, unsigned(m_Jobs.size()), nullptr);
}

void NavMeshCarving::CompleteCarveJobs()
{
    WaitForJobFence(m_Fence);
    for (size_t i = 0; i < m_Jobs.size(); ++i)
    {
        const CarveJob& job = m_Jobs[i];
        CarveResult& result = m_Results[i];
        if (result.status == kCarveTileUnchanged)
            m_Manager.RestoreBakedTile(job.surfaceID, job.tileIndex);
        else
        {
            m_Manager.RemoveCarvedTile(job.surfaceID, job.tileIndex);
            if (result.status == kCarveTileCarved && result.data != nullptr && result.size > 0)
            {
                m_Manager.AddCarvedTile(job.surfaceID, job.tileIndex, result.data, result.size);
                // The manager has taken the buffer over; clearing the pointer keeps the free below
                // from releasing it.
                result.data = nullptr;
            }
        }
        FreeWithLabel(result.data, kMemAI);
        result.data = nullptr;
    }
    ClearJobs();
}

void NavMeshCarving::ClearJobs()
{
    m_Jobs.clear_dealloc();
    m_Results.clear_dealloc();
}
