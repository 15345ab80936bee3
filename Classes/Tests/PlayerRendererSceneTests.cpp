// The renderers of the player's first scene take part in culling from the moment they load, and every
// frame brings the boxes of the moved ones up to date before rendering. The player runs in process on
// the sample bundle, as it does for its own frames.
#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerInProcess.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/SceneRendererList.h"
#include "Runtime/Lighting/Lines/LineParameters.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Sprites/Trails/TrailRenderer.h"

#include <gtest/gtest.h>

namespace
{
MeshRenderer* FindQuadRenderer()
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindInstanceIDsOfType(MeshRenderer::GetClassTypeRecord(), ids);
    for (int32_t id : ids)
    {
        MeshRenderer* renderer = static_cast<MeshRenderer*>(Object::IDToPointer(id));
        if (renderer->IsAttached() && std::string(renderer->GetGameObject().GetName()) == "Quad")
            return renderer;
    }
    return nullptr;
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
    // The shared assets' quad is not in a live hierarchy, so it is not in the scene; the level's trail is.
    dynamic_array<int32_t> trails(kMemTempAlloc);
    Object::FindInstanceIDsOfType(TrailRenderer::GetClassTypeRecord(), trails);
    ASSERT_EQ(trails.size(), 1u);
    const TrailRenderer* trail = static_cast<TrailRenderer*>(Object::IDToPointer(trails[0]));
    ASSERT_NE(trail->GetSceneHandle(), -1);
    EXPECT_EQ(trail->GetTime(), 1.5f);
    EXPECT_EQ(trail->GetParameters().numCapVertices, 2);
    EXPECT_EQ(scene.GetCount(), 2u);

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
    EXPECT_EQ(scene.GetCount(), 1u);
    quad->SetEnabled(true);
    EXPECT_EQ(scene.GetCount(), 2u);
    PlayerShutdown();
    EXPECT_EQ(scene.GetCount(), 0u);
}
