/*
 * Runs the shadow projection job on headers filled by hand and checks the caster runs, material
 * entries, bounds and splits it writes back. SetUp describes one light and one camera; each case
 * makes a header from them, adds caster nodes to its queue, runs the job, reads the results and
 * releases the header. The results live in the header, so they must be read before that release.
 */
#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"
#include "Runtime/RenderLoops/Shadows/ShadowMapJobHeader.h"
#include "Runtime/RenderLoops/Shadows/ShadowProjectionJob.h"
#include "Runtime/RenderLoops/Shadows/ShadowRequests.h"
#include "Runtime/RenderLoops/Tests/ForwardLoopTestScene.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>

// The projection job's first step: which caster nodes and materials are drawn into the map, and which
// casters bound it.
namespace
{
class ShadowCasterGathering : public ForwardLoopTestScene
{
protected:
    void SetUp() override
    {
        ForwardLoopTestScene::SetUp();
        using namespace shaderlabtest;
        // The two materials differ only in the ShadowCaster pass, so a node drawn with one and
        // skipped with the other shows that the pass decides.
        caster = MakeMaterial(MakeShader({MakeSubShader({LightModePass("ForwardBase"), LightModePass("ShadowCaster")})}));
        plain = MakeMaterial(MakeShader({MakeSubShader({LightModePass("ForwardBase")})}));
        light = SharedLightData::Create(kMemTempJobAlloc);
        light->m_Type = kLightDirectional;
        // Shining straight down the view.
        light->m_LocalToWorld.SetBasisColumnsAndPosition(Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, -1, 0),
                                                         Vector3f(0, 0, -1));
        // The axes above are a half turn about x, so the matrix has an inverse. Both directions
        // are stored and must change together.
        InvertMatrix4x4Full(light->m_LocalToWorld, light->m_WorldToLocal);
        // A camera at the origin looking down -z: near 1, far 50, shadows to 40.
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 1.0f, 50.0f);
        // The camera sits at the origin unrotated, so its view matrix is the identity and the
        // projection alone takes world space to clip space.
        input.worldToClip = projection;
        input.shadowWorldToClip = projection;
        InvertMatrix4x4Full(projection, input.clipToWorld);
        FrustumPlanesFromMatrix(projection, input.cameraPlanes);
        FrustumPlanesFromMatrix(projection, input.shadowDistancePlanes);
        // Plane 5 is the far plane, facing back towards the camera, so its w is the distance it
        // lies at. With 40, a point at z = -35 gives 5 and is inside, while z = -45 gives -5 and
        // is outside.
        input.shadowDistancePlanes[5].w = 40.0f;
        input.cameraToWorld.SetIdentity();
        input.viewDirection = Vector3f(0, 0, -1);
        input.nearClip = input.projectionNear = 1.0f;
        input.farClip = input.projectionFar = 50.0f;
        input.shadowDistance = 40.0f;
        input.fieldOfView = 60.0f;
        input.aspect = 1.0f;
    }
    void TearDown() override
    {
        light->Release();
        ForwardLoopTestScene::TearDown();
    }
    // The header is built in place in temporary job memory, so it goes back through
    // ReleaseShadowMapJob and not through delete.
    ShadowMapJobHeader* MakeHeader()
    {
        const float big = 100.0f;
        ShadowMapJobHeader* header = new (AllocateWithLabel(sizeof(ShadowMapJobHeader), 16, kMemTempJobAlloc))
            ShadowMapJobHeader(*light, MinMaxAABB(Vector3f(-big, -big, -big), Vector3f(big, big, big)), input);
        header->width = header->height = 512;
        return header;
    }
    static void AddCasterNode(ShadowMapJobHeader& header, const Vector3f& centre,
                              std::initializer_list<SharedMaterialData*> materials)
    {
        RenderNodeQueue& queue = header.casterQueue;
        RenderNode& node = *queue.nodes.emplace_back();
        // The second vector is the half size: a centre of (0, 0, -5) spans z from -5.5 to -4.5.
        node.worldBounds = AABB(centre, Vector3f(0.5f, 0.5f, 0.5f));
        node.materialCount = int32_t(materials.size());
        node.materials =
            static_cast<RenderNodeMaterial*>(queue.payload.Allocate(sizeof(RenderNodeMaterial) * materials.size()));
        int slot = 0;
        for (SharedMaterialData* material : materials)
        {
            // Each slot takes a reference of its own, so {caster, plain, caster} adds two to
            // caster and one to plain.
            material->AddRef();
            node.materials[slot++] = RenderNodeMaterial{material, -1};
        }
        queue.rendererNodeCount = uint32_t(queue.nodes.size());
    }

    SharedMaterialData* caster = nullptr;
    SharedMaterialData* plain = nullptr;
    SharedLightData* light = nullptr;
    ShadowCullInput input;
};
} // namespace

TEST_F(ShadowCasterGathering, MaterialsWithACasterPassAreDrawnAndCastersInViewBoundTheMap)
{
    ShadowMapJobHeader* header = MakeHeader();
    AddCasterNode(*header, Vector3f(0, 0, -5), {caster});
    AddCasterNode(*header, Vector3f(1, 0, -5), {plain});
    // Outside the view: drawn, but it does not bound the map while another caster is in view.
    AddCasterNode(*header, Vector3f(100, 0, -5), {caster});
    AddCasterNode(*header, Vector3f(0, 2, -10), {caster, plain, caster});
    RunShadowProjectionJob(*header);
    ASSERT_EQ(header->casterRuns.size(), 3u);
    EXPECT_EQ(header->casterEntries.size(), 4u);
    // Node 1 has no caster pass and gets no run. An end is the running total of entries, so a run
    // starts where the previous one ended: node 3 has entries 2 and 3.
    const int32_t nodes[3] = {0, 2, 3};
    const uint64_t ends[3] = {1, 2, 4};
    for (int i = 0; i < 3; ++i)
    {
        const ShadowCasterRun& run = header->casterRuns[size_t(i)];
        EXPECT_EQ(run.nodeIndex, nodes[i]) << i;
        EXPECT_EQ(run.endEntry, ends[i]) << i;
        // A run points at the bounds inside the queue's node, so the nodes must stay where they
        // are while runs are in use.
        EXPECT_EQ(run.bounds, &header->casterQueue.nodes[size_t(nodes[i])].worldBounds) << i;
    }
    // The third node's slots 0 and 2.
    EXPECT_EQ(header->casterEntries[2].subMeshIndex, 0);
    EXPECT_EQ(header->casterEntries[3].subMeshIndex, 2);
    EXPECT_EQ(header->casterEntries[3].material, caster);
    // The union of nodes 0 and 3 alone: y reaches 2 + 0.5 and z runs from -10 - 0.5 to -5 + 0.5.
    // Had node 2 counted, the maximum x would be 100.5.
    EXPECT_EQ(header->casterBoundsMin, Vector3f(-0.5f, -0.5f, -10.5f));
    EXPECT_EQ(header->casterBoundsMax, Vector3f(0.5f, 2.5f, -4.5f));
    EXPECT_TRUE(header->splits[0].enabled);
    ReleaseShadowMapJob(header);

    // With every caster outside, all of them bound it.
    header = MakeHeader();
    AddCasterNode(*header, Vector3f(100, 0, -5), {caster});
    AddCasterNode(*header, Vector3f(-100, 0, -5), {caster});
    RunShadowProjectionJob(*header);
    ASSERT_EQ(header->casterRuns.size(), 2u);
    EXPECT_EQ(header->casterBoundsMin, Vector3f(-100.5f, -0.5f, -5.5f));
    EXPECT_EQ(header->casterBoundsMax, Vector3f(100.5f, 0.5f, -4.5f));
    ReleaseShadowMapJob(header);
}

TEST_F(ShadowCasterGathering, WithoutACasterPassNothingIsDrawnAndTheMatricesStayEmpty)
{
    ShadowMapJobHeader* header = MakeHeader();
    // In plain view, so only the missing pass can keep this node out.
    AddCasterNode(*header, Vector3f(0, 0, -5), {plain});
    RunShadowProjectionJob(*header);
    EXPECT_TRUE(header->casterRuns.empty());
    EXPECT_TRUE(header->casterEntries.empty());
    EXPECT_FALSE(header->splits[0].enabled);
    ReleaseShadowMapJob(header);
}

TEST_F(ShadowCasterGathering, StableFitCascadesGetSpheresAndCastersReachOnlyTheSplitsTheyShadow)
{
    ShadowMapJobHeader* header = MakeHeader();
    header->projectionMode = 1;
    // The stable camera matches the one in input, so the cascades cover the same view the casters
    // are placed in.
    header->stableProjection.SetPerspective(60.0f, 1.0f, 1.0f, 50.0f);
    header->stableCameraToWorld.SetIdentity();
    ShadowQualityValues quality;
    quality.shadowCascades = 4;
    quality.useCascadedShadowMaps = true;
    header->lightType = kLightDirectional;
    // Reads the light type and cascade settings, so it comes after them and before the job, which
    // needs the split distances.
    ComputeShadowSplitDistances(*header, quality);
    // Near the camera, and far down the view.
    AddCasterNode(*header, Vector3f(0, 0, -2), {caster});
    // Still short of the shadow distance of 40, so the last cascade has to take it.
    AddCasterNode(*header, Vector3f(0, 0, -35), {caster});
    RunShadowProjectionJob(*header);
    ASSERT_EQ(header->splitCount, 4);
    for (int s = 0; s < 4; ++s)
    {
        const ShadowSplitData& split = header->splits[s];
        ASSERT_TRUE(split.enabled) << s;
        EXPECT_GT(split.sphereRadius, 0.0f) << s;
        // The w of a split sphere is its radius squared, so a radius of 3 is stored as 9 and can
        // be compared with a squared distance.
        EXPECT_FLOAT_EQ(header->splitSpheres[s].w, split.sphereRadius * split.sphereRadius) << s;
        if (s > 0)
            EXPECT_GT(split.sphereRadius, header->splits[s - 1].sphereRadius) << s;
    }
    ASSERT_EQ(header->casterRuns.size(), 2u);
    // The near caster lies inside the first cascade's sphere; the far one is beyond the first cascades.
    EXPECT_NE(header->casterRuns[0].splitMask & 1u, 0u);
    // Bit s of the mask stands for split s: 1 is the first cascade and 8, or 1 << 3, the fourth.
    // The middle two are left unchecked for both casters.
    EXPECT_EQ(header->casterRuns[1].splitMask & 1u, 0u);
    EXPECT_NE(header->casterRuns[1].splitMask & 8u, 0u);
    ReleaseShadowMapJob(header);
}
