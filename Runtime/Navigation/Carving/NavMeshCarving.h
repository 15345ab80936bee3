#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Navigation/Components/NavMeshObstacle.h"

#include <cstdint>

class NavMeshManager;

// Cuts resting carving obstacles out of the tiles they overlap. Each touched tile is rebuilt from its
// baked data with every obstacle over it on a worker job, and the results are swapped into the store
// on the main thread; a tile nothing carves any more gets its baked data back.
class NavMeshCarving
{
public:
    struct CarveJob
    {
        int32_t surfaceID;
        int32_t tileIndex;
        Vector3f surfacePosition;
        Quaternionf surfaceRotation;
        dynamic_array<CarveShape> shapes{kMemAI};
        // Resolved on the main thread, so workers read nothing the main thread may change.
        const uint8_t* baked = nullptr;
        size_t bakedSize = 0;
        float agentHeight = 0.0f;
        float agentRadius = 0.0f;
        float cellSize = 0.0f;
    };
    struct CarveResult
    {
        uint8_t* data;
        int32_t size;
        int32_t status;
    };

    explicit NavMeshCarving(NavMeshManager& manager);
    ~NavMeshCarving();
    NavMeshCarving(const NavMeshCarving&) = delete;
    NavMeshCarving& operator=(const NavMeshCarving&) = delete;

    void AddObstacle(NavMeshObstacle& obstacle, int32_t& handle);
    void RemoveObstacle(int32_t& handle);
    void MarkSurfaceDirty(int32_t surfaceID);
    void PrepareCarveJobs();
    void ScheduleCarveJobs();
    void CompleteCarveJobs();

    size_t GetJobCount() const { return m_Jobs.size(); }
    const CarveJob& GetJob(size_t index) const { return m_Jobs[index]; }

private:
    struct Slot
    {
        CarveShape shape;
        MinMaxAABB carvedBox;
        NavMeshObstacle* obstacle;
        int32_t version;
    };
    static void CarveTileJob(void* userData, unsigned index);
    bool RefreshShapes(dynamic_array<MinMaxAABB>& newBoxes);
    bool TakeOverlappingShapes(CarveJob& job, const MinMaxAABB& worldBox) const;
    void ClearJobs();

    NavMeshManager& m_Manager;
    JobDoneFence m_Fence;
    dynamic_array<Slot> m_Slots{kMemAI};
    dynamic_array<int32_t> m_FreeSlots{kMemAI};
    dynamic_array<MinMaxAABB> m_DirtyBoxes{kMemAI};
    dynamic_array<int32_t> m_DirtySurfaces{kMemAI};
    dynamic_array<CarveJob> m_Jobs{kMemAI};
    dynamic_array<CarveResult> m_Results{kMemAI};
};

// Shape order inside a job: position x, then z, then y ascending; larger extents first.
bool CompareCarveShapes(const CarveShape& a, const CarveShape& b);
