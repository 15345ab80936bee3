#pragma once

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Navigation/Path/NavMeshPath.h"
#include "Runtime/Navigation/Query/NavMeshNodePool.h"
#include "Runtime/Navigation/Store/NavMeshStatus.h"

#include <cstdint>

class NavMesh;
struct NavMeshTile;
struct NavMeshPoly;

// Searches over one store for one caller at a time: the path search in slices (start, steps with an
// iteration budget, finish, copy), the portals between polygons and the points on them. Positions are
// in world space, moved into a tile's space and back where the tile is placed.
class NavMeshQuery
{
public:
    NavMeshQuery(const NavMesh* mesh, int maxNodes);
    ~NavMeshQuery();
    NavMeshQuery(const NavMeshQuery&) = delete;
    NavMeshQuery& operator=(const NavMeshQuery&) = delete;

    // Failure | out of memory when a pool could not be made; with 0 nodes only the small pool exists.
    NavMeshStatus Init(const NavMesh* mesh, int maxNodes);

    NavMeshStatus StartFindPath(NavMeshPolyRef startRef, NavMeshPolyRef endRef, const Vector3f& startPos,
                                const Vector3f& endPos, const QueryFilter& filter);
    NavMeshStatus StepFindPath(int maxIterations, int* doneIterations);
    NavMeshStatus FinishFindPath(int* pathCount);
    NavMeshStatus FinishFindPathPartial(const NavMeshPolyRef* existing, int existingCount, int* pathCount);
    NavMeshStatus CopyFoundPath(NavMeshPolyRef* refs, int* count, int maxPath);

    NavMeshStatus GetPortalBetween(NavMeshPolyRef from, NavMeshPolyRef to, Vector3f& left, Vector3f& right) const;
    static float GetTraversalCost(const NavMesh& mesh, const float* areaCosts, NavMeshPolyRef ref);
    NavMeshStatus ClosestPointOnPolygon(NavMeshPolyRef ref, const Vector3f& pos, Vector3f& point) const;
    NavMeshStatus ClosestPointOnPolygonBoundary(NavMeshPolyRef ref, const Vector3f& pos, Vector3f& point) const;
    // In the tile's own space.
    NavMeshStatus GetPolygonHeight(NavMeshPolyRef ref, const Vector3f& localPos, float& height) const;

    const NavMesh* GetNavMesh() const { return m_Mesh; }
    NavMeshNodePool* GetNodePool() const { return m_Pool; }

private:
    struct SearchState
    {
        NavMeshStatus status;
        NavMeshNode* lastBest;
        NavMeshNode* first;
        float lastBestHeuristic;
        NavMeshPolyRef startRef;
        NavMeshPolyRef endRef;
        Vector3f startPos;
        Vector3f endPos;
        QueryFilter filter{0, 0};
    };

    bool PassesFilter(NavMeshPolyRef ref) const;
    void ClearState();
    void Expand(NavMeshNode* best, NavMeshPolyRef parentRef, NavMeshPolyRef target);
    int ReversePath(NavMeshNode* last);

    const NavMesh* m_Mesh;
    SearchState m_Search;
    NavMeshNodePool* m_SmallPool;
    NavMeshNodePool* m_Pool;
    NavMeshNodeQueue* m_Open;
};
