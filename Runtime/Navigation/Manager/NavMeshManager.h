#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Navigation/HeightMesh/HeightMeshQuery.h"
#include "Runtime/Navigation/Path/NavMeshPath.h"

#include <cstdint>

class NavMesh;
class NavMeshData;
class NavMeshQuery;
struct NavMeshWalkableRect;

// The process-wide navigation world: the navigation data instances added to it, the free-standing links
// and the queries over them. Data with tiles becomes a surface of the tile store, its tiles adopted in
// place, and paths, positions and corners on it come from the store's search. Data built at run time
// still carries walkable rectangles until run-time building makes tiles: those answer where no tile does,
// moved by the instance's position (its rotation is not applied): a path inside one rectangle is
// complete, one that leaves it ends partial at its edge.
class NavMeshManager
{
public:
    static const int kMaxLinkCount = 65535;

    static const int kQueryNodeCount = 4096;

    NavMeshManager();
    ~NavMeshManager();
    NavMeshManager(const NavMeshManager&) = delete;
    NavMeshManager& operator=(const NavMeshManager&) = delete;

    // Polygon count of the path found; 0, the record untouched, without a mesh, for a coordinate that is
    // infinite or NaN, or when an end cannot be mapped onto the mesh.
    int CalculatePath(NavMeshPath& path, const Vector3f& source, const Vector3f& target,
                      const QueryFilter& filter) const;
    // Nearest mesh point within maxDistance; false with the point and distance at +infinity otherwise.
    bool SamplePosition(NavMeshHit& hit, const Vector3f& source, const QueryFilter& filter,
                        float maxDistance) const;
    // The straightened path as at most capacity corners; 0 below 2, for an empty path, without a mesh or
    // when the path's polygons are gone.
    int CalculateCorners(Vector3f* corners, int capacity, const NavMeshPath& path) const;

    // Handle of the instance added, 0 when nothing was added; the mesh is made on first use.
    int32_t AddNavMeshData(const NavMeshData* data, const Vector3f& position, const Quaternionf& rotation);
    void RemoveNavMeshData(int32_t handle);
    // Every instance of the data leaves before the data's tiles are freed.
    void OnNavMeshDataDestroyed(const NavMeshData* data);
    // Called by every data object about to go, for every live manager.
    static void NotifyNavMeshDataDestroyed(const NavMeshData* data);
    const NavMesh* GetStore() const { return m_Store; }
    bool IsValidNavMeshDataHandle(int32_t handle) const;
    bool SetNavMeshDataOwner(int32_t handle, int32_t ownerID);
    int32_t GetNavMeshDataOwner(int32_t handle) const;

    // Handle: slot index in the low 16 bits, the slot's version in the high 16 bits; 0 on failure.
    int32_t AddLink(const NavMeshLinkData& link, const Vector3f& position, const Quaternionf& rotation);
    void RemoveLink(int32_t handle);
    bool IsValidLinkHandle(int32_t handle) const;
    bool SetLinkOwner(int32_t handle, int32_t ownerID);
    // A placed link as it was added, with its placement and owner; false for a stale handle.
    bool GetLink(int32_t handle, NavMeshLinkData& link, Vector3f& position, Quaternionf& rotation,
                 int32_t& ownerID) const;

    // The managed pre-update entry, which the scripting bridge (above navigation) sets at start-up.
    typedef void (*PreUpdateFunction)();
    void SetPreUpdateFunction(PreUpdateFunction function) { m_PreUpdate = function; }
    // The frame's navigation stage: the managed pre-update first, then the agents once the crowd exists.
    void UpdateNavigation();

    bool HasMesh() const { return m_HasMesh; }
    HeightMeshQuery& GetHeightMeshQuery() { return m_HeightMeshQuery; }

    // Half-size of the box in which a path's ends are mapped onto the mesh, (radius, height, radius) of the
    // agent type; for type -1, or one the project does not have (an error), those of the data loaded last.
    Vector3f GetQueryExtents(int32_t agentTypeID) const;
    // How far a link's ends reach for polygons: (radius, climb, radius), falling back as above.
    Vector3f GetLinkExtents(int32_t agentTypeID) const;

private:
    struct Instance
    {
        int32_t handle;
        int32_t dataID; // resolved on use: the data may be destroyed while placed
        Vector3f position;
        Quaternionf rotation;
        int32_t ownerID;
        int32_t surfaceID; // 0 for data without tiles
        dynamic_array<NavMeshPolyRef> tiles{kMemAI};
        dynamic_array<NavMeshPolyRef> links{kMemAI}; // connections of the data's baked links
    };
    struct LinkSlot
    {
        uint32_t version;
        int32_t nextFree;
        int32_t ownerID;
        NavMeshLinkData link;
        Vector3f position;
        Quaternionf rotation;
        NavMeshPolyRef connection; // the link in the tile store, 0 when it has none
    };

    struct Nearest
    {
        NavMeshPolyRef polygon;
        Vector3f point;
        float distance;
        int32_t area;
    };
    // The nearest point of an allowed rectangle inside the box of half-size extents around the point;
    // polygon 0 when there is none.
    Nearest FindNearest(const Vector3f& point, const Vector3f& extents, int32_t areaMask) const;
    // The placed rectangle a polygon reference names; false when it is gone.
    bool FindRect(NavMeshPolyRef polygon, NavMeshWalkableRect& rect) const;

    // The data's tiles as a surface of the store and its baked links as connections; false, nothing left
    // in the store, when a tile fails.
    bool LoadTiles(const NavMeshData& data, Instance& instance);
    void PlaceBakedLinks(const NavMeshData& data, Instance& instance);
    void UnloadTiles(Instance& instance);
    void ReleaseStoreIfUnused();
    // -1, the path untouched, when an end is on no tile.
    int CalculateStorePath(NavMeshPath& path, const Vector3f& source, const Vector3f& target,
                           const QueryFilter& filter) const;
    Instance* FindInstance(int32_t handle);
    const Instance* FindInstance(int32_t handle) const;
    LinkSlot* FindLink(int32_t handle);

    bool m_HasMesh;
    int32_t m_NextDataHandle;
    dynamic_array<Instance> m_Instances;
    dynamic_array<LinkSlot> m_Links;
    int32_t m_FreeLink;
    int32_t m_LiveLinkCount;
    // Version of a new slot: above every version handed out, so that no old handle names a new link.
    uint32_t m_FirstLinkVersion;
    HeightMeshQuery m_HeightMeshQuery;
    PreUpdateFunction m_PreUpdate;
    NavMesh* m_Store;
    NavMeshQuery* m_Query;
    // The extents' fallbacks, set by each data added, also when its load then fails.
    Vector3f m_DefaultQueryExtents;
    Vector3f m_DefaultLinkExtents;
    NavMeshManager* m_NextManager;
};

NavMeshManager& GetNavMeshManager();
// The navigation-update slot's callback.
void NavMeshUpdateStage();
