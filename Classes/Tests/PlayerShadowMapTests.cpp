// The sample level's sun asks for its shadow map in the player on Mesa: what the map would hold and how
// large it is, as the level in force decides.
#include "Classes/Startup/PlayerServices.h"
#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerOnMesaDevice.h"
#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Testing/DrawDeviceFixture.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/RenderLoops/Culling/CameraCulling.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"
#include "Runtime/RenderLoops/Shadows/ShadowMapJobHeader.h"
#include "Runtime/RenderLoops/Shadows/ShadowRequests.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
class PlayerShadowMapOnMesa : public PlayerOnMesaDevice
{
protected:
    static void StartSampleLevel()
    {
        StartPlayerWithGraphics(PLIMO_SAMPLE_BUNDLE);
        PlayerLoadFirstScene(false);
    }
    template <class T>
    static T* FindOnGameObject(const char* name)
    {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        Object::FindInstanceIDsOfType(T::GetClassTypeRecord(), ids);
        for (int32_t id : ids)
        {
            T* object = static_cast<T*>(Object::IDToPointer(id));
            if (object->IsAttached() && std::string(object->GetGameObject().GetName()) == name)
                return object;
        }
        return nullptr;
    }
    // The sun's entry among the camera's lights.
    static const CulledLight* FindSun(const CullResults& results)
    {
        for (const CulledLight& light : results.activeLights.entries)
            if (light.type == CulledLight::kDirectional && light.shadowType == 1)
                return &light;
        return nullptr;
    }
    static AABB Receivers(MeshRenderer& cube, MeshRenderer& ground)
    {
        MinMaxAABB box(cube.GetUpdatedWorldAABB().GetMin(), cube.GetUpdatedWorldAABB().GetMax());
        const Vector3f low = ground.GetUpdatedWorldAABB().GetMin();
        const Vector3f high = ground.GetUpdatedWorldAABB().GetMax();
        box.m_Min = Vector3f(std::min(box.m_Min.x, low.x), std::min(box.m_Min.y, low.y), std::min(box.m_Min.z, low.z));
        box.m_Max = Vector3f(std::max(box.m_Max.x, high.x), std::max(box.m_Max.y, high.y), std::max(box.m_Max.z, high.z));
        return AABB(box.GetCenter(), box.GetExtent());
    }
};
} // namespace

// The "High" level casts hard shadows at its lowest resolution step: the 1136 pixels of the screen times
// 3.8 round up to 8192, three steps down 1024. The cube casts; the ground under it and the trail are
// stored casting none.
TEST_F(PlayerShadowMapOnMesa, TheSunsMapHoldsTheCubeAlone)
{
    if (RunCaseInOwnProcess())
        return;
    StartSampleLevel();
    Camera* camera = FindOnGameObject<Camera>("Main Camera");
    MeshRenderer* cube = FindOnGameObject<MeshRenderer>("Quad");
    MeshRenderer* ground = FindOnGameObject<MeshRenderer>("Ground");
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(cube, nullptr);
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->GetShadowCastingMode(), 0);
    {
        CullResults results;
        Cull(*camera, results);
        const CulledLight* sun = FindSun(results);
        ASSERT_NE(sun, nullptr);
        ASSERT_GE(sun->shadowIndex, 0);
        ShadowMapJobHeader* header = StartShadowMapJob(results, *sun, Receivers(*cube, *ground));
        ASSERT_NE(header, nullptr);
        std::vector<std::string> casters;
        for (const RenderNode& node : header->casterQueue.nodes)
        {
            const Object* owner = Object::IDToPointer(node.renderer->GetGameObjectInstanceID());
            casters.push_back(owner != nullptr ? static_cast<const GameObject*>(owner)->GetName() : "?");
        }
        EXPECT_EQ(casters, std::vector<std::string>{"Quad"});
        EXPECT_EQ(camera->GetPixelRect().width, 1136.0f);
        EXPECT_EQ(header->width, 1024);
        EXPECT_EQ(header->height, 1024);
        EXPECT_EQ(header->cascadeCount, 1);
        EXPECT_EQ(header->qualityShadows, 1);
        EXPECT_EQ(header->qualityShadowDistance, 40.0f);
        EXPECT_EQ(header->format, GetGraphicsCaps().hasNativeShadowMap ? 3 : 1);
        EXPECT_TRUE(header->buildHasShadows);
        ReleaseShadowMapJob(header);
    }
    PlayerShutdown();
}

// With the preference on "Low", whose shadows are off, the sun gets no caster record and no map.
TEST_F(PlayerShadowMapOnMesa, ALevelWithoutShadowsMakesNoMap)
{
    if (RunCaseInOwnProcess())
        return;
    const fs::path home = fs::path(PLIMO_TEST_SCRATCH) / "ShadowlessQualityHome";
    DataHome dataHome(home);
    const fs::path preferences = home / "plimo3d" / "Library" / "Preferences";
    fs::create_directories(preferences);
    std::ofstream(preferences / "plimo.playerprefs") << "PlimoPreferences 1\ni 20 PlimoGraphicsQuality 1 0\n";
    StartSampleLevel();
    Camera* camera = FindOnGameObject<Camera>("Main Camera");
    MeshRenderer* cube = FindOnGameObject<MeshRenderer>("Quad");
    MeshRenderer* ground = FindOnGameObject<MeshRenderer>("Ground");
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(cube, nullptr);
    ASSERT_NE(ground, nullptr);
    {
        CullResults results;
        Cull(*camera, results);
        const CulledLight* sun = FindSun(results);
        ASSERT_NE(sun, nullptr);
        EXPECT_EQ(sun->shadowIndex, -1);
        EXPECT_EQ(results.shadowCasterRecordCount, 0);
        EXPECT_EQ(StartShadowMapJob(results, *sun, Receivers(*cube, *ground)), nullptr);
    }
    PlayerShutdown();
}
