#include "Runtime/Navigation/Crowd/Steering/ObstacleAvoidance.h"

#include <gtest/gtest.h>

#include <cmath>

// The avoidance scene of one agent, its times of impact and the adaptive velocity sampler.

namespace
{
const Quaternionf kLevelSurface(0, 0, 0, 1);

// An agent of radius 0.5 and height 2 at the origin of a level surface.
struct AvoidanceSceneFixture
{
    AvoidanceScene scene;
    AvoidanceSceneFixture() { BeginAvoidanceScene(scene, Vector3f(0, 0, 0), kLevelSurface, 0.5f, 2.0f); }
    void Prepare(float horizon = 10.0f) { PrepareAvoidanceScene(scene, AvoidanceParams(), 1.0f, horizon); }
};
} // namespace

TEST(ObstacleAvoidanceTest, TheSamplePatternStartsOutsideAndTurnsOddRings)
{
    Vector2f pattern[kMaxAvoidancePattern];
    ASSERT_EQ(BuildAvoidancePattern(pattern, 3, 7, 0.0f), 22);
    EXPECT_EQ(pattern[0], Vector2f(0, 0));
    const float step = 2.0f * float(M_PI) / 7.0f;
    struct Entry
    {
        int index;
        float length;
        float angle;
    } entries[] = {{1, 1.0f, 0.0f},
                   {2, 1.0f, step},
                   {8, 2.0f / 3.0f, 0.5f * step},
                   {9, 2.0f / 3.0f, 1.5f * step},
                   {15, 1.0f / 3.0f, 0.0f},
                   {21, 1.0f / 3.0f, 6.0f * step}};
    for (const Entry& e : entries)
    {
        EXPECT_NEAR(pattern[e.index].x, e.length * std::cos(e.angle), 1e-5f) << e.index;
        EXPECT_NEAR(pattern[e.index].y, e.length * std::sin(e.angle), 1e-5f) << e.index;
    }
    // Counts are clamped to 1..3 rings and 1..7 divisions.
    EXPECT_EQ(BuildAvoidancePattern(pattern, 0, 9, 0.0f), 8);
    EXPECT_EQ(BuildAvoidancePattern(pattern, 5, 0, 0.0f), 4);
    // The pattern follows the desired direction.
    BuildAvoidancePattern(pattern, 1, 4, 0.5f * float(M_PI));
    EXPECT_NEAR(pattern[1].x, 0.0f, 1e-6f);
    EXPECT_NEAR(pattern[1].y, 1.0f, 1e-6f);
}

TEST(ObstacleAvoidanceTest, TimesOfImpact)
{
    struct Case
    {
        const char* name;
        void (*build)(AvoidanceScene&);
        Vector2f v;
        Vector2f vc;
        float expected;
    } cases[] = {
        {"circle ahead",
         [](AvoidanceScene& s) {
             AddAvoidanceCircle(s, {5, 0, 0}, {0, 0, 0}, 0.5f, 1.0f);
         },
         {1, 0},
         {0, 0},
         4.0f},
        {"circle coming closer",
         [](AvoidanceScene& s) {
             AddAvoidanceCircle(s, {5, 0, 0}, {-1, 0, 0}, 0.5f, 1.0f);
         },
         {1, 0},
         {0, 0},
         2.0f},
        // Weight 0.5: the other is taken to move halfway between its velocity and ours.
        {"circle sharing the way",
         [](AvoidanceScene& s) {
             AddAvoidanceCircle(s, {5, 0, 0}, {-1, 0, 0}, 0.5f, 0.5f);
         },
         {1, 0},
         {1, 0},
         4.0f},
        {"circle overlapping",
         [](AvoidanceScene& s) {
             AddAvoidanceCircle(s, {0.5f, 0, 0}, {0, 0, 0}, 0.5f, 1.0f);
         },
         {1, 0},
         {0, 0},
         2.0f / 3.0f},
        {"circle moving along",
         [](AvoidanceScene& s) {
             AddAvoidanceCircle(s, {5, 0, 0}, {1, 0, 0}, 0.5f, 1.0f);
         },
         {1, 0},
         {0, 0},
         10.0f},
        {"circle missed",
         [](AvoidanceScene& s) {
             AddAvoidanceCircle(s, {5, 0, 3}, {0, 0, 0}, 0.5f, 1.0f);
         },
         {1, 0},
         {0, 0},
         10.0f},
        // Walls count twice as far.
        {"wall ahead",
         [](AvoidanceScene& s) {
             AddAvoidanceWall(s, {2, 0, 1}, {2, 0, -1});
         },
         {1, 0},
         {0, 0},
         4.0f},
        {"wall parallel",
         [](AvoidanceScene& s) {
             AddAvoidanceWall(s, {2, 0, 1}, {2, 0, -1});
         },
         {0, 1},
         {0, 0},
         10.0f},
        {"wall beside its end",
         [](AvoidanceScene& s) {
             AddAvoidanceWall(s, {2, 0, 1}, {2, 0, 0.5f});
         },
         {1, 0},
         {0, 0},
         10.0f},
    };
    for (const Case& c : cases)
    {
        AvoidanceSceneFixture f;
        c.build(f.scene);
        f.Prepare();
        EXPECT_NEAR(AvoidanceTimeOfImpact(f.scene, c.v, c.vc), c.expected, 1e-5f) << c.name;
    }
}

TEST(ObstacleAvoidanceTest, EdgeHitsNearTheMiddleCountAsCloser)
{
    struct Case
    {
        const char* name;
        Vector2f p, q;
        float expected;
    } cases[] = {
        {"across the middle", {3, -1}, {3, 1}, 1.25f}, // 2.5 halved
        {"at an end", {3, 0}, {3, 2}, 2.5f},
        {"a point", {3, 0}, {3, 0}, 2.5f}, // a circle of the edge radius
        {"behind", {-3, -1}, {-3, 1}, 10.0f},
    };
    for (const Case& c : cases)
    {
        AvoidanceSceneFixture f;
        AvoidanceScene::Edge& edge = f.scene.edges[0];
        edge.p = c.p;
        edge.q = c.q;
        edge.velocity = Vector2f(0, 0);
        edge.radius = 0.5f;
        edge.weight = 1.0f;
        f.scene.edgeCount = 1;
        f.Prepare();
        EXPECT_NEAR(AvoidanceTimeOfImpact(f.scene, Vector2f(1, 0), Vector2f(0, 0)), c.expected, 1e-5f)
            << c.name;
    }
}

TEST(ObstacleAvoidanceTest, WallsBehindAreLeftOutAndTouchingWallsStandOff)
{
    AvoidanceSceneFixture f;
    AddAvoidanceWall(f.scene, {1, 0, -1}, {1, 0, 1}); // the agent on its right: behind
    EXPECT_EQ(f.scene.wallCount, 0);
    AddAvoidanceWall(f.scene, {1, 0, 1}, {1, 0, -1});
    ASSERT_EQ(f.scene.wallCount, 1);
    EXPECT_EQ(f.scene.walls[0].timeScale, 0.5f);
    // Closer than 0.05, either way round: moved to 0.025 from the agent, along the wall's normal.
    AddAvoidanceWall(f.scene, {0.02f, 0, 1}, {0.02f, 0, -1});
    AddAvoidanceWall(f.scene, {0.02f, 0, -1}, {0.02f, 0, 1});
    ASSERT_EQ(f.scene.wallCount, 3);
    EXPECT_NEAR(f.scene.walls[1].p.x, 0.025f, 1e-6f);
    EXPECT_NEAR(f.scene.walls[1].q.x, 0.025f, 1e-6f);
    EXPECT_NEAR(f.scene.walls[2].p.x, -0.025f, 1e-6f);
    EXPECT_FLOAT_EQ(f.scene.walls[2].p.y, -1.0f);
}

TEST(ObstacleAvoidanceTest, ShapesBecomeCirclesAndEdgesOfTheAgentsBand)
{
    struct Case
    {
        const char* name;
        void (*build)(AvoidanceScene&);
        int circles;
        int edges;
    } cases[] = {
        // The unit cube at x = 3 shows the agent one side: that edge and its two corners.
        {"box",
         [](AvoidanceScene& s) {
             AddAvoidanceBox(s, {3, 0, 0}, {0.5f, 0.5f, 0.5f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
         },
         2, 1},
        // Seen from a corner's side: two edges and three corners.
        {"box off its corner",
         [](AvoidanceScene& s) {
             AddAvoidanceBox(s, {3, 0, 3}, {0.5f, 0.5f, 0.5f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
         },
         3, 2},
        {"box above the agent",
         [](AvoidanceScene& s) {
             AddAvoidanceBox(s, {3, 5, 0}, {0.5f, 0.5f, 0.5f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
         },
         0, 0},
        // Its inner segment within the band: a flat capsule of no length, its two ends and the edge.
        {"upright capsule",
         [](AvoidanceScene& s) {
             AddAvoidanceCapsule(s, {3, 1, 0}, {0.5f, 1, 0.5f}, {0, 1, 0}, {0, 0, 0});
         },
         2, 1},
        // Only its top cap reaches into the band: one circle.
        {"sunken capsule",
         [](AvoidanceScene& s) {
             AddAvoidanceCapsule(s, {3, -0.7f, 0}, {0.5f, 1, 0.5f}, {0, 1, 0}, {0, 0, 0});
         },
         1, 0},
        {"lying capsule",
         [](AvoidanceScene& s) {
             AddAvoidanceCapsule(s, {3, 0.5f, 0}, {0.5f, 2, 0.5f}, {0, 0, 1}, {0, 0, 0});
         },
         2, 1},
    };
    for (const Case& c : cases)
    {
        AvoidanceSceneFixture f;
        c.build(f.scene);
        EXPECT_EQ(f.scene.circleCount, c.circles) << c.name;
        EXPECT_EQ(f.scene.edgeCount, c.edges) << c.name;
    }
    // Circles carry the agent's own radius.
    AvoidanceSceneFixture f;
    AddAvoidanceCapsule(f.scene, {3, 1, 0}, {0.5f, 1, 0.5f}, {0, 1, 0}, {1, 0, 0});
    EXPECT_FLOAT_EQ(f.scene.circles[0].radius, 1.0f);
    EXPECT_EQ(f.scene.circles[0].velocity, Vector2f(1, 0));
}

TEST(ObstacleAvoidanceTest, SceneRoomDropsAdditionsBeyondItsSize)
{
    AvoidanceSceneFixture f;
    for (int i = 0; i < AvoidanceScene::kMaxItems + 10; ++i)
        AddAvoidanceCircle(f.scene, {float(i), 0, 5}, {0, 0, 0}, 0.5f, 1.0f);
    EXPECT_EQ(f.scene.circleCount, AvoidanceScene::kMaxItems);
}

TEST(ObstacleAvoidanceTest, SamplingPicksAWayAroundAndFollowsTheParameters)
{
    const Vector3f desired(2, 0, 0);
    {
        // Nothing to avoid: the desired velocity as it is, nothing scored.
        AvoidanceSceneFixture f;
        Vector3f out;
        EXPECT_EQ(SampleAvoidanceVelocity(f.scene, out, desired, desired, AvoidanceParams(), 2.0f, 2.0f), 0);
        EXPECT_EQ(out, desired);
    }
    {
        // Depth 0: the biased centre, 0.7 x desired plus a small turn to the right, even with room.
        AvoidanceSceneFixture f;
        AddAvoidanceCircle(f.scene, {0, 0, 50}, {0, 0, 0}, 0.5f, 1.0f);
        AvoidanceParams params;
        params.adaptiveDepth = 0;
        Vector3f out;
        EXPECT_EQ(SampleAvoidanceVelocity(f.scene, out, desired, desired, params, 2.0f, 2.0f), 0);
        EXPECT_NEAR(out.x, 1.4f, 1e-6f);
        EXPECT_NEAR(out.z, -0.08f, 1e-6f);
    }
    {
        // A standing agent straight ahead: the defaults score three levels of up to 22 and turn away,
        // never faster than desired.
        AvoidanceSceneFixture f;
        AddAvoidanceCircle(f.scene, {2, 0, 0}, {0, 0, 0}, 0.5f, 1.0f);
        Vector3f out;
        const int scored =
            SampleAvoidanceVelocity(f.scene, out, desired, desired, AvoidanceParams(), 2.0f, 2.0f);
        EXPECT_GT(scored, 44);
        EXPECT_LE(scored, 66);
        EXPECT_GT(std::fabs(out.z), 0.3f);
        EXPECT_LE(Magnitude(out), 2.0f + 0.001f);
        // A desired speed of 0 stands still.
        EXPECT_EQ(
            SampleAvoidanceVelocity(f.scene, out, desired, Vector3f(0, 0, 0), AvoidanceParams(), 0.0f, 2.0f),
            0);
        EXPECT_EQ(out, Vector3f(0, 0, 0));
    }
    {
        // The result comes back in world space from a turned surface frame.
        AvoidanceScene scene;
        const float half = std::sqrt(0.5f);
        BeginAvoidanceScene(scene, Vector3f(10, 0, 0), Quaternionf(0, half, 0, half), 0.5f, 2.0f);
        AddAvoidanceCircle(scene, {10, 0, 50}, {0, 0, 0}, 0.5f, 1.0f);
        AvoidanceParams params;
        params.adaptiveDepth = 0;
        Vector3f out;
        SampleAvoidanceVelocity(scene, out, desired, desired, params, 2.0f, 2.0f);
        EXPECT_NEAR(out.x, 1.4f, 1e-5f);
        EXPECT_NEAR(out.y, 0.0f, 1e-5f);
        EXPECT_NEAR(out.z, -0.08f, 1e-5f);
    }
}
