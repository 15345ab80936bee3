/*
 * Pins down the state that renderers share, mostly by writing through a setter and comparing the
 * packed result with literal values. The fixture's mesh renderer sits on a host that is never
 * activated, so it stays out of the scene, while a bare BaseRenderer subclass shows what the base
 * does without a game object. Later cases reach state shared by the whole program: the callback
 * hub, the current camera and the identity transform. What a case registers or sets there it takes
 * back before its locals go.
 */
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/RendererGroupRegistry.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

// What every renderer shares: the sorting key and its group bits, the packed flags, lightmap indices,
// sub-mesh mapping through a static batch and the copy-on-write override sheet.
namespace
{
// A renderer that is no component, the way per-draw renderers are.
class PlainRenderer : public BaseRenderer
{
public:
    // The type number 10 does two jobs below: it fills the low bits of the flags word and picks
    // the entry of prepareRenderersForCamera that is called.
    PlainRenderer() : BaseRenderer(10) {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    int32_t GetMaterial(int) const override { return 0; }
};

class RendererBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        // Adding the renderer also gives the host a transform, which the static batch case relies
        // on.
        renderer = static_cast<MeshRenderer*>(AddComponent(*host, MeshRenderer::GetClassTypeRecord()));
    }
    void TearDown() override { DestroyObjectImmediateChecked(host, true); }

    GameObject* host = nullptr;
    MeshRenderer* renderer = nullptr;
};
} // namespace

TEST_F(RendererBaseTest, ANewRendererHasTheDefaultsOfItsKind)
{
    EXPECT_EQ(renderer->GetMaterialCount(), 1);
    EXPECT_EQ(renderer->GetMaterial(0), 0);
    EXPECT_EQ(renderer->GetRendererType(), Renderer::kRendererMesh);
    EXPECT_EQ(renderer->GetShadowCastingMode(), 1);
    EXPECT_TRUE(renderer->GetReceiveShadows());
    EXPECT_EQ(renderer->GetMotionVectorMode(), 1);
    EXPECT_EQ(renderer->GetLightProbeUsage(), 1);
    EXPECT_EQ(renderer->GetReflectionProbeUsage(), 1);
    EXPECT_FALSE(renderer->IsVisibleInScene());
    EXPECT_TRUE(renderer->HasEnabledFlag());
    EXPECT_TRUE(renderer->GetEnabled());
    EXPECT_EQ(renderer->GetSceneHandle(), -1);
    // From the top: 20 bits of group index, all set for no group; 12 bits of group order, 0; then
    // the 32-bit sorting key, where layer 0 and order 0 are each stored as 0x8000.
    EXPECT_EQ(renderer->GetSortingData(), 0xFFFFF00080008000ull);
    EXPECT_EQ(renderer->GetSortingGroupIndex(0), BaseRenderer::kNoSortingGroup);
    EXPECT_EQ(renderer->GetSortingGroupOrder(), 0u);
    EXPECT_EQ(renderer->GetSortingGroupSlotCount(), 1u);
    EXPECT_EQ(renderer->GetLightmapIndex(0), 0xFFFF);
    EXPECT_EQ(renderer->GetLightmapIndex(1), 0xFFFF);

    renderer->SetEnabled(false);
    // Disabling changes what GetEnabled answers but not HasEnabledFlag, so the two can't stand in
    // for each other.
    EXPECT_TRUE(renderer->HasEnabledFlag());
    EXPECT_FALSE(renderer->GetEnabled());

    // The base alone casts and receives shadows and has motion vectors, but samples no probes.
    PlainRenderer plain;
    // Type 10 plus 64, 256 and 1024 makes 1354. Comparing the whole word also proves that no probe
    // bit is set.
    EXPECT_EQ(plain.GetFlags(), 10u | 1u << 6 | 1u << 8 | 1u << 10);
}

TEST_F(RendererBaseTest, SortingKeysOrderByLayerThenOrder)
{
    struct Case
    {
        int16_t layer, order;
        uint32_t key;
    };
    // Layer and order are each shifted up by 32768 and packed with the layer in the upper half, so
    // an unsigned compare sorts negative values first. Layer -1 becomes 0x7FFF and order 5 becomes
    // 0x8005, which gives 0x7FFF8005, below the 0x80008000 of layer 0.
    const Case cases[] = {
        {0, 0, 0x80008000u}, {-1, 5, 0x7FFF8005u}, {0, -32768, 0x80000000u},
        {32767, 32767, 0xFFFFFFFFu}, {-32768, -32768, 0x00000000u}, {1, -1, 0x80017FFFu},
    };
    for (const Case& c : cases)
    {
        // The first argument, the layer's ID, has no part in the key; only the layer's position
        // and the order do.
        renderer->SetSortingLayerAndOrder(7, c.layer, c.order);
        EXPECT_EQ(renderer->GetSortingKey(), c.key) << c.layer << " " << c.order;
        // No group exists, so the group word stays none.
        EXPECT_EQ(renderer->GetSortingData() >> 32, 0xFFFFF000ull);
    }
}

TEST_F(RendererBaseTest, GroupIndexAndOrderKeepToTheirBits)
{
    // Values too wide for their field are cut and must not spill into the neighbour: 0x1ABC keeps
    // its low 12 bits, 0xABC, and 0x123456 its low 20, 0x23456. Each write leaves the other field
    // as it was.
    renderer->SetSortingGroupOrder(0x1ABC);
    EXPECT_EQ(renderer->GetSortingGroupOrder(), 0xABCu);
    EXPECT_EQ(renderer->GetSortingGroupIndex(0), 0xFFFFFu);
    renderer->SetSortingGroupIndex(0x123456, 0);
    EXPECT_EQ(renderer->GetSortingGroupIndex(0), 0x23456u);
    EXPECT_EQ(renderer->GetSortingGroupOrder(), 0xABCu);

    // This value splits into group index 0x12345, group order 0x678 and key 0xABCDEF01, so a wrong
    // shift or mask shows at once.
    const uint64_t key = 0x12345678ABCDEF01ull;
    renderer->SetSortingData(key);
    EXPECT_EQ(renderer->GetSortingData(), key);
    EXPECT_EQ(renderer->GetSortingGroupIndex(0), uint32_t(key >> 44));
    EXPECT_EQ(renderer->GetSortingGroupOrder(), uint32_t(key >> 32 & 0xFFF));
    EXPECT_EQ(renderer->GetSortingKey(), 0xABCDEF01u);

    // A renderer that claims a group no registry knows ends in none when its sorting changes.
    renderer->SortingDataChanged();
    EXPECT_EQ(renderer->GetSortingGroupIndex(0), BaseRenderer::kNoSortingGroup);
    // The key, too, is built again for layer 0 and order 0, so bits put in through SetSortingData
    // last only until the next sorting change.
    EXPECT_EQ(renderer->GetSortingKey(), 0x80008000u);
}

TEST_F(RendererBaseTest, SubsetIndicesMapThroughTheStaticBatch)
{
    struct Case
    {
        uint16_t first, count;
        int index, subset;
    };
    // Inside a batch the result is the first sub-mesh plus the index, with the index held to count
    // - 1: for first 5 and count 3, index 10 becomes 2 and gives 7. A count of 0 means no batch,
    // and the index comes back unchanged.
    const Case cases[] = {
        {5, 3, 0, 5}, {5, 3, 2, 7}, {5, 3, 10, 7}, {10, 3, 5, 12}, {0, 0, 10, 10}, {0, 0, 5, 5},
    };
    PlainRenderer plain;
    for (const Case& c : cases)
    {
        StaticBatchInfo info;
        info.firstSubMesh = c.first;
        info.subMeshCount = c.count;
        renderer->SetStaticBatchInfo(info);
        EXPECT_EQ(renderer->GetSubsetIndex(c.index), c.subset) << c.first << " " << c.count << " " << c.index;
        EXPECT_EQ(renderer->IsPartOfStaticBatch(), c.count != 0);
        EXPECT_EQ(plain.GetSubsetIndex(c.index), c.index);
    }
    EXPECT_FALSE(plain.IsPartOfStaticBatch());
    EXPECT_EQ(plain.GetStaticBatchMeshID(), 0);
}

TEST_F(RendererBaseTest, LightmapIndicesStoreNoneForMinusOneAndReportLargeOnes)
{
    struct Case
    {
        int index;
        uint16_t stored;
        bool reported;
    };
    // 65535 equals the stored mark for none, so it passes silently, like -1. Anything else outside
    // the range is stored as none and logged. Plain narrowing to 16 bits would instead turn 65536
    // into 0, 70000 into 4464 and -2 into 65534, all of them usable indices.
    const Case cases[] = {
        {-1, 0xFFFF, false}, {0, 0, false}, {65534, 65534, false}, {65535, 0xFFFF, false},
        {65536, 0xFFFF, true}, {70000, 0xFFFF, true}, {-2, 0xFFFF, true},
    };
    for (int which = 0; which < 2; ++which)
        for (const Case& c : cases)
        {
            LogCapture log;
            renderer->SetLightmapIndex(c.index, which);
            EXPECT_EQ(renderer->GetLightmapIndex(which), c.stored) << c.index;
            EXPECT_EQ(log.Contains("Lightmap index must be less than 65535"), c.reported) << c.index;
            if (c.reported)
                EXPECT_EQ(log.Entries().front().instanceID, renderer->GetInstanceID());
        }
    renderer->SetLightmapST(Vector4f(2, 3, 4, 5), 1);
    EXPECT_EQ(renderer->GetLightmapST(1).z, 4.0f);
    EXPECT_EQ(renderer->GetLightmapST(0).x, 1.0f);
}

TEST_F(RendererBaseTest, WritingOverridesThatANodeHoldsClonesThem)
{
    const int32_t name = 12345;
    ShaderPropertySheet& first = renderer->GetWritableCustomProperties();
    first.SetFloat(name, 1.0f);
    EXPECT_EQ(&renderer->GetWritableCustomProperties(), &first) << "an unshared sheet is written in place";

    // A render node copies the sheet by taking a reference.
    const ShaderPropertySheet* held = renderer->GetCustomProperties();
    // The extra reference makes the sheet shared, so the next request for a writable one must give
    // the renderer a copy and drop its own reference, which leaves the count at 1. The holder
    // keeps seeing 1.0 while the renderer has 2.0. The old sheet is not touched after the Release
    // below, since that gives up its last reference.
    held->AddRef();
    ShaderPropertySheet& written = renderer->GetWritableCustomProperties();
    written.SetFloat(name, 2.0f);
    EXPECT_NE(&written, held);
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_EQ(held->GetFloat(held->FindPropertyIndex(name, ShaderPropertySheet::kFloat)), 1.0f);
    EXPECT_EQ(written.GetFloat(written.FindPropertyIndex(name, ShaderPropertySheet::kFloat)), 2.0f);
    held->Release();

    renderer->ClearCustomProperties();
    EXPECT_EQ(renderer->GetCustomProperties(), nullptr);
}

TEST(RendererBounds, FiniteBoxesHaveNoInfiniteOrMissingComponents)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(IsFiniteAABB(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6))));
    // Large but finite: 3e38 is still under the float maximum of about 3.4e38.
    EXPECT_TRUE(IsFiniteAABB(AABB(Vector3f(3e38f, 0, 0), Vector3f(0, 0, 0))));
    EXPECT_FALSE(IsFiniteAABB(AABB(Vector3f(inf, 0, 0), Vector3f(0, 0, 0))));
    EXPECT_FALSE(IsFiniteAABB(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, -inf))));
    EXPECT_FALSE(IsFiniteAABB(AABB(Vector3f(0, nan, 0), Vector3f(0, 0, 0))));
}

TEST(RendererGroups, WithoutGroupsTheUpdateDoesNothingAndRenderersEndInNone)
{
    RendererGroupRegistry& registry = RendererGroupRegistryInstance();
    registry.UpdateRendererGroups();
    EXPECT_EQ(registry.GetGroupCount(), 0u);
    EXPECT_TRUE(registry.GetSortRecords().empty());
}

namespace
{
// What a type's prepare-for-camera list was called with.
struct PrepareCall
{
    int list;
    std::vector<BaseRenderer*> renderers;
    Camera* camera;
    Matrix4x4f worldToCamera;
};

// The callback isn't told which list called it, so the list's number is baked in as a template
// argument and each list gets a function of its own. The renderers are copied, so later checks
// don't depend on how long the caller's array lives.
template <int Type>
void RecordPrepare(void* user, BaseRenderer* const* renderers, int count, Camera* camera,
                   const Matrix4x4f& worldToCamera)
{
    static_cast<std::vector<PrepareCall>*>(user)->push_back(
        PrepareCall{Type, std::vector<BaseRenderer*>(renderers, renderers + count), camera, worldToCamera});
}

bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (a.m_Data[i] != b.m_Data[i])
            return false;
    return true;
}
} // namespace

TEST_F(RendererBaseTest, PreparingForTheCameraCallsItsTypesListWithTheRendererAlone)
{
    std::vector<PrepareCall> calls;
    EngineCallbackHub& hub = EngineCallbackHub::Get();
    hub.prepareRenderersForCamera[Renderer::kRendererMesh].Register(&RecordPrepare<Renderer::kRendererMesh>, &calls);
    // This list is registered to stay silent: a mesh renderer that also called it would push the
    // call count past 1.
    hub.prepareRenderersForCamera[Renderer::kRendererSkinnedMesh].Register(
        &RecordPrepare<Renderer::kRendererSkinnedMesh>, &calls);
    hub.prepareRenderersForCamera[10].Register(&RecordPrepare<10>, &calls);

    // Outside a camera's render: no camera, the identity matrix.
    renderer->PrepareForCamera();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].list, Renderer::kRendererMesh);
    EXPECT_EQ(calls[0].renderers, std::vector<BaseRenderer*>{static_cast<BaseRenderer*>(renderer)});
    EXPECT_EQ(calls[0].camera, nullptr);
    Matrix4x4f identity;
    identity.SetIdentity();
    EXPECT_TRUE(SameMatrix(calls[0].worldToCamera, identity));

    // The camera being rendered, with its view matrix (it looks down its -z axis).
    GameObject* cameraHost = static_cast<GameObject*>(
        Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    Transform* cameraTransform = static_cast<Transform*>(AddComponent(*cameraHost, Transform::GetClassTypeRecord()));
    cameraTransform->SetPosition(Vector3f(1, 2, 3));
    Camera* camera = static_cast<Camera*>(AddComponent(*cameraHost, Camera::GetClassTypeRecord()));
    GetCameraRenderList().SetCurrentCamera(camera);
    renderer->PrepareForCamera();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].camera, camera);
    // The view matrix undoes the camera's position, so x = 1 gives -1. The z row is also negated,
    // because the camera looks down -z, so z = 3 gives +3.
    EXPECT_FLOAT_EQ(calls[1].worldToCamera.Get(0, 3), -1.0f);
    EXPECT_FLOAT_EQ(calls[1].worldToCamera.Get(2, 3), 3.0f);

    // Per-draw renderers go through their own type's list.
    PlainRenderer plain;
    plain.PrepareForCamera();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].list, 10);
    EXPECT_EQ(calls[2].renderers, std::vector<BaseRenderer*>{&plain});

    // The list must let go of the camera before it is destroyed, and the hub must forget the
    // callbacks because they write into the local vector.
    GetCameraRenderList().SetCurrentCamera(nullptr);
    DestroyObjectImmediateChecked(cameraHost, true);
    hub.prepareRenderersForCamera[Renderer::kRendererMesh].Unregister(&RecordPrepare<Renderer::kRendererMesh>, &calls);
    hub.prepareRenderersForCamera[Renderer::kRendererSkinnedMesh].Unregister(
        &RecordPrepare<Renderer::kRendererSkinnedMesh>, &calls);
    hub.prepareRenderersForCamera[10].Unregister(&RecordPrepare<10>, &calls);
}

TEST_F(RendererBaseTest, BatchedRenderersDrawWithTheirRootOrTheIdentityTransform)
{
    // Renderers need a transform: adding one gave the host its own.
    Transform* own = host->QueryComponent<Transform>();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(renderer->GetRenderTransform(), own);

    // The identity transform is made once for the run, hidden and unsaved.
    Transform* identity = Renderer::GetIdentityTransform();
    ASSERT_NE(identity, nullptr);
    EXPECT_EQ(std::string(identity->GetGameObject().GetName()), "InternalIdentityTransform");
    EXPECT_EQ(identity->GetGameObject().GetHideFlags(), 125u);
    Matrix4x4f unit;
    unit.SetIdentity();
    EXPECT_TRUE(SameMatrix(identity->GetLocalToWorldMatrix(), unit));

    GameObject* rootHost = static_cast<GameObject*>(
        Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    Transform* root = static_cast<Transform*>(AddComponent(*rootHost, Transform::GetClassTypeRecord()));
    const int32_t rootID = root->GetInstanceID();
    renderer->SetMaterialCount(2);
    // The non-zero sub-mesh count is what makes the renderer batched; from here its own transform
    // is no longer used for drawing.
    renderer->SetStaticBatchInfo(StaticBatchInfo{4, 2});
    struct Case
    {
        const char* what;
        int32_t root;
        Transform* expected;
    };
    // The root is kept as an instance ID and looked up when asked for, so an ID that finds no
    // object falls back to the identity transform just as 0 does.
    const Case cases[] = {
        {"a loaded root", rootID, root},
        {"no root", 0, identity},
        {"a root that is not an object in memory", rootID + 1000, identity},
    };
    for (const Case& c : cases)
    {
        renderer->SetStaticBatchRoot(c.root);
        EXPECT_EQ(renderer->GetRenderTransform(), c.expected) << c.what;
    }
    // With the range gone the renderer isn't batched any more, and its own transform answers
    // again.
    renderer->ClearStaticBatchRange();
    EXPECT_EQ(renderer->GetRenderTransform(), own);
    DestroyObjectImmediateChecked(rootHost, true);
}
