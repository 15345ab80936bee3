/*
 * Defines the records and the handle format shared by the crowd's agents, obstacles and neighbour
 * lists. A handle packs kind, slot and salt into 64 bits, and the inline functions build it, take
 * it apart and step the salt. Agent and obstacle records carry their own salt, so a handle can be
 * checked against the slot it names. The default member values describe an empty or unused record.
 */
#pragma once

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Navigation/Crowd/AgentCorridor.h"
#include "Runtime/Navigation/Path/NavMeshPath.h"

#include <cfloat>
#include <cstdint>

// kind (bits 0-3), slot (bits 4-35), salt (bits 36-51); 0 names nothing.
typedef uint64_t CrowdHandle;

enum CrowdHandleKind : uint32_t
{
    kCrowdHandleAgent = 1,
    kCrowdHandleObstacle = 2,
};

inline CrowdHandle MakeCrowdHandle(uint32_t kind, uint32_t slot, uint32_t salt)
{
    // Only the salt is masked, so kind must stay below 16 or it would run into the slot bits. Kind
    // 1, slot 2 and salt 1 give 0x1000000021.
    return (uint64_t(salt & 0xFFFFu) << 36) | (uint64_t(slot) << 4) | kind;
}
inline uint32_t CrowdHandleKindOf(CrowdHandle h)
{
    return uint32_t(h & 0xF);
}
inline uint32_t CrowdHandleSlot(CrowdHandle h)
{
    // The cast to 32 bits cuts off the salt, which starts at bit 32 after the shift.
    return uint32_t(h >> 4);
}
inline uint32_t CrowdHandleSalt(CrowdHandle h)
{
    return uint32_t((h >> 36) & 0xFFFFu);
}
// Never 0, so a stale handle stops matching.
inline uint32_t NextCrowdSalt(uint32_t salt)
{
    const uint32_t next = (salt + 1) & 0xFFFFu;
    // 0xFFFF + 1 is masked to 0 and becomes 1, so salts repeat after 65535 steps.
    return next == 0 ? 1 : next;
}

enum CrowdAgentParamFlags : uint8_t
{
    kCrowdObstacleAvoidance = 1,
    kCrowdAutoTraverseLinks = 2,
    kCrowdAutoBraking = 4,
    kCrowdAutoRepath = 8,
};

struct CrowdAgentParams
{
    float radius = 0.5f;
    float height = 2.0f;
    float maxAcceleration = 8.0f;
    float maxSpeed = 3.5f;
    float stoppingDistance = 0.0f;
    uint8_t priority = 49;
    uint8_t flags = 0;
    uint8_t avoidanceType = 0;
};

enum CrowdAgentState : uint8_t
{
    kCrowdAgentIdle = 0,
    kCrowdAgentWalking = 1,
    kCrowdAgentOnLink = 2,
    kCrowdAgentWaitingAtLink = 3,
};

enum CrowdRequestState : uint8_t
{
    kCrowdRequestNone = 0,
    kCrowdRequestQueued = 1,
    kCrowdRequestSearching = 2,
};

enum CrowdAgentFlags : uint8_t
{
    kCrowdAgentActive = 1,
    kCrowdAgentBraking = 2,
    kCrowdAgentRequestPending = 4,
    kCrowdAgentStopped = 8,
    kCrowdAgentDestinationSet = 16,
    kCrowdAgentReplan = 32,
    // The six bits above added up, 1 + 2 + 4 + 8 + 16 + 32; a new flag has to widen it.
    kCrowdAgentFlagMask = 63,
};

// How one avoidance level samples velocities around the desired one.
struct AvoidanceParams
{
    float velocityBias = 0.7f;
    float weightDesiredVelocity = 0.2f;
    float weightCurrentVelocity = 0.1f;
    float weightTimeOfImpact = 2.0f;
    uint8_t adaptiveDivisions = 7;
    uint8_t adaptiveRings = 3;
    uint8_t adaptiveDepth = 3;
};

struct WallSegment
{
    Vector3f p;
    Vector3f q;
    float distanceSq;
};

// Walls around where an agent stood, nearest first; rebuilt once it has moved away.
struct WallSegmentCache
{
    static constexpr int kMaxSegments = 8;

    // Far from any real position, so an empty cache can't pass for one built near the agent.
    Vector3f centre{FLT_MAX, FLT_MAX, FLT_MAX};
    NavMeshPolyRef polygon = 0;
    float range = 0.0f;
    WallSegment segments[kMaxSegments] = {};
    int32_t count = 0;
};

// Restores the defaults except for the segments, whose old values mean nothing once count is 0.
inline void ClearWallCache(WallSegmentCache& cache)
{
    cache.centre = Vector3f(FLT_MAX, FLT_MAX, FLT_MAX);
    cache.polygon = 0;
    cache.range = 0.0f;
    cache.count = 0;
}

// Names the neighbour by handle rather than by slot alone, so the salt can show that the slot has
// been reused.
struct CrowdNeighbour
{
    CrowdHandle handle;
    float timeToContact;
};

struct CrowdAgent
{
    static constexpr int kMaxCorners = 4;
    static constexpr int kMaxNeighbours = 8;

    AgentCorridor corridor;
    CrowdAgentParams params;
    WallSegmentCache walls;
    CrowdNeighbour neighbours[kMaxNeighbours] = {};
    // In a free slot: the next free slot.
    int32_t neighbourCount = 0;
    // The three corner arrays run in parallel: entry i of each describes corner i, and cornerCount
    // serves them all.
    NavMeshPolyRef cornerPolygons[kMaxCorners] = {};
    Vector3f cornerPositions[kMaxCorners] = {};
    uint8_t cornerFlags[kMaxCorners] = {};
    int32_t cornerCount = 0;
    Vector3f position{0, 0, 0};
    Vector3f displacement{0, 0, 0};
    Vector3f desiredVelocity{0, 0, 0};
    Vector3f velocity{0, 0, 0};
    Vector3f newVelocity{0, 0, 0};
    // The position before this update's integration; after the update, the actual velocity.
    Vector3f previousPosition{0, 0, 0};
    float remainingDistance = -1.0f;
    float topologyTimer = 0.0f;
    float desiredSpeed = 0.0f;
    Vector3f destination{0, 0, 0};
    Vector3f projectedDestination{0, 0, 0};
    NavMeshPolyRef destinationPolygon = 0;
    uint8_t requestState = kCrowdRequestNone;
    uint8_t state = kCrowdAgentIdle;
    uint8_t flags = 0;
    // Starts at 1 because NextCrowdSalt never yields 0 either.
    uint32_t salt = 1;
};

// An off-mesh connection crossed by one agent.
struct LinkTraversal
{
    Vector3f approachStart{0, 0, 0};
    Vector3f linkStart{0, 0, 0};
    Vector3f linkEnd{0, 0, 0};
    NavMeshPolyRef link = 0;
    float travelled = 0.0f;
    float length = 0.0f;
};

enum CrowdObstacleShape : int32_t
{
    kCrowdObstacleFree = 0,
    kCrowdObstacleCapsule = 1,
    kCrowdObstacleBox = 2,
};

struct CrowdObstacle
{
    Vector3f position{0, 0, 0};
    Vector3f velocity{0, 0, 0};
    Vector3f extents{0, 0, 0};
    Vector3f boundsExtents{0, 0, 0};
    Vector3f axisX{0, 0, 0};
    Vector3f axisY{0, 0, 0};
    Vector3f axisZ{0, 0, 0};
    // A new record counts as free until it is given a shape.
    int32_t shape = kCrowdObstacleFree;
    int32_t nextFree = 0;
    uint32_t salt = 1;
};
