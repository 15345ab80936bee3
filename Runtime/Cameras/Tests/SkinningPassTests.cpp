/*
 * Checks which renderers a skinning pass picks up, what it writes for them and when it leaves them
 * alone. Most tests make renderers, move bone 1, run a pass through the manager and compare the
 * buffer's bytes with a strip computed by hand. SkinnedFloats does double duty: it reads the
 * result and completes the pending write, so some tests call it and ignore what it returns. The
 * manager is global, and the exact counts expected here hold only if no renderer from another test
 * is still registered.
 */
#include "Runtime/Cameras/Skinning/SkinnedMeshRendererManager.h"
#include "Runtime/Cameras/Tests/SkinnedMeshTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/Serialization/Settings/PlayerSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class SkinningPass : public SkinnedMeshFixture
{
protected:
    // Gives each renderer a game object of its own under the root, so one test can hold several,
    // and reports it visible directly, without any culling.
    SkinnedMeshRenderer* VisibleRenderer()
    {
        SkinnedMeshRenderer* renderer = MakeRenderer(NewGameObject("skinned", rootTransform));
        renderer->BecameVisible();
        return renderer;
    }

    // The strip skinned by hand: bone 1 moved by offset moves the last four vertices; channel 0's weight w
    // lifts vertex 0 by w / 100 in z.
    static std::vector<float> Expected(Vector3f offset, float weight0)
    {
        std::vector<float> out;
        for (int i = 0; i < kVertexCount; ++i)
        {
            // With offset (0, 1, 0), vertex 5 starts at (2.5, 0.5, 0) and ends at (2.5, 1.5, 0).
            // The normal stays (0, 0, 1) because the bones are only translated.
            Vector3f p(0.5f * float(i), 0.5f * float(i % 2), i == 0 ? weight0 / 100.0f : 0.0f);
            if (i >= 4)
                p = p + offset;
            for (float f : {p.x, p.y, p.z, 0.0f, 0.0f, 1.0f})
                out.push_back(f);
        }
        return out;
    }

    static void ExpectFloats(const std::vector<float>& got, const std::vector<float>& expected)
    {
        // Stops this helper before the loop could index past the shorter vector; the calling test
        // itself goes on.
        ASSERT_EQ(got.size(), expected.size());
        // The printed index locates the fault at six floats per vertex: 25 is the y of vertex 4.
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], expected[i], 1e-5f) << i;
    }
};

TEST_F(SkinningPass, WithNothingVisibleNothingHappens)
{
    SkinnedMeshRenderer* renderer = MakeRenderer();
    SkinnedMeshRendererManager& manager = *GetSkinnedMeshRendererManager();
    EXPECT_EQ(manager.GetVisibleCount(), 0);
    manager.SkinVisibleRenderers();
    // The device is new for each test, so an empty log also covers everything since SetUp.
    EXPECT_TRUE(device->bufferWrites.empty());
    EXPECT_EQ(renderer->GetSkinnedVertexBuffer(), nullptr);
    EXPECT_EQ(renderer->GetPendingWriteHandle(), 0u);
}

TEST_F(SkinningPass, VisibleRenderersAreSkinnedIntoTheirBuffersOnWorkers)
{
    SkinnedMeshRenderer* renderers[3] = {VisibleRenderer(), VisibleRenderer(), VisibleRenderer()};
    // Weights belong to a renderer while the bones are shared: vertex 0 rises by 0.5 in this
    // renderer alone, and the bone move below shows in all three.
    renderers[1]->SetBlendShapeWeight(0, 50.0f);
    bones[1]->SetLocalPosition(Vector3f(2, 1, 0));
    SkinnedMeshRendererManager& manager = *GetSkinnedMeshRendererManager();
    ASSERT_EQ(manager.GetVisibleCount(), 3);
    manager.SkinVisibleRenderers();
    for (SkinnedMeshRenderer* r : renderers)
    {
        EXPECT_NE(r->GetPendingWriteHandle(), 0u);
        EXPECT_FALSE(r->IsSkinPending());
    }
    ExpectFloats(SkinnedFloats(*renderers[0]), Expected(Vector3f(0, 1, 0), 0));
    ExpectFloats(SkinnedFloats(*renderers[1]), Expected(Vector3f(0, 1, 0), 50));
    ExpectFloats(SkinnedFloats(*renderers[2]), Expected(Vector3f(0, 1, 0), 0));
    // Each buffer was mapped whole and its write ended once.
    int begins = 0, ends = 0;
    // The count comes after the reads above, which completed the three writes. The size is 8
    // vertices * 6 floats * 4 bytes = 192.
    for (const std::string& w : device->bufferWrites)
    {
        begins += w == "begin:0:192" ? 1 : 0;
        ends += w == "end:192" ? 1 : 0;
    }
    EXPECT_EQ(begins, 3);
    EXPECT_EQ(ends, 3);

    // The next frame reuses the buffers and completes nothing twice.
    bones[1]->SetLocalPosition(Vector3f(2, 2, 0));
    SkinnedVertexBuffer* kept = renderers[0]->GetSkinnedVertexBuffer();
    // The expected offset is now 2, not 3: skinning starts from the bind pose each time and does
    // not add to the last result.
    manager.SkinVisibleRenderers();
    EXPECT_EQ(renderers[0]->GetSkinnedVertexBuffer(), kept);
    ExpectFloats(SkinnedFloats(*renderers[0]), Expected(Vector3f(0, 2, 0), 0));
}

TEST_F(SkinningPass, ARendererBecomingVisibleIsSkinnedBeforeItsFirstDraw)
{
    SkinnedMeshRenderer* renderer = MakeRenderer();
    SkinnedMeshRendererManager& manager = *GetSkinnedMeshRendererManager();
    manager.SkinVisibleRenderers();
    EXPECT_EQ(renderer->GetSkinnedVertexBuffer(), nullptr);
    // Moved after the pass, so the result below can match only if the immediate skinning reads the
    // current pose.
    bones[1]->SetLocalPosition(Vector3f(2, 0, 4));
    renderer->BecameVisible();
    EXPECT_TRUE(renderer->IsSkinPending());
    // Drawn before any pass ran: it skins itself at once.
    ASSERT_TRUE(renderer->SkinImmediately());
    EXPECT_FALSE(renderer->IsSkinPending());
    ExpectFloats(SkinnedFloats(*renderer), Expected(Vector3f(0, 0, 4), 0));
    renderer->BecameInvisible();
    EXPECT_EQ(manager.GetVisibleCount(), 0);
}

// Culling reports through the renderer's own interface, as the scene's renderer list does: seen, the
// renderer is skinned every pass with its bones' new places; no longer seen, it leaves the pass.
TEST_F(SkinningPass, CullingsReportsPutTheRendererIntoThePassAndTakeItOut)
{
    SkinnedMeshRenderer* renderer = MakeRenderer();
    SkinnedMeshRendererManager& manager = *GetSkinnedMeshRendererManager();
    // Calls through the base class reference, the way code that knows nothing of skinning would.
    Renderer& culled = *renderer;
    culled.RendererBecameVisible();
    EXPECT_EQ(manager.GetVisibleCount(), 1);
    // Two different lifts show that the second pass picks up the new pose; a stale one would still
    // give 1. Reading inside the loop completes each write before the next pass starts.
    for (float lift : {1.0f, 3.0f})
    {
        bones[1]->SetLocalPosition(Vector3f(2, lift, 0));
        manager.SkinVisibleRenderers();
        ExpectFloats(SkinnedFloats(*renderer), Expected(Vector3f(0, lift, 0), 0));
    }
    culled.RendererBecameInvisible();
    EXPECT_EQ(manager.GetVisibleCount(), 0);
}

TEST_F(SkinningPass, OnlyTheLastGPUJobOfAMixedFrameIsFlagged)
{
    // The player setting, the capability and the device's willingness to make pose buffers are all
    // in place before any renderer is loaded, since PostLoad is followed at once by a check for
    // the pose buffer.
    PlayerSettings* settings =
        static_cast<PlayerSettings*>(Object::CreateObjectOfType(PlayerSettings::GetClassTypeRecord(), 0, kMemBaseObject));
    settings->ResetDefaults();
    settings->gpuSkinning = true;
    SetGameManager(kPlayerSettings, settings);
    GetGraphicsCaps().hasGPUSkinning = true;
    device->makePoseBuffers = true;

    // GPU, CPU (blend shapes), GPU, CPU.
    SkinnedMeshRenderer* renderers[4];
    for (int i = 0; i < 4; ++i)
    {
        renderers[i] = VisibleRenderer();
        renderers[i]->PostLoad(kPostLoadDefault);
        ASSERT_NE(renderers[i]->GetPoseBuffer(), nullptr);
        // A non-zero blend shape weight sends renderers 1 and 3 to the CPU path although they too
        // have pose buffers.
        if (i % 2 == 1)
            renderers[i]->SetBlendShapeWeight(1, 10.0f);
    }
    GetSkinnedMeshRendererManager()->SkinVisibleRenderers();
    // Two GPU calls are expected, for renderers 0 and 2. The second carries the flag even though a
    // CPU renderer comes last, so the flag follows the last GPU job and not the last renderer.
    EXPECT_EQ(device->gpuSkins, (std::vector<bool>{false, true}));
    EXPECT_EQ(device->poseUploads, 2);
    // GPU skinning leaves no pending write, while the CPU-skinned renderers each hold one until it
    // is completed.
    EXPECT_EQ(renderers[0]->GetPendingWriteHandle(), 0u);
    EXPECT_NE(renderers[1]->GetPendingWriteHandle(), 0u);
    EXPECT_NE(renderers[3]->GetPendingWriteHandle(), 0u);
    for (SkinnedMeshRenderer* r : renderers)
        SkinnedFloats(*r);

    // The manager slot is emptied before the object is destroyed, so it does not keep a dangling
    // pointer.
    SetGameManager(kPlayerSettings, nullptr);
    Object::DestroyAndFree(settings);
}

TEST_F(SkinningPass, MotionVectorsKeepThePreviousFrameBuffer)
{
    SkinnedMeshRenderer* renderer = VisibleRenderer();
    ASSERT_TRUE(renderer->SkinImmediately());
    // Called to complete the write before the buffer changes roles.
    SkinnedFloats(*renderer);
    SkinnedVertexBuffer* first = renderer->GetSkinnedVertexBuffer();
    // The current buffer becomes the previous one and the current slot is left null, so the next
    // skinning cannot overwrite last frame's vertices.
    renderer->StorePreviousFrameData();
    EXPECT_EQ(renderer->GetPreviousSkinnedVertexBuffer(), first);
    EXPECT_EQ(renderer->GetSkinnedVertexBuffer(), nullptr);

    SkinnedMeshRenderer* still = VisibleRenderer();
    // Without motion vectors nothing needs last frame's vertices, so the buffer stays current and
    // no previous one is kept.
    still->SetSkinnedMotionVectors(false);
    ASSERT_TRUE(still->SkinImmediately());
    SkinnedFloats(*still);
    SkinnedVertexBuffer* only = still->GetSkinnedVertexBuffer();
    still->StorePreviousFrameData();
    EXPECT_EQ(still->GetSkinnedVertexBuffer(), only);
    EXPECT_EQ(still->GetPreviousSkinnedVertexBuffer(), nullptr);
}
} // namespace

namespace
{
// Bounds are refreshed each frame only for renderers that are visible, have a root bone or update when
// offscreen; the others wait for their own Transform to change.
TEST_F(SkinningPass, OnlyTrackedRenderersHaveTheirBoundsRefreshedEachFrame)
{
    SkinnedMeshRenderer* idle = MakeRenderer(NewGameObject("idle", rootTransform));
    SkinnedMeshRenderer* rooted = MakeRenderer(NewGameObject("rooted", rootTransform));
    rooted->SetRootBone(bones[0]->GetInstanceID());
    SkinnedMeshRenderer* offscreen = MakeRenderer(NewGameObject("offscreen", rootTransform));
    offscreen->SetUpdateWhenOffscreen(true);
    SkinnedMeshRenderer* visible = VisibleRenderer();
    SkinnedMeshRendererManager& manager = *GetSkinnedMeshRendererManager();
    // Of the four renderers, idle meets none of the three conditions, which leaves a tracked count
    // of 3.
    EXPECT_FALSE(manager.IsTracked(idle->GetManagerIndex()));
    EXPECT_EQ(manager.GetTrackedCount(), 3);
    manager.RunFrame();
    // A stamp of -1 means the frame did not refresh this renderer's transform info.
    EXPECT_EQ(idle->GetTransformInfo().frameStamp, -1);
    for (SkinnedMeshRenderer* r : {rooted, offscreen, visible})
        EXPECT_NE(r->GetTransformInfo().frameStamp, -1);
    SkinnedFloats(*visible);
    // Leaving the scene clears every bit of the slot.
    rooted->RemoveFromScene();
    // Its root bone is still set, so it is leaving the scene that ends the tracking; offscreen and
    // visible remain.
    EXPECT_EQ(manager.GetTrackedCount(), 2);
    EXPECT_EQ(rooted->GetManagerIndex(), -1);
}
} // namespace
