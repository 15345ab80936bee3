#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Navigation/Path/NavMeshPath.h"
#include "Runtime/Navigation/Store/NavMeshStatus.h"

#include <cstdint>

class NavMesh;
class NavMeshQuery;

// Corner flags of the corner search.
enum CornerFlags : uint8_t
{
    kCornerStart = 1,
    kCornerEnd = 2,
    kCornerOffMeshEntry = 4,
};

enum AgentCorridorState : uint8_t
{
    kCorridorValid = 1,
    kCorridorPartial = 2,
};

// The polygons an agent walks, from the one it stands on to the one holding its target. While its agent
// is in the crowd it holds at least one polygon; an invalid corridor holds the single reference 0.
struct AgentCorridor
{
    Vector3f position{0, 0, 0};
    Vector3f target{0, 0, 0};
    dynamic_array<NavMeshPolyRef> path{kMemAI};
    uint8_t pathState = 0;
    // The store's change counter when the path was set; 0 makes the path count as outdated.
    uint32_t meshVersion = 0;
    const NavMesh* mesh = nullptr;

    NavMeshPolyRef FirstPolygon() const { return path.empty() ? 0 : path[0]; }
    NavMeshPolyRef LastPolygon() const { return path.empty() ? 0 : path[path.size() - 1]; }
    int PathCount() const { return int(path.size()); }
};

void ResetCorridor(AgentCorridor& corridor, NavMeshPolyRef ref, const Vector3f& pos);
void InvalidateCorridor(AgentCorridor& corridor);
void SetCorridorPath(AgentCorridor& corridor, const Vector3f& target, const NavMeshQuery& query,
                     const NavMeshPolyRef* path, int count, bool partial);
void SnapCorridorToTarget(AgentCorridor& corridor);
void MoveCorridorPosition(AgentCorridor& corridor, const Vector3f& pos, const NavMeshQuery& query,
                          const QueryFilter& filter);
// At most max corners ahead; a connection's entry ends the list. Success with the partial detail of the
// corner search.
NavMeshStatus FindCorridorCorners(const AgentCorridor& corridor, Vector3f* positions, uint8_t* flags,
                                  NavMeshPolyRef* polygons, int* count, int max, const NavMeshQuery& query);
float ComputeRemainingDistance(const Vector3f& from, int count, const uint8_t* flags,
                               const Vector3f* positions, const AgentCorridor& corridor);
void OptimizeCorridorVisibility(AgentCorridor& corridor, const Vector3f& next, const NavMeshQuery& query,
                                const QueryFilter& filter);
void OptimizeCorridorTopology(AgentCorridor& corridor, NavMeshQuery& query, const QueryFilter& filter);

// Splices list into the front of path at their furthest shared polygon; false, the path unchanged, when
// they share none. The reversed form takes the list newest first.
bool ReplacePathPrefix(dynamic_array<NavMeshPolyRef>& path, const NavMeshPolyRef* list, int count);
bool ReplacePathPrefixReversed(dynamic_array<NavMeshPolyRef>& path, const NavMeshPolyRef* list, int count);
