// The sample scene's camera, as the player loads it from the sample bundle and from a copy whose camera
// stores values out of range: the player program runs both, and in process the loaded camera has its
// stored fields, the load's clamps and the screen's pixel rectangle.
#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerInProcess.h"
#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Cameras/Renderers/IntermediateRenderer.h"
#include "Runtime/Cameras/Renderers/SceneRendererList.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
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
    // These edits decide what the out-of-range test expects: a near plane of 0 comes back as 0.01
    // and a rendering path of 7 as kRenderingPathDeferred. The camera's other fields are left as
    // they are, so ExpectSceneCamera holds for this bundle too.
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

// Starts the player in this process and loads its first scene before looking for the camera. The
// player keeps the path it is given, so callers pass a constant or a static string, and they check
// the result for null before using it.
Camera* LoadFirstSceneAndFindMainCamera(const char* bundle)
{
    StartPlayerInProcess(bundle);
    PlatformLoadFirstScene();
    return ObjectCast<Camera>(FirstEnabledMainCamera());
}

// Checks what the sample and the out-of-range copy have in common. The projection, near plane and
// rendering path differ between the two and are left to the calling tests.
void ExpectSceneCamera(const Camera& camera)
{
    EXPECT_STREQ(camera.GetGameObject().GetName(), "Main Camera");
    EXPECT_TRUE(camera.IsActiveAndEnabled());
    // The list holds instance IDs, not pointers. The camera is expected among the onscreen ones
    // because it has no target texture, which is checked below.
    const dynamic_array<int32_t>& onscreen = GetCameraRenderList().GetOnscreenCameras();
    EXPECT_NE(std::find(onscreen.begin(), onscreen.end(), camera.GetInstanceID()), onscreen.end());
    EXPECT_EQ(camera.GetClearFlags(), uint32_t(Camera::kClearSolidColor));
    EXPECT_FLOAT_EQ(camera.GetBackgroundColor().r, 0.1f);
    EXPECT_FLOAT_EQ(camera.GetBackgroundColor().g, 0.15f);
    EXPECT_FLOAT_EQ(camera.GetBackgroundColor().b, 0.2f);
    EXPECT_FLOAT_EQ(camera.GetBackgroundColor().a, 1.0f);
    EXPECT_FALSE(camera.GetAllowHDR());
    EXPECT_EQ(camera.GetFarClipPlane(), 1000.0f);
    // Every bit set: the camera draws all 32 layers.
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
    // The z of a screen point is the distance from the camera in world units, not a depth buffer
    // value, so it is 10 for the near planes 0.3 and 0.01 alike. The origin lies on the camera's
    // axis, which puts its x at 1136 / 2 = 568 in both projections.
    EXPECT_NEAR(camera.WorldToScreenPoint(Vector3f(0, 0, 0)).z, 10.0f, 1e-4f);
    EXPECT_TRUE(camera.IsValidForRendering());
}
} // namespace

TEST(PlayerCamera, ThePlayerRunsTheSampleAndACameraStoredOutOfRange)
{
    // The sample's path is wrapped in fs::path so that both elements of the braced list have one
    // type; a mixed list would not compile in a range-based for.
    for (const fs::path& bundle : {fs::path(PLIMO_SAMPLE_BUNDLE), MakeOutOfRangeCameraBundle()})
    {
        const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 3");
        EXPECT_EQ(run.status, 0) << bundle << "\n" << run.output;
    }
}

TEST(PlayerCamera, TheSampleCameraLoadsWithItsStoredFields)
{
    // The in-process cases load a scene into a player that lives in this process, so the body goes
    // on only where this call returns false.
    if (RunCaseInOwnProcess())
        return;
    Camera* camera = LoadFirstSceneAndFindMainCamera(PLIMO_SAMPLE_BUNDLE);
    ASSERT_NE(camera, nullptr);
    ExpectSceneCamera(*camera);
    EXPECT_TRUE(camera->GetOrthographic());
    EXPECT_EQ(camera->GetOrthographicSize(), 1.0f);
    EXPECT_FLOAT_EQ(camera->GetNearClipPlane(), 0.3f);
    EXPECT_EQ(camera->GetRenderingPath(), int32_t(Camera::kRenderingPathUsePlayerSettings));
    // One frame is run with the loaded camera before the shutdown, so the case also covers its use
    // and its clean-up.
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
    // Stored as 0 and raised on load.
    EXPECT_FLOAT_EQ(camera->GetNearClipPlane(), 0.01f);
    // Stored as 7, a value past the last path, and brought back to deferred.
    EXPECT_EQ(camera->GetRenderingPath(), int32_t(Camera::kRenderingPathDeferred));
    PlatformFrame();
    EXPECT_TRUE(PlayerShutdown());
}

namespace
{
// The sample with a second camera drawing into a render texture, at a greater depth than the main
// camera's; each camera carries a CameraRenderReporter (the main one labelled 1, the texture's 2).
fs::path MakeTextureCameraBundle()
{
    std::string level = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
    // Takes the text of the main camera's object from its opening brace to the end of the line, so
    // the description must keep that object on a single line. The comma that separated it from the
    // next object is dropped, because the copy is put into a new list with separators of its own.
    const size_t start = level.find(R"({"localIdentifier": 303, "classID": 20)");
    std::string camera = level.substr(start, level.find('\n', start) - start);
    if (!camera.empty() && camera.back() == ',')
        camera.pop_back();
    // The copy needs an ID of its own, 153, and a new owner, game object 150 in place of 301. Its
    // depth becomes 1 against the main camera's 0, so by depth alone it would render second; only
    // the target texture, object 155, can bring it to the front.
    camera = Replaced(camera, R"("localIdentifier": 303)", R"("localIdentifier": 153)");
    camera = Replaced(camera, R"("value": {"fileID": 0, "pathID": 301})", R"("value": {"fileID": 0, "pathID": 150})");
    camera = Replaced(camera, R"({"name": "m_Depth", "type": "float", "value": 0})",
                      R"({"name": "m_Depth", "type": "float", "value": 1})");
    camera = Replaced(camera, R"({"name": "m_TargetTexture", "type": "PPtr<RenderTexture>", "value": {"fileID": 0, "pathID": 0}})",
                      R"({"name": "m_TargetTexture", "type": "PPtr<RenderTexture>", "value": {"fileID": 0, "pathID": 155}})");
    // A component and its game object name each other. This edit adds component 156 to the main
    // camera's list, and the last replacement in this function points the component back at game
    // object 301.
    level = Replaced(level, R"({"component": {"fileID": 0, "pathID": 303}}])",
                     R"({"component": {"fileID": 0, "pathID": 303}}, {"component": {"fileID": 0, "pathID": 156}}])");
    std::string textureCamera = ScriptedGameObjectDescription(150, "Texture Camera");
    textureCamera = Replaced(textureCamera, R"({"component": {"fileID": 0, "pathID": 152}}])",
                             R"({"component": {"fileID": 0, "pathID": 152}}, {"component": {"fileID": 0, "pathID": 153}}])");
    // The helper numbers the script component two above the ID it is given: 150 makes component
    // 152 and 154 makes 156. No game object 154 is added; the number serves only to get 156, and
    // the owner is changed to 301 afterwards. Both components use script 149.
    const std::string added = textureCamera + ScriptComponentDescription(150, 149, R"(, {"name": "label", "type": "int", "value": 2})") +
                              ScriptComponentDescription(154, 149, R"(, {"name": "label", "type": "int", "value": 1})") +
                              ",\n  " + camera + R"(,
  {"localIdentifier": 149, "classID": 115, "className": "MonoScript", "version": 4, "fields": [
    {"name": "m_Name", "type": "string", "value": "CameraRenderReporter", "align": true},
    {"name": "m_ExecutionOrder", "type": "int", "value": 0},
    {"name": "m_ClassName", "type": "string", "value": "CameraRenderReporter", "align": true},
    {"name": "m_Namespace", "type": "string", "value": "PlimoPlayerTests", "align": true},
    {"name": "m_AssemblyName", "type": "string", "value": "PlimoPlayerTests.dll", "align": true},
    {"name": "m_IsEditorScript", "type": "bool", "value": false}]},
  {"localIdentifier": 155, "classID": 84, "className": "RenderTexture", "version": 1, "fields": [
    {"name": "m_Name", "type": "string", "value": "Camera Target"},
    {"name": "m_Width", "type": "int", "value": 64},
    {"name": "m_Height", "type": "int", "value": 64},
    {"name": "m_AntiAliasing", "type": "int", "value": 1},
    {"name": "m_DepthFormat", "type": "int", "value": 2},
    {"name": "m_ColorFormat", "type": "int", "value": 0},
    {"name": "m_MipMap", "type": "bool", "value": false},
    {"name": "m_GenerateMips", "type": "bool", "value": false},
    {"name": "m_SRGB", "type": "bool", "value": false, "align": true},
    {"name": "m_TextureSettings", "type": "GLTextureSettings", "version": 2, "fields": [{"name": "m_FilterMode", "type": "int"},
      {"name": "m_Aniso", "type": "int"}, {"name": "m_MipBias", "type": "float"}, {"name": "m_WrapU", "type": "int"},
      {"name": "m_WrapV", "type": "int"}, {"name": "m_WrapW", "type": "int"}],
     "value": {"m_FilterMode": 1, "m_Aniso": 1, "m_MipBias": 0, "m_WrapU": 1, "m_WrapV": 1, "m_WrapW": 1}},
    {"name": "m_Dimension", "type": "int", "value": 2},
    {"name": "m_VolumeDepth", "type": "int", "value": 1}]}
)";
    // The insertion has to come before the replacement below, since the text of component 156 that
    // it looks for is part of what is added here.
    level.insert(level.rfind(']'), added);
    // The main camera's reporter: component 156 of game object 301.
    level = Replaced(level, R"("localIdentifier": 156, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 154}})",
                     R"("localIdentifier": 156, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 301}})");
    BundleFiles files = SampleFiles();
    // The reporter's script names PlimoPlayerTests.dll as its assembly, so the managers are
    // described with that assembly too.
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] = Serialize(level);
    return MakeBundle("TextureCamera", files, false);
}
} // namespace

// A camera drawing into a render texture renders before the screen's cameras, whatever its depth, in
// every frame; the screen's frame is the sample's as before.
TEST(PlayerCamera, ACameraWithARenderTextureRendersFirst)
{
    UseMesa();
    const fs::path bundle = MakeTextureCameraBundle();
    const fs::path png = bundle / "frame.png";
    const PlayerRun run = RunPlayer(bundle, "-frames 4 -capture-frame 3 -capture-file '" + png.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    // The components' label field is written by hand in the description, so this checks that the
    // player did not report a layout different from the script's.
    EXPECT_EQ(run.output.find("different serialization layout"), std::string::npos) << run.output;
    std::vector<std::string> order;
    // The searched text is 34 characters long, so the one character after it is the label. Labels
    // therefore have to stay single digits.
    for (size_t at = run.output.find("CameraRenderReporter: OnPreRender "); at != std::string::npos;
         at = run.output.find("CameraRenderReporter: OnPreRender ", at + 1))
        order.push_back(run.output.substr(at + 34, 1));
    // Two cameras in each of the 4 frames make 8 reports.
    ASSERT_GE(order.size(), 8u) << run.output;
    // Reports are read in pairs, one pair to a frame; the condition keeps i + 1 in range if the
    // count is odd.
    for (size_t i = 0; i + 1 < order.size(); i += 2)
    {
        EXPECT_EQ(order[i], "2") << i;
        EXPECT_EQ(order[i + 1], "1") << i;
    }
}

// Nothing is drawn in batch mode, yet what a camera was asked to draw without a component ends with the
// frame: the start-up's camera render list hands its clearing to the device layer, which runs it.
TEST(PlayerCamera, InBatchModeAFrameEndsTheCamerasOwnDrawRequests)
{
    if (RunCaseInOwnProcess())
        return;
    Camera* camera = LoadFirstSceneAndFindMainCamera(PLIMO_SAMPLE_BUNDLE);
    ASSERT_NE(camera, nullptr);
    Mesh* mesh = Mesh::CreateFromCode();
    Matrix4x4f at;
    at.SetIdentity();
    // One request names the camera and goes to that camera's own list. The other names none and
    // belongs to the scene's list, so the two checks after the frame cover both places.
    MeshIntermediateRenderer::Create(at, mesh, 0, 0, 0, false, 0, camera);
    MeshIntermediateRenderer::Create(at, mesh, 0, 0, 0, false, 0, nullptr);
    // Shows that the request was really queued, so the empty list after the frame means that it
    // was cleared.
    ASSERT_EQ(camera->GetIntermediateRenderers().nodes.size(), 1u);
    PlatformFrame();
    EXPECT_TRUE(camera->GetIntermediateRenderers().nodes.empty());
    EXPECT_TRUE(GetSceneRendererList().GetIntermediateRenderers().nodes.empty());
    // The mesh is destroyed only after the frame has ended the requests that were made with it.
    DestroyObjectImmediateChecked(mesh, true);
    EXPECT_TRUE(PlayerShutdown());
}

// Scripts listening to the managed camera events hear, in every rendered frame, the main camera's
// pre-render event and then its post-render event.
TEST(PlayerCamera, ScriptsHearTheManagedCameraEventsAroundEachRender)
{
    UseMesa();
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] = Serialize(SampleLevelWithTestScript("CameraEventListener"));
    const fs::path bundle = MakeBundle("CameraEvents", files, false);
    const PlayerRun run = RunPlayer(bundle, "-frames 4");
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<std::string> heard;
    const std::string prefix = "CameraEventListener: ";
    // Keeps the rest of each line after the prefix, such as "onPreRender Main Camera at frame 2".
    // If the last line has no newline, find returns npos, the length becomes very large and substr
    // stops at the end of the text.
    for (size_t at = run.output.find(prefix); at != std::string::npos; at = run.output.find(prefix, at + 1))
        heard.push_back(
            run.output.substr(at + prefix.size(), run.output.find('\n', at) - at - prefix.size()));
    // Four lines are two rendered frames, enough to see the order repeat. The even count checked
    // next makes heard[i + 1] valid in the loop.
    ASSERT_GE(heard.size(), 4u) << run.output;
    ASSERT_EQ(heard.size() % 2, 0u) << run.output;
    for (size_t i = 0; i < heard.size(); i += 2)
    {
        // The frame number is taken from the pre-render line with its leading space, for example "
        // 2", which is why the expected texts end in "frame" without one. Using it for both lines
        // also demands that the two events of a pair come from the same frame.
        const std::string frame = heard[i].substr(heard[i].rfind(' '));
        EXPECT_EQ(heard[i], "onPreRender Main Camera at frame" + frame) << i;
        EXPECT_EQ(heard[i + 1], "onPostRender Main Camera at frame" + frame) << i;
    }
}
