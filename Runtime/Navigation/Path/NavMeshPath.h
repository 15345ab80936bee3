#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

// A navigation polygon's reference: tile, polygon and salt packed in 64 bits.
typedef uint64_t NavMeshPolyRef;

enum NavMeshPathStatus : int32_t
{
    kPathComplete = 0,
    kPathPartial = 1,
    kPathInvalid = 2,
};

// A computed path: the polygon corridor from the start polygon to the end polygon, with the end points
// snapped onto them. A new path is invalid and empty.
struct NavMeshPath
{
    uint32_t meshVersion = 0;
    int32_t status = kPathInvalid;
    dynamic_array<NavMeshPolyRef> polygons{kMemAI};
    Vector3f sourcePosition{0, 0, 0};
    Vector3f targetPosition{0, 0, 0};

    int GetPolygonCount() const { return int(polygons.size()); }
    void SetPolygonCount(int count) { polygons.resize_uninitialized(size_t(count)); }
};

// What a query may walk on: a cost per area, the areas it includes and the agent type whose mesh it
// searches (-1 any).
struct QueryFilter
{
    static const int kAreaCount = 32;
    float areaCosts[kAreaCount];
    int32_t areaMask;
    int32_t agentTypeID;

    // Every area at cost 1.
    QueryFilter(int32_t mask, int32_t agentType) : areaMask(mask), agentTypeID(agentType)
    {
        for (float& cost : areaCosts)
            cost = 1.0f;
    }
};

// The answer of a nearest-point query, laid out as the managed NavMeshHit.
struct NavMeshHit
{
    Vector3f position;
    Vector3f normal;
    float distance;
    int32_t mask;
    int32_t hit;
};
static_assert(sizeof(NavMeshHit) == 36);

// A free-standing off-mesh link as scripts describe it.
struct NavMeshLinkData
{
    Vector3f startPosition;
    Vector3f endPosition;
    float costModifier;
    int32_t bidirectional;
    float width;
    int32_t area;
    int32_t agentTypeID;
};
static_assert(sizeof(NavMeshLinkData) == 44);
