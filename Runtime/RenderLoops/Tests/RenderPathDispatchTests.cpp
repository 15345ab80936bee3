// The default perform-render function's list building, its sorting values and the life of the camera
// render's loop state.
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/RenderLoops/Loops/RenderObjectLists.h"
#include "Runtime/RenderLoops/Loops/RenderPathDispatch.h"
#include "Runtime/RenderLoops/Tests/ForwardLoopTestScene.h"
#include "Runtime/RenderLoops/Tests/ReplacementAnswers.h"

#include <cstring>

namespace
{
using namespace shaderlabtest;

class RenderObjectLists : public ForwardLoopTestScene
{
protected:
    std::vector<int> Queues(const dynamic_array<RenderListEntry>& list)
    {
        std::vector<int> queues;
        for (const RenderListEntry& entry : list)
            queues.push_back(entry.queue);
        return queues;
    }
};
} // namespace

// 2500 is the last opaque queue; nodes that only cast shadows are not drawn at all.
TEST_F(RenderObjectLists, QueuesUpToTwoThousandFiveHundredAreOpaque)
{
    SharedMaterialData* material = MakeMaterial(MakeShader({MakeSubShader({MakePass()})}));
    const int32_t queues[] = {2500, 2501, -1, 3000, 2499};
    for (int32_t queue : queues)
        AddNode({material}, 5.0f, queue);
    AddNode({material}, 5.0f, 2000).rendererFlags = 3u << 6;
    BuildRenderObjectLists(state, cullResults);
    EXPECT_EQ(Queues(state.opaqueObjects), (std::vector<int>{2500, 2000, 2499}))
        << "-1 takes the shader's 2000";
    EXPECT_EQ(Queues(state.transparentObjects), (std::vector<int>{2501, 3000}));
    EXPECT_EQ(state.opaqueObjects[1].nodeIndex, 2u);
    EXPECT_EQ(state.opaqueObjects[0].subShader, -1);
}

// A replacement shader draws each material with the sub-shader the lighting services name for its tag
// value, in that sub-shader's queue; a material they find none for is left out of both lists.
TEST_F(RenderObjectLists, AReplacementShaderDrawsTheSubShaderNamedForTheMaterialsTag)
{
    Shader* replacement =
        MakeShader({MakeSubShader({MakePass()}, 0, {{"RenderType", "Other"}}),
                    MakeSubShader({MakePass()}, 0, {{"RenderType", "Opaque"}, {"Queue", "Transparent"}})});
    SharedMaterialData* opaque =
        MakeMaterial(MakeShader({MakeSubShader({MakePass()}, 0, {{"RenderType", "Opaque"}})}));
    SharedMaterialData* unmatched =
        MakeMaterial(MakeShader({MakeSubShader({MakePass()}, 0, {{"RenderType", "Cutout"}})}));
    AddNode({opaque, unmatched});
    const ScopedReplacementAnswers answers({{opaque->m_ResolvedShader, 1}}, Tag("RenderType"));
    cullResults.replacementShader = replacement;
    cullResults.replacementTag = Tag("RenderType");
    BuildRenderObjectLists(state, cullResults);
    EXPECT_TRUE(state.opaqueObjects.empty());
    ASSERT_EQ(state.transparentObjects.size(), 1u);
    const RenderListEntry& entry = state.transparentObjects[0];
    EXPECT_EQ(entry.shader, replacement);
    EXPECT_EQ(entry.subShader, 1);
    EXPECT_EQ(entry.queue, 3000) << "the replacement sub-shader's queue, not the material shader's 2000";
    EXPECT_EQ(entry.materialSlot, 0);
    cullResults.replacementShader = nullptr;
}

// Statically batched nodes repeat their last sub-mesh for slots past it; the batch word keeps the bits of
// a negative (run-time) instance ID and adds the property hash only without instancing.
TEST_F(RenderObjectLists, SubMeshesAndBatchWords)
{
    SharedMaterialData* material = MakeMaterial(MakeShader({MakeSubShader({MakePass()})}));
    material->m_MaterialInstanceID = -6;
    RenderNode& batched = AddNode({material, material, material});
    batched.staticBatchSubMeshStart = 5;
    batched.staticBatchSubMeshCount = 2;
    batched.staticBatchId = 7;
    batched.customPropertiesHash = 0xABC12345u;
    RenderNode& loose = AddNode({material, material, material});
    loose.staticBatchSubMeshStart = 5;
    BuildRenderObjectLists(state, cullResults);
    ASSERT_EQ(state.opaqueObjects.size(), 6u);
    const uint16_t expected[] = {5, 6, 6, 5, 6, 7};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(state.opaqueObjects[i].subMesh, expected[i]) << i;
    EXPECT_EQ(state.opaqueObjects[2].materialSlot, 2);
    EXPECT_EQ(state.opaqueObjects[1].subMeshAndBatchId, 6u | (7u << 16));
    EXPECT_EQ(state.opaqueObjects[0].batchWord, (0xFFFFFFFAu << 20) | 0x12345u);

    material->SetFlag(SharedMaterialData::kEnableInstancing, true);
    BuildRenderObjectLists(state, cullResults);
    EXPECT_EQ(state.opaqueObjects[0].batchWord, 0xFFFFFFFAu << 20);
}

// The sort value of each mode for a point 9 units in front of a camera at the origin looking down -z.
TEST_F(RenderObjectLists, TransparencyDistanceByMode)
{
    struct Case
    {
        int32_t mode;
        float adjustment;
        float expected;
    };
    const Case cases[] = {
        {CameraLoopState::kSortPerspective, 0.0f, -81.0f},
        {CameraLoopState::kSortPerspective, 2.0f, -121.0f},
        {CameraLoopState::kSortPerspective, -12.0f, 9.0f},
        {CameraLoopState::kSortOrthographic, 0.0f, -9.0f},
        {CameraLoopState::kSortOrthographic, 2.0f, -11.0f},
        // Axis (0, 0, -1): e = 9.
        {CameraLoopState::kSortCustomAxis, 0.0f, -9.0f},
        {CameraLoopState::kSortCustomAxis, 1.0f, -16.0f},
    };
    state.transparencySortAxis = Vector3f(0, 0, -1);
    for (const Case& c : cases)
    {
        state.transparencySortMode = c.mode;
        float value = 0.0f;
        float z = 0.0f;
        TransparencyDistance(state, Vector3f(0, 0, -9), c.adjustment, value, z);
        EXPECT_FLOAT_EQ(value, c.expected) << "mode " << c.mode << " f " << c.adjustment;
        EXPECT_FLOAT_EQ(z, -9.0f);
    }
    // The list entry carries the distance in front of the camera and the node's adjustment bits as a float.
    SharedMaterialData* material = MakeMaterial(MakeShader({MakeSubShader({MakePass()})}));
    RenderNode& node = AddNode({material}, 9.0f);
    const float adjustment = 2.0f;
    std::memcpy(&node.typeValue, &adjustment, sizeof(adjustment));
    state.transparencySortMode = CameraLoopState::kSortPerspective;
    BuildRenderObjectLists(state, cullResults);
    ASSERT_EQ(state.opaqueObjects.size(), 1u);
    EXPECT_FLOAT_EQ(state.opaqueObjects[0].sortValue, -121.0f);
    EXPECT_FLOAT_EQ(state.opaqueObjects[0].cameraDepth, 9.0f);
}

// Nodes of a sorting group sort by the group's bounds and key.
TEST_F(RenderObjectLists, NodesOfASortingGroupTakeTheGroupsBoundsAndKey)
{
    SharedMaterialData* material = MakeMaterial(MakeShader({MakeSubShader({MakePass()})}));
    data->sortingGroups.push_back(
        SharedRenderData::SortingGroup{AABB(Vector3f(0, 0, -3), Vector3f(1, 1, 1)), 77u});
    RenderNode& grouped = AddNode({material}, 9.0f);
    grouped.sortingGroupKey = 0u << 12;
    grouped.sortingOrderKey = 5;
    RenderNode& beyondTable = AddNode({material}, 9.0f);
    beyondTable.sortingGroupKey = 4u << 12;
    beyondTable.sortingOrderKey = 6;
    BuildRenderObjectLists(state, cullResults);
    ASSERT_EQ(state.opaqueObjects.size(), 2u);
    EXPECT_EQ(state.opaqueObjects[0].sortingKey, 77u);
    EXPECT_FLOAT_EQ(state.opaqueObjects[0].sortValue, -9.0f);
    EXPECT_EQ(state.opaqueObjects[0].sortingGroup, 0u);
    EXPECT_EQ(state.opaqueObjects[1].sortingKey, 6u) << "a group index past the table keeps the node's own";
    EXPECT_FLOAT_EQ(state.opaqueObjects[1].sortValue, -81.0f);
}

TEST_F(RenderObjectLists, TheDefaultFunctionDoesNothingWithoutCameraOrResults)
{
    Camera* camera =
        static_cast<Camera*>(Object::CreateObjectOfType(Camera::GetClassTypeRecord(), 0, kMemBaseObject));
    camera->ResetDefaults();
    Camera::DefaultPerformRenderFunction& render = Camera::DefaultPerformRenderFunction::Get();
    render(nullptr, Camera::kRenderingPathForward, &cullResults);
    render(camera, Camera::kRenderingPathForward, nullptr);
    EXPECT_EQ(camera->GetRenderLoop().context, nullptr);
    EXPECT_TRUE(Log().empty());
    Object::DestroyAndFree(camera);
}

// The camera render's state outlives its release while a job still holds it, and with it the shared data.
TEST_F(RenderObjectLists, TheLoopStateLivesUntilItsLastHolderLetsGo)
{
    Camera* camera =
        static_cast<Camera*>(Object::CreateObjectOfType(Camera::GetClassTypeRecord(), 0, kMemBaseObject));
    camera->ResetDefaults();
    CameraRenderLoop& loop = camera->GetRenderLoop();
    CreateCameraLoopState(*camera, *data, loop);
    CameraLoopState* created = GetCameraLoopState(loop);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->camera, camera);
    EXPECT_EQ(created->nodeQueue, &data->nodeQueue);
    EXPECT_EQ(created->commandBufferQueue, &data->commandBufferQueue);
    EXPECT_EQ(created->owner, &loop.context);
    EXPECT_EQ(created->cameraStackTargetType, 2);
    EXPECT_EQ(data->GetRefCount(), 2);
    created->AddRef();
    ReleaseCameraLoopState(loop);
    EXPECT_EQ(loop.context, nullptr);
    EXPECT_EQ(data->GetRefCount(), 2) << "the job's reference keeps the state and its shared data";
    created->Release();
    EXPECT_EQ(data->GetRefCount(), 1);
    ReleaseCameraLoopState(loop);
    EXPECT_EQ(loop.context, nullptr) << "releasing with no state stored is harmless";
    Object::DestroyAndFree(camera);
}
