#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Navigation/Path/NavMeshPath.h"
#include "Runtime/Navigation/Settings/NavMeshBuildSettings.h"
#include "Runtime/SceneGraph/Transform/TransformHierarchy.h"

#include <cstdint>

class CrowdManager;
class GameObject;
class HeightMeshQuery;
class NavMesh;
class NavMeshCarving;
class NavMeshAgent;
class NavMeshObstacle;
class NavMeshData;
class NavMeshQuery;
struct GarbageCollectorObjectMapping;
struct NavMeshTileData;
struct NavMeshWalkableRect;
class NavMeshBuildManager;

// One tile of a loaded instance as carving sees it: its baked bounds in the surface's space.
struct NavMeshTileRecord
{
    Vector3f boundsMin;
    Vector3f boundsMax;
    int32_t surfaceID;
    int32_t tileIndex;
};

// The process-wide navigation world and everything loaded into it. The world (tile store, path query and
// height query) exists only while data or links are in it; the crowd, once made, lives as long as the
// manager. Every data instance is one surface of the store, its tiles adopted in place from the data's
// bytes, its baked links made connections. Data built at run time still carries walkable rectangles until
// run-time building makes tiles: those answer where no tile does, moved by the instance's position (its
// rotation is not applied): a path inside one rectangle is complete, one that leaves it ends partial at
// its edge.
class NavMeshManager
{
public:
    // A link handle keeps a slot index in its low 16 bits.
    static constexpr int kMaxLinkCount = 65535;
    static constexpr int kQueryNodeCount = 4096;
    static constexpr int kCrowdInitialRoom = 4;

    NavMeshManager();
    ~NavMeshManager();
    NavMeshManager(const NavMeshManager&) = delete;
    NavMeshManager& operator=(const NavMeshManager&) = delete;

    // The world.
    void CreateNavMesh();
    void DestroyNavMesh();
    // With no data loaded and no connection left in the store the world goes.
    void DestroyNavMeshIfUnused();
    bool InitializeCrowd();
    bool HasMesh() const { return m_Store != nullptr; }
    const NavMesh* GetStore() const { return m_Store; }
    const CrowdManager* GetCrowd() const { return m_Crowd; }
    CrowdManager* GetMutableCrowd() { return m_Crowd; }
    HeightMeshQuery* GetHeightMeshQuery() { return m_HeightQuery; }
    // Made with the first world and kept across teardowns, so resting obstacles stay carved.
    NavMeshCarving* GetCarving() { return m_Carving; }
    NavMeshBuildManager& GetBuildManager() { return *m_BuildManager; }
    float GetAvoidancePredictionTime() const { return m_AvoidancePredictionTime; }
    void SetAvoidancePredictionTime(float seconds);
    int32_t GetPathfindingIterationsPerUpdate() const { return m_PathfindingIterationsPerUpdate; }
    void SetPathfindingIterationsPerUpdate(int32_t iterations);

    // Data instances. The surface ID of the instance added, 0 when nothing was added; the world is made
    // on first use.
    int32_t AddNavMeshData(const NavMeshData* data, const Vector3f& position, const Quaternionf& rotation);
    void RemoveNavMeshData(int32_t surfaceID);
    bool IsValidNavMeshDataHandle(int32_t surfaceID) const;
    bool SetNavMeshDataOwner(int32_t surfaceID, int32_t ownerID);
    int32_t GetNavMeshDataOwner(int32_t surfaceID) const;
    // Every instance and scene registration of the data leave before the data's tiles are freed.
    void OnNavMeshDataDestroyed(const NavMeshData* data);
    // Called by every data object about to go, for every live manager.
    static void NotifyNavMeshDataDestroyed(const NavMeshData* data);

    // Run-time building applies a finished build through these, in this order: CollectSurfaces,
    // RemoveTiles per instance, the data's own tile update, SyncNavMeshData per instance.
    void CollectSurfaces(const NavMeshData* data, dynamic_array<int32_t>& surfaceIDs) const;
    void RemoveTiles(int32_t surfaceID, const dynamic_array<int32_t>& tileIndices);
    void SyncNavMeshData(int32_t surfaceID, const NavMeshBuildSettings& settings,
                         const dynamic_array<int32_t>& addedTiles);

    // Carving's view of the loaded tiles and its way of swapping them.
    void GetTileList(dynamic_array<NavMeshTileRecord>& records) const;
    const NavMeshTileData* GetBakedTile(int32_t surfaceID, int32_t tileIndex) const;
    const NavMeshBuildSettings* GetSurfaceBuildSettings(int32_t surfaceID) const;
    void RemoveCarvedTile(int32_t surfaceID, int32_t tileIndex);
    void RestoreBakedTile(int32_t surfaceID, int32_t tileIndex);
    // The store owns the blob from here on; it is freed at once when it cannot be added.
    void AddCarvedTile(int32_t surfaceID, int32_t tileIndex, uint8_t* blob, int32_t size);
    // The store's reference of an instance's tile, 0 when that tile is not in the store.
    NavMeshPolyRef GetTileRef(int32_t surfaceID, int32_t tileIndex) const;

    // Scenes: one entry per scene naming its data; scenes naming the same data share its instance.
    void AddSceneNavMeshData(int32_t sceneHandle, const NavMeshData* data);
    void RemoveSceneNavMeshData(int32_t sceneHandle);
    void MergeSceneNavMeshData(int32_t sourceScene, int32_t destinationScene);
    // Unused-asset collection keeps every loaded data.
    void MarkLoadedData(GarbageCollectorObjectMapping* collector) const;
    // The surface of the scene's first entry, 0 when it has none or its load failed.
    int32_t GetSceneSurfaceID(int32_t sceneHandle) const;

    // Queries. Polygon count of the path found; 0, the record untouched, without a mesh, for a coordinate
    // that is infinite or NaN, or when an end cannot be mapped onto the mesh.
    int CalculatePath(NavMeshPath& path, const Vector3f& source, const Vector3f& target,
                      const QueryFilter& filter) const;
    // Nearest mesh point within maxDistance, lifted onto the height data; false with the point and
    // distance at +infinity otherwise.
    bool SamplePosition(NavMeshHit& hit, const Vector3f& source, const QueryFilter& filter,
                        float maxDistance) const;
    // The straightened path as at most capacity corners; 0 below 2, for an empty path, without a mesh or
    // when the path's polygons are gone.
    int CalculateCorners(Vector3f* corners, int capacity, const NavMeshPath& path) const;

    // Links. Handle: slot index in the low 16 bits, the slot's version in the high 16 bits; 0 on failure.
    int32_t AddLink(const NavMeshLinkData& link, const Vector3f& position, const Quaternionf& rotation);
    void RemoveLink(int32_t handle);
    bool IsValidLinkHandle(int32_t handle) const;
    bool SetLinkOwner(int32_t handle, int32_t ownerID);
    // A placed link as it was added, with its placement and owner; false for a stale handle.
    bool GetLink(int32_t handle, NavMeshLinkData& link, Vector3f& position, Quaternionf& rotation,
                 int32_t& ownerID) const;

    // The project's settings of the agent type, or null.
    static const NavMeshBuildSettings* FindBuildSettings(int32_t agentTypeID);
    // Half-size of the box in which a path's ends are mapped onto the mesh, (radius, height, radius) of the
    // agent type; for type -1, or one the project does not have (an error), those of the data loaded last.
    Vector3f GetQueryExtents(int32_t agentTypeID) const;
    // How far a link's ends reach for polygons: (radius, climb, radius), falling back as above.
    Vector3f GetLinkExtents(int32_t agentTypeID) const;

    // The managed pre-update entry and the frame's delta time, which start-up (above navigation) sets.
    typedef void (*PreUpdateFunction)();
    typedef float (*DeltaTimeFunction)();
    static void SetPreUpdateFunction(PreUpdateFunction function);
    static void SetDeltaTimeFunction(DeltaTimeFunction function);
    static float GetDeltaTime();
    // The frame's first navigation stage: the managed pre-update first, then the agents once they move.
    void UpdateNavigation();
    // Agent registry: the enabled agents on active game objects, in registration order.
    int32_t RegisterAgent(NavMeshAgent& agent);
    void UnregisterAgent(int32_t index);
    int32_t GetAgentCount() const { return int32_t(m_Agents.size()); }
    NavMeshAgent* GetAgent(int32_t index) const { return m_Agents[size_t(index)]; }
    void NotifyAgentsNavMeshAdded();
    void ReleaseAllCrowdAgents();
    // Writes every agent's crowd result to its transform in parallel jobs, one transform hierarchy per
    // job, and announces the changes afterwards.
    void WriteAgentTransforms(float deltaTime);
    // Job groups for n agents: about ten agents a job, at most 16 jobs.
    static int ComputeWriteGroupCount(int agentCount);
    // Splits accesses sorted by hierarchy into at most groupCount runs, never parting one hierarchy; the
    // end of each run into ends, the number of runs returned.
    static int SplitWriteGroups(const TransformRef* sorted, int count, int groupCount, int32_t* ends);
    // How many groups the last write-back used.
    int GetLastWriteGroupCount() const { return m_LastWriteGroupCount; }

    // Obstacle registry: the enabled obstacles on active game objects, in registration order. The first
    // makes the world when there is none; the last one leaving lets it go when nothing else holds it.
    struct ObstacleEntry
    {
        NavMeshObstacle* obstacle;
        int32_t carvingHandle; // -1: no carving entry
        uint64_t crowdHandle;  // 0: no crowd obstacle
    };
    int32_t RegisterObstacle(NavMeshObstacle& obstacle);
    void UnregisterObstacle(int32_t index);
    int32_t GetObstacleCount() const { return int32_t(m_Obstacles.size()); }
    const ObstacleEntry& GetObstacleEntry(int32_t index) const { return m_Obstacles[size_t(index)]; }
    // The stage after the scripts' Update: obstacles, then carving once it exists.
    void UpdateObstaclesAndCarving();
    // Brings every obstacle's moving state up to date and mirrors it in the crowd.
    void UpdateObstacles();
    // Carving jobs read the baked data and write the store: every change of either waits for them.
    void CompleteCarveJobs();
    // Carving of a surface whose baked tiles were just added.
    void RefreshCarving(int32_t surfaceID);

private:
    void SyncObstacleCarving(ObstacleEntry& entry);
    struct LoadedData
    {
        int32_t surfaceID;
        const NavMeshData* data;
        Vector3f position; // where the rectangles of data without tiles are placed
        int32_t ownerID;
        dynamic_array<NavMeshPolyRef> tiles{kMemAI};
        dynamic_array<NavMeshPolyRef> links{kMemAI}; // connections of the data's baked links
    };
    struct LinkSlot
    {
        uint32_t version;
        int32_t nextFree;
        NavMeshPolyRef connection; // the link in the tile store, 0 when it has none
        int32_t ownerID;
        NavMeshLinkData link;
        Vector3f position;
        Quaternionf rotation;
    };
    struct SceneEntry
    {
        const NavMeshData* data;
        int32_t sceneHandle;
        int32_t surfaceID;
    };
    struct Nearest
    {
        NavMeshPolyRef polygon;
        Vector3f point;
        float distance;
        int32_t area;
    };

    // The data's tiles, height data and baked links as a new surface; 0, with nothing left in the
    // store, when a tile fails.
    int32_t Load(const NavMeshData& data, const Vector3f& position, const Quaternionf& rotation);
    void Unload(LoadedData& loaded);
    void InsertLoaded(LoadedData& loaded);
    LoadedData* FindLoaded(int32_t surfaceID);
    const LoadedData* FindLoaded(int32_t surfaceID) const;
    bool ShowsBlob(NavMeshPolyRef ref, const uint8_t* blob) const;
    LinkSlot* FindLink(int32_t handle);

    // The nearest point of an allowed rectangle inside the box of half-size extents around the point;
    // polygon 0 when there is none.
    Nearest FindNearest(const Vector3f& point, const Vector3f& extents, int32_t areaMask) const;
    // The placed rectangle a polygon reference names; false when it is gone.
    bool FindRect(NavMeshPolyRef polygon, NavMeshWalkableRect& rect) const;
    // -1, the path untouched, when an end is on no tile.
    int CalculateStorePath(NavMeshPath& path, const Vector3f& source, const Vector3f& target,
                           const QueryFilter& filter) const;
    void UpdateAgents();

    float m_AvoidancePredictionTime;
    int32_t m_PathfindingIterationsPerUpdate;
    // The extents' fallbacks, set by each data added, also when its load then fails.
    Vector3f m_DefaultQueryExtents;
    Vector3f m_DefaultLinkExtents;
    int32_t m_LinkFreeHead;
    dynamic_array<LinkSlot> m_LinkSlots;
    CrowdManager* m_Crowd;
    NavMeshCarving* m_Carving;
    NavMeshBuildManager* m_BuildManager;
    NavMesh* m_Store;
    NavMeshQuery* m_Query;
    HeightMeshQuery* m_HeightQuery;
    dynamic_array<LoadedData> m_Loaded; // ascending by surface ID
    dynamic_array<SceneEntry> m_SceneEntries;
    dynamic_array<NavMeshAgent*> m_Agents;
    // Registry indices in last frame's write order, kept while it still sorts the accesses; emptied
    // when the registry changes.
    dynamic_array<int32_t> m_WriteOrder;
    // The write-back's per-frame working arrays, kept between frames: registry order, then sorted.
    struct WriteEntry
    {
        TransformRef access;
        Transform* transform;
    };
    dynamic_array<WriteEntry> m_WriteEntries;
    dynamic_array<TransformRef> m_WriteAccesses;
    dynamic_array<NavMeshAgent*> m_WriteAgents;
    dynamic_array<Transform*> m_WriteTransforms;
    dynamic_array<uint32_t> m_WriteFlags;
    dynamic_array<ObstacleEntry> m_Obstacles;
    dynamic_array<TransformRef> m_ChangedObstacleTransforms;
    int m_LastWriteGroupCount;
    NavMeshManager* m_NextManager;
};

NavMeshManager& GetNavMeshManager();
// The manager exists from the scene-settings class's initialisation to its clean-up.
bool HasNavMeshManager();
void CreateNavMeshManager();
void DestroyNavMeshManager();
// Logged when one game object has an agent and an obstacle registered at once; both stay.
void WarnAgentAndObstacle(const GameObject& gameObject);
// The two player-loop stages' callbacks.
void NavMeshUpdateStage();
void NavMeshObstacleStage();
