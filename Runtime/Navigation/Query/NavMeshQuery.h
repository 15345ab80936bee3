#pragma once

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Navigation/Path/NavMeshPath.h"
#include "Runtime/Navigation/Query/NavMeshNodePool.h"
#include "Runtime/Navigation/Store/NavMeshStatus.h"

#include <cstdint>

class NavMesh;
struct NavMeshTile;
struct NavMeshPoly;
struct NavMeshPolyLink;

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

    NavMeshStatus GetPortalBetween(NavMeshPolyRef from, NavMeshPolyRef to, Vector3f& left,
                                   Vector3f& right) const;
    static float GetTraversalCost(const NavMesh& mesh, const float* areaCosts, NavMeshPolyRef ref);
    NavMeshStatus ClosestPointOnPolygon(NavMeshPolyRef ref, const Vector3f& pos, Vector3f& point) const;
    NavMeshStatus ClosestPointOnPolygonBoundary(NavMeshPolyRef ref, const Vector3f& pos,
                                                Vector3f& point) const;
    // In the tile's own space.
    NavMeshStatus GetPolygonHeight(NavMeshPolyRef ref, const Vector3f& localPos, float& height) const;

    // Surface queries. The nearest polygon passing the filter: polygons the centre lies over by their
    // vertical distance, the others by the 3-D one; a candidate counts only with its point in the box.
    NavMeshStatus FindNearestPoly(const Vector3f& center, const Vector3f& extents, const QueryFilter& filter,
                                  NavMeshPolyRef* nearestRef, Vector3f* nearestPoint) const;
    NavMeshStatus ProjectToPolygonSurface(Vector3f& point, NavMeshPolyRef ref, const Vector3f& pos) const;
    NavMeshStatus GetPolygonUpAxis(NavMeshPolyRef ref, Vector3f& up) const;
    // The path's corners by string pulling through its portals: flags 1 start, 2 end, 4 a connection entered.
    NavMeshStatus FindCorners(const Vector3f& startPos, const Vector3f& endPos, const NavMeshPolyRef* path,
                              int pathSize, Vector3f* positions, uint8_t* flags, NavMeshPolyRef* refs,
                              int* count, int maxCorners) const;
    struct RayHit
    {
        float t;
        Vector3f normal;
        float pathCost;
        NavMeshPolyRef lastPolygon;
        NavMeshPolyRef nextPolygon;
    };
    NavMeshStatus Raycast(NavMeshPolyRef startRef, const Vector3f& startPos, const Vector3f& endPos,
                          const QueryFilter& filter, RayHit& hit, NavMeshPolyRef* visited, int* visitedCount,
                          int maxVisited) const;
    // The point reached moving from the start towards the end over the surface, stopping at walls, with
    // the polygons passed, start first.
    NavMeshStatus MoveOverSurface(NavMeshPolyRef startRef, const Vector3f& startPos, const Vector3f& endPos,
                                  const QueryFilter& filter, Vector3f& resultPos, NavMeshPolyRef* visited,
                                  int* visitedCount, int maxVisited) const;
    // The polygons around the start within the radius whose outlines overlap none already taken.
    NavMeshStatus CollectNeighbourPolygons(NavMeshPolyRef startRef, const Vector3f& centerPos, float radius,
                                           const QueryFilter& filter, NavMeshPolyRef* refs,
                                           NavMeshPolyRef* parents, int* count, int maxResult) const;
    // Pairs of points (six floats each) in the tile's space, with the polygon behind an opening or 0.
    NavMeshStatus GetWallSegments(NavMeshPolyRef ref, const QueryFilter& filter, float* segments,
                                  NavMeshPolyRef* segmentRefs, int* count, int maxSegments) const;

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
    // bestTile and bestPoly are null when the best node is a connection.
    void Expand(NavMeshNode* best, const NavMeshTile* bestTile, const NavMeshPoly* bestPoly, float bestCost,
                NavMeshPolyRef parentRef, const NavMeshPolyLink& link);
    int ReversePath(NavMeshNode* last);

    const NavMesh* m_Mesh;
    SearchState m_Search;
    NavMeshNodePool* m_SmallPool;
    NavMeshNodePool* m_Pool;
    NavMeshNodeQueue* m_Open;
};
