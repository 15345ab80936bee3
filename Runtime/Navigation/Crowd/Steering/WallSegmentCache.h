#pragma once

#include "Runtime/Navigation/Crowd/CrowdTypes.h"

class NavMeshQuery;

// The cache rebuilt around position: walls of the polygons within range of the polygon, in world space,
// nearest first. Polygon 0 clears it.
void RefreshWallCache(WallSegmentCache& cache, NavMeshPolyRef polygon, const Vector3f& position,
                      const NavMeshQuery& query, const QueryFilter& filter, float range);
