/*
 * Picks a velocity near the desired one that runs into things late or not at all. The work is done
 * in the agent's own plane: the agent is a point at the origin, and obstacles are circles, edges
 * and walls in local x and z. A scene is begun first, then filled by the Add functions, and
 * SampleAvoidanceVelocity prepares it and tries candidate velocities in ever finer patterns. Each
 * candidate is scored by its distance from the desired and current velocities and by its time of
 * impact. The best one is turned back into world space.
 */
#include "Runtime/Navigation/Crowd/Steering/ObstacleAvoidance.h"

#include "Runtime/Navigation/Crowd/ObstacleShapes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr float kTwoPi = 6.28318530717958647692f;

float Dot2(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.x + a.y * b.y;
}
float Cross2(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.y - a.y * b.x;
}
float Length2(const Vector2f& v)
{
    return std::sqrt(Dot2(v, v));
}

// The projection is clamped to the segment, and a segment without length is treated as the point
// p.
float SegmentDistanceSq(const Vector2f& point, const Vector2f& p, const Vector2f& q)
{
    const Vector2f d = q - p;
    const float lengthSq = Dot2(d, d);
    float t = lengthSq > 0.0f ? Dot2(point - p, d) / lengthSq : 0.0f;
    t = std::min(std::max(t, 0.0f), 1.0f);
    const Vector2f gap = p + d * t - point;
    return Dot2(gap, gap);
}

Vector2f LocalPoint(const AvoidanceScene& scene, const Vector3f& p)
{
    const Vector3f local = scene.localFrame.MultiplyPoint3(p);
    return Vector2f(local.x, local.z);
}
// Velocities and axes are turned but not shifted, unlike points; both lose their local height.
Vector2f LocalVector(const AvoidanceScene& scene, const Vector3f& v)
{
    const Vector3f local = scene.localFrame.MultiplyVector3(v);
    return Vector2f(local.x, local.z);
}

void PushCircle(AvoidanceScene& scene, const Vector2f& position, const Vector2f& velocity, float radius,
                float weight)
{
    // Once the array is full, further items are dropped. Avoid adds neighbours with the soonest
    // contact first, so the later ones go.
    if (scene.circleCount >= AvoidanceScene::kMaxItems)
        return;
    scene.circles[scene.circleCount++] = AvoidanceScene::Circle{position, velocity, radius, weight};
}

void PushEdge(AvoidanceScene& scene, const Vector2f& p, const Vector2f& q, const Vector2f& velocity,
              float radius)
{
    if (scene.edgeCount >= AvoidanceScene::kMaxItems)
        return;
    AvoidanceScene::Edge& edge = scene.edges[scene.edgeCount++];
    edge.p = p;
    edge.q = q;
    edge.velocity = velocity;
    // Midpoint, direction and half length are placeholders until PrepareAvoidanceScene fills them
    // in.
    edge.midpoint = Vector2f(0, 0);
    edge.direction = Vector2f(0, 0);
    edge.halfLength = 0.0f;
    edge.radius = radius;
    edge.weight = 1.0f;
}

// Time at which a point moving with r from the origin comes within radius of c; negative for none.
float CircleTimeOfImpact(const Vector2f& c, float radius, const Vector2f& r)
{
    const float rr = Dot2(r, r);
    if (rr < 1e-4f)
        return -1.0f;
    // Solves |r * t - c| = radius for t. With c = (5, 0), radius 1 and r = (2, 0), b is 10 and
    // disc is 4, which gives t0 = 2 and t1 = 3.
    const float b = Dot2(r, c);
    const float disc = b * b - rr * (Dot2(c, c) - radius * radius);
    if (disc < 0.0f)
        return -1.0f;
    const float root = std::sqrt(disc);
    const float t0 = (b - root) / rr;
    // For radius 1 and r = (1, 0), a centre at (0.5, 0) gives -0.5 and 1.5, which counts as 0.67.
    // A centre at (-0.5, 0) gives -1.5 and 0.5, which counts as 6. Moving out of an overlap thus
    // scores far better than moving deeper. If both times are negative, t0 is returned and the
    // caller passes over it.
    const float t1 = (b + root) / rr;
    // Already overlapping: the deeper inside, the sooner it counts.
    return (t0 < 0.0f && t1 > 0.0f) ? -2.0f * t0 / t1 : t0;
}

// Limits of a ray against the slab |d . (x - m)| <= halfWidth; false when it runs parallel.
bool SlabLimits(const Vector2f& d, const Vector2f& m, float halfWidth, const Vector2f& r, float& entry,
                float& exit)
{
    const float along = Dot2(d, r);
    if (std::fabs(along) <= 1e-6f)
        return false;
    const float offset = Dot2(d, m);
    // A negative along swaps the two limits, hence the min and max below.
    const float a = (offset - halfWidth) / along;
    const float b = (offset + halfWidth) / along;
    entry = std::min(a, b);
    exit = std::max(a, b);
    return true;
}

// The edge is a rectangle, halfLength long to either side of the midpoint and radius wide to
// either side of the line. The ray hits it while it is inside both slabs at once. The round ends
// come from circles added separately.
float EdgeTimeOfImpact(const AvoidanceScene::Edge& edge, const Vector2f& r)
{
    if (edge.halfLength < 1e-6f)
        return CircleTimeOfImpact(edge.midpoint, edge.radius, r);
    const Vector2f e = edge.direction;
    const Vector2f n(-e.y, e.x);
    float t0 = -FLT_MAX, t1 = FLT_MAX;
    float entry, exit;
    const bool alongLimited = SlabLimits(e, edge.midpoint, edge.halfLength, r, entry, exit);
    if (alongLimited)
        t0 = std::max(t0, entry), t1 = std::min(t1, exit);
    const bool acrossLimited = SlabLimits(n, edge.midpoint, edge.radius, r, entry, exit);
    if (acrossLimited)
        t0 = std::max(t0, entry), t1 = std::min(t1, exit);
    if ((!alongLimited && !acrossLimited) || t1 < t0)
        return -1.0f;
    float t = (t0 < 0.0f && t1 > 0.0f) ? -2.0f * t0 / t1 : t0;
    const Vector2f d = edge.q - edge.p;
    const float lengthSq = Dot2(d, d);
    float s = lengthSq > 0.0f ? Dot2(r * t - edge.p, d) / lengthSq : 0.0f;
    s = std::min(std::max(s, 0.0f), 1.0f);
    // Hits near the middle count as sooner: the factor is 1 at either end, 0.625 at a quarter and
    // 0.5 in the middle. This favours velocities that lead round an end.
    t *= (1.0f - 2.0f * s) * (1.0f - 2.0f * s) * 0.5f + 0.5f;
    return t;
}

float ScoreCandidate(const AvoidanceScene& scene, const Vector2f& v, const Vector2f& vc, const Vector2f& vd)
{
    const AvoidanceParams& params = scene.params;
    const float tMin = AvoidanceTimeOfImpact(scene, v, vc);
    // A lower score is better. The last term runs from 10 times its weight for immediate contact
    // down to about 0.91 times for a free horizon; the 0.1 also keeps the divisor from becoming
    // zero. Dividing by the desired speed makes the other two terms independent of how fast the
    // agent is.
    return params.weightDesiredVelocity * Length2(v - vd) * scene.inverseDesiredSpeed +
           params.weightCurrentVelocity * Length2(v - vc) * scene.inverseDesiredSpeed +
           params.weightTimeOfImpact / (tMin * scene.inverseHorizon + 0.1f);
}

// The frame's rotation part is orthonormal: its transpose carries local vectors back to the world.
Vector3f WorldVector(const Matrix4x4f& frame, const Vector3f& v)
{
    return Vector3f(frame[0] * v.x + frame[1] * v.y + frame[2] * v.z,
                    frame[4] * v.x + frame[5] * v.y + frame[6] * v.z,
                    frame[8] * v.x + frame[9] * v.y + frame[10] * v.z);
}
} // namespace

float AvoidanceTimeOfImpact(const AvoidanceScene& scene, const Vector2f& v, const Vector2f& vc)
{
    // Impacts later than the horizon do not count, so a free path returns the horizon itself.
    float tMin = scene.horizon;
    for (int i = 0; i < scene.circleCount; ++i)
    {
        const AvoidanceScene::Circle& circle = scene.circles[i];
        // With weight 1 the neighbour is taken to hold its velocity. With 0.5 it is expected to do
        // half of the avoiding. For velocities of 2 and -2 head on, the reference becomes 0, so
        // the candidate 2 closes at 2 instead of 4.
        const Vector2f r = v - (circle.velocity * circle.weight + vc * (1.0f - circle.weight));
        const float t = CircleTimeOfImpact(circle.position, circle.radius, r);
        if (t >= 0.0f && t < tMin)
            tMin = t;
    }
    for (int i = 0; i < scene.edgeCount; ++i)
    {
        const AvoidanceScene::Edge& edge = scene.edges[i];
        const Vector2f r = v - (edge.velocity * edge.weight + vc * (1.0f - edge.weight));
        const float t = EdgeTimeOfImpact(edge, r);
        if (t >= 0.0f && t < tMin)
            tMin = t;
    }
    for (int i = 0; i < scene.wallCount; ++i)
    {
        const AvoidanceScene::Wall& wall = scene.walls[i];
        const Vector2f d = wall.q - wall.p;
        const float denominator = Cross2(v, d);
        if (std::fabs(denominator) < 1e-6f)
            continue;
        // Solves v * t = p + d * s, where s has to lie on the segment. Walls stand still, so the
        // candidate itself is the relative velocity.
        const float t = Cross2(wall.p, d) / denominator;
        const float s = Cross2(wall.p, v) / denominator;
        if (t < 0.0f || s < 0.0f || s > 1.0f)
            continue;
        // Walls are added with a scale of 0.5, which doubles their time: one reached after 1 s
        // scores like a neighbour reached after 2 s.
        tMin = std::min(tMin, t / wall.timeScale);
    }
    return tMin;
}

// Has to come before the Add functions, as they need the frame, the agent's size and the counters
// at zero. The horizon and the inverses stay 0 until PrepareAvoidanceScene.
void BeginAvoidanceScene(AvoidanceScene& scene, const Vector3f& position, const Quaternionf& surfaceRotation,
                         float ownRadius, float ownHeight)
{
    scene.localFrame.SetTRInverse(position, surfaceRotation);
    scene.ownRadius = ownRadius;
    scene.ownHeight = ownHeight;
    scene.horizon = 0.0f;
    scene.inverseHorizon = 0.0f;
    scene.inverseDesiredSpeed = 0.0f;
    scene.circleCount = scene.wallCount = scene.edgeCount = 0;
}

void AddAvoidanceCircle(AvoidanceScene& scene, const Vector3f& position, const Vector3f& velocity,
                        float radius, float weight)
{
    // Adding the agent's radius to the other's lets the agent itself be treated as a point.
    PushCircle(scene, LocalPoint(scene, position), LocalVector(scene, velocity), scene.ownRadius + radius,
               weight);
}

void AddAvoidanceWall(AvoidanceScene& scene, const Vector3f& worldP, const Vector3f& worldQ)
{
    if (scene.wallCount >= AvoidanceScene::kMaxItems)
        return;
    Vector2f p = LocalPoint(scene, worldP);
    Vector2f q = LocalPoint(scene, worldQ);
    // Walls have a direction and count from one side. From (-1, 1) to (1, 1) the cross product
    // below is 2 and the wall is kept; with the ends swapped it is -2 and the wall is dropped.
    const Vector2f d = q - p;
    const float length = Length2(d);
    const Vector2f e = length > 1e-5f ? d * (1.0f / length) : Vector2f(0, 0);
    const Vector2f n(-e.y, e.x);
    // Touching means closer than 0.05. If the wall lies 0.01 on the wrong side of the agent along
    // n, it is shifted by 0.035 to stand 0.025 in front.
    if (SegmentDistanceSq(Vector2f(0, 0), p, q) < 0.0025f)
    {
        // Touching: the wall stands a little in front of the agent, never through it.
        const Vector2f shift = n * std::max(0.025f - Dot2(q, n), 0.0f);
        p = p + shift;
        q = q + shift;
    }
    else if (Cross2(Vector2f(-p.x, -p.y), d) < 0.0f)
        return; // behind the agent
    scene.walls[scene.wallCount++] = AvoidanceScene::Wall{p, q, 0.5f};
}

void AddAvoidanceCapsule(AvoidanceScene& scene, const Vector3f& centre, const Vector3f& extents,
                         const Vector3f& axis, const Vector3f& velocity)
{
    Vector2f points[2];
    float radius = 0.0f;
    const int n = GetCapsuleSlice(points, radius, scene.localFrame.MultiplyPoint3(centre), extents,
                                  scene.localFrame.MultiplyVector3(axis), 0.0f, scene.ownHeight);
    // No part of the capsule lies between the agent's feet and its height.
    if (n <= 0)
        return;
    const Vector2f v = LocalVector(scene, velocity);
    const float reach = radius + scene.ownRadius;
    // Two slice points make a stadium: a circle at either end and an edge between them. The weight
    // is 1, as the whole avoidance falls to the agent.
    for (int i = 0; i < n; ++i)
        PushCircle(scene, points[i], v, reach, 1.0f);
    if (n >= 2)
        PushEdge(scene, points[0], points[1], v, reach);
}

void AddAvoidanceBox(AvoidanceScene& scene, const Vector3f& centre, const Vector3f& extents,
                     const Vector3f& axisX, const Vector3f& axisY, const Vector3f& axisZ,
                     const Vector3f& velocity)
{
    const Matrix4x4f& frame = scene.localFrame;
    Vector3f corners[kBoxCornerCount];
    ComputeBoxCorners(corners, frame.MultiplyPoint3(centre), extents, frame.MultiplyVector3(axisX),
                      frame.MultiplyVector3(axisY), frame.MultiplyVector3(axisZ));
    ObstacleHullSegment inflated[kBoxSliceMaxPoints];
    Vector2f hull[kBoxSliceMaxPoints];
    const int n = GetInflatedHullSegments(inflated, hull, corners, 0.0f, scene.ownHeight, scene.ownRadius);
    if (n < 1)
        return;
    bool active[kBoxSliceMaxPoints];
    const Vector2f origin(0, 0);
    for (int k = 0; k < n; ++k)
    {
        const Vector2f& p = hull[k];
        const Vector2f& q = hull[(k + 1) % n];
        // An edge takes part if the agent lies on its line or on the side of (-d.y, d.x), or if
        // the inflated edge is closer than 0.05. The rest would add tests and use up places in the
        // scene.
        active[k] = Cross2(Vector2f(-p.x, -p.y), q - p) <= 0.0f ||
                    SegmentDistanceSq(origin, inflated[k].p, inflated[k].q) < 0.0025f;
    }
    const Vector2f v = LocalVector(scene, velocity);
    for (int j = 0; j < n; ++j)
    {
        // Edge i leads from corner i to corner j, so with four corners j = 0 belongs to edge 3. A
        // corner gets a single circle if either of the edges meeting there takes part.
        const int i = (j + n - 1) % n;
        if (active[i])
            PushEdge(scene, hull[i], hull[j], v, scene.ownRadius);
        if (active[i] || active[j])
            PushCircle(scene, hull[j], v, scene.ownRadius, 1.0f);
    }
}

void PrepareAvoidanceScene(AvoidanceScene& scene, const AvoidanceParams& params, float desiredSpeed,
                           float horizon)
{
    // Runs after the last edge has been added, because EdgeTimeOfImpact relies on these values. A
    // half length of 0 makes it treat the edge as a circle.
    for (int i = 0; i < scene.edgeCount; ++i)
    {
        AvoidanceScene::Edge& edge = scene.edges[i];
        const Vector2f d = edge.q - edge.p;
        const float length = Length2(d);
        edge.midpoint = (edge.p + edge.q) * 0.5f;
        if (length < 1e-6f)
        {
            edge.direction = Vector2f(0, 0);
            edge.halfLength = 0.0f;
        }
        else
        {
            edge.direction = d * (1.0f / length);
            edge.halfLength = length * 0.5f;
        }
    }
    scene.params = params;
    scene.horizon = horizon;
    // The divisions need a horizon and a desired speed above zero; SampleAvoidanceVelocity returns
    // early for values below 1e-5.
    scene.inverseHorizon = 1.0f / horizon;
    scene.inverseDesiredSpeed = 1.0f / desiredSpeed;
}

int BuildAvoidancePattern(Vector2f pattern[kMaxAvoidancePattern], int rings, int divisions, float baseAngle)
{
    // The limits bound the pattern to 1 + 3 * 7 = 22 points, which the caller's array has to hold.
    rings = std::min(std::max(rings, 1), 3);
    divisions = std::min(std::max(divisions, 1), 7);
    pattern[0] = Vector2f(0, 0);
    const float step = kTwoPi / float(divisions);
    for (int i = 0; i < rings; ++i)
    {
        // The outermost ring comes first, and odd rings are turned by half a step to fill the
        // gaps. Two rings of four give the centre, four points at radius 1 and four at 0.5 turned
        // by 45 degrees.
        const float scale = float(rings - i) / float(rings);
        const float turn = (i & 1) ? 0.5f * step : 0.0f;
        for (int k = 0; k < divisions; ++k)
        {
            const float angle = baseAngle + turn + float(k) * step;
            pattern[1 + i * divisions + k] = Vector2f(std::cos(angle), std::sin(angle)) * scale;
        }
    }
    return 1 + rings * divisions;
}

int SampleAvoidanceVelocity(AvoidanceScene& scene, Vector3f& newVelocity, const Vector3f& currentVelocity,
                            const Vector3f& desiredVelocity, const AvoidanceParams& params,
                            float desiredSpeed, float horizon)
{
    // Edges need no test here, since the Add functions never add one without trying to add a
    // circle too.
    if (horizon < 1e-5f || (scene.circleCount == 0 && scene.wallCount == 0))
    {
        newVelocity = desiredVelocity;
        return 0;
    }
    newVelocity = Vector3f(0, 0, 0);
    if (desiredSpeed < 1e-5f)
        return 0;
    PrepareAvoidanceScene(scene, params, desiredSpeed, horizon);

    const Vector2f vc = LocalVector(scene, currentVelocity);
    const Vector2f vd = LocalVector(scene, desiredVelocity);

    Vector2f pattern[kMaxAvoidancePattern];
    // The pattern is turned so that the first point of its outer ring lies in the desired
    // direction.
    const int patternCount = BuildAvoidancePattern(pattern, params.adaptiveRings, params.adaptiveDivisions,
                                                   std::atan2(vd.y, vd.x));

    const float bias = params.velocityBias;
    // The first pattern is centred on part of the desired velocity, moved a little sideways so
    // that a head-on meeting is not perfectly symmetric. For vd = (3, 0), a desired speed of 3 and
    // a bias of 0.4, the centre is (1.2, -0.12) and the spread 1.8.
    Vector2f centre(bias * vd.x + 0.04f * vd.y, bias * vd.y - 0.04f * vd.x);
    float spread = (1.0f - bias) * desiredSpeed;
    // The small margin keeps rounding from shutting out candidates at exactly the desired speed.
    const float limitSq = (desiredSpeed + 0.001f) * (desiredSpeed + 0.001f);
    int scored = 0;
    for (int level = 0; level < int(params.adaptiveDepth); ++level)
    {
        Vector2f best(0, 0);
        float bestPenalty = FLT_MAX;
        for (int k = 0; k < patternCount; ++k)
        {
            // The desired velocity itself takes the place of the first centre point. In later
            // levels the centre is the best so far and is scored again, so refining cannot make
            // the choice worse.
            const Vector2f candidate = (level == 0 && k == 0) ? vd : centre + pattern[k] * spread;
            if (Dot2(candidate, candidate) > limitSq)
                continue;
            const float penalty = ScoreCandidate(scene, candidate, vc, vd);
            ++scored;
            if (penalty < bestPenalty)
            {
                bestPenalty = penalty;
                best = candidate;
            }
        }
        // The next level searches around the best candidate at half the size.
        spread *= 0.5f;
        centre = best;
    }
    // Local y is 0, so the velocity stays in the plane of the agent's surface.
    newVelocity = WorldVector(scene.localFrame, Vector3f(centre.x, 0.0f, centre.y));
    return scored;
}
