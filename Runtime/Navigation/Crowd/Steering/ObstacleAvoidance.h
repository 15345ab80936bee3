#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Navigation/Crowd/CrowdTypes.h"

#include <cstdint>

// What one agent avoids, in its own frame: (x, z) of the plane it walks in, origin at the agent.
struct AvoidanceScene
{
    static constexpr int kMaxItems = 104;

    struct Circle
    {
        Vector2f position;
        Vector2f velocity;
        float radius; // includes the agent's own
        float weight;
    };
    struct Wall
    {
        Vector2f p;
        Vector2f q;
        float timeScale;
    };
    struct Edge
    {
        Vector2f p;
        Vector2f q;
        Vector2f velocity;
        Vector2f midpoint;
        Vector2f direction;
        float halfLength;
        float radius;
        float weight;
    };

    // Left unset on purpose: a scene is made per agent and only its counts need a start.
    Circle circles[kMaxItems];
    Wall walls[kMaxItems];
    Edge edges[kMaxItems];
    AvoidanceParams params;
    Matrix4x4f localFrame;
    float ownRadius;
    float ownHeight;
    float horizon;
    float inverseHorizon;
    float inverseDesiredSpeed;
    int32_t circleCount;
    int32_t wallCount;
    int32_t edgeCount;
};

// An empty scene around an agent at position on a surface of the given rotation.
void BeginAvoidanceScene(AvoidanceScene& scene, const Vector3f& position, const Quaternionf& surfaceRotation,
                         float ownRadius, float ownHeight);
// All in world space; additions beyond the room of a kind are dropped.
void AddAvoidanceCircle(AvoidanceScene& scene, const Vector3f& position, const Vector3f& velocity,
                        float radius, float weight);
void AddAvoidanceWall(AvoidanceScene& scene, const Vector3f& p, const Vector3f& q);
void AddAvoidanceCapsule(AvoidanceScene& scene, const Vector3f& centre, const Vector3f& extents,
                         const Vector3f& axis, const Vector3f& velocity);
void AddAvoidanceBox(AvoidanceScene& scene, const Vector3f& centre, const Vector3f& extents,
                     const Vector3f& axisX, const Vector3f& axisY, const Vector3f& axisZ,
                     const Vector3f& velocity);

// Fills the edges' midpoints, directions and half lengths and the inverses the scoring uses.
void PrepareAvoidanceScene(AvoidanceScene& scene, const AvoidanceParams& params, float desiredSpeed,
                           float horizon);
// Unit pattern of the sampler: the centre, then ring by ring from the outermost, every second ring
// turned by half a step; the number of entries (1 + rings x divisions after clamping to 1..3 and 1..7).
constexpr int kMaxAvoidancePattern = 1 + 3 * 7;
int BuildAvoidancePattern(Vector2f pattern[kMaxAvoidancePattern], int rings, int divisions, float baseAngle);
// Soonest impact, at most the horizon, of candidate v against a prepared scene, the agent moving at vc.
float AvoidanceTimeOfImpact(const AvoidanceScene& scene, const Vector2f& v, const Vector2f& vc);

// The best-scoring velocity of adaptive samples around the desired one; the number of candidates scored.
int SampleAvoidanceVelocity(AvoidanceScene& scene, Vector3f& newVelocity, const Vector3f& currentVelocity,
                            const Vector3f& desiredVelocity, const AvoidanceParams& params,
                            float desiredSpeed, float horizon);
