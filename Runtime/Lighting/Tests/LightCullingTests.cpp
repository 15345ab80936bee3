/*
 * Puts lights into the shared registry, runs the camera culling steps over them and compares the
 * resulting list with positions, fades and rectangles worked out by hand. AddCullingLight
 * registers a light on a new host, and Cull rebuilds the result list and the subscribers' list
 * from the registry. The list runs directional lights, visible spots, visible points, fading
 * spots, fading points, and the tests index entries by that order. Tests with several cases call
 * TearDown and clear m_Hosts between them, because a leftover light would show up in the next
 * case.
 */
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/Cameras/Culling/ShadowCullInput.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Lighting/Culling/LightCulling.h"
#include "Runtime/Lighting/Lights/Light.h"
#include "Runtime/RenderLoops/Culling/CameraCulling.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

#include <vector>

// A camera's light culling from the registered lights: directional entries, the sphere test with its
// fading band, screen rectangles, the view distance and the subscribers' lights.
namespace
{
class LightCulling : public testing::Test
{
protected:
    static void SetUpTestSuite() { CreateJobSystemQueue(); }
    static void TearDownTestSuite() { DestroyJobSystemQueue(); }

    void SetUp() override
    {
        // Looking down +z from the origin: 60 degrees, near 0.3, far 100.
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
        // The perspective matrix looks down -z, so negating z turns the view to +z. The camera is
        // neither moved nor rotated, so the projection serves as the whole view-projection.
        projection.Scale(Vector3f(1, 1, -1));
        m_Camera.viewProjection[0] = projection;
        m_Camera.viewProjection[1] = projection;
        // This fills the plane array, so the exact far plane has to be written after it or it
        // would be overwritten.
        FrustumPlanesFromMatrix(projection, m_Camera.planes);
        // The far plane exactly, so that distances behind it are exact.
        m_Camera.planes[5] = Vector4f(0, 0, -1, 100);
        m_Camera.planeCount = 6;
        m_Camera.forward = Vector3f(0, 0, 1);
        m_Camera.nearDistance = 0.3f;
        m_Camera.farDistance = 100.0f;
        m_Camera.shadowDistance = 40.0f;
    }
    void TearDown() override
    {
        // Culled entries hold references to the lights' shared records; the lists let go of them
        // before the hosts are destroyed.
        m_List.Clear();
        m_Extra.Clear();
        // Hosts are looked up by id, so one that is already gone is skipped. The ids stay in
        // m_Hosts afterwards.
        for (int32_t id : m_Hosts)
            if (Object* host = Object::IDToPointer(id))
                DestroyObjectImmediateChecked(host, true);
        ASSERT_EQ(GetLightRegistry()->GetLightCount(), 0u);
    }

    // Returns a light that lives until TearDown destroys its host. The fields are written straight
    // into the record, so RecalculateLightData has to follow them. With the default range of 2 a
    // point light's bounding radius is 2, the figure behind the distances in the tests.
    Light* AddCullingLight(LightType type, const Vector3f& position, float range = 2.0f, float intensity = 1.0f)
    {
        GameObject* host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        AddComponent(*host, Transform::GetClassTypeRecord());
        Light* light = static_cast<Light*>(AddComponent(*host, Light::GetClassTypeRecord()));
        host->Activate();
        m_Hosts.push_back(host->GetInstanceID());
        SharedLightData& data = light->GetWritableLightData();
        data.m_Type = type;
        data.m_Range = range;
        data.m_Intensity = intensity;
        light->RecalculateLightData();
        host->QueryComponent<Transform>()->SetPosition(position);
        return light;
    }

    // The steps a camera culling runs, the local lights' jobs waited for.
    void Cull()
    {
        m_List.Clear();
        m_Extra.Clear();
        GatheredLights gathered;
        GatherLightsForCulling(*GetLightRegistry(), m_Camera, gathered);
        AddDirectionalCulledLights(gathered.directional.data(), gathered.directional.size(), m_List);
        LightCullingViewParams view;
        FillLightCullingViewParams(m_Camera, view);
        // Subscribers append to a list of their own, which the scheduling step takes as input and
        // merges into m_List.
        InvokeExtraLightCallbacks(view, nullptr, m_Extra);
        JobDoneFence done;
        ScheduleLocalLightCulling(view, m_Camera, gathered, m_Extra, m_List, done);
        // The gathered lights and the view live on this stack frame, so the wait must come before
        // they go out of scope and before a test reads m_List.
        WaitForJobFence(done);
    }

    // The address changes when a light is written while a culled list holds its record, so ask
    // again after a change.
    static const SharedLightData* DataOf(const Light* light) { return light->GetSharedLightData(); }

    LightCullingCamera m_Camera;
    CulledLightList m_List;
    CulledLightList m_Extra;
    std::vector<int32_t> m_Hosts;
};
} // namespace

// The far plane's distance is 100 - z, so a light at 100 + k * radius lies k radii behind it.
// Below one radius it counts as visible at weight 1; beyond that the weight falls as 2 - k, and at
// two radii the light is dropped. For the point light with k = 1.25, z is 102.5 and the fade 0.75.
TEST_F(LightCulling, SpheresOutsideThePlanesFadeOverOneRadiusAndAreCulledBeyond)
{
    // Behind the far plane (z = 100) by a multiple of the bounding radius.
    const float spotRadius = 2.0f * 1.0352762f;
    struct Case
    {
        LightType type;
        float outside;
        bool fading;
        float fade;
    } cases[] = {
        {kLightPoint, 0.5f, false, 1.0f}, {kLightPoint, 1.5f, true, 0.5f}, {kLightPoint, 1.25f, true, 0.75f},
        {kLightPoint, 2.0f, false, 0.0f}, {kLightSpot, 1.5f, true, 0.5f},  {kLightSpot, 2.5f, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        const float radius = c.type == kLightSpot ? spotRadius : 2.0f;
        AddCullingLight(c.type, Vector3f(0, 0, 100.0f + c.outside * radius));
        Cull();
        SCOPED_TRACE(testing::Message() << "type " << c.type << " outside " << c.outside);
        const bool visible = c.outside < 1.0f;
        EXPECT_EQ(m_List.size(), visible || c.fading ? 1u : 0u);
        EXPECT_EQ(m_List.spotCount + m_List.pointCount, visible ? 1u : 0u);
        EXPECT_EQ(m_List.fadingSpotCount + m_List.fadingPointCount, c.fading ? 1u : 0u);
        if (!m_List.empty())
        {
            EXPECT_EQ(m_List.entries[0].isFading, c.fading);
            EXPECT_NEAR(m_List.entries[0].fade, c.fade, 1e-5f);
            EXPECT_EQ(m_List.entries[0].type, int(c.type));
        }
        // The next case must find its own light alone. With the ids cleared too, the fixture's
        // final TearDown has no hosts left to look up.
        TearDown();
        m_Hosts.clear();
    }
}

TEST_F(LightCulling, APointLightInViewGetsItsScreenRectangleAndOneWithNoneFadesAtFullWeight)
{
    Light* ahead = AddCullingLight(kLightPoint, Vector3f(0, 0, 10));
    Cull();
    ASSERT_EQ(m_List.pointCount, 1u);
    const CulledLight& entry = m_List.entries[0];
    EXPECT_EQ(entry.light, DataOf(ahead));
    // Centred on screen, its cube's near face 8 units away: half-width 2 / (8 tan 30°) of the half screen.
    const float half = 2.0f / (8.0f * 0.57735027f);
    // At 8 units the half screen measures 8 * 0.577 = 4.62, so half is 2 / 4.62 = 0.433. The
    // rectangle is x, y, width, height as fractions of the screen: it starts at 0.5 - 0.2165 =
    // 0.2835 and is 0.433 wide.
    EXPECT_NEAR(entry.screenRect[0], 0.5f - half * 0.5f, 1e-4f);
    EXPECT_NEAR(entry.screenRect[2], half, 1e-4f);
    EXPECT_NEAR(entry.screenRect[1] + entry.screenRect[3] * 0.5f, 0.5f, 1e-4f);
    EXPECT_EQ(entry.visible, 1);
    EXPECT_EQ(entry.castsShadowsInView, 1);
    EXPECT_EQ(entry.positionRange.w, 2.0f);

    // Planes that let everything through, but the light lies far to the side of the picture.
    TearDown();
    m_Hosts.clear();
    m_Camera.planeCount = 0;
    // At z = 10 the picture reaches 5.77 to the side, far short of x = 500, so the rectangle is
    // empty. The light joins the fading group, yet its weight stays 1 as no plane distance reduces
    // it.
    AddCullingLight(kLightPoint, Vector3f(500, 0, 10));
    Cull();
    EXPECT_EQ(m_List.pointCount, 0u);
    ASSERT_EQ(m_List.fadingPointCount, 1u);
    EXPECT_EQ(m_List.entries[0].fade, 1.0f);
    EXPECT_EQ(m_List.entries[0].isFading, 1);
    EXPECT_EQ(m_List.entries[0].screenRect[2], 0.0f);
}

TEST_F(LightCulling, AShadowCullingSphereKeepsOnlyLightsWhoseSphereAndBoundsReachIt)
{
    // A spot at z = 10 pointing down +z, range 2: its cone box is about 0.54 wide either side of the axis
    // and its bounding sphere about 2.07 round; the culling sphere of radius 0.5 sits beside it at z = 11.
    struct Case
    {
        LightType type;
        float side;
        bool casts;
    } cases[] = {
        {kLightSpot, 1.0f, true},
        // The spheres overlap but the cone's box stays clear of the culling sphere.
        {kLightSpot, 2.3f, false},
        {kLightSpot, 3.0f, false},
        // A point light's box holds its sphere: the sphere decides.
        {kLightPoint, 2.4f, true},
        {kLightPoint, 2.6f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " side " << c.side);
        m_Camera.hasShadowCullingSphere = true;
        m_Camera.shadowCullingSphere = Vector4f(c.side, 0, 11, 0.5f);
        AddCullingLight(c.type, Vector3f(0, 0, c.type == kLightSpot ? 10.0f : 11.0f));
        Cull();
        ASSERT_EQ(m_List.spotCount + m_List.pointCount, 1u);
        EXPECT_EQ(m_List.entries[0].visible, 1);
        EXPECT_EQ(m_List.entries[0].castsShadowsInView, c.casts ? 1 : 0);
        TearDown();
        m_Hosts.clear();
    }
}

TEST_F(LightCulling, DirectionalLightsComeFirstWithTheMainLightUnlessItIsNotImportant)
{
    Light* first = AddCullingLight(kLightDirectional, Vector3f(0, 0, 0));
    Light* second = AddCullingLight(kLightDirectional, Vector3f(0, 0, 0));
    AddCullingLight(kLightPoint, Vector3f(0, 0, 10));
    Cull();
    ASSERT_EQ(m_List.directionalCount, 2u);
    EXPECT_EQ(m_List.hasMainLight, 1);
    EXPECT_EQ(m_List.entries[0].light, DataOf(first));
    EXPECT_EQ(m_List.entries[1].light, DataOf(second));
    EXPECT_TRUE(std::isinf(m_List.entries[0].bounds.m_Extent.x));
    EXPECT_EQ(m_List.entries[2].type, int(kLightPoint));

    TearDown();
    m_Hosts.clear();
    Light* unimportant = AddCullingLight(kLightDirectional, Vector3f(0, 0, 0));
    // The light keeps its entry with this render mode, but the list then reports no main light.
    unimportant->GetWritableLightData().m_RenderMode = 2;
    Cull();
    ASSERT_EQ(m_List.directionalCount, 1u);
    EXPECT_EQ(m_List.hasMainLight, 0);
    EXPECT_EQ(m_List.entries[0].light, DataOf(unimportant));
}

// Mask bits 3 and 4 do not overlap, which rejects one point light and the directional light. The
// second point light keeps the mask it was created with and drops out through its intensity of
// 0.0005.
TEST_F(LightCulling, LightsTheCameraCannotUseGetNoEntry)
{
    Light* masked = AddCullingLight(kLightPoint, Vector3f(0, 0, 10));
    masked->GetWritableLightData().m_CullingMask = 1u << 3;
    AddCullingLight(kLightPoint, Vector3f(0, 0, 12), 2.0f, 0.0005f);
    Light* maskedSun = AddCullingLight(kLightDirectional, Vector3f(0, 0, 0));
    maskedSun->GetWritableLightData().m_CullingMask = 1u << 3;
    m_Camera.cullingMask = 1u << 4;
    Cull();
    EXPECT_TRUE(m_List.empty());
    EXPECT_EQ(m_List.hasMainLight, 0);
}

TEST_F(LightCulling, ASpotLightBeyondTheViewDistanceStaysAmongTheVisibleWithoutRectangles)
{
    // Without planes the sphere test can neither drop nor fade the light, so the view distance of
    // 100 acts alone. At z = 150 the spot keeps its place in the visible group with its visible
    // flag at 0, unlike the off-screen point light of the rectangle test, which moves to the
    // fading group.
    m_Camera.planeCount = 0;
    AddCullingLight(kLightSpot, Vector3f(0, 0, 150));
    Cull();
    ASSERT_EQ(m_List.spotCount, 1u);
    EXPECT_EQ(m_List.fadingSpotCount, 0u);
    const CulledLight& entry = m_List.entries[0];
    EXPECT_EQ(entry.visible, 0);
    EXPECT_EQ(entry.isFading, 0);
    EXPECT_EQ(entry.castsShadowsInView, 0);
    for (float value : entry.screenRect)
        EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(entry.crossesFarPlane, 1);
}

TEST_F(LightCulling, ManyLightsSplitIntoRangesKeepTypeAndRegistrationOrder)
{
    // 48 lights: every third in view, every third in the fading band, the rest beyond it; spots and
    // points alternate, so the groups interleave across the culling ranges.
    std::vector<Light*> lights;
    for (int i = 0; i < 48; ++i)
    {
        const LightType type = (i & 1) ? kLightPoint : kLightSpot;
        const float radius = type == kLightSpot ? 2.0f * 1.0352762f : 2.0f;
        // Band 0 spreads over z = 10 to 55, band 1 lies 1.5 radii behind the far plane for a fade
        // of 0.5, and band 2 at z = 110 is at least 4.8 radii behind it and dropped.
        const float z = i % 3 == 0 ? 10.0f + float(i) : i % 3 == 1 ? 100.0f + 1.5f * radius : 110.0f;
        lights.push_back(AddCullingLight(type, Vector3f(0, 0, z)));
    }
    Cull();
    std::vector<const SharedLightData*> expected;
    // Type repeats every 2 lights and band every 3, so a combination comes round every 6: each
    // group gets 48 / 6 = 8 lights, 32 in total, the first 16 of them visible.
    for (int group = 0; group < 4; ++group)
        for (int i = 0; i < 48; ++i)
        {
            const bool spot = (i & 1) == 0;
            const int band = i % 3;
            if ((group == 0 && spot && band == 0) || (group == 1 && !spot && band == 0) ||
                (group == 2 && spot && band == 1) || (group == 3 && !spot && band == 1))
                expected.push_back(DataOf(lights[size_t(i)]));
        }
    ASSERT_EQ(m_List.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(m_List.entries[i].light, expected[i]) << i;
    EXPECT_EQ(m_List.spotCount, 8u);
    EXPECT_EQ(m_List.pointCount, 8u);
    EXPECT_EQ(m_List.fadingSpotCount, 8u);
    EXPECT_EQ(m_List.fadingPointCount, 8u);
    for (size_t i = 16; i < m_List.size(); ++i)
        EXPECT_NEAR(m_List.entries[i].fade, 0.5f, 1e-5f);
}

namespace
{
// Appends one entry of the type it is asked for and raises the count to match. The id tells it
// from the scene's lights: 9000 for the spot type, 9002 for the point type.
void AddSubscriberLight(const LightCullingViewParams*, CullResults*, CulledLightList* list, uint64_t* count, int type)
{
    CulledLight& entry = list->Append();
    entry.type = type;
    entry.instanceID = 9000 + type;
    ++*count;
}
} // namespace

TEST_F(LightCulling, SubscribersLightsFollowTheVisibleLightsOfTheirType)
{
    GetCullExtraLightsCallbacks().Register(&AddSubscriberLight);
    AddCullingLight(kLightSpot, Vector3f(0, 0, 10));
    AddCullingLight(kLightPoint, Vector3f(0, 0, 12));
    AddCullingLight(kLightPoint, Vector3f(0, 0, 100.0f + 1.5f * 2.0f));
    Cull();
    // The callback list is global. A failed ASSERT returns from the test at once, so the
    // subscriber has to leave before the first one or it would stay registered for later tests.
    GetCullExtraLightsCallbacks().Unregister(&AddSubscriberLight);
    // Expected order: scene spot, subscriber's spot, scene point, subscriber's point, fading
    // point. Added lights thus go in ahead of the fading groups.
    ASSERT_EQ(m_List.size(), 5u);
    EXPECT_EQ(m_List.spotCount, 2u);
    EXPECT_EQ(m_List.pointCount, 2u);
    EXPECT_EQ(m_List.fadingPointCount, 1u);
    const int32_t ids[] = {m_List.entries[0].instanceID, m_List.entries[1].instanceID,
                           m_List.entries[2].instanceID, m_List.entries[3].instanceID};
    EXPECT_NE(ids[0], 9000);
    EXPECT_EQ(ids[1], 9000);
    EXPECT_NE(ids[2], 9002);
    EXPECT_EQ(ids[3], 9002);
    EXPECT_EQ(m_List.entries[4].isFading, 1);
}

// Stable-fit shadows give the camera's culling its fade sphere: local lights outside it cast no shadows
// into the view; without the sphere every visible light within the shadow distance does.
TEST_F(LightCulling, TheCamerasShadowFadeSphereLimitsTheLightsThatCastShadowsInView)
{
    // A real Camera component and CullLightsForCamera replace the fixture's camera and Cull here,
    // so the fade sphere has to travel from the shadow input into the light culling.
    GameObject* host = static_cast<GameObject*>(
        Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    m_Hosts.push_back(host->GetInstanceID());
    AddComponent(*host, Transform::GetClassTypeRecord());
    Camera* camera = static_cast<Camera*>(AddComponent(*host, Camera::GetClassTypeRecord()));
    RenderSurfaceBase surface = {};
    surface.width = surface.height = 100;
    RenderSurfaceBase* color = &surface;
    camera->SetTargetBuffers(nullptr, 1, &color, nullptr, nullptr);
    camera->SetNearClipPlane(0.3f);
    camera->SetFarClipPlane(100.0f);
    host->Activate();
    // The fade sphere is centred at z = 8 with radius 5. This light is 2 away from the centre; the
    // one at z = 30 is 22 away, beyond 5 + 2 = 7.
    const Light* near = AddCullingLight(kLightPoint, Vector3f(0, 0, 10));
    AddCullingLight(kLightPoint, Vector3f(0, 0, 30));
    for (bool fadeSphere : {true, false})
    {
        CullResults results;
        PrepareCullingParameters(*camera, results.parameters);
        results.shadowCullInput = PLIMO_NEW(ShadowCullInput, kMemTempJobAlloc)();
        results.shadowCullInput->useFadeSphere = fadeSphere;
        results.shadowCullInput->fadeSphereCentre = Vector3f(0, 0, 8);
        results.shadowCullInput->fadeSphereRadius = 5.0f;
        CullLightsForCamera(*camera, results);
        WaitForJobFence(results.lightCullingFence);
        ASSERT_EQ(results.activeLights.pointCount, 2u) << fadeSphere;
        // The condition groups as (!fadeSphere || near light) ? 1 : 0, so the flags are 1 and 0
        // with the sphere, 1 and 1 without it.
        for (const CulledLight& entry : results.activeLights.entries)
            EXPECT_EQ(entry.castsShadowsInView, !fadeSphere || entry.light == DataOf(near) ? 1 : 0) << fadeSphere;
    }
}

// A frame that culled a light keeps the values it culled with while the light changes and moves: the
// light writes into a copy, the list's entry holds the old record, and the next cull lists the copy.
TEST_F(LightCulling, ALightChangedAfterCullingLeavesTheCulledEntryAsItWas)
{
    Light* lamp = AddCullingLight(kLightPoint, Vector3f(0, 0, 10), 2.0f, 1.0f);
    lamp->EnsureTransformCurrent();
    Cull();
    ASSERT_EQ(m_List.entries.size(), 1u);
    const SharedLightData* culled = m_List.entries[0].light;
    ASSERT_EQ(culled, DataOf(lamp));
    // One reference is the light's, the other the list entry's. While both exist, a write through
    // the light must not touch the record in place.
    EXPECT_EQ(culled->GetRefCount(), 2);

    lamp->SetIntensity(3);
    lamp->SetColor(ColorRGBA(1, 0, 0, 1));
    lamp->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(1, 0, 12));
    lamp->EnsureTransformCurrent();
    EXPECT_NE(DataOf(lamp), culled);
    EXPECT_EQ(culled->GetRefCount(), 1) << "only the list holds the old record";
    EXPECT_EQ(culled->m_Intensity, 1.0f);
    EXPECT_EQ(culled->m_Color, ColorRGBA(1, 1, 1, 1));
    EXPECT_EQ(culled->GetPosition(), Vector3f(0, 0, 10));
    EXPECT_EQ(culled->m_ShaderRecord.values[2], 10.0f);
    EXPECT_EQ(m_List.entries[0].position, Vector3f(0, 0, 10));

    // Cull clears the list first, which drops the last reference to the old record, so culled must
    // not be read from here on.
    Cull();
    ASSERT_EQ(m_List.entries.size(), 1u);
    EXPECT_EQ(m_List.entries[0].light, DataOf(lamp));
    EXPECT_EQ(m_List.entries[0].light->m_Intensity, 3.0f);
    EXPECT_EQ(m_List.entries[0].position, Vector3f(1, 0, 12));
}
