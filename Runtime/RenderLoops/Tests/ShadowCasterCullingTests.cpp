#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/Cameras/Culling/ShadowCullInput.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Cameras/Renderers/RendererUpdateManager.h"
#include "Runtime/Cameras/Renderers/SceneRendererList.h"
#include "Runtime/Cameras/Tests/RendererServicesScope.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/RenderLoops/Culling/CameraCulling.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"
#include "Runtime/RenderLoops/Shadows/LightCasterCulling.h"
#include "Runtime/RenderLoops/Shadows/ShadowCasterVolume.h"
#include "Runtime/RenderLoops/Tests/ShadowTestScene.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

// The volume a light's shadow casters are culled with, and the per-light caster culling of a camera.
namespace
{
// A camera at the origin looking down -z: 60 degrees, aspect 1, near 1, far 50.
struct CasterVolumeView
{
    CasterVolumeView()
    {
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 1.0f, 50.0f);
        FrustumPlanesFromMatrix(projection, planes);
        InvertMatrix4x4Full(projection, clipToWorld);
    }
    int Build(int32_t lightType, const Vector3f& lightVector, Vector4f* out) const
    {
        const uint8_t mask[6] = {};
        return BuildShadowCasterCullingPlanes(false, planes, clipToWorld, Vector3f(0, 0, 0), lightType, lightVector,
                                              out, mask, 1.0f, 1.0f);
    }
    Vector4f planes[6];
    Matrix4x4f clipToWorld;
};

bool InsidePlanes(const Vector4f* planes, int count, const Vector3f& point)
{
    return IntersectAABBPlaneBounds(AABB(point, Vector3f(0, 0, 0)), planes, count);
}
} // namespace

TEST(ShadowCasterVolume, ThePlanesHoldWhatLiesBetweenTheLightAndTheView)
{
    const CasterVolumeView view;
    Vector4f planes[kMaxShadowCasterCullingPlanes];
    struct Case
    {
        const char* name;
        int32_t type;
        Vector3f lightVector;
        int planes;
        Vector3f inside[2];
        Vector3f outside[2];
    };
    const Case cases[] = {
        // The six planes of the view, nothing more: every edge has both planes facing the light.
        {"point light inside", 2, Vector3f(0, 0, -10), 6, {Vector3f(0, 0, -20), Vector3f(2, 2, -5)},
         {Vector3f(0, 0, 5), Vector3f(40, 0, -10)}},
        // Shining into the view from behind the camera: a caster behind the camera still shadows it.
        {"directional from behind", 1, Vector3f(0, 0, -1), 5, {Vector3f(0, 0, 30), Vector3f(1, 1, -40)},
         {Vector3f(0, 0, -60), Vector3f(60, 0, 10)}},
        // Shining towards the camera: the five planes facing the light and the far edges' four; casters
        // lie beyond the far plane, not behind the camera.
        {"directional from ahead", 1, Vector3f(0, 0, 1), 9, {Vector3f(0, 0, -200), Vector3f(0, 0, -10)},
         {Vector3f(0, 0, 5), Vector3f(100, 0, -60)}},
    };
    for (const Case& c : cases)
    {
        const int count = view.Build(c.type, c.lightVector, planes);
        EXPECT_EQ(count, c.planes) << c.name;
        for (const Vector3f& p : c.inside)
            EXPECT_TRUE(InsidePlanes(planes, count, p)) << c.name << " " << p.x << " " << p.y << " " << p.z;
        for (const Vector3f& p : c.outside)
            EXPECT_FALSE(InsidePlanes(planes, count, p)) << c.name << " " << p.x << " " << p.y << " " << p.z;
    }
}

TEST(ShadowCasterVolume, APointLightJustOutsideAPlaneMovesItAndGivesThatPlaneNoEdge)
{
    const CasterVolumeView view;
    // 0.005 outside the left plane, at mid depth.
    const Vector4f& left = view.planes[0];
    const Vector3f normal(left.x, left.y, left.z);
    const Vector3f onPlane = Vector3f(0, 0, -10) - normal * (Dot(normal, Vector3f(0, 0, -10)) + left.w);
    const Vector3f light = onPlane - normal * 0.005f;
    Vector4f planes[kMaxShadowCasterCullingPlanes];
    const int count = view.Build(2, light, planes);
    // Still six: the moved plane is kept and takes part in no silhouette edge.
    ASSERT_EQ(count, 6);
    EXPECT_NEAR(Dot(Vector3f(planes[0].x, planes[0].y, planes[0].z), light) + planes[0].w, 0.0f, 1e-5f);
    EXPECT_NE(planes[0].w, left.w);
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(planes[i].w, view.planes[i].w) << i;

    // Clearly outside, the plane no longer faces the light: it is left out and its edges bound the volume.
    const int outside = view.Build(2, onPlane - normal * 1.0f, planes);
    EXPECT_NE(outside, 6);
    EXPECT_TRUE(InsidePlanes(planes, outside, onPlane - normal * 0.5f));
}

TEST(ShadowCasterVolume, ADirectionalLightAlongAnEdgeMakesNoPlaneForIt)
{
    const CasterVolumeView view;
    // The edge shared by the left and bottom planes runs from the camera towards (-x, -y, -z).
    Vector3f corners[8];
    CalculateFrustumCorners(view.clipToWorld, corners);
    const Vector3f along = Normalize(corners[4] - corners[0]);
    Vector4f plane;
    EXPECT_FALSE(MakeSilhouettePlane(false, view.planes, view.clipToWorld, Vector3f(0, 0, 0), 0, 2, 5, 1, 1.0f, 1.0f,
                                     along, plane));
    // The left and top planes' edge is not along it.
    ASSERT_TRUE(MakeSilhouettePlane(false, view.planes, view.clipToWorld, Vector3f(0, 0, 0), 0, 3, 5, 1, 1.0f, 1.0f,
                                    along, plane));
    // The plane faces into both frustum planes and holds the edge.
    EXPECT_NEAR(Dot(Vector3f(plane.x, plane.y, plane.z), corners[7]) + plane.w, 0.0f, 1e-3f);
    EXPECT_GT(Dot(Vector3f(plane.x, plane.y, plane.z), Vector3f(view.planes[0].x + view.planes[3].x,
                                                                view.planes[0].y + view.planes[3].y,
                                                                view.planes[0].z + view.planes[3].z)),
              0.0f);
}

TEST_F(ShadowCasterCullingRun, EachShadowedLightCullsItsCastersInJobsOfItsOwn)
{
    const MeshRenderer* ahead = AddRenderer(Vector3f(0, 0, 20));
    const MeshRenderer* behind = AddRenderer(Vector3f(0, 0, -20));
    const MeshRenderer* beyond = AddRenderer(Vector3f(0, 0, 70));
    const MeshRenderer* nearLamp = AddRenderer(Vector3f(2, 0, 10));
    AddRenderer(Vector3f(-2, 0, 20), 0);
    s_CasterCullingLights = {
        {kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, 0, 1), 10, 1},
        {kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, 0, -1), 10, 2},
        {kLightDirectional, Vector3f(0, 0, 0), Vector3f(1, 0, 0), 10, 0},
        {kLightPoint, Vector3f(0, 0, 10), Vector3f(0, 0, 1), 5, 1},
    };
    for (int round = 0; round < 3; ++round)
    {
        CullResults results;
        Cull(*cameraComponent, results);
        ASSERT_EQ(results.activeLights.size(), 4u);
        ASSERT_EQ(results.shadowCasterRecordCount, 3);
        const CulledLightList& lights = results.activeLights;
        EXPECT_EQ(lights.entries[0].shadowIndex, 0);
        EXPECT_EQ(lights.entries[1].shadowIndex, 1);
        // No shadows, no record.
        EXPECT_EQ(lights.entries[2].shadowIndex, -1);
        EXPECT_EQ(lights.entries[3].shadowIndex, 2);
        EXPECT_EQ(results.shadowCasterRecords[2].culledLightIndex, 3);
        WaitForShadowCasterCulling(results);
        // Shining along the view: what is behind the camera throws its shadow forward, what is past the
        // shadow distance throws it away. The renderer that casts no shadows is never listed.
        EXPECT_EQ(Casters(results, lights.entries[0]), (std::set<const BaseRenderer*>{ahead, behind, nearLamp}));
        EXPECT_EQ(Casters(results, lights.entries[1]), (std::set<const BaseRenderer*>{ahead, beyond, nearLamp}));
        EXPECT_EQ(Casters(results, lights.entries[3]), (std::set<const BaseRenderer*>{nearLamp}));
    }
}

TEST_F(ShadowCasterCullingRun, ALightWithNothingToCullHasAnEmptyRecord)
{
    s_CasterCullingLights = {{kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, 0, 1), 10, 1}};
    CullResults results;
    Cull(*cameraComponent, results);
    ASSERT_EQ(results.shadowCasterRecordCount, 1);
    const LightCasterCullRecord& record = results.shadowCasterRecords[0];
    EXPECT_TRUE(record.fence.IsEmpty());
    for (const VisibleIndexList& list : record.casterLists)
        EXPECT_EQ(list.size, 0);
    EXPECT_TRUE(record.casterBounds.IsEmpty());
}

TEST(ShadowCasterBounds, RunsOfBoxesGrowTheBoundsAndANullBoxIsLeftAlone)
{
    MinMaxAABB bounds = LightCasterCullRecord::EmptyCasterBounds();
    const MinMaxAABB boxes[3] = {LightCasterCullRecord::EmptyCasterBounds(),
                                 MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 2, 3)),
                                 MinMaxAABB(Vector3f(-1, 1, 1), Vector3f(0.5f, 4, 2))};
    MergeCasterBounds(boxes, 3, &bounds);
    EXPECT_EQ(bounds.m_Min, Vector3f(-1, 0, 0));
    EXPECT_EQ(bounds.m_Max, Vector3f(1, 4, 3));
    MergeCasterBounds(boxes, 3, nullptr);
}
