/*
 * The tests follow a light from the cull results to the views of its shadow map: whether a map is
 * made, how large it is, how the shadow distance is divided into cascades, and which matrices and
 * caster masks come out. The ShadowMapRequest tests set quality values and device capabilities,
 * then call the size and split functions or start a whole map job from a cull. The
 * ShadowProjection tests build a header by hand, give it caster boxes and call ComputeShadowViews
 * directly. A header holds a reference to its light and is itself reference counted, so it is
 * released before the light.
 */
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/RenderLoops/Culling/CameraCulling.h"
#include "Runtime/RenderLoops/Shadows/ShadowMapJobHeader.h"
#include "Runtime/RenderLoops/Shadows/ShadowProjectionJob.h"
#include "Runtime/RenderLoops/Shadows/ShadowRequests.h"
#include "Runtime/RenderLoops/Tests/ShadowTestScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <new>

// Whether a light gets a shadow map, its size, format and cascades, and the projection job's views.
namespace
{
// The caller owns one reference and has to release it. Both matrices start as identity; a test
// that moves the light must also recompute m_WorldToLocal, as the two are set separately.
SharedLightData* MakeLightData(int32_t type)
{
    SharedLightData* light = SharedLightData::Create(kMemTempJobAlloc);
    light->m_Type = type;
    light->m_LocalToWorld.SetIdentity();
    light->m_WorldToLocal.SetIdentity();
    return light;
}

// A header is shared by reference count and may still have a job working on it, so the smart
// pointer gives up its reference through ReleaseShadowMapJob and does not delete the object.
struct HeaderDeleter
{
    void operator()(ShadowMapJobHeader* header) const { ReleaseShadowMapJob(header); }
};
} // namespace

TEST_F(ShadowMapRequest, TheMapSizeFollowsTheLightTheScreenAndTheDeviceLimits)
{
    ShadowCullInput input;
    input.pixelWidth = 1000;
    input.pixelHeight = 500;
    struct Case
    {
        const char* name;
        int32_t type;
        Vector2f extent;
        int32_t shift;
        int32_t custom;
        float videoMemory;
        int32_t maxTarget;
        int32_t expected;
    };
    // The results are powers of two, and each step of the shift halves them: the spot's 500 x 2 =
    // 1000 becomes 1024, and three steps down leave 128. The tiny spot comes to 0.001 x 1000 x 2 =
    // 2 texels and is raised to 16. The largest int32 as a custom size has to end at 2048 and must
    // not overflow while it is rounded up.
    const Case cases[] = {
        // 1000 x 3.8 = 3800, rounded up.
        {"directional", 1, Vector2f(1, 1), 0, 0, 1024, 8192, 4096},
        {"directional one step down", 1, Vector2f(1, 1), 1, 0, 1024, 8192, 2048},
        {"directional, little memory", 1, Vector2f(1, 1), 0, 0, 256, 8192, 2048},
        {"directional, small targets", 1, Vector2f(1, 1), 0, 0, 1024, 1024, 1024},
        // The larger of 0.5 x 1000 and 0.25 x 500, doubled.
        {"spot", 0, Vector2f(0.5f, 0.25f), 0, 0, 1024, 8192, 1024},
        {"spot, lowest level", 0, Vector2f(0.5f, 0.25f), 3, 0, 1024, 8192, 128},
        {"spot, tiny on screen", 0, Vector2f(0.001f, 0.001f), 0, 0, 1024, 8192, 16},
        // A custom resolution ignores the level.
        {"spot, custom", 0, Vector2f(0.01f, 0.01f), 3, 1000, 1024, 8192, 1024},
        {"spot, huge custom", 0, Vector2f(1, 1), 0, std::numeric_limits<int32_t>::max(), 1024, 8192, 2048},
        {"point", 2, Vector2f(1, 1), 0, 0, 256, 8192, 512},
        {"area", 3, Vector2f(1, 1), 0, 0, 1024, 8192, 128},
    };
    GraphicsCaps& caps = GetGraphicsCaps();
    for (const Case& c : cases)
    {
        caps.videoMemoryEstimateMB = c.videoMemory;
        caps.maxRenderTargetSize = c.maxTarget;
        EXPECT_EQ(ChooseShadowMapSize(input, c.type, c.extent, c.shift, c.custom), c.expected) << c.name;
    }
}

TEST_F(ShadowMapRequest, SplitsFollowTheQualityLevelAndGrowPastTheLastCascade)
{
    SharedLightData* light = MakeLightData(kLightDirectional);
    ShadowCullInput input;
    input.nearClip = 1.0f;
    input.shadowDistance = 31.0f;
    struct Case
    {
        const char* name;
        int32_t type;
        bool orthographic;
        int32_t cascades;
        bool useCascades;
        int32_t expectedCount;
        float innerFraction;
    };
    // The inner fraction places the first split in the range of 30 between near 1 and distance 31:
    // 1 / 15 gives 1 + 2 = 3, and 0.25 gives 8.5. The 1 / 15 is the default of the quality values,
    // as the test sets only the two-cascade split. The last three cases ask for four cascades but
    // get one, and their 0 is not used.
    const Case cases[] = {
        {"four cascades", 1, false, 4, true, 4, 1.0f / 15.0f},
        {"two cascades", 1, false, 2, true, 2, 0.25f},
        {"cascades off in the tier", 1, false, 4, false, 1, 0},
        {"orthographic camera", 1, true, 4, true, 1, 0},
        {"spot light", 0, false, 4, true, 1, 0},
    };
    for (const Case& c : cases)
    {
        input.orthographic = c.orthographic;
        ShadowMapJobHeader header(*light, MinMaxAABB(), input);
        // The light was created directional, yet the spot case needs no other one: the split count
        // follows the type written into the header.
        header.lightType = c.type;
        ShadowQualityValues quality;
        quality.shadowCascades = c.cascades;
        quality.useCascadedShadowMaps = c.useCascades;
        quality.shadowCascade2Split = 0.25f;
        ComputeShadowSplitDistances(header, quality);
        ASSERT_EQ(header.cascadeCount, c.expectedCount) << c.name;
        const int n = c.expectedCount;
        EXPECT_EQ(header.splitDistances[0], 1.0f) << c.name;
        EXPECT_EQ(header.splitDistances[n], 31.0f) << c.name;
        EXPECT_EQ(header.splitFractions[n], 1.0f) << c.name;
        if (n > 1)
        {
            EXPECT_FLOAT_EQ(header.splitFractions[1], c.innerFraction) << c.name;
            EXPECT_FLOAT_EQ(header.splitDistances[1], 1.0f + 30.0f * c.innerFraction) << c.name;
        }
        // Entries past the last cascade are filled too, each 1 % beyond the one before, so the
        // array keeps rising to its end. With one cascade the distances go on from 31 to 31.31 and
        // 31.6231.
        for (int i = n; i < kMaxShadowCascades; ++i)
        {
            EXPECT_FLOAT_EQ(header.splitDistances[i + 1], header.splitDistances[i] * 1.01f) << c.name << i;
            EXPECT_FLOAT_EQ(header.splitFractions[i + 1], header.splitFractions[i] * 1.01f) << c.name << i;
        }
    }
    light->Release();
}

TEST_F(ShadowMapRequest, ShadowsNeedTheQualityLevelsShadowsAndDistanceAndTheDevice)
{
    struct Case
    {
        int32_t shadows;
        float distance;
        bool deviceCasts;
        bool enabled;
    };
    // The first case meets all conditions and each of the others takes away exactly one: the
    // quality level's shadows, the distance or the device. The last one shows that quality
    // settings alone are not enough.
    const Case cases[] = {{1, 40, true, true}, {0, 40, true, false}, {1, 0, true, false}, {2, 40, false, false}};
    for (const Case& c : cases)
    {
        GetGraphicsCaps().hasShadowCasterDrawing = c.deviceCasts;
        ShadowQualityValues quality;
        quality.shadows = c.shadows;
        quality.shadowDistance = c.distance;
        EXPECT_EQ(AreShadowsEnabled(quality), c.enabled) << c.shadows << " " << c.distance << " " << c.deviceCasts;
        EXPECT_EQ(DeviceSupportsShadows(), c.deviceCasts);
    }
}

TEST_F(ShadowMapRequest, ALightWithCastersGetsAMapSizedByTheQualityLevel)
{
    AddRenderer(Vector3f(0, 0, 20));
    AddRenderer(Vector3f(3, 0, 10));
    s_CasterCullingLights = {{kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 1), 10, 1}};
    s_CasterCullingQuality.shadowCascades = 2;
    s_CasterCullingQuality.useCascadedShadowMaps = true;
    // The highest level: no step down.
    s_CasterCullingQuality.shadowResolution = 3;
    struct Case
    {
        bool nativeShadowMaps;
        bool reversedDepth;
        bool depthBuffer;
        int32_t format;
    };
    for (const Case& c : {Case{true, false, false, 3}, Case{false, true, true, 1}})
    {
        GetGraphicsCaps().hasNativeShadowMap = c.nativeShadowMaps;
        GetGraphicsCaps().usesReversedZBuffer = c.reversedDepth;
        s_CasterCullingQuality.shadowMapDepthBuffer = c.depthBuffer;
        CullResults results;
        Cull(*cameraComponent, results);
        std::unique_ptr<ShadowMapJobHeader, HeaderDeleter> header(
            StartShadowMapJob(results, Entry(results, 0), Receivers()));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->casterQueue.nodes.size(), 2u);
        // Two cascades side by side: 400 x 3.8 rounds up to 2048.
        EXPECT_EQ(header->width, 2048);
        // Two cascades share one row, so the map is half as high as it is wide and each cascade
        // gets a square tile of 1024.
        EXPECT_EQ(header->height, 1024);
        EXPECT_EQ(header->cascadeCount, 2);
        EXPECT_EQ(header->format, c.format);
        EXPECT_EQ(header->reversedDepth, c.reversedDepth);
        EXPECT_EQ(header->depthBufferSetting, c.depthBuffer ? 2 : 1);
        EXPECT_EQ(header->light, Entry(results, 0).light);
        EXPECT_GE(header->light->GetRefCount(), 2);
    }
}

TEST_F(ShadowMapRequest, EachRefusalGivesNoMapAndNoMessage)
{
    AddRenderer(Vector3f(0, 0, 20));
    // Each light has its own reason to be refused. The first lacks only receivers, the second has
    // shadows off, and the third stands at z = -30 with a range of 5 while the renderer is at z =
    // 20. The fourth is 2 units from the renderer, so only the device can turn it down.
    s_CasterCullingLights = {
        {kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, 0, 1), 10, 1},
        {kLightDirectional, Vector3f(0, 0, 0), Vector3f(1, 0, 0), 10, 0},
        // Its reach holds no renderer.
        {kLightPoint, Vector3f(0, 0, -30), Vector3f(0, 0, 1), 5, 1},
        {kLightPoint, Vector3f(0, 0, 18), Vector3f(0, 0, 1), 5, 1},
    };
    LogCapture log;
    CullResults results;
    Cull(*cameraComponent, results);
    ASSERT_EQ(results.activeLights.size(), 4u);
    const float inf = std::numeric_limits<float>::infinity();
    const AABB empty(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
    EXPECT_EQ(StartShadowMapJob(results, Entry(results, 0), empty), nullptr);
    // No record: the light casts no shadows.
    EXPECT_EQ(Entry(results, 1).shadowIndex, -1);
    EXPECT_EQ(StartShadowMapJob(results, Entry(results, 1), Receivers()), nullptr);
    EXPECT_EQ(StartShadowMapJob(results, Entry(results, 2), Receivers()), nullptr);

    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasCubeShadowMaps = false;
    EXPECT_EQ(StartShadowMapJob(results, Entry(results, 3), Receivers()), nullptr);
    caps.hasCubeShadowMaps = true;
    for (int format : {12, 14, 15})
        caps.supportsRenderTextureFormat[format] = 0;
    EXPECT_EQ(StartShadowMapJob(results, Entry(results, 3), Receivers()), nullptr);
    // The 8-bit kind needs format 0 only.
    caps.hasCubeShadowMaps8Bit = true;
    // The same light now gets its map with the three formats still off, which shows that its
    // refusals above came from the capabilities and not from the scene.
    std::unique_ptr<ShadowMapJobHeader, HeaderDeleter> cube(
        StartShadowMapJob(results, Entry(results, 3), Receivers()));
    ASSERT_NE(cube, nullptr);
    EXPECT_TRUE(cube->isCube);
    EXPECT_EQ(cube->format, 0);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(ShadowMapRequest, ReleasingAHeaderWaitsForItsProjectionJob)
{
    // A grid of 8 x 8 renderers gives the projection job some work, so that it may still be
    // running when the header is released. The repeated rounds give the two threads different
    // timings.
    for (int i = 0; i < 64; ++i)
        AddRenderer(Vector3f(float(i % 8) - 4.0f, float(i / 8) - 4.0f, 20));
    s_CasterCullingLights = {{kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 1), 10, 1}};
    CullResults results;
    Cull(*cameraComponent, results);
    // As a map render that fails to get its texture does: the header goes at once.
    for (int round = 0; round < 20; ++round)
    {
        ShadowMapJobHeader* header = StartShadowMapJob(results, Entry(results, 0), Receivers());
        ASSERT_NE(header, nullptr);
        // The loop's hold and the renderer's: the last of them goes while the job may still run.
        header->AddRef();
        ReleaseShadowMapJob(header);
        // This call drops the last reference. It must wait for the job before the memory goes,
        // because the job writes its views into the header. Nothing is compared here: freeing too
        // early would show as a crash or a memory error.
        ReleaseShadowMapJob(header);
    }
}

namespace
{
// A header for the projection's own steps: the scene's cull input, a directional light pointing down
// and forward, casters given as runs.
class ShadowProjection : public ShadowMapRequest
{
protected:
    void SetUp() override
    {
        ShadowMapRequest::SetUp();
        light = MakeLightData(kLightDirectional);
        const Vector3f z = Normalize(Vector3f(0, -1, 1));
        const Vector3f x(1, 0, 0);
        light->m_LocalToWorld.SetBasisColumnsAndPosition(Vector3f(0, 0, 0), x, Cross(z, x), z);
        InvertMatrix4x4Full(light->m_LocalToWorld, light->m_WorldToLocal);
    }
    void TearDown() override
    {
        light->Release();
        ShadowMapRequest::TearDown();
    }
    std::unique_ptr<ShadowMapJobHeader, HeaderDeleter> MakeHeader(int cascades, int size, const Vector3f& cameraAt)
    {
        camera->QueryComponent<Transform>()->SetPosition(cameraAt);
        CullResults results;
        Cull(*cameraComponent, results);
        // The memory comes from the labelled allocator and the header is built in place, since the
        // deleter hands it to ReleaseShadowMapJob and a plain new would not match that.
        std::unique_ptr<ShadowMapJobHeader, HeaderDeleter> header(new (AllocateWithLabel(
            sizeof(ShadowMapJobHeader), 16, kMemTempJobAlloc)) ShadowMapJobHeader(*light, ToBox(Receivers()),
                                                                                  *results.shadowCullInput));
        header->lightType = kLightDirectional;
        header->lightDirection = light->GetForward();
        header->width = header->height = size;
        ShadowQualityValues quality;
        quality.shadowCascades = cascades;
        quality.useCascadedShadowMaps = true;
        ComputeShadowSplitDistances(*header, quality);
        return header;
    }
    static MinMaxAABB ToBox(const AABB& box)
    {
        return MinMaxAABB(box.m_Center - box.m_Extent, box.m_Center + box.m_Extent);
    }
    // A caster here is just a box. Run and box share an index, and the bounds pointer stays null
    // until Project fills it in. Boxes add up over the whole test, so a test that projects several
    // headers has to add the same casters in the same order for each.
    void AddCaster(ShadowMapJobHeader& header, const AABB& box)
    {
        boxes.push_back(box);
        header.casterRuns.push_back(ShadowCasterRun{nullptr, int32_t(header.casterRuns.size()), 1u, 0, 1});
        const Vector3f low = box.m_Center - box.m_Extent;
        const Vector3f high = box.m_Center + box.m_Extent;
        header.casterBoundsMin = Vector3f(std::min(header.casterBoundsMin.x, low.x),
                                          std::min(header.casterBoundsMin.y, low.y),
                                          std::min(header.casterBoundsMin.z, low.z));
        header.casterBoundsMax = Vector3f(std::max(header.casterBoundsMax.x, high.x),
                                          std::max(header.casterBoundsMax.y, high.y),
                                          std::max(header.casterBoundsMax.z, high.z));
    }
    void Project(ShadowMapJobHeader& header)
    {
        for (size_t i = 0; i < header.casterRuns.size(); ++i)
            header.casterRuns[i].bounds = &boxes[i];
        ComputeShadowViews(header);
    }
    // MultiplyPoint3 leaves out the division by w, so w is worked out from the fourth row and
    // divided by here. The perspective faces and the spot view need this; the point must not lie
    // where w is 0.
    static Vector3f TexturePoint(const Matrix4x4f& m, const Vector3f& p)
    {
        const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
        return m.MultiplyPoint3(p) * (1.0f / w);
    }

    SharedLightData* light = nullptr;
    // A deque keeps its elements in place when more are pushed at the end, which the runs' bounds
    // pointers rely on; a vector could move them.
    std::deque<AABB> boxes;
};
} // namespace

TEST_F(ShadowProjection, OneCloseFitCascadeKeepsEveryCasterInItAndSnapsToWholeTexels)
{
    double previousOrigin = 0;
    float previousTexel = 0;
    // The camera moves along world x, which is also the light's x axis, so each step shows in full
    // in the origin measured below. Without snapping, a step by a fraction of a texel would make
    // the shadow edges crawl.
    for (float sideways : {0.0f, 0.37f, 1.21f})
    {
        auto header = MakeHeader(1, 1024, Vector3f(sideways, 0, 0));
        AddCaster(*header, AABB(Vector3f(0, 0, 20), Vector3f(1, 1, 1)));
        // Far outside the view: a single cascade culls nothing per split.
        AddCaster(*header, AABB(Vector3f(500, 0, -300), Vector3f(1, 1, 1)));
        Project(*header);
        ASSERT_EQ(header->splitCount, 1);
        const ShadowSplitData& split = header->splits[0];
        ASSERT_TRUE(split.enabled);
        EXPECT_EQ(header->casterRuns[0].splitMask, 1u);
        EXPECT_EQ(header->casterRuns[1].splitMask, 1u);
        EXPECT_TRUE(MatricesNearlyEqual4x4(header->worldToShadow[0], header->splits[0].worldToTexture, 1e-6f));
        const Vector3f x = light->m_LocalToWorld.GetAxisX();
        const double origin = Dot(split.lightToWorld.GetPosition(), x);
        const double texels = origin / split.texelSizeX;
        EXPECT_NEAR(texels, std::round(texels), 1e-2) << sideways;
        // The distance moved can be counted in texels only while the texel size stays the same. In
        // the first round previousTexel is 0, so the comparison is skipped.
        if (previousTexel == split.texelSizeX)
        {
            const double moved = (origin - previousOrigin) / split.texelSizeX;
            EXPECT_NEAR(moved, std::round(moved), 1e-2) << sideways;
        }
        previousOrigin = origin;
        previousTexel = split.texelSizeX;
    }
}

TEST_F(ShadowProjection, FourCascadesShareTheAtlasAndKeepACasterBetweenLightAndView)
{
    auto header = MakeHeader(4, 2048, Vector3f(0, 0, 0));
    // Above and behind the camera, towards the light: its shadow falls into the view.
    AddCaster(*header, AABB(Vector3f(0, 6, -4), Vector3f(1, 1, 1)));
    AddCaster(*header, AABB(Vector3f(0, 0, 30), Vector3f(1, 1, 1)));
    Project(*header);
    EXPECT_EQ(header->tileWidth, 1024);
    EXPECT_EQ(header->tileHeight, 1024);
    ASSERT_EQ(header->splitCount, 4);
    // The light runs down and forward at 45 degrees, so the caster at y = 6, z = -4 throws its
    // shadow to y = 0 at z = 2, just ahead of the camera. The first cascade has to keep it
    // although the box itself is behind the view.
    EXPECT_NE(header->casterRuns[0].splitMask & 1u, 0u);
    EXPECT_NE(header->casterRuns[1].splitMask, 0u);
    for (int s = 0; s < 4; ++s)
    {
        const ShadowSplitData& split = header->splits[s];
        ASSERT_TRUE(split.enabled) << s;
        // The cascade's middle lands in the middle of its quarter of the map.
        const Vector3f middle = split.lightToWorld.MultiplyPoint3(Vector3f(0, 0, (split.nearPlane + split.farPlane) / 2));
        // The map holds two tiles by two, 2048 / 2 = 1024 texels each. Cascade 2 is in the first
        // column and second row, so its middle is expected at x = 0.25 and y = 0.25 + 0.5 = 0.75.
        const Vector3f uv = TexturePoint(header->worldToShadow[s], middle);
        EXPECT_NEAR(uv.x, 0.25f + 0.5f * float(s % 2), 0.01f) << s;
        EXPECT_NEAR(uv.y, 0.25f + 0.5f * float(s / 2), 0.01f) << s;
    }
}

TEST_F(ShadowProjection, WithoutCastersTheMatricesStayZeroAndReversedDepthSetsItsTranslation)
{
    for (bool reversed : {false, true})
    {
        auto header = MakeHeader(1, 1024, Vector3f(0, 0, 0));
        header->reversedDepth = reversed;
        Project(*header);
        // The matrices are stored by column, so index 14 is the z translation. It is the one
        // element that reversed depth sets to 1, and this holds for each matrix in the array, not
        // just the first.
        for (const Matrix4x4f& m : header->worldToShadow)
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(m[i], i == 14 && reversed ? 1.0f : 0.0f) << reversed << " " << i;
        EXPECT_FALSE(header->splits[0].enabled);
    }
}

TEST_F(ShadowProjection, PointLightFacesAndTheSpotViewLookAlongTheLight)
{
    SharedLightData* point = MakeLightData(kLightPoint);
    point->m_Range = 20.0f;
    point->m_Shadows.m_NearPlane = 0.05f;
    point->m_LocalToWorld.SetTranslate(Vector3f(1, 2, 3));
    InvertMatrix4x4Full(point->m_LocalToWorld, point->m_WorldToLocal);
    {
        ShadowMapJobHeader header(*point, ToBox(Receivers()), ShadowCullInput());
        AddCaster(header, AABB(Vector3f(1, 2, 8), Vector3f(1, 1, 1)));
        header.casterRuns[0].bounds = &boxes.back();
        header.lightType = kLightPoint;
        header.lightPosition = Vector3f(1, 2, 3);
        header.lightRange = 20.0f;
        ComputeShadowViews(header);
        for (int i = 0; i < 6; ++i)
        {
            // Each face looks down its own -z at its direction.
            const Vector3f ahead = header.faceViews[i].MultiplyPoint3(Vector3f(1, 2, 3) + header.faceDirections[i] * 5.0f);
            EXPECT_NEAR(ahead.x, 0.0f, 1e-5f) << i;
            EXPECT_NEAR(ahead.y, 0.0f, 1e-5f) << i;
            EXPECT_NEAR(ahead.z, -5.0f, 1e-5f) << i;
            // Near: 1 % of the range, at most 0.1, at least the light's own near plane.
            const Vector3f nearPoint = TexturePoint(header.faceProjections[i], Vector3f(0, 0, -0.1f));
            // 1 % of the range of 20 is 0.2, cut to 0.1; the light's own 0.05 is smaller and
            // changes nothing. A point 0.1 ahead therefore lies on the near plane, at clip depth
            // -1.
            EXPECT_NEAR(nearPoint.z, -1.0f, 1e-4f) << i;
        }
    }
    SharedLightData* spot = MakeLightData(kLightSpot);
    spot->m_Range = 10.0f;
    spot->m_CotanHalfSpotAngle = 1.0f;
    spot->m_LocalToWorld.SetTranslate(Vector3f(0, 0, -5));
    InvertMatrix4x4Full(spot->m_LocalToWorld, spot->m_WorldToLocal);
    {
        ShadowMapJobHeader header(*spot, ToBox(Receivers()), ShadowCullInput());
        AddCaster(header, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
        // The point light's caster is still at index 0 of the boxes, so the run takes the box just
        // added. Project would pair run 0 with the older box.
        header.casterRuns[0].bounds = &boxes.back();
        header.lightType = kLightSpot;
        header.lightRange = 10.0f;
        ComputeShadowViews(header);
        // The spot stands at z = -5, so z = -1 is 4 units ahead and gives view z -4. Below, the
        // origin is 5 ahead, and z = 6 is 11 ahead, past the range of 10.
        EXPECT_NEAR(header.singleView.MultiplyPoint3(Vector3f(0, 0, -1)).z, -4.0f, 1e-5f);
        // Along the spot's axis: the middle of the map, at depth between near and far.
        const Vector3f uv = TexturePoint(header.worldToShadow[0], Vector3f(0, 0, 0));
        EXPECT_NEAR(uv.x, 0.5f, 1e-5f);
        EXPECT_NEAR(uv.y, 0.5f, 1e-5f);
        EXPECT_GT(uv.z, 0.0f);
        EXPECT_LT(uv.z, 1.0f);
        // Past the range: beyond the far plane.
        EXPECT_GT(TexturePoint(header.worldToShadow[0], Vector3f(0, 0, 6)).z, 1.0f);
    }
    point->Release();
    spot->Release();
}
