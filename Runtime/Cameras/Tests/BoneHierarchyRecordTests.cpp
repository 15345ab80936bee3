// Bone hierarchy records: what a worker reads to refresh a skinned renderer's bounds and matrices, the
// skeleton keys renderers share, and the hierarchy changes that drop records.
#include "Runtime/Cameras/Renderers/RendererUpdateManager.h"
#include "Runtime/Cameras/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Cameras/Skinning/BoneHierarchyRecord.h"
#include "Runtime/Cameras/Skinning/SkinnedMeshRendererManager.h"
#include "Runtime/Cameras/Skinning/SkinningHooks.h"
#include "Runtime/Cameras/Tests/SkinnedMeshTestSupport.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/Transform/TransformHierarchy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
Quaternionf AboutAxis(const Vector3f& axis, float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    const float s = std::sin(half);
    return Quaternionf{axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

void ExpectMatrixNear(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance, const char* what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.Get(r, c), b.Get(r, c), tolerance) << what << " (" << r << ", " << c << ")";
}

void ExpectBoxNear(const AABB& a, const AABB& b, float tolerance, const char* what)
{
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(a.m_Center[k], b.m_Center[k], tolerance) << what << " centre " << k;
        EXPECT_NEAR(a.m_Extent[k], b.m_Extent[k], tolerance) << what << " extent " << k;
    }
}

// The strip's bones under an armature below the root, which is their common ancestor.
class BoneRecords : public SkinnedMeshFixture
{
protected:
    void SetUp() override
    {
        SkinnedMeshFixture::SetUp();
        manager = GetSkinnedMeshRendererManager();
        armature = NewGameObject("armature", rootTransform)->QueryComponent<Transform>();
        for (Transform* bone : bones)
            bone->SetParent(armature, false);
    }
    // A renderer with its stored bounds computed, as the main thread leaves it before a record can be built.
    SkinnedMeshRenderer* MakeReadyRenderer(GameObject* on = nullptr)
    {
        SkinnedMeshRenderer* renderer = MakeRenderer(on);
        renderer->UpdateTransformInfo(1);
        return renderer;
    }
    const BoneHierarchyRecord* Record(SkinnedMeshRenderer& renderer)
    {
        return manager->RebuildRecord(renderer.GetManagerIndex()) ? manager->GetRecord(renderer.GetManagerIndex())
                                                                   : nullptr;
    }

    SkinnedMeshRendererManager* manager = nullptr;
    Transform* armature = nullptr;
};
} // namespace

TEST_F(BoneRecords, RecordListsTheBonesAfterTheirAncestorsUnderTheCommonAncestorsKey)
{
    // A third bone two levels deeper and a bone that is not in memory.
    Transform* tip = NewGameObject("tip", bones[1])->QueryComponent<Transform>();
    SkinnedMeshRenderer* renderer = MakeRenderer();
    const int32_t ids[] = {bones[0]->GetInstanceID(), bones[1]->GetInstanceID(), 424242, tip->GetInstanceID()};
    renderer->SetBones(ids, 4);
    // Not built while the stored bounds wait for the main thread.
    EXPECT_FALSE(manager->RebuildRecord(renderer->GetManagerIndex()));
    EXPECT_TRUE(manager->IsRecordDirty(renderer->GetManagerIndex()));
    renderer->UpdateTransformInfo(1);
    const BoneHierarchyRecord* record = Record(*renderer);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(manager->IsRecordDirty(renderer->GetManagerIndex()));

    // The root bone is the renderer's own Transform, so the walk up from it stops at the root itself.
    EXPECT_EQ(record->key, root->GetInstanceID());
    EXPECT_EQ(record->boneCount, 4);
    EXPECT_TRUE(record->anyBone);
    EXPECT_TRUE(record->skinned);
    EXPECT_FALSE(record->animatorBones);
    EXPECT_EQ(record->rootIndex, int32_t(rootTransform->GetNodeIndex()));
    // Above-root space, root, armature, two bones, tip.
    ASSERT_EQ(record->nodeCount, 6);
    EXPECT_EQ(record->nodeParents[0], 0);
    for (int32_t p = 1; p < record->nodeCount; ++p)
    {
        EXPECT_LT(record->nodeParents[p], p) << p;
        const int32_t parent = record->hierarchy->parentIndices[record->nodeTransforms[p]];
        EXPECT_EQ(parent == -1 ? 0 : record->nodeTransforms[record->nodeParents[p]], parent == -1 ? 0 : parent) << p;
    }
    const Transform* expected[] = {bones[0], bones[1], nullptr, tip};
    for (int b = 0; b < 4; ++b)
    {
        if (expected[b] == nullptr)
            EXPECT_EQ(record->boneMap[b], 0);
        else
            EXPECT_EQ(record->nodeTransforms[record->boneMap[b]], int32_t(expected[b]->GetNodeIndex())) << b;
    }

    // With the armature as root bone the key is the armature.
    renderer->SetRootBone(armature->GetInstanceID());
    EXPECT_TRUE(manager->IsRecordDirty(renderer->GetManagerIndex()));
    record = Record(*renderer);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->key, armature->GetGameObject().GetInstanceID());
}

TEST_F(BoneRecords, MatricesFromTheRecordEqualTheTransformsOnes)
{
    SkinnedMeshRenderer* renderer = MakeReadyRenderer();
    rootTransform->SetPosition(Vector3f(3, -1, 2));
    rootTransform->SetLocalRotation(AboutAxis(Vector3f(0, 1, 0), 30));
    armature->SetLocalScale(Vector3f(1.5f, 0.5f, 2));
    armature->SetLocalPosition(Vector3f(0, 1, 0));
    bones[0]->SetLocalRotation(AboutAxis(Vector3f(1, 0, 0), 50));
    bones[1]->SetLocalRotation(AboutAxis(Vector3f(0, 0, 1), -70));
    const BoneHierarchyRecord* record = Record(*renderer);
    ASSERT_NE(record, nullptr);

    Matrix4x4f fromTransforms[2], fromRecord[2];
    ASSERT_TRUE(renderer->CalculateBoneWorldMatrices(fromTransforms, 2));
    CalculateBoneWorldMatricesFromRecord(*record, fromRecord);
    for (int b = 0; b < 2; ++b)
        ExpectMatrixNear(fromRecord[b], fromTransforms[b], 1e-5f, "bone");

    const Matrix4x4f toRoot = rootTransform->GetWorldToLocalMatrix();
    const dynamic_array<Matrix4x4f>& bindPoses = mesh->GetGeometry().bindPoses;
    ASSERT_TRUE(renderer->CalculateSkinMatrices(toRoot, bindPoses.data(), fromTransforms, 2));
    CalculateSkinMatricesFromRecord(*record, toRoot, bindPoses.data(), fromRecord, 2);
    for (int b = 0; b < 2; ++b)
        ExpectMatrixNear(fromRecord[b], fromTransforms[b], 1e-5f, "skin");

    // A bone gone from memory reads as the identity on both paths.
    DestroyObjectImmediateChecked(&bones[0]->GetGameObject(), true);
    record = Record(*renderer);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->boneMap[0], 0);
    CalculateBoneWorldMatricesFromRecord(*record, fromRecord);
    Matrix4x4f identity;
    identity.SetIdentity();
    ExpectMatrixNear(fromRecord[0], identity, 0, "missing bone");
}

// Worker bounds against the main thread's, for stored and offscreen bounds under plain, turned and
// scaled roots.
TEST_F(BoneRecords, WorkerBoundsEqualMainThreadBounds)
{
    const struct
    {
        bool offscreen;
        Vector3f rootScale;
        float rootTurn;
        int quality;
    } cases[] = {
        {false, {1, 1, 1}, 0, 4},   {true, {1, 1, 1}, 0, 4},   {false, {1, 1, 1}, 35, 1},
        {true, {1, 1, 1}, 35, 2},   {false, {2, 2, 2}, 20, 4}, {true, {2, 2, 2}, 20, 4},
        {false, {3, 1, 0.5f}, 60, 4}, {true, {3, 1, 0.5f}, 60, 1}, {true, {-1, 1, 1}, 10, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "offscreen " << c.offscreen << " scale " << c.rootScale.x << " "
                                        << c.rootScale.y << " " << c.rootScale.z << " turn " << c.rootTurn);
        SkinnedMeshRenderer* renderer = MakeRenderer();
        renderer->SetQuality(c.quality);
        renderer->SetUpdateWhenOffscreen(c.offscreen);
        rootTransform->SetLocalScale(c.rootScale);
        rootTransform->SetLocalPosition(Vector3f(1, 2, 3));
        rootTransform->SetLocalRotation(AboutAxis(Vector3f(0.6f, 0.8f, 0), c.rootTurn));
        bones[1]->SetLocalPosition(Vector3f(2, 1.5f, -0.5f));
        bones[1]->SetLocalRotation(AboutAxis(Vector3f(0, 0, 1), 25));
        renderer->UpdateTransformInfo(1);
        const int32_t slot = renderer->GetManagerIndex();
        ASSERT_TRUE(manager->RebuildRecord(slot));

        // A pose change after the record was built: both paths see it.
        bones[0]->SetLocalPosition(Vector3f(-0.5f, -1, 0.25f));
        renderer->UpdateTransformInfo(2);
        const RendererTransformInfo mainThread = renderer->GetTransformInfo();
        manager->UpdateTransformInfoFromRecord(slot, 2);
        const RendererTransformInfo& worker = renderer->GetTransformInfo();
        ExpectMatrixNear(worker.worldMatrix, mainThread.worldMatrix, 1e-4f, "world");
        EXPECT_EQ(worker.transformType, mainThread.transformType);
        ExpectBoxNear(worker.localAABB, mainThread.localAABB, 1e-4f, "local");
        ExpectBoxNear(worker.worldAABB, mainThread.worldAABB, 1e-4f, "world box");

        DestroyObjectImmediateChecked(renderer, true);
    }
}

TEST_F(BoneRecords, BonesUnderAnotherRootLeaveTheRendererOnTheMainThread)
{
    SkinnedMeshRenderer* renderer = MakeReadyRenderer();
    GameObject* elsewhere = NewGameObject("elsewhere");
    bones[1]->SetParent(elsewhere->QueryComponent<Transform>(), false);
    renderer->SetUpdateWhenOffscreen(true);
    renderer->UpdateTransformInfo(1);
    const int32_t slot = renderer->GetManagerIndex();
    EXPECT_FALSE(manager->RebuildRecord(slot));
    EXPECT_TRUE(manager->IsRecordDirty(slot));
    EXPECT_EQ(manager->GetRecord(slot), nullptr);

    // The frame's bounds update still refreshes it, from its Transforms.
    elsewhere->QueryComponent<Transform>()->SetPosition(Vector3f(0, 7, 0));
    manager->BeginFrame();
    EXPECT_EQ(manager->UpdatePendingBounds(5), 1);
    EXPECT_EQ(renderer->GetTransformInfo().frameStamp, 5);
    EXPECT_GT(renderer->GetLocalAABB().m_Center.y + renderer->GetLocalAABB().m_Extent.y, 7.0f);
}

// Two renderers on one skeleton share its key; the key's interest lasts while either holds a record, and a
// change under the key drops every record of it, rebuilt at the next update.
TEST_F(BoneRecords, SharedSkeletonKeysAndHierarchyChangesDropRecords)
{
    GameObject* second = NewGameObject("second", rootTransform);
    SkinnedMeshRenderer* first = MakeReadyRenderer();
    SkinnedMeshRenderer* other = MakeReadyRenderer(second);
    for (SkinnedMeshRenderer* renderer : {first, other})
        renderer->SetRootBone(armature->GetInstanceID());
    first->UpdateTransformInfo(1);
    other->UpdateTransformInfo(1);
    const BoneHierarchyRecord* a = Record(*first);
    const BoneHierarchyRecord* b = Record(*other);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->key, b->key);
    EXPECT_EQ(a->key, armature->GetGameObject().GetInstanceID());

    // Moving a bone is no hierarchy change: the records stay.
    bones[0]->SetLocalPosition(Vector3f(0, 4, 0));
    EXPECT_NE(manager->GetRecord(first->GetManagerIndex()), nullptr);

    // One renderer leaves: the other still hears of changes under the key.
    first->RemoveFromScene();
    GameObject* holder = NewGameObject("holder", rootTransform);
    armature->SetParent(holder->QueryComponent<Transform>(), true);
    EXPECT_EQ(manager->GetRecord(other->GetManagerIndex()), nullptr);
    EXPECT_TRUE(manager->IsRecordDirty(other->GetManagerIndex()));
    ASSERT_NE(Record(*other), nullptr);

    // A bone added under the key drops it too.
    NewGameObject("extra", bones[1]);
    EXPECT_EQ(manager->GetRecord(other->GetManagerIndex()), nullptr);
    ASSERT_NE(Record(*other), nullptr);

    // Settings and mesh changes drop it; so does moving the renderer's Transform to another hierarchy.
    other->SetQuality(1);
    EXPECT_EQ(manager->GetRecord(other->GetManagerIndex()), nullptr);
    ASSERT_NE(Record(*other), nullptr);
    mesh->MarkChanged(1u << kVertexChannelPosition, false);
    EXPECT_EQ(manager->GetRecord(other->GetManagerIndex()), nullptr);
    other->UpdateTransformInfo(2);
    ASSERT_NE(Record(*other), nullptr);
    second->QueryComponent<Transform>()->SetParent(nullptr, true);
    EXPECT_EQ(manager->GetRecord(other->GetManagerIndex()), nullptr);
    // Now its bones are in another hierarchy: no record.
    EXPECT_EQ(Record(*other), nullptr);
    gameObjects.push_back(second);
}

// The frame's bounds update runs the recorded renderers on workers.
TEST_F(BoneRecords, FrameBoundsOfManyRenderersRunOnWorkers)
{
    std::vector<SkinnedMeshRenderer*> renderers;
    for (int i = 0; i < 40; ++i)
    {
        SkinnedMeshRenderer* renderer = MakeReadyRenderer(NewGameObject("copy", rootTransform));
        renderer->SetRootBone(armature->GetInstanceID());
        renderer->SetUpdateWhenOffscreen(i % 2 == 0);
        renderer->UpdateTransformInfo(1);
        renderers.push_back(renderer);
    }
    manager->BeginFrame();
    manager->UpdatePendingBounds(2);
    bones[1]->SetLocalPosition(Vector3f(2, 9, 0));
    manager->BeginFrame();
    EXPECT_EQ(manager->UpdatePendingBounds(3), 40);
    for (SkinnedMeshRenderer* renderer : renderers)
    {
        EXPECT_NE(manager->GetRecord(renderer->GetManagerIndex()), nullptr);
        EXPECT_EQ(renderer->GetTransformInfo().frameStamp, 3);
        const RendererTransformInfo fromWorker = renderer->GetTransformInfo();
        renderer->UpdateTransformInfo(3);
        ExpectBoxNear(fromWorker.worldAABB, renderer->GetWorldAABB(), 1e-4f, "world box");
    }
}

// The renderer update manager serves skinned renderers: a moved Transform of a renderer with a record is
// updated on a worker, one without a record on the main thread at the finish, and a renderer whose bones
// or root bone moved while its own Transform did not is updated at the finish too.
TEST_F(BoneRecords, FrameBoundsThroughTheRendererUpdateManager)
{
    RendererUpdateManager* updates = GetRendererUpdateManager();
    ASSERT_NE(updates, nullptr);
    const int32_t system = updates->GetChangeSystem(Renderer::kRendererSkinnedMesh);
    ASSERT_NE(system, -1);
    EXPECT_NE(system, updates->GetChangeSystem(Renderer::kRendererMesh));
    // A second class initialisation keeps the first change system.
    RegisterSkinnedRendererBoundsUpdate();
    EXPECT_EQ(updates->GetChangeSystem(Renderer::kRendererSkinnedMesh), system);

    // Follows the armature, its root bone, and bounds itself by its bones.
    SkinnedMeshRenderer* rooted = MakeReadyRenderer(NewGameObject("rooted", rootTransform));
    rooted->SetRootBone(armature->GetInstanceID());
    rooted->SetUpdateWhenOffscreen(true);
    // Untracked: only its own Transform's moves reach it, on a worker through its record.
    SkinnedMeshRenderer* idle = MakeReadyRenderer(NewGameObject("idle", rootTransform));
    // A bone under another root: no record, so the main thread updates it.
    GameObject* apart = NewGameObject("apart");
    SkinnedMeshRenderer* stray = MakeReadyRenderer(apart);
    for (SkinnedMeshRenderer* renderer : {rooted, idle, stray})
        updates->WatchRenderer(*renderer);
    ASSERT_TRUE(idle->SkinImmediately());
    SkinnedVertexBuffer* skinned = idle->GetSkinnedVertexBuffer();
    ASSERT_NE(skinned, nullptr);

    // Frames of their own, after the one the renderers were made ready in.
    while (updates->GetFrame() < 10)
        updates->AdvanceFrame();
    const auto runFrame = [&]
    {
        updates->AdvanceFrame();
        updates->RunFrameCallbacks();
        updates->UpdateAllBounds(nullptr);
    };
    const auto expectMainThreadBounds = [&](SkinnedMeshRenderer& renderer, const char* what)
    {
        const RendererTransformInfo updated = renderer.GetTransformInfo();
        renderer.UpdateTransformInfo(updates->GetFrame());
        ExpectMatrixNear(updated.worldMatrix, renderer.GetTransformInfo().worldMatrix, 1e-4f, what);
        ExpectBoxNear(updated.worldAABB, renderer.GetWorldAABB(), 1e-4f, what);
    };

    runFrame();
    for (SkinnedMeshRenderer* renderer : {rooted, idle, stray})
        EXPECT_EQ(renderer->GetTransformInfo().frameStamp, updates->GetFrame());
    EXPECT_NE(manager->GetRecord(rooted->GetManagerIndex()), nullptr);
    EXPECT_NE(manager->GetRecord(idle->GetManagerIndex()), nullptr);
    EXPECT_EQ(manager->GetRecord(stray->GetManagerIndex()), nullptr);
    // The first update of a frame keeps the skinned vertices as the previous frame's.
    EXPECT_EQ(idle->GetPreviousSkinnedVertexBuffer(), skinned);
    EXPECT_EQ(idle->GetSkinnedVertexBuffer(), nullptr);

    // Only a bone moves: the renderer bounded by its bones follows it, the untracked ones wait.
    bones[1]->SetLocalPosition(Vector3f(2, 9, 0));
    runFrame();
    EXPECT_EQ(rooted->GetTransformInfo().frameStamp, updates->GetFrame());
    EXPECT_GT(rooted->GetWorldAABB().m_Center.y + rooted->GetWorldAABB().m_Extent.y, 8.9f);
    expectMainThreadBounds(*rooted, "bone moved");
    EXPECT_EQ(idle->GetTransformInfo().frameStamp, updates->GetFrame() - 1);
    EXPECT_EQ(stray->GetTransformInfo().frameStamp, updates->GetFrame() - 1);

    // The root bone moves: the world matrix follows it.
    armature->SetLocalPosition(Vector3f(0, 0, 5));
    runFrame();
    EXPECT_NEAR(rooted->GetTransformInfo().worldMatrix.Get(2, 3), 5, 1e-5f);
    expectMainThreadBounds(*rooted, "root moved");

    // Each renderer's own Transform moves: the one with a record on a worker, the other at the finish.
    idle->GetGameObject().QueryComponent<Transform>()->SetLocalPosition(Vector3f(-3, 0, 0));
    apart->QueryComponent<Transform>()->SetLocalPosition(Vector3f(0, -6, 0));
    runFrame();
    for (SkinnedMeshRenderer* renderer : {rooted, idle, stray})
        EXPECT_EQ(renderer->GetTransformInfo().frameStamp, updates->GetFrame());
    EXPECT_NEAR(idle->GetTransformInfo().worldMatrix.Get(0, 3), -3, 1e-5f);
    EXPECT_NEAR(stray->GetTransformInfo().worldMatrix.Get(1, 3), -6, 1e-5f);
    expectMainThreadBounds(*idle, "own Transform, worker");
    expectMainThreadBounds(*stray, "own Transform, main thread");
    // Swapped back once more, and a second update in the same frame swaps nothing.
    EXPECT_EQ(idle->GetSkinnedVertexBuffer(), skinned);
    idle->GetGameObject().QueryComponent<Transform>()->SetLocalPosition(Vector3f(-4, 0, 0));
    updates->UpdateRendererBounds(*idle, nullptr);
    EXPECT_NEAR(idle->GetTransformInfo().worldMatrix.Get(0, 3), -4, 1e-5f);
    EXPECT_NEAR(idle->GetTransformInfo().previousWorldMatrix.Get(0, 3), 0, 1e-5f);
    EXPECT_EQ(idle->GetSkinnedVertexBuffer(), skinned);

    // The skinning stage after the manager's frame updates nothing again.
    bones[1]->SetLocalPosition(Vector3f(2, -9, 0));
    manager->RunFrame();
    EXPECT_GT(rooted->GetWorldAABB().m_Center.y + rooted->GetWorldAABB().m_Extent.y, 8.9f);
    for (SkinnedMeshRenderer* renderer : {rooted, idle, stray})
        updates->UnwatchRenderer(*renderer);
}

// Records built while the quality level gave one bone per vertex are dropped when it gives more, unless
// the renderer sets its own; rebuilt records tell the workers to renormalise normals.
TEST_F(BoneRecords, QualityBlendWeightChangesDropTheRecordsThatFollowThem)
{
    static int s_BlendWeights = 1;
    s_BlendWeights = 1;
    SkinnedMeshHooks hooks;
    hooks.qualityBlendWeights = [] { return s_BlendWeights; };
    SetSkinnedMeshHooks(hooks);
    SkinnedMeshRenderer* follows = MakeReadyRenderer(NewGameObject("follows", rootTransform));
    SkinnedMeshRenderer* own = MakeReadyRenderer(NewGameObject("own", rootTransform));
    own->SetQuality(4);
    own->UpdateTransformInfo(1);
    ASSERT_NE(Record(*follows), nullptr);
    ASSERT_NE(Record(*own), nullptr);
    EXPECT_FALSE(manager->GetRecord(follows->GetManagerIndex())->severalBonesPerVertex);
    // The level the records were built at: nothing is dropped.
    manager->BeginFrame();
    EXPECT_NE(manager->GetRecord(follows->GetManagerIndex()), nullptr);

    s_BlendWeights = 2;
    manager->BeginFrame();
    EXPECT_EQ(manager->GetRecord(follows->GetManagerIndex()), nullptr);
    EXPECT_TRUE(manager->IsRecordDirty(follows->GetManagerIndex()));
    EXPECT_NE(manager->GetRecord(own->GetManagerIndex()), nullptr);
    const BoneHierarchyRecord* rebuilt = Record(*follows);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_TRUE(rebuilt->severalBonesPerVertex);
    manager->UpdateTransformInfoFromRecord(follows->GetManagerIndex(), 3);
    EXPECT_EQ(follows->GetTransformInfo().transformType & kNonUniformScaleTransform, kNonUniformScaleTransform);

    // Two bones to four changes nothing the record keeps.
    s_BlendWeights = 4;
    manager->BeginFrame();
    EXPECT_EQ(manager->GetRecord(follows->GetManagerIndex()), rebuilt);
    SetSkinnedMeshHooks(SkinnedMeshHooks());
    manager->BeginFrame();
}
