/*
 * Drives a skinned mesh renderer through storing and loading, blend shape weights, bone count per
 * vertex, bounds, skin job setup and bones supplied by an animator. The tests take a renderer from
 * MakeRenderer, with the fixture's mesh, two bones and root transform around it, then change one
 * condition at a time. A job returned by PrepareSkinJob is handed to the test, which gives it back
 * with ReleaseSkinJob; null means the data could not be skinned. Hooks set with
 * SetSkinnedMeshHooks stay in force until replaced, so tests that install them put default ones
 * back at the end.
 */
#include "Runtime/Cameras/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Cameras/Skinning/SkinnedMeshRendererManager.h"
#include "Runtime/Cameras/Skinning/SkinningHooks.h"
#include "Runtime/Cameras/Tests/SkinnedMeshTestSupport.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Meshes/Skinning/SkinJob.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// Writes through the object's virtual transfer into a byte array. CompleteWriting comes before the
// return, so the bytes are finished without relying on the destructors of the writer or the
// transfer.
template <class T>
dynamic_array<uint8_t> WriteSkinnedObject(T& object)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    MemoryCacheWriter cacher(bytes);
    BlockWriteTransfer transfer(0);
    transfer.SetCacheWriter(cacher);
    object.VirtualRedirectTransfer(transfer);
    transfer.CompleteWriting();
    return bytes;
}

TEST_F(SkinnedMeshFixture, StoredFieldsComeBackThroughEveryReader)
{
    SkinnedMeshRenderer* written = MakeRenderer();
    written->SetQuality(2);
    written->SetUpdateWhenOffscreen(true);
    written->SetSkinnedMotionVectors(false);
    written->SetBlendShapeWeight(1, 42.0f);
    written->SetRootBone(bones[1]->GetInstanceID());
    dynamic_array<uint8_t> bytes = WriteSkinnedObject(*written);

    // Built from the object that was written, so it describes the layout of bytes; the second
    // reader below needs it to find its way through them.
    TypeTree tree(kMemTypeTree);
    {
        TypeTreeBuildTransfer transfer(tree, 0);
        TransferObjectData(*written, transfer);
    }
    const char* order[] = {"m_Quality",          "m_UpdateWhenOffscreen", "m_SkinnedMotionVectors", "m_Mesh",
                           "m_Bones",            "m_BlendShapeWeights",   "m_RootBone",             "m_AABB",
                           "m_DirtyAABB"};
    for (const char* field : order)
        EXPECT_FALSE(tree.Root().FindPath(field).IsNull()) << field;

    // Both passes load the same bytes into a fresh component. Pass 0 reads the fields in the order
    // the class itself transfers them; pass 1 is guided by the type tree.
    for (int reader = 0; reader < 2; ++reader)
    {
        GameObject* other = NewGameObject("copy");
        SkinnedMeshRenderer* read =
            static_cast<SkinnedMeshRenderer*>(AddComponent(*other, SkinnedMeshRenderer::GetClassTypeRecord()));
        MemoryCacheReader cacher(bytes);
        if (reader == 0)
        {
            BlockReadTransferNative transfer;
            transfer.SetCacheReader(cacher, 0, bytes.size());
            read->VirtualRedirectTransfer(transfer);
            transfer.EndReading();
        }
        else
        {
            TypeTreeReadTransfer transfer;
            transfer.Init(tree.Root(), cacher, 0, bytes.size(), 0, kMemDefault);
            TransferObjectData(*read, transfer);
            transfer.EndReading();
        }
        // Runs after either reader and before the checks, which look at the resolved mesh pointer
        // as well as the stored instance id.
        read->PostLoad(kPostLoadDefault);
        SCOPED_TRACE(reader);
        EXPECT_EQ(read->GetQuality(), 2);
        EXPECT_TRUE(read->GetUpdateWhenOffscreen());
        EXPECT_FALSE(read->GetSkinnedMotionVectors());
        EXPECT_EQ(read->GetMeshInstanceID(), mesh->GetInstanceID());
        EXPECT_EQ(read->GetCachedMesh(), mesh);
        ASSERT_EQ(read->GetBones().size(), 2u);
        EXPECT_EQ(read->GetBones()[1], bones[1]->GetInstanceID());
        EXPECT_EQ(read->GetRootBoneInstanceID(), bones[1]->GetInstanceID());
        EXPECT_FLOAT_EQ(read->GetBlendShapeWeight(1), 42.0f);
        // Loading leaves the box marked dirty; an UpdateTransformInfo call is what clears the
        // mark, as the bounds test below shows.
        EXPECT_TRUE(read->IsAABBDirty());
    }
}

TEST_F(SkinnedMeshFixture, BlendShapeWeightsStayInsideTheChannels)
{
    SkinnedMeshRenderer* renderer = MakeRenderer();
    ASSERT_EQ(renderer->GetBlendShapeChannelCount(), 2u);
    {
        LogCapture log;
        // With two channels the valid indices are 0 and 1. The refused call must not create the
        // weight array either, hence the check that it is still empty.
        renderer->SetBlendShapeWeight(2, 1.0f);
        EXPECT_TRUE(log.Contains("Array index (2) is out of bounds (size=2)"));
        EXPECT_TRUE(renderer->GetBlendShapeWeights().empty());
    }
    renderer->SetBlendShapeWeight(1, 5.0f);
    // The first accepted weight sizes the array for every channel, and channel 0, which was not
    // set, reads as 0.
    ASSERT_EQ(renderer->GetBlendShapeWeights().size(), 2u);
    EXPECT_EQ(renderer->GetBlendShapeWeight(0), 0.0f);
    EXPECT_EQ(renderer->GetBlendShapeWeight(1), 5.0f);
    // Reading past the channels returns 0.
    EXPECT_EQ(renderer->GetBlendShapeWeight(7), 0.0f);
    // The count runs up to the last channel in use and is not the number of weights set: only
    // channel 1 has a weight, yet the result is 2, because channel 0 has to be carried along.
    EXPECT_EQ(renderer->GetActiveBlendShapeCount(), 2);
    // A weight this close to zero counts as unused, so the active count drops to 0 although the
    // stored value is not exactly 0.
    renderer->SetBlendShapeWeight(1, 0.0001f);
    EXPECT_EQ(renderer->GetActiveBlendShapeCount(), 0);
}

TEST_F(SkinnedMeshFixture, BonesPerVertexFollowTheQualityLevelAtZero)
{
    SkinnedMeshRenderer* renderer = MakeRenderer();
    EXPECT_EQ(renderer->GetBonesPerVertex(), 4);
    SkinnedMeshHooks hooks;
    // The renderer's own quality is still unset here, so the hook's answer of 2 replaces the 4
    // seen without a hook.
    hooks.qualityBlendWeights = [] { return 2; };
    SetSkinnedMeshHooks(hooks);
    EXPECT_EQ(renderer->GetBonesPerVertex(), 2);
    renderer->UpdateTransformInfo(1);
    // With two bones per vertex the renderer reports non-uniform scale, though nothing in the test
    // scales it; with one bone per vertex, below, the flag is gone.
    EXPECT_EQ(renderer->GetTransformInfo().transformType & kNonUniformScaleTransform, kNonUniformScaleTransform);
    // A quality set on the renderer wins over the hook, which still answers 2.
    renderer->SetQuality(1);
    renderer->UpdateTransformInfo(2);
    EXPECT_EQ(renderer->GetTransformInfo().transformType & kNonUniformScaleTransform, 0u);
    SetSkinnedMeshHooks(SkinnedMeshHooks());
}

TEST_F(SkinnedMeshFixture, ARootBoneNotInMemoryFallsBackToTheRenderer)
{
    SkinnedMeshRenderer* renderer = MakeRenderer();
    renderer->SetRootBone(bones[1]->GetInstanceID());
    EXPECT_EQ(renderer->GetActualRootBone(), bones[1]);
    // No object has this id. The result is the renderer's own transform, not null, so callers
    // still get a usable root.
    renderer->SetRootBone(987654);
    EXPECT_EQ(renderer->GetActualRootBone(), rootTransform);
}

// Bounds of the strip follow its bones: bone 1 lifted by 3 lifts the far half.
TEST_F(SkinnedMeshFixture, BoundsFollowTheBonesOnTheMainThread)
{
    SkinnedMeshRenderer* renderer = MakeRenderer();
    bones[1]->SetLocalPosition(Vector3f(2, 3, 0));
    rootTransform->SetPosition(Vector3f(10, 0, 0));
    renderer->UpdateTransformInfo(1);
    EXPECT_FALSE(renderer->IsAABBDirty());
    const AABB& local = renderer->GetStoredAABB();
    // The bottom stays at y 0 with the half that follows bone 0, while the top is the strip's 0.5
    // plus the lift of 3.
    EXPECT_NEAR(local.m_Center.y - local.m_Extent.y, 0.0f, 1e-5f);
    EXPECT_NEAR(local.m_Center.y + local.m_Extent.y, 3.0f + 0.5f, 1e-5f);
    // The root's move of 10 along x appears in the world box only; the stored box is relative to
    // the root.
    EXPECT_NEAR(renderer->GetWorldAABB().m_Center.x, local.m_Center.x + 10.0f, 1e-5f);

    // Offscreen updates recompute from the pose every time and leave the stored box alone.
    renderer->SetUpdateWhenOffscreen(true);
    bones[1]->SetLocalPosition(Vector3f(2, 6, 0));
    renderer->UpdateTransformInfo(2);
    // The lift is now 6, so the box worked out from the pose tops out at 6.5, while the stored one
    // keeps the 3.5 of the earlier update.
    EXPECT_NEAR(renderer->GetLocalAABB().m_Center.y + renderer->GetLocalAABB().m_Extent.y, 6.5f, 1e-5f);
    EXPECT_NEAR(renderer->GetStoredAABB().m_Center.y + renderer->GetStoredAABB().m_Extent.y, 3.5f, 1e-5f);
}

TEST_F(SkinnedMeshFixture, JobsCopyBlendOrSkinAsTheMeshAsks)
{
    SkinnedMeshRenderer* renderer = MakeRenderer();
    // With bones: the palette is root x bone x bind pose.
    bones[1]->SetLocalPosition(Vector3f(2, 1, 0));
    SkinJob* job = renderer->PrepareSkinJob(false, nullptr);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->boneCount, 2);
    EXPECT_EQ(job->bonesPerVertex, 4);
    EXPECT_EQ(job->activeBlendShapeCount, 0);
    // Row 1, column 3 is the y translation. Bone 1 was raised by 1 and the bind pose cancels its
    // rest offset of 2 along x, so 1 is left; bone 0 has not moved and gives 0.
    EXPECT_NEAR(job->palette[1].Get(1, 3), 1.0f, 1e-6f);
    EXPECT_NEAR(job->palette[0].Get(1, 3), 0.0f, 1e-6f);
    EXPECT_EQ(job->hasNormals, 1);
    ReleaseSkinJob(job);

    // Blend shapes only: no bind poses.
    mesh->GetWritableGeometry().bindPoses.clear();
    renderer->SetBlendShapeWeight(0, 50.0f);
    job = renderer->PrepareSkinJob(false, nullptr);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->boneCount, 0);
    // Only channel 0 has a weight, so the count stops at 1 although the mesh has two channels.
    EXPECT_EQ(job->activeBlendShapeCount, 1);
    // The weight arrives as it was set, not scaled down to a 0 to 1 range.
    EXPECT_EQ(job->blendWeights[0], 50.0f);
    ReleaseSkinJob(job);

    // Neither: a plain copy, with one matrix reserved.
    renderer->SetBlendShapeWeight(0, 0.0f);
    job = renderer->PrepareSkinJob(false, nullptr);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->boneCount, 0);
    EXPECT_EQ(job->activeBlendShapeCount, 0);
    // The palette is allocated even with a bone count of 0, so a null palette is not the way to
    // recognise a plain copy.
    EXPECT_NE(job->palette, nullptr);
    ReleaseSkinJob(job);
}

TEST_F(SkinnedMeshFixture, BadBoneDataMakesNoJob)
{
    SkinnedMeshRenderer* renderer = MakeRenderer();
    {
        // Fewer bones than bind poses: the matrices cannot be computed.
        const int32_t one[] = {bones[0]->GetInstanceID()};
        renderer->SetBones(one, 1);
        EXPECT_EQ(renderer->PrepareSkinJob(false, nullptr), nullptr);
    }
    {
        // A bone index at the bind-pose count.
        LogCapture log;
        // Both bones are put back first, so that the bone count is right and only the bad index
        // can stop the job.
        const int32_t both[] = {bones[0]->GetInstanceID(), bones[1]->GetInstanceID()};
        renderer->SetBones(both, 2);
        // Two bind poses allow indices 0 and 1, so 2 is the first invalid one.
        mesh->GetWritableGeometry().skin[3].boneIndex[0] = 2;
        // The skin data was edited in place, so whatever the mesh cached from it has to be dropped
        // before the next job looks at it.
        mesh->ClearSkinCaches();
        EXPECT_EQ(renderer->PrepareSkinJob(false, nullptr), nullptr);
        EXPECT_TRUE(log.Contains("Bone weights do not match bones.", kLogModeError));
    }
}

TEST_F(SkinnedMeshFixture, ANonFloatSkinnedStreamIsRefusedOnce)
{
    SkinnedMeshRenderer* renderer = MakeRenderer();
    // Only the normals change format. One skinned channel that is not float is enough to refuse
    // the whole job.
    mesh->SetChannelFormat(kVertexChannelNormal, kComponentFormatHalf, 4);
    LogCapture log;
    EXPECT_EQ(renderer->PrepareSkinJob(false, nullptr), nullptr);
    EXPECT_EQ(renderer->PrepareSkinJob(false, nullptr), nullptr);
    // Both calls fail, so the matching messages are counted; a plain Contains could not tell one
    // report from two.
    int reports = 0;
    for (const LogCapture::Entry& e : log.Entries())
        reports += e.message.find("cannot be skinned") != std::string::npos ? 1 : 0;
    EXPECT_EQ(reports, 1);
}

// Bones from an animator: nothing without the module's function; with it, a bone job fills the palette.
struct AnimatorRecord
{
    // Static, so the hook lambdas can reach these members without capturing anything.
    static Object* animator;
    static JobDoneFence fence;
    static int requests;
};
Object* AnimatorRecord::animator = nullptr;
JobDoneFence AnimatorRecord::fence;
int AnimatorRecord::requests = 0;

TEST_F(SkinnedMeshFixture, AnimatorBonesComeThroughTheModule)
{
    SkinnedMeshRenderer* renderer = MakeRenderer();
    // With no bones of its own and bone name hashes on the mesh, the renderer has to ask an
    // animator for its matrices.
    renderer->SetBones(nullptr, 0);
    const uint32_t hashes[] = {11u, 22u};
    mesh->GetBoneNameHashes().assign(hashes, hashes + 2);
    // No animator to bind: the vertices are only copied.
    SkinJob* copy = renderer->PrepareSkinJob(false, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->boneCount, 0);
    ReleaseSkinJob(copy);

    // The renderer doubles as its own animator. The hooks never look into the object they receive,
    // so any object will serve.
    AnimatorRecord::animator = renderer;
    AnimatorRecord::requests = 0;
    SkinnedMeshHooks hooks;
    hooks.findAnimator = [](GameObject&) { return AnimatorRecord::animator; };
    hooks.resolveBoneIndices = [](Object*, const uint32_t* hashes, int count, uint16_t* out) {
        // Turns hash 11 into index 1 and hash 22 into index 2, values that can be recognised in
        // the checks further down.
        for (int i = 0; i < count; ++i)
            out[i] = uint16_t(hashes[i] / 11);
        return true;
    };
    SetSkinnedMeshHooks(hooks);
    // Bound, but no function to run: the job is released.
    EXPECT_EQ(renderer->PrepareSkinJob(false, nullptr), nullptr);
    // The failed job does not undo the binding: the animator and the two resolved indices stay
    // with the renderer.
    EXPECT_EQ(renderer->GetBoundAnimator(), renderer);
    ASSERT_EQ(renderer->GetAnimatorBoneIndices().size(), 2u);
    EXPECT_EQ(renderer->GetAnimatorBoneIndices()[1], 2);

    hooks.animatorFence = [](Object*) { return &AnimatorRecord::fence; };
    // Puts each skeleton index into the x translation of its matrix, so the palette shows which
    // index reached which bone: entry 1 must read 2.
    hooks.boneMatrixJob = [](BoneMatrixRequest* request) {
        // The counter is a plain int; the test reads it only after waiting on the job's fence.
        ++AnimatorRecord::requests;
        for (int i = 0; i < request->boneCount; ++i)
        {
            request->output[i].SetIdentity();
            request->output[i].Get(0, 3) = float(request->skeletonIndices[i]);
        }
    };
    SetSkinnedMeshHooks(hooks);
    // The animator's own work runs first; the bone job then takes its place.
    int animatorWork = 0;
    // Scheduled before PrepareSkinJob, so the animator's fence already stands for pending work
    // that the bone job has to wait for.
    ScheduleJobDepends(&AnimatorRecord::fence, [](void* counter) { ++*static_cast<int*>(counter); }, &animatorWork,
                       JobDoneFence());
    SkinJob* job = renderer->PrepareSkinJob(false, nullptr);
    ASSERT_NE(job, nullptr);
    EXPECT_FALSE(job->boneJobFence.IsEmpty());
    // The animator's fence now names the bone job, so anyone waiting on the animator also waits
    // for the matrices to be written.
    EXPECT_EQ(AnimatorRecord::fence.group, job->boneJobFence.group);
    WaitForJobFence(job->boneJobFence);
    // The wait was on the bone job's fence alone, so the finished animator work shows that the one
    // depends on the other.
    EXPECT_EQ(animatorWork, 1);
    EXPECT_EQ(AnimatorRecord::requests, 1);
    EXPECT_EQ(job->palette[1].Get(0, 3), 2.0f);
    ReleaseSkinJob(job);
    // The fence is static and outlives this test, so it is waited on before the test ends.
    WaitForJobFence(AnimatorRecord::fence);
    renderer->UnbindFromAnimator();
    SetSkinnedMeshHooks(SkinnedMeshHooks());
}

// The animator's unbind event (kind 3) and its destruction make a bound renderer let go of it; its
// other events leave the binding alone, and binding again never registers twice.
TEST_F(SkinnedMeshFixture, AnimatorEventsUnbindTheRenderer)
{
    SkinnedMeshRenderer* renderer = MakeRenderer();
    renderer->SetBones(nullptr, 0);
    const uint32_t hashes[] = {11u, 22u};
    mesh->GetBoneNameHashes().assign(hashes, hashes + 2);
    // Here the animator is a different object from the renderer, so its callbacks can be checked
    // on their own, even after the renderer is gone.
    AnimatorRecord::animator = rootTransform;
    SkinnedMeshHooks hooks;
    hooks.findAnimator = [](GameObject&) { return AnimatorRecord::animator; };
    hooks.resolveBoneIndices = [](Object*, const uint32_t*, int count, uint16_t* out) {
        for (int i = 0; i < count; ++i)
            out[i] = 1;
        return true;
    };
    SetSkinnedMeshHooks(hooks);
    // The later HasEventCallbacks checks stand for the renderer's registration only if nothing
    // else has registered on this object.
    ASSERT_FALSE(rootTransform->HasEventCallbacks());

    const struct
    {
        int32_t kind;
        bool unbinds;
    } cases[] = {{0, false}, {1, false}, {3, true}, {kObjectEventWillDestroy, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // Each pass binds again, since the previous one ended unbound.
        ASSERT_TRUE(renderer->BindToAnimator());
        EXPECT_TRUE(rootTransform->HasEventCallbacks());
        // This only sends the event. Even for kObjectEventWillDestroy the transform stays alive
        // and can be queried below.
        Object::InvokeEvent(rootTransform, c.kind);
        EXPECT_EQ(renderer->GetBoundAnimator() == nullptr, c.unbinds);
        EXPECT_EQ(renderer->GetAnimatorBoneIndices().empty(), c.unbinds);
        EXPECT_EQ(rootTransform->HasEventCallbacks(), !c.unbinds);
        // Ends the binding for the events that keep it. For the others the renderer is already
        // unbound, so the call also covers unbinding twice.
        renderer->UnbindFromAnimator();
        EXPECT_FALSE(rootTransform->HasEventCallbacks());
    }

    ASSERT_TRUE(renderer->BindToAnimator());
    // The second call succeeds as well. Had it added another callback, one could be left on the
    // transform after the single event below.
    ASSERT_TRUE(renderer->BindToAnimator());
    Object::InvokeEvent(rootTransform, 3);
    EXPECT_EQ(renderer->GetBoundAnimator(), nullptr);
    EXPECT_FALSE(rootTransform->HasEventCallbacks());

    // A renderer destroyed while bound takes its callback with it.
    ASSERT_TRUE(renderer->BindToAnimator());
    // The renderer pointer is dead from here on, so the check goes to the transform.
    DestroyObjectImmediateChecked(renderer, true);
    EXPECT_FALSE(rootTransform->HasEventCallbacks());
    SetSkinnedMeshHooks(SkinnedMeshHooks());
}

// Two bones per vertex whose first two weights are 0: the vertex follows its first bone, never NaN.
TEST_F(SkinnedMeshFixture, ZeroLeadingWeightsSkinToFinitePositions)
{
    SkinnedMeshRenderer* renderer = MakeRenderer();
    renderer->SetQuality(2);
    // Weights come first, then bone indices. Quality 2 keeps the first two influences, whose
    // weights add up to 0, so rescaling them by their sum would be 0 / 0. The vertex has to take
    // bone 1, its first index, instead.
    mesh->GetWritableGeometry().skin[0] = BoneWeights4{{0, 0, 0.5f, 0.5f}, {1, 0, 0, 1}};
    mesh->ClearSkinCaches();
    bones[1]->SetLocalPosition(Vector3f(2, 1, 0));
    ASSERT_TRUE(renderer->SkinImmediately());
    const std::vector<float> skinned = SkinnedFloats(*renderer);
    for (float f : skinned)
        EXPECT_TRUE(std::isfinite(f));
    // The lift of 1 tells the bones apart: had the vertex followed bone 0, its y would still be 0.
    EXPECT_NEAR(skinned[1], 1.0f, 1e-5f); // vertex 0 y follows bone 1
}
} // namespace
