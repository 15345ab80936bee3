// The renderers of the player's first scene take part in culling from the moment they load, and every
// frame brings the boxes of the moved ones up to date before rendering. The player runs in process on
// the sample bundle, as it does for its own frames.
#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerInProcess.h"
#include "Classes/Tests/PlayerSceneObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Culling/CullingGroup.h"
#include "Runtime/Cameras/Culling/CullingGroupJobs.h"
#include "Runtime/Cameras/Culling/VisibleIndexList.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/SceneRendererList.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Lighting/Lines/LineParameters.h"
#include "Runtime/Mono/Bindings/CullingGroupEvents.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/RenderLoops/Culling/CameraCulling.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Sprites/Trails/TrailRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
MeshRenderer* FindQuadRenderer()
{
    return FindComponentOnNamedObject<MeshRenderer>("Quad");
}
} // namespace

TEST(PlayerRendererScene, TheSampleQuadIsInTheSceneAndTheFrameFollowsItsMoves)
{
    if (RunCaseInOwnProcess())
        return;
    StartPlayerInProcess(PLIMO_SAMPLE_BUNDLE);
    PlatformLoadFirstScene();

    SceneRendererList& scene = GetSceneRendererList();
    MeshRenderer* quad = FindQuadRenderer();
    ASSERT_NE(quad, nullptr);
    ASSERT_NE(quad->GetSceneHandle(), -1);
    EXPECT_EQ(scene.GetNodes()[quad->GetSceneHandle()].renderer, quad);
    // The shared assets' quad is not in a live hierarchy, so it is not in the scene; the level's ground,
    // baked tile, trail, the character's skinned body and the Sparks' particle renderer are.
    dynamic_array<int32_t> trails(kMemTempAlloc);
    Object::FindInstanceIDsOfType(TrailRenderer::GetClassTypeRecord(), trails);
    ASSERT_EQ(trails.size(), 1u);
    const TrailRenderer* trail = static_cast<TrailRenderer*>(Object::IDToPointer(trails[0]));
    ASSERT_NE(trail->GetSceneHandle(), -1);
    EXPECT_EQ(trail->GetTime(), 1.5f);
    EXPECT_EQ(trail->GetParameters().numCapVertices, 2);
    EXPECT_EQ(scene.GetCount(), 6u);

    Transform& transform = *quad->GetGameObject().QueryComponent<Transform>();
    const Vector3f start = transform.GetPosition();
    PlatformFrame();
    const AABB& box = scene.GetBounds()[quad->GetSceneHandle()];
    EXPECT_FLOAT_EQ(box.m_Center.x, start.x);
    EXPECT_FLOAT_EQ(box.m_Extent.x, 0.5f);
    EXPECT_FLOAT_EQ(quad->GetTransformInfo().worldMatrix.Get(0, 3), start.x);

    transform.SetPosition(Vector3f(start.x + 10, start.y, start.z));
    PlatformFrame();
    EXPECT_FLOAT_EQ(scene.GetBounds()[quad->GetSceneHandle()].m_Center.x, start.x + 10);
    EXPECT_FLOAT_EQ(quad->GetWorldAABB().m_Center.x, start.x + 10);

    // A disabled renderer leaves the scene, and the player's shutdown empties it.
    quad->SetEnabled(false);
    EXPECT_EQ(scene.GetCount(), 5u);
    quad->SetEnabled(true);
    EXPECT_EQ(scene.GetCount(), 6u);
    PlayerShutdown();
    EXPECT_EQ(scene.GetCount(), 0u);
}

namespace
{
// The sample with the test scripts' VisibilityReporter on its quad; looking away, its main camera stands ten
// units past the quad, looking further on.
fs::path VisibilityReporterBundle(bool lookingAway = false)
{
    static const char kReporter[] = R"(,
  {"localIdentifier": 120, "classID": 115, "className": "MonoScript", "version": 4, "fields": [
    {"name": "m_Name", "type": "string", "value": "VisibilityReporter", "align": true},
    {"name": "m_ExecutionOrder", "type": "int", "value": 0},
    {"name": "m_ClassName", "type": "string", "value": "VisibilityReporter", "align": true},
    {"name": "m_Namespace", "type": "string", "value": "PlimoPlayerTests", "align": true},
    {"name": "m_AssemblyName", "type": "string", "value": "PlimoPlayerTests.dll", "align": true},
    {"name": "m_IsEditorScript", "type": "bool", "value": false}]},
  {"localIdentifier": 121, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 101}},
    {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": true},
    {"name": "m_Script", "type": "PPtr<MonoScript>", "value": {"fileID": 0, "pathID": 120}},
    {"name": "m_Name", "type": "string", "value": "", "align": true}]}
)";
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] =
        Serialize(Replaced(ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "globalgamemanagers.json"),
                           "\"Marrowtide.dll\"", "\"Marrowtide.dll\", \"PlimoPlayerTests.dll\""));
    std::string level = Replaced(
        ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json"),
        R"({"component": {"fileID": 0, "pathID": 104}}])",
        R"({"component": {"fileID": 0, "pathID": 104}}, {"component": {"fileID": 0, "pathID": 121}}])");
    level.insert(level.rfind(']'), kReporter);
    if (lookingAway)
        level = Replaced(level, R"("value": {"x": 0, "y": 0, "z": -10})",
                         R"("value": {"x": 0, "y": 0, "z": 10})");
    files["level0"] = Serialize(level);
    return MakeBundle(lookingAway ? "VisibilityReporterLookingAway" : "VisibilityReporter", files, false);
}
} // namespace

// Culling announces the quad twice in one frame, as two cameras would: its script hears one
// "OnBecameVisible". Switched off by the script, it hears "OnBecameInvisible" while still registered.
TEST(PlayerRendererScene, TheQuadsScriptHearsEachVisibilityChangeOnce)
{
    if (RunCaseInOwnProcess())
        return;
    const fs::path bundle = VisibilityReporterBundle();
    StartPlayerInProcess(bundle.c_str());
    PlatformLoadFirstScene();
    MeshRenderer* quad = FindQuadRenderer();
    ASSERT_NE(quad, nullptr);
    const int32_t handle = quad->GetSceneHandle();
    ASSERT_NE(handle, -1);

    LogCapture log;
    int32_t seen[1] = {handle};
    VisibleIndexList lists[kRendererSourceCount];
    lists[kDynamicSceneSource] = VisibleIndexList{seen, 1, 1};
    const SceneRendererList& scene = GetSceneRendererList();
    const CullingRendererSource sources[kRendererSourceCount] = {
        {}, {scene.GetDynamicBounds(), scene.GetDynamicNodes(), scene.GetDynamicCount()}, {}, {}, {}};
    EngineCallbackHub::Get().postCulling.Invoke(lists, sources);
    EngineCallbackHub::Get().postCulling.Invoke(lists, sources);
    const std::string visible =
        "VisibilityReporter: OnBecameVisible isVisible True handle " + std::to_string(handle);
    EXPECT_EQ(log.Count(visible), 1);
    EXPECT_TRUE(quad->IsVisibleInScene());

    PlatformFrame();
    EXPECT_FALSE(quad->GetEnabled());
    EXPECT_EQ(quad->GetSceneHandle(), -1);
    EXPECT_EQ(
        log.Count("VisibilityReporter: OnBecameInvisible isVisible False handle " + std::to_string(handle)),
        1);
    PlatformFrame();
    EXPECT_EQ(log.Count(visible), 1);
    PlayerShutdown();
}

namespace
{
Camera* FindMainCamera()
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindInstanceIDsOfType(Camera::GetClassTypeRecord(), ids);
    for (int32_t id : ids)
    {
        Camera* camera = static_cast<Camera*>(Object::IDToPointer(id));
        if (camera->IsAttached() && std::string(camera->GetGameObject().GetName()) == "Main Camera")
            return camera;
    }
    return nullptr;
}

bool Lists(const CullResults& results, int32_t handle)
{
    const VisibleIndexList& list = results.visibleLists[kDynamicSceneSource];
    return std::find(list.indices, list.indices + list.size, handle) != list.indices + list.size;
}
} // namespace

// The main camera culled as rendering will: the quad ahead of it is found and its script hears
// "OnBecameVisible" once for two cullings. A camera that looks away finds it not.
TEST(PlayerRendererScene, CullingTheMainCameraFindsTheQuadAheadOfIt)
{
    if (RunCaseInOwnProcess())
        return;
    StartPlayerInProcess(VisibilityReporterBundle().c_str());
    PlatformLoadFirstScene();
    MeshRenderer* quad = FindQuadRenderer();
    Camera* camera = FindMainCamera();
    ASSERT_NE(quad, nullptr);
    ASSERT_NE(camera, nullptr);
    const int32_t handle = quad->GetSceneHandle();
    ASSERT_NE(handle, -1);

    LogCapture log;
    {
        CullResults first;
        Cull(*camera, first);
        EXPECT_TRUE(first.cullingDone);
        EXPECT_TRUE(Lists(first, handle));
        CullResults second;
        Cull(*camera, second);
        EXPECT_TRUE(Lists(second, handle));
    }
    EXPECT_EQ(
        log.Count("VisibilityReporter: OnBecameVisible isVisible True handle " + std::to_string(handle)), 1);
    EXPECT_TRUE(quad->IsVisibleInScene());
    PlayerShutdown();
}

TEST(PlayerRendererScene, ACameraLookingAwayFindsNoQuad)
{
    if (RunCaseInOwnProcess())
        return;
    StartPlayerInProcess(VisibilityReporterBundle(true).c_str());
    PlatformLoadFirstScene();
    MeshRenderer* quad = FindQuadRenderer();
    Camera* camera = FindMainCamera();
    ASSERT_NE(quad, nullptr);
    ASSERT_NE(camera, nullptr);
    LogCapture log;
    {
        CullResults away;
        Cull(*camera, away);
        EXPECT_TRUE(away.cullingDone);
        EXPECT_FALSE(Lists(away, quad->GetSceneHandle()));
    }
    EXPECT_FALSE(quad->IsVisibleInScene());
    EXPECT_EQ(log.Count("VisibilityReporter: OnBecameVisible isVisible True handle " +
                        std::to_string(quad->GetSceneHandle())),
              0);
    PlayerShutdown();
}

namespace
{
// The batches a culling group sends, "index:previous>current" per change.
std::vector<std::string> s_GroupBatches;

void RecordGroupBatch(CullingGroup&, const CullingGroupEvent* events, int32_t count)
{
    std::string text;
    for (int32_t i = 0; i < count; ++i)
        text += std::to_string(events[i].index) + ":" + std::to_string(events[i].previousState) + ">" +
                std::to_string(events[i].currentState) + " ";
    s_GroupBatches.push_back(text);
}
} // namespace

// Scripts cannot make culling groups here, so the case makes a native one on the main camera with a sphere at
// the quad: the camera's culling reports it visible in its first batch and nothing else in its second.
TEST(PlayerRendererScene, ACullingGroupOnTheMainCameraSeesASphereAtTheQuad)
{
    if (RunCaseInOwnProcess())
        return;
    StartPlayerInProcess(PLIMO_SAMPLE_BUNDLE);
    PlatformLoadFirstScene();
    MeshRenderer* quad = FindQuadRenderer();
    Camera* camera = FindMainCamera();
    ASSERT_NE(quad, nullptr);
    ASSERT_NE(camera, nullptr);
    // The batches are watched in place of the managed side, which only a script's group has.
    SetCullingGroupEventSender(&RecordGroupBatch);
    const Vector3f at = quad->GetGameObject().QueryComponent<Transform>()->GetPosition();
    const Vector4f sphere(at.x, at.y, at.z, 0.5f);
    CullingGroup* group = PLIMO_NEW(CullingGroup, kMemCulling)();
    group->SetSpheres(&sphere, 1);
    group->SetTargetCamera(camera->GetInstanceID());
    group->SetEnabled(true);
    s_GroupBatches.clear();
    {
        CullResults results;
        Cull(*camera, results);
        EXPECT_TRUE(results.cullingDone);
    }
    EXPECT_EQ(s_GroupBatches, (std::vector<std::string>{"0:0>128 ", ""}));
    group->SetEnabled(false);
    PLIMO_DELETE(group, kMemCulling);
    SetCullingGroupEventSender(&SendCullingGroupEvents);
    PlayerShutdown();
}

TEST(PlayerRendererScene, ThePlayerRunsTheVisibilityReporterBundle)
{
    const PlayerRun run = RunPlayer(VisibilityReporterBundle(), "-batchmode -frames 3");
    EXPECT_EQ(0, run.status) << run.output;
}
