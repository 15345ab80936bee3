// The sample level's sun asks for its shadow map in the player on Mesa: what the map would hold and how
// large it is, as the level in force decides; and the shadow the real player draws with it.
#include "Classes/Startup/PlayerServices.h"
#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerOnMesaDevice.h"
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Testing/DrawDeviceFixture.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Images/Image.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/RenderLoops/Camera/CameraRendering.h"
#include "Runtime/RenderLoops/Culling/CameraCulling.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Loops/CameraDepthTextures.h"
#include "Runtime/RenderLoops/Loops/RenderPathDispatch.h"
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"
#include "Runtime/RenderLoops/Shadows/ScreenSpaceShadows.h"
#include "Runtime/RenderLoops/Shadows/ShadowMapJobHeader.h"
#include "Runtime/RenderLoops/Shadows/ShadowRequests.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// The sample's graphics settings with cascaded maps on every tier and the "High" level's shadows soft
// (2), split into the given number of cascades.
std::string SoftCascadedManagers(int cascades)
{
    std::string managers = GlobalManagersWithAssembly("PlimoPlayerTests.dll");
    for (int tier = 0; tier < 3; ++tier)
        managers = Replaced(managers, R"("useCascadedShadowMaps": false)", R"("useCascadedShadowMaps": true)");
    return Replaced(managers,
                    R"({"name": "High", "pixelLightCount": 2, "shadows": 1, "shadowResolution": 0, "shadowProjection": 1, "shadowCascades": 1)",
                    R"({"name": "High", "pixelLightCount": 2, "shadows": 2, "shadowResolution": 0, "shadowProjection": 1, "shadowCascades": )" +
                        std::to_string(cascades));
}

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

    // The started sample's main camera turned to look down on the crate and its sun turned to throw the
    // crate's shadow sideways, as the player's shadow frames do; null when either is missing.
    static Camera* LookDownOnTheCrateWithTheSunSideways()
    {
        Camera* camera = FindOnGameObject<Camera>("Main Camera");
        Transform* sun = FindOnGameObject<Transform>("Sun");
        if (camera == nullptr || sun == nullptr)
            return nullptr;
        Transform* view = camera->GetGameObject().QueryComponent<Transform>();
        view->SetLocalPosition(Vector3f(0, 5, -8.660254f));
        view->SetLocalRotation(Quaternionf(0.25881904f, 0, 0, 0.96592583f));
        sun->SetLocalRotation(Quaternionf(0.36599f, 0.45315f, -0.21131f, 0.78488f));
        return camera;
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

// The main camera turned to look down on the crate and the sun turned to throw its shadow sideways, as the
// player frames below do, drawn into the fixture's 64 x 64 back buffer: the crate's hard shadow darkens
// the ground beside it. The loop keeps the sun's map in the camera's cache, the only texture the render
// holds from the pool, which the camera's cache gives back.
TEST_F(PlayerShadowMapOnMesa, TheSunsHardShadowIsDrawnOnTheGround)
{
    if (RunCaseInOwnProcess())
        return;
    StartSampleLevel();
    Camera* camera = LookDownOnTheCrateWithTheSunSideways();
    ASSERT_NE(camera, nullptr);
    TemporaryRenderTexturePool& pool = *GetTemporaryRenderTexturePool();
    const int taken = pool.GetTakenCount();
    {
        CullResults results;
        Cull(*camera, results);
        ClearTarget(0, 0, 0.25f, 1);
        Camera::DefaultPerformRenderFunction::Get()(camera, GetRenderingPath(*camera), &results);
    }
    ASSERT_EQ(camera->GetShadowMapCache().entries.size(), 1u);
    EXPECT_EQ(pool.GetTakenCount(), taken + 1);
    ReleaseCameraShadowMapCache(*camera);
    EXPECT_EQ(pool.GetTakenCount(), taken);
    std::vector<uint8_t> frame = ReadTarget();
    FlipRows(frame.data(), kSize, kSize);
    EXPECT_TRUE(MatchesGoldenImage("ShadowDirectionalHard", frame.data(), kSize, kSize));
    PlayerShutdown();
}

// A device that no longer renders the map's format cannot make the sun's map: the frame is drawn with the
// sun unshadowed, the only report is the texture's own failed creation, the camera caches no map and the
// pool holds nothing taken. The next frame fails alike, without being handed the failed texture back.
TEST_F(PlayerShadowMapOnMesa, AShadowMapThatCannotBeMadeLeavesTheSunUnshadowed)
{
    if (RunCaseInOwnProcess())
        return;
    StartSampleLevel();
    Camera* camera = LookDownOnTheCrateWithTheSunSideways();
    ASSERT_NE(camera, nullptr);
    GraphicsCaps& caps = GetGraphicsCaps();
    const RenderTextureFormat format = caps.hasNativeShadowMap ? kRTFormatShadowmap : kRTFormatDepth;
    caps.supportsRenderTextureFormat[format] = 0;
    caps.formatCaps[GetGraphicsFormatFromRenderTextureFormat(format, false)] &= ~(1u << kUsageRender);
    TemporaryRenderTexturePool& pool = *GetTemporaryRenderTexturePool();
    const int taken = pool.GetTakenCount();
    const int free = pool.GetFreeCount();
    std::vector<uint8_t> first;
    const std::string failure =
        "RenderTexture.Create failed: format unsupported - " + std::to_string(int(format)) + ".";
    std::vector<int> failures;
    for (int frame = 0; frame < 2; ++frame)
    {
        LogCapture log;
        CullResults results;
        Cull(*camera, results);
        ClearTarget(0, 0, 0.25f, 1);
        Camera::DefaultPerformRenderFunction::Get()(camera, GetRenderingPath(*camera), &results);
        if (frame == 0)
            first = ReadTarget();
        EXPECT_TRUE(camera->GetShadowMapCache().entries.empty()) << "frame " << frame;
        EXPECT_EQ(pool.GetTakenCount(), taken) << "frame " << frame;
        EXPECT_EQ(pool.GetFreeCount(), free) << "frame " << frame;
        ReleaseCameraShadowMapCache(*camera);
        const std::vector<LogCapture::Entry> reports = log.Entries();
        for (const LogCapture::Entry& report : reports)
            EXPECT_EQ(report.message, failure) << "frame " << frame;
        failures.push_back(int(reports.size()));
    }
    // Each frame tries a new texture of its own.
    EXPECT_GT(failures[0], 0);
    EXPECT_EQ(failures[1], failures[0]);
    // The striped ground of the hard-shadow frame, without the dark block of the crate's shadow.
    FlipRows(first.data(), kSize, kSize);
    EXPECT_TRUE(MatchesGoldenImage("ShadowMapFailedUnshadowed", first.data(), kSize, kSize));
    PlayerShutdown();
}

// A camera asking for depth-normals renders them with the graphics settings' hidden shader, which the
// lit materials' "RenderType" selects: around the crate, where nothing is drawn, the texture keeps its
// clear, a normal facing the camera at the far plane; the crate's face, facing the camera too, lies some
// ten units away, near the front of the range. The texture, sampled on a 64 x 64 grid, matches its
// golden, and goes back to the pool.
TEST_F(PlayerShadowMapOnMesa, TheDepthNormalsTextureHoldsViewNormalsOverItsClear)
{
    if (RunCaseInOwnProcess())
        return;
    StartSampleLevel();
    Camera* camera = FindOnGameObject<Camera>("Main Camera");
    ASSERT_NE(camera, nullptr);
    camera->SetDepthTextureMode(kCameraDepthNormalsTextureBit);
    // Screen-sized textures take the size of the camera being rendered.
    GetCameraRenderList().SetCurrentCamera(camera);
    TemporaryRenderTexturePool& pool = *GetTemporaryRenderTexturePool();
    const int taken = pool.GetTakenCount();
    std::vector<uint8_t> sampled(size_t(kSize) * kSize * 4);
    std::array<uint8_t, 4> clear{}, face{};
    {
        CullResults results;
        Cull(*camera, results);
        Camera::DefaultPerformRenderFunction::Get()(camera, GetRenderingPath(*camera), &results);
        RenderTexture* texture = camera->GetDepthNormalsTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetName(), std::string("Camera DepthNormalsTexture"));
        const int width = texture->GetDataWidth();
        const int height = texture->GetDataHeight();
        ASSERT_TRUE(RenderTexture::SetActive(texture, 0, -1, 0, 0));
        Image image(width, height, kTexFormatRGBA32);
        ASSERT_TRUE(CurrentGfxDevice().ReadbackImage(image, 0, 0, width, height, 0, 0));
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                std::memcpy(&sampled[(size_t(y) * kSize + x) * 4],
                            image.GetRowPtr(y * height / kSize) + (x * width / kSize) * 4, 4);
        std::memcpy(clear.data(), image.GetRowPtr(height - 2) + 4, 4);
        std::memcpy(face.data(), image.GetRowPtr(height / 2) + (width / 2) * 4, 4);
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        ReleaseCameraShadowMapCache(*camera);
        ReleaseDepthTextures(*camera);
    }
    GetCameraRenderList().SetCurrentCamera(nullptr);
    EXPECT_EQ(camera->GetDepthNormalsTexture(), nullptr);
    EXPECT_EQ(pool.GetTakenCount(), taken);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(clear[c], c < 2 ? 128 : 255, 1) << "channel " << c << " of the clear";
    EXPECT_NEAR(face[0], 128, 2);
    EXPECT_NEAR(face[1], 128, 2);
    EXPECT_LT(face[2], 8) << "the depth's coarse byte: the face lies near the camera";
    EXPECT_NE(face[2] * 256 + face[3], 0) << "but not on its near plane";
    FlipRows(sampled.data(), kSize, kSize);
    EXPECT_TRUE(MatchesGoldenImage("DepthNormalsOfTheSampleView", sampled.data(), kSize, kSize));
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

namespace
{
// The sample level seen from above: the camera turned 30 degrees down about the crate, the sun turned
// 60 degrees about the vertical, so that the crate's shadow falls on the ground to its right, beside
// ground the sun lights.
std::string SampleLevelSeenFromAbove()
{
    std::string level = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
    const auto replaceInObject = [&](int id, const std::string& from, const std::string& to)
    { ReplaceInSampleObject(level, id, from, to); };
    replaceInObject(302, R"("value": {"x": 0, "y": 0, "z": 0, "w": 1})",
                    R"("value": {"x": 0.25881904, "y": 0, "z": 0, "w": 0.96592583})");
    replaceInObject(302, R"("value": {"x": 0, "y": 0, "z": -10})", R"("value": {"x": 0, "y": 5, "z": -8.660254})");
    replaceInObject(521, R"("value": {"x": 0.4226183, "y": 0, "z": 0, "w": 0.9063078})",
                    R"("value": {"x": 0.36599, "y": 0.45315, "z": -0.21131, "w": 0.78488})");
    return level;
}

struct ShadowedFrame
{
    std::string rgba;
    int width = 0;
    int height = 0;
    std::string output;
};

// Runs the real player on the bundle with graphics on Mesa and reads the third frame back.
testing::AssertionResult CaptureShadowedFrame(const fs::path& bundle, ShadowedFrame& frame)
{
    UseMesa();
    const fs::path png = bundle / "frame.png";
    const PlayerRun run = RunPlayer(bundle, "-frames 30 -capture-frame 3 -capture-file '" + png.string() + "'");
    frame.output = run.output;
    if (run.status != 0)
        return testing::AssertionFailure() << "exit status " << run.status << "\n" << run.output;
    std::string error;
    if (!EAGLReadPNG(png.c_str(), frame.rgba, frame.width, frame.height, error))
        return testing::AssertionFailure() << error;
    return testing::AssertionSuccess();
}

// The mean of one channel over the side x side square centred on (x, y).
double MeanChannel(const ShadowedFrame& frame, int x, int y, int channel, int side = 16)
{
    return MeanChannelAround(frame.rgba, frame.width, x, y, channel, side);
}
} // namespace

// The player renders the sun's map from the crate's shadow-caster pass (the lit shader's own, resolved
// with every material and texture by the player) and the ground's base pass reads it: right of the
// crate the ground lies in its shadow, further right the sun lights it. Both match their goldens, and
// the shadowed ground is clearly darker than the lit ground, which the sun lights as it did without a map.
TEST(PlayerShadowFrame, TheCratesShadowFallsOnTheGroundBesideALitArea)
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] = Serialize(WithQuitAtFrame(SampleLevelSeenFromAbove(), 5));
    ShadowedFrame frame;
    ASSERT_TRUE(CaptureShadowedFrame(MakeBundle("ShadowFromAbove", files, false), frame));
    ASSERT_EQ(frame.width, 1136);
    ASSERT_EQ(frame.height, 640);
    EXPECT_EQ(frame.output.find("Attempting to release"), std::string::npos) << frame.output;
    const std::vector<uint8_t> shadowed = CropRGBAAround(frame.rgba, frame.width, 840, 384);
    const std::vector<uint8_t> lit = CropRGBAAround(frame.rgba, frame.width, 1040, 384);
    EXPECT_TRUE(MatchesGoldenImage("PlayerCrateShadowOnGround", shadowed.data(), 64, 64));
    EXPECT_TRUE(MatchesGoldenImage("PlayerSunLitGround", lit.data(), 64, 64));
    EXPECT_LT(MeanChannel(frame, 840, 384, 0) + 20, MeanChannel(frame, 1040, 384, 0));
}

// With the graphics tiers on cascaded maps and the "High" level's shadows soft (2), the camera renders its
// depth texture, the sun's map is collected into a screen-space texture through the hidden collection
// shader, and the ground reads that texture. The map goes back to the pool once, at the collection; the
// camera keeps the screen-space texture for the render, so the end of the render releases nothing twice.
TEST(PlayerShadowFrame, SoftShadowsAreCollectedInScreenSpace)
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(SoftCascadedManagers(1));
    std::string level = SampleLevelSeenFromAbove();
    level = Replaced(level, R"({"m_Type": 1, "m_Resolution": -1)", R"({"m_Type": 2, "m_Resolution": -1)");
    files["level0"] = Serialize(WithQuitAtFrame(level, 5));
    ShadowedFrame frame;
    ASSERT_TRUE(CaptureShadowedFrame(MakeBundle("SoftShadowFromAbove", files, false), frame));
    EXPECT_EQ(frame.output.find("Attempting to release"), std::string::npos) << frame.output;
    EXPECT_EQ(frame.output.find(kScreenSpaceShadowsDisabledMessage), std::string::npos) << frame.output;
    // The far edge of the shadow, filtered by the collection's soft pass.
    const std::vector<uint8_t> edge = CropRGBAAround(frame.rgba, frame.width, 944, 384);
    EXPECT_TRUE(MatchesGoldenImage("PlayerSoftCrateShadowEdge", edge.data(), 64, 64));
    EXPECT_LT(MeanChannel(frame, 840, 384, 0) + 20, MeanChannel(frame, 1040, 384, 0));
}

// A perspective camera, narrowed onto the crate, with the sun's soft shadow split into two cascades and
// collected in screen space: the camera's depth texture is drawn first, and the loops after it still
// draw in the viewport they were given (the fixture's 64 x 64 back buffer, not the camera's whole
// screen), so the frame shows the crate's shadow on the ground where it lies, not a corner of the view.
TEST_F(PlayerShadowMapOnMesa, TwoCascadesAreCollectedInScreenSpaceForAPerspectiveCamera)
{
    if (RunCaseInOwnProcess())
        return;
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(SoftCascadedManagers(2));
    files["level0"] = Serialize(Replaced(ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json"),
                                         R"({"m_Type": 1, "m_Resolution": -1)", R"({"m_Type": 2, "m_Resolution": -1)"));
    const fs::path bundle = MakeBundle("SoftCascades", files, false);
    StartPlayerWithGraphics(bundle.c_str());
    PlayerLoadFirstScene(false);
    Camera* camera = LookDownOnTheCrateWithTheSunSideways();
    ASSERT_NE(camera, nullptr);
    camera->SetOrthographic(false);
    camera->SetFieldOfView(12);
    GetCameraRenderList().SetCurrentCamera(camera);
    TemporaryRenderTexturePool& pool = *GetTemporaryRenderTexturePool();
    const int taken = pool.GetTakenCount();
    {
        CullResults results;
        Cull(*camera, results);
        ClearTarget(0, 0, 0.25f, 1);
        Camera::DefaultPerformRenderFunction::Get()(camera, GetRenderingPath(*camera), &results);
    }
    GetCameraRenderList().SetCurrentCamera(nullptr);
    ASSERT_EQ(camera->GetShadowMapCache().entries.size(), 1u);
    const CameraShadowMapCache::Entry& entry = camera->GetShadowMapCache().entries[0];
    EXPECT_TRUE(entry.screenSpace);
    EXPECT_EQ(entry.cascadeCount, 2);
    EXPECT_EQ(entry.texture->GetName(), std::string("Screenspace ShadowMap"));
    ReleaseCameraShadowMapCache(*camera);
    ReleaseDepthTextures(*camera);
    EXPECT_EQ(pool.GetTakenCount(), taken);
    std::vector<uint8_t> frame = ReadTarget();
    FlipRows(frame.data(), kSize, kSize);
    EXPECT_TRUE(MatchesGoldenImage("ShadowTwoCascadesScreenSpace", frame.data(), kSize, kSize));
    PlayerShutdown();
}

namespace
{
// The sample's sun made a local light of the type, with hard shadows, placed at the position; the
// fixture's turn then aims it (a spot) sideways past the crate, as it aims the sun.
struct LocalShadowCase
{
    const char* name;
    int lightType;
    const char* position;
    const char* range;
    const char* intensity;
    const char* golden;
    TextureDimension mapDimension;
};

std::string SampleLevelWithLocalLight(const LocalShadowCase& light)
{
    std::string level = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
    ReplaceInSampleObject(level, 522, R"("name": "m_Type", "type": "int", "value": 1})",
                          R"("name": "m_Type", "type": "int", "value": )" + std::to_string(light.lightType) + "}");
    ReplaceInSampleObject(level, 522, R"("name": "m_Range", "type": "float", "value": 10})",
                          std::string(R"("name": "m_Range", "type": "float", "value": )") + light.range + "}");
    ReplaceInSampleObject(level, 522, R"("name": "m_Intensity", "type": "float", "value": 1})",
                          std::string(R"("name": "m_Intensity", "type": "float", "value": )") + light.intensity + "}");
    ReplaceInSampleObject(level, 522, R"("name": "m_SpotAngle", "type": "float", "value": 30})",
                          R"("name": "m_SpotAngle", "type": "float", "value": 60})");
    ReplaceInSampleObject(level, 521, R"("value": {"x": 0, "y": 3, "z": 0})", light.position);
    return level;
}
} // namespace

// A local light's map read by the ground's added-light pass through its shadow variant: the crate throws
// its shadow beside it. The render holds one map, the camera's cache gives it back.
class LocalLightShadowOnMesa : public PlayerShadowMapOnMesa
{
protected:
    void RenderTheCratesShadow(const LocalShadowCase& light)
    {
        BundleFiles files = SampleFiles();
        files["level0"] = Serialize(SampleLevelWithLocalLight(light));
        const fs::path bundle = MakeBundle(std::string("LocalShadow-") + light.name, files, false);
        StartPlayerWithGraphics(bundle.c_str());
        PlayerLoadFirstScene(false);
        Camera* camera = LookDownOnTheCrateWithTheSunSideways();
        ASSERT_NE(camera, nullptr);
        TemporaryRenderTexturePool& pool = *GetTemporaryRenderTexturePool();
        const int taken = pool.GetTakenCount();
        {
            CullResults results;
            Cull(*camera, results);
            ClearTarget(0, 0, 0.25f, 1);
            Camera::DefaultPerformRenderFunction::Get()(camera, GetRenderingPath(*camera), &results);
        }
        ASSERT_EQ(camera->GetShadowMapCache().entries.size(), 1u);
        const CameraShadowMapCache::Entry& entry = camera->GetShadowMapCache().entries[0];
        EXPECT_FALSE(entry.screenSpace);
        EXPECT_EQ(entry.texture->GetDimension(), light.mapDimension);
        EXPECT_EQ(pool.GetTakenCount(), taken + 1);
        ReleaseCameraShadowMapCache(*camera);
        EXPECT_EQ(pool.GetTakenCount(), taken);
        std::vector<uint8_t> frame = ReadTarget();
        FlipRows(frame.data(), kSize, kSize);
        EXPECT_TRUE(MatchesGoldenImage(light.golden, frame.data(), kSize, kSize));
        PlayerShutdown();
    }
};

TEST_F(LocalLightShadowOnMesa, ASpotLightsMap)
{
    if (RunCaseInOwnProcess())
        return;
    RenderTheCratesShadow(
        {"Spot", 0, R"("value": {"x": -2.23, "y": 3.06, "z": -1.29})", "20", "3", "ShadowSpotLight", kTexDim2D});
}

// A point light's cube of distances, in the first float format the device renders: the crate's shadow
// falls on the ground away from the light, inside the light's reach.
TEST_F(LocalLightShadowOnMesa, APointLightsCube)
{
    if (RunCaseInOwnProcess())
        return;
    RenderTheCratesShadow(
        {"Point", 2, R"("value": {"x": -1.4, "y": 1.2, "z": -1.0})", "10", "3", "ShadowPointLight", kTexDimCUBE});
}
