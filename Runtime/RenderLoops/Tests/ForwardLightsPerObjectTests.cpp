/*
 * Runs the job that gives every render node its list of forward lights and checks the lists it
 * writes. The fixture fills a node queue and a light list, Run schedules the work and waits for
 * it, and ListOf copies one node's slice out of the shared result. A light is named by its
 * position in the light list, where directional lights come first, then visible points, then
 * fading ones, so the expected indices follow from the order given to SetLights. Nodes and lights
 * must be in place before Run.
 */
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/RenderLoops/Lighting/CulledLight.h"
#include "Runtime/RenderLoops/Lighting/ForwardLightsPerObject.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// Each node's forward light list: which nodes get one, the light groups' tests, the importance order and
// the job split.
namespace
{
class ForwardLightsPerObjectTest : public testing::Test
{
protected:
    // The job queue is made once for the whole suite, since every test schedules jobs on it.
    static void SetUpTestSuite() { CreateJobSystemQueue(); }
    static void TearDownTestSuite() { DestroyJobSystemQueue(); }

    // The reference points at the queue's last element. The tests finish setting a node up through
    // it before adding the next, so none relies on it once the array has grown.
    RenderNode& AddNode(const Vector3f& centre, float halfSize = 0.5f)
    {
        RenderNode node;
        node.worldMatrix.SetTranslate(centre);
        node.worldBounds = AABB(centre, Vector3f(halfSize, halfSize, halfSize));
        node.localBounds = AABB(Vector3f(0, 0, 0), Vector3f(halfSize, halfSize, halfSize));
        m_Queue.nodes.push_back(node);
        return m_Queue.nodes.back();
    }
    static CulledLight Directional(float importance, int32_t shadowType = 0)
    {
        CulledLight light;
        light.type = CulledLight::kDirectional;
        light.importance = importance;
        light.shadowType = shadowType;
        return light;
    }
    static CulledLight Point(const Vector3f& position, float range, float importance = 1.0f)
    {
        CulledLight light;
        light.type = CulledLight::kPoint;
        light.position = position;
        light.range = range;
        // The same position and range go into each form the light carries, so a sphere test and a
        // box test see the same reach.
        light.sphere = Vector4f(position.x, position.y, position.z, range);
        light.positionRange = Vector4f(position.x, position.y, position.z, range);
        light.bounds = AABB(position, Vector3f(range, range, range));
        light.importance = importance;
        return light;
    }
    // Directional, visible points, fading points.
    void SetLights(std::initializer_list<CulledLight> directional, std::initializer_list<CulledLight> points,
                   std::initializer_list<CulledLight> fadingPoints = {})
    {
        m_Lights.Clear();
        for (const CulledLight& light : directional)
            m_Lights.Append() = light;
        for (const CulledLight& light : points)
            m_Lights.Append() = light;
        for (const CulledLight& light : fadingPoints)
            m_Lights.Append() = light;
        // The three counts divide the one array into groups and must match the order of the loops
        // above: with 2, 2 and 1 lights the fading group starts at index 4.
        m_Lights.directionalCount = directional.size();
        m_Lights.pointCount = points.size();
        m_Lights.fadingPointCount = fadingPoints.size();
    }
    std::vector<LightImportance> ListOf(uint32_t node) const
    {
        uint32_t count = 0;
        const LightImportance* lights = m_Out.NodeLights(node, count);
        return std::vector<LightImportance>(lights, lights + count);
    }
    void Run(int32_t path = Camera::kRenderingPathForward)
    {
        ScheduleForwardLightsPerObject(path, m_Queue, m_Lights, m_Out);
        // Jobs write the lists, so they may be read only after this fence.
        WaitForJobFence(m_Out.fence);
    }

    // Before the queue: the queue's destruction releases its nodes' materials.
    RenderNodeMaterial m_Materials[2] = {{nullptr, 3000}, {nullptr, 2000}};
    RenderNodeQueue m_Queue;
    CulledLightList m_Lights;
    ForwardLightsPerObject m_Out;
};
} // namespace

// One directional light reaches all four nodes, so a list length of 0 or 1 tells whether the node
// got a list at all. On the deferred path only the node with blended probes and the one in queue
// 3000 get one; the plain node and the one in queue 2000 stay empty.
TEST_F(ForwardLightsPerObjectTest, ForwardNodesAllGetListsAndDeferredOnlyThoseDrawnForward)
{
    AddNode(Vector3f(0, 0, 0));
    AddNode(Vector3f(0, 0, 0)).rendererFlags = 1u << 16; // blended light probes
    RenderNode& drawnLate = AddNode(Vector3f(0, 0, 0));
    drawnLate.materials = &m_Materials[0];
    drawnLate.materialCount = 1;
    RenderNode& drawnOpaque = AddNode(Vector3f(0, 0, 0));
    drawnOpaque.materials = &m_Materials[1];
    drawnOpaque.materialCount = 1;
    SetLights({Directional(1.0f)}, {});

    Run(Camera::kRenderingPathForward);
    for (uint32_t k = 0; k < 4; ++k)
        EXPECT_EQ(ListOf(k).size(), 1u) << k;

    ForwardLightsPerObject deferred;
    ScheduleForwardLightsPerObject(Camera::kRenderingPathDeferred, m_Queue, m_Lights, deferred);
    WaitForJobFence(deferred.fence);
    const size_t expected[] = {0, 1, 1, 0};
    for (uint32_t k = 0; k < 4; ++k)
    {
        uint32_t count = 0;
        deferred.NodeLights(k, count);
        EXPECT_EQ(count, expected[k]) << k;
    }
}

TEST_F(ForwardLightsPerObjectTest, ImportanceOrdersTheListAndOffScreenLightsMarkIt)
{
    AddNode(Vector3f(0, 0, 0));
    AddNode(Vector3f(20, 0, 0));
    CulledLight important = Point(Vector3f(0, 2, 0), 5.0f);
    important.renderMode = 1;
    CulledLight shadowed = Directional(0.5f, 2);
    // Indices: 0 and 1 are the directional lights, the second with shadows, 2 and 3 the equal
    // points, 4 the fading point near the second node.
    SetLights({Directional(0.5f), shadowed}, {Point(Vector3f(0, 2, 0), 5.0f), important},
              {Point(Vector3f(20, 2, 0), 5.0f)});
    Run();

    const std::vector<LightImportance> near = ListOf(0);
    ASSERT_EQ(near.size(), 4u);
    EXPECT_EQ(near[0].lightIndex, 3);
    // The two equal point lights differ by the important one's bonus.
    EXPECT_FLOAT_EQ(near[0].importance - near[3].importance, 1000.0f);
    EXPECT_EQ(near[1].lightIndex, 1);
    // Both directional lights have importance 0.5, so the factor of 16 comes from the shadows
    // alone.
    EXPECT_FLOAT_EQ(near[1].importance, 16.0f * near[2].importance);
    EXPECT_EQ(near[2].lightIndex, 0);
    // 1 / (25 · 4 / 25 + 1) of the point light's luminance 1.
    EXPECT_EQ(near[3].lightIndex, 2);
    // The 4 is the squared distance to the node's centre, two units below the light; the nearest
    // point of the box would give 1.5 squared, 2.25. So 1 / (4 + 1) = 0.2.
    EXPECT_FLOAT_EQ(near[3].importance, 0.2f);
    EXPECT_FALSE(m_Out.NodeHasOffScreenLight(0));

    const std::vector<LightImportance> far = ListOf(1);
    ASSERT_EQ(far.size(), 3u);
    EXPECT_EQ(far[2].lightIndex, 4);
    // Light 4 belongs to the fading group, and having it in the list is what sets the mark; node
    // 0, out of its reach, stays unmarked.
    EXPECT_TRUE(m_Out.NodeHasOffScreenLight(1));
    // Offsets run on from node to node: 4 lights for the first and 3 for the second end at 7.
    EXPECT_EQ(m_Out.offsets[2], 7u);
}

TEST_F(ForwardLightsPerObjectTest, LightmappedNodesSkipBakedLightsAndGrazingSpheresMiss)
{
    AddNode(Vector3f(0, 0, 0)).lightmapIndex = 3;
    // The box corner (0.5, 0.5, 0.5) lies exactly one range away from the light.
    AddNode(Vector3f(0, 0, 0));
    CulledLight mixed = Directional(1.0f);
    mixed.bakeCategory = 1;
    CulledLight baked = Directional(1.0f);
    baked.bakeCategory = 2;
    CulledLight realtime = Directional(1.0f);
    const Vector3f corner(0.5f, 0.5f, 0.5f);
    const Vector3f away = corner + Vector3f(2, 2, 2);
    CulledLight masked = Directional(1.0f);
    masked.cullingMask = ~1u;
    // The point light's distance to the corner and its range are both the length of (2, 2, 2),
    // about 3.46, and touching does not count as reaching. The masked light lacks bit 0 and is
    // expected in neither list.
    SetLights({mixed, baked, realtime, masked}, {Point(away, Magnitude(away - corner))});
    Run();
    const std::vector<LightImportance> lightmapped = ListOf(0);
    ASSERT_EQ(lightmapped.size(), 1u);
    EXPECT_EQ(lightmapped[0].lightIndex, 2);
    // Without a lightmap the mixed, baked and realtime lights all count, which makes three.
    EXPECT_EQ(ListOf(1).size(), 3u);
}

TEST_F(ForwardLightsPerObjectTest, WorkIsSplitByLightNodePairsAndCombinedInNodeOrder)
{
    JobRange ranges[kMaxParallelForRanges];
    ASSERT_EQ(PrepareForwardLightRanges(ranges, 3, 1000, 3), 7u);
    // 1000 = 7 · 142 + 6, so the first six ranges take one node more than the last.
    for (unsigned r = 0; r < 7; ++r)
        EXPECT_EQ(ranges[r].count, r < 6 ? 143u : 142u) << r;
    EXPECT_EQ(PrepareForwardLightRanges(ranges, 1, 10, 3), 1u);

    // A row of nodes under three point lights along it: each node's list is what a plain loop finds.
    for (int k = 0; k < 1000; ++k)
        AddNode(Vector3f(float(k), 0, 0));
    // The lights reach nodes 70 to 130, 450 to 550 and 820 to 980. The spans do not overlap, so a
    // list has one light or none, and a range written to the wrong place shows up as a wrong list.
    SetLights({}, {Point(Vector3f(100, 1, 0), 30.0f), Point(Vector3f(500, 1, 0), 50.0f)},
              {Point(Vector3f(900, 1, 0), 80.0f)});
    Run();
    // One offset per node and a final one that closes the last list.
    ASSERT_EQ(m_Out.offsets.size(), 1001u);
    for (uint32_t k = 0; k < 1000; ++k)
    {
        std::vector<int32_t> expected;
        for (int32_t i = 0; i < 3; ++i)
        {
            const CulledLight& light = m_Lights.entries[size_t(i)];
            if (SqrDistancePointAABB(light.position, m_Queue.nodes[k].worldBounds) < light.range * light.range)
                expected.push_back(i);
        }
        std::vector<int32_t> found;
        for (const LightImportance& entry : ListOf(k))
            found.push_back(entry.lightIndex);
        // Lists come in order of importance, while the plain loop collects by index.
        std::sort(found.begin(), found.end());
        ASSERT_EQ(found, expected) << k;
        // Index 2 is the fading light and the highest index, so it can only be the last one
        // expected.
        EXPECT_EQ(m_Out.NodeHasOffScreenLight(k), !expected.empty() && expected.back() == 2) << k;
    }
}
