// The sample scene's camera, as the player loads it from the sample bundle and from a copy whose camera
// stores values out of range: the player program runs both, and in process the loaded camera has its
// stored fields, the load's clamps and the screen's pixel rectangle.
#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerInProcess.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/GameObjects/GameObjectQueries.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// The sample's camera turned perspective, with a near plane at the eye and a rendering path past the
// last one.
fs::path MakeOutOfRangeCameraBundle()
{
    std::string level = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
    level = Replaced(level, R"({"name": "orthographic", "type": "bool", "align": true, "value": true})",
                     R"({"name": "orthographic", "type": "bool", "align": true, "value": false})");
    level = Replaced(level, R"({"name": "near clip plane", "type": "float", "value": 0.3})",
                     R"({"name": "near clip plane", "type": "float", "value": 0})");
    level = Replaced(level, R"({"name": "m_RenderingPath", "type": "int", "value": -1})",
                     R"({"name": "m_RenderingPath", "type": "int", "value": 7})");
    BundleFiles files = SampleFiles();
    files["level0"] = Serialize(level);
    return MakeBundle("OutOfRangeCamera", files, false);
}

Camera* LoadFirstSceneAndFindMainCamera(const char* bundle)
{
    StartPlayerInProcess(bundle);
    PlatformLoadFirstScene();
    return ObjectCast<Camera>(FirstEnabledMainCamera());
}

void ExpectSceneCamera(const Camera& camera)
{
    EXPECT_STREQ(camera.GetGameObject().GetName(), "Main Camera");
    EXPECT_TRUE(camera.IsActiveAndEnabled());
    const dynamic_array<int32_t>& onscreen = GetCameraRenderList().GetOnscreenCameras();
    EXPECT_NE(std::find(onscreen.begin(), onscreen.end(), camera.GetInstanceID()), onscreen.end());
    EXPECT_EQ(camera.GetClearFlags(), uint32_t(Camera::kClearSolidColor));
    EXPECT_FLOAT_EQ(camera.GetBackgroundColor().r, 0.1f);
    EXPECT_FLOAT_EQ(camera.GetBackgroundColor().g, 0.15f);
    EXPECT_FLOAT_EQ(camera.GetBackgroundColor().b, 0.2f);
    EXPECT_FLOAT_EQ(camera.GetBackgroundColor().a, 1.0f);
    EXPECT_FALSE(camera.GetAllowHDR());
    EXPECT_EQ(camera.GetFarClipPlane(), 1000.0f);
    EXPECT_EQ(camera.GetCullingMask(), ~0u);
    EXPECT_FALSE(camera.HasTargetTexture());
    // The screen of the batch-mode player, all of it.
    const Rectf pixels = camera.GetPixelRect();
    EXPECT_EQ(pixels.x, 0.0f);
    EXPECT_EQ(pixels.y, 0.0f);
    EXPECT_EQ(pixels.width, 1136.0f);
    EXPECT_EQ(pixels.height, 640.0f);
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1136.0f / 640.0f);
    // It looks at the quad at the origin from 10 in front of it.
    EXPECT_NEAR(camera.WorldToScreenPoint(Vector3f(0, 0, 0)).x, 568.0f, 1e-3f);
    EXPECT_NEAR(camera.WorldToScreenPoint(Vector3f(0, 0, 0)).z, 10.0f, 1e-4f);
    EXPECT_TRUE(camera.IsValidForRendering());
}
} // namespace

TEST(PlayerCamera, ThePlayerRunsTheSampleAndACameraStoredOutOfRange)
{
    for (const fs::path& bundle : {fs::path(PLIMO_SAMPLE_BUNDLE), MakeOutOfRangeCameraBundle()})
    {
        const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 3");
        EXPECT_EQ(run.status, 0) << bundle << "\n" << run.output;
    }
}

TEST(PlayerCamera, TheSampleCameraLoadsWithItsStoredFields)
{
    if (RunCaseInOwnProcess())
        return;
    Camera* camera = LoadFirstSceneAndFindMainCamera(PLIMO_SAMPLE_BUNDLE);
    ASSERT_NE(camera, nullptr);
    ExpectSceneCamera(*camera);
    EXPECT_TRUE(camera->GetOrthographic());
    EXPECT_EQ(camera->GetOrthographicSize(), 1.0f);
    EXPECT_FLOAT_EQ(camera->GetNearClipPlane(), 0.3f);
    EXPECT_EQ(camera->GetRenderingPath(), int32_t(Camera::kRenderingPathUsePlayerSettings));
    PlatformFrame();
    EXPECT_TRUE(PlayerShutdown());
}

TEST(PlayerCamera, ACameraStoredOutOfRangeIsBroughtIntoRangeOnLoad)
{
    if (RunCaseInOwnProcess())
        return;
    // The player keeps the bundle's path for the rest of the run.
    static const std::string bundle = MakeOutOfRangeCameraBundle().string();
    Camera* camera = LoadFirstSceneAndFindMainCamera(bundle.c_str());
    ASSERT_NE(camera, nullptr);
    ExpectSceneCamera(*camera);
    EXPECT_FALSE(camera->GetOrthographic());
    EXPECT_FLOAT_EQ(camera->GetNearClipPlane(), 0.01f);
    EXPECT_EQ(camera->GetRenderingPath(), int32_t(Camera::kRenderingPathDeferred));
    PlatformFrame();
    EXPECT_TRUE(PlayerShutdown());
}
