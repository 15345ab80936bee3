#include "Runtime/Cameras/Culling/VisibleIndexList.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/RendererUpdateManager.h"
#include "Runtime/Cameras/Renderers/SceneRendererList.h"
#include "Runtime/Cameras/Tests/RendererServicesScope.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"
#include "Runtime/SceneGraph/Transform/SceneRootList.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Renderers in the scene's renderer list: they join and leave it with their game object's activation and
// their own enabled state, and the update manager keeps the scene's boxes of those that moved current.
namespace
{
class SceneRegistrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program's start-up may have made the manager, with the mesh renderers' type in it already.
        ownsUpdateManager = GetRendererUpdateManager() == nullptr;
        if (ownsUpdateManager)
            CreateRendererUpdateManager();
        GetRendererUpdateManager()->RegisterRendererType(
            Renderer::kRendererMesh, &MeshRenderer::UpdateWorldBounds, &CreateRendererBoundsJobData,
            &CreateSingleRendererBoundsJobData, &FreeRendererBoundsJobData);
        mesh = Mesh::CreateFromCode();
        mesh->AssignBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 2, 3)));
    }
    void TearDown() override
    {
        for (GameObject* gameObject : hosts)
            DestroyObjectImmediateChecked(gameObject, true);
        Object::DestroyAndFree(mesh);
        EXPECT_EQ(GetSceneRendererList().GetCount(), 0u);
        if (ownsUpdateManager)
            DestroyRendererUpdateManager();
    }

    // An active game object at x with a transform and a mesh renderer drawing the test mesh.
    MeshRenderer* AddRendererAt(float x)
    {
        GameObject* host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        hosts.push_back(host);
        Transform* transform = static_cast<Transform*>(AddComponent(*host, Transform::GetClassTypeRecord()));
        transform->SetPosition(Vector3f(x, 0, 0));
        host->Activate();
        MeshRenderer* renderer =
            static_cast<MeshRenderer*>(AddComponent(*host, MeshRenderer::GetClassTypeRecord()));
        renderer->AssignCachedMesh(mesh->GetInstanceID());
        return renderer;
    }
    static Transform& TransformOf(Renderer& renderer)
    {
        return *renderer.GetGameObject().QueryComponent<Transform>();
    }
    static void UpdateFrame() { GetRendererUpdateManager()->UpdateAllBounds(GetSceneRendererList()); }
    static const AABB& SceneBox(const Renderer& renderer)
    {
        return GetSceneRendererList().GetBounds()[renderer.GetSceneHandle()];
    }

    // Made before and gone after every case's own set-up and clean-up.
    RendererServicesScope services;
    bool ownsUpdateManager = false;
    std::vector<GameObject*> hosts;
    Mesh* mesh = nullptr;
};
} // namespace

TEST_F(SceneRegistrationTest, RenderersAreInTheSceneOnlyWhileEnabledOnAnActiveGameObject)
{
    SceneRendererList& scene = GetSceneRendererList();
    MeshRenderer* first = AddRendererAt(0);
    MeshRenderer* second = AddRendererAt(5);
    ASSERT_EQ(scene.GetCount(), 2u);
    EXPECT_EQ(first->GetSceneHandle(), 0);
    EXPECT_EQ(second->GetSceneHandle(), 1);
    EXPECT_EQ(scene.GetNodes()[1].renderer, second);

    struct Step
    {
        const char* what;
        void (*apply)(MeshRenderer& renderer);
        bool inScene;
    };
    const Step steps[] = {
        {"disabled", [](MeshRenderer& r) { r.SetEnabled(false); }, false},
        {"disabled again", [](MeshRenderer& r) { r.SetEnabled(false); }, false},
        {"enabled", [](MeshRenderer& r) { r.SetEnabled(true); }, true},
        {"game object deactivated", [](MeshRenderer& r) { r.GetGameObject().Deactivate(0); }, false},
        {"enabled while inactive", [](MeshRenderer& r) { r.SetEnabled(true); }, false},
        {"game object activated", [](MeshRenderer& r) { r.GetGameObject().Activate(); }, true},
    };
    for (const Step& step : steps)
    {
        step.apply(*first);
        EXPECT_EQ(first->GetSceneHandle() != -1, step.inScene) << step.what;
        EXPECT_EQ(scene.GetCount(), step.inScene ? 2u : 1u) << step.what;
        // The other renderer's record follows it to whatever place it has now.
        ASSERT_NE(second->GetSceneHandle(), -1) << step.what;
        EXPECT_EQ(scene.GetNodes()[second->GetSceneHandle()].renderer, second) << step.what;
    }

    // A renderer destroyed on its own leaves no record behind.
    DestroyObjectImmediateChecked(second, true);
    ASSERT_EQ(scene.GetCount(), 1u);
    EXPECT_EQ(scene.GetNodes()[0].renderer, first);
    EXPECT_EQ(first->GetSceneHandle(), 0);
}

TEST_F(SceneRegistrationTest, TheCullingRecordCarriesLayerAndShadowCasting)
{
    MeshRenderer* renderer = AddRendererAt(0);
    const RendererCullNode& node = GetSceneRendererList().GetNodes()[renderer->GetSceneHandle()];
    EXPECT_EQ(node.renderer, renderer);
    EXPECT_EQ(node.layer, 0u);
    // Cast shadows is on for a new renderer.
    EXPECT_EQ(node.flags >> 30, 1u);
    EXPECT_EQ(node.flags & RendererCullNode::kHandlesWillRenderObject, 0u);

    renderer->GetGameObject().SetLayer(9);
    MessageData none;
    renderer->GetGameObject().SendMessageToComponents(kOnLayersChanged, none);
    EXPECT_EQ(GetSceneRendererList().GetNodes()[renderer->GetSceneHandle()].layer, 9u);

    // A script on the game object starts or stops answering "OnWillRenderObject": the game object tells
    // its components the messages it now handles.
    const uint32_t willRender = 1u << (kOnWillRenderObject.messageIndex % 32);
    renderer->SupportedMessagesChanged(willRender | 1u);
    EXPECT_NE(GetSceneRendererList().GetNodes()[renderer->GetSceneHandle()].flags &
                  RendererCullNode::kHandlesWillRenderObject,
              0u);
    EXPECT_EQ(GetSceneRendererList().GetNodes()[renderer->GetSceneHandle()].flags >> 30, 1u);
    renderer->SupportedMessagesChanged(1u);
    EXPECT_EQ(GetSceneRendererList().GetNodes()[renderer->GetSceneHandle()].flags &
                  RendererCullNode::kHandlesWillRenderObject,
              0u);
}

TEST_F(SceneRegistrationTest, TheFramesUpdateFollowsMovesOfRenderersInTheScene)
{
    MeshRenderer* moving = AddRendererAt(1);
    MeshRenderer* disabled = AddRendererAt(2);
    disabled->SetEnabled(false);
    UpdateFrame();
    const RendererTransformInfo& info = moving->GetTransformInfo();
    // Just registered: the first update takes the new matrix as the previous one too.
    EXPECT_EQ(info.worldMatrix.Get(0, 3), 1);
    EXPECT_EQ(info.previousWorldMatrix.Get(0, 3), 1);
    EXPECT_FLOAT_EQ(SceneBox(*moving).m_Center.x, 1);
    EXPECT_FLOAT_EQ(SceneBox(*moving).m_Extent.z, 3);
    // A renderer out of the scene is not followed.
    EXPECT_EQ(disabled->GetTransformInfo().frameStamp, -1);

    GetRendererUpdateManager()->AdvanceFrame();
    TransformOf(*moving).SetPosition(Vector3f(4, 0, 0));
    UpdateFrame();
    EXPECT_EQ(info.worldMatrix.Get(0, 3), 4);
    EXPECT_EQ(info.previousWorldMatrix.Get(0, 3), 1);
    EXPECT_FLOAT_EQ(SceneBox(*moving).m_Center.x, 4);

    // Still in the next frame: its previous matrix catches up, as nothing moved since.
    GetRendererUpdateManager()->AdvanceFrame();
    UpdateFrame();
    EXPECT_EQ(info.previousWorldMatrix.Get(0, 3), 4);

    // A new local box (another mesh) reaches the scene's box with the next update, without a move.
    Mesh* bigger = Mesh::CreateFromCode();
    bigger->AssignBounds(AABB(Vector3f(0, 0, 0), Vector3f(7, 7, 7)));
    moving->AssignCachedMesh(bigger->GetInstanceID());
    UpdateFrame();
    EXPECT_FLOAT_EQ(SceneBox(*moving).m_Extent.x, 7);
    moving->AssignCachedMesh(mesh->GetInstanceID());
    Object::DestroyAndFree(bigger);

    // Fewer materials cut a static-batch range, and the bounds are recomputed in the next update.
    moving->SetStaticBatchInfo(StaticBatchInfo{0, 3});
    GetRendererUpdateManager()->AdvanceFrame();
    moving->SetMaterialCount(2);
    EXPECT_EQ(moving->GetStaticBatchInfo().subMeshCount, 2);
    UpdateFrame();
    EXPECT_EQ(info.frameStamp, GetRendererUpdateManager()->GetFrame());
    moving->SetStaticBatchInfo(StaticBatchInfo());

    // Enabled again, the other renderer is brought up to date with the next frame.
    TransformOf(*disabled).SetPosition(Vector3f(6, 0, 0));
    disabled->SetEnabled(true);
    UpdateFrame();
    EXPECT_FLOAT_EQ(SceneBox(*disabled).m_Center.x, 6);
    EXPECT_EQ(disabled->GetTransformInfo().previousWorldMatrix.Get(0, 3), 6);
}

TEST_F(SceneRegistrationTest, RemovingAHandleThatNamesNoRecordIsReported)
{
    MeshRenderer* renderer = AddRendererAt(0);
    LogCapture log;
    for (int32_t handle : {-1, 1, 100})
        GetSceneRendererList().Remove(handle);
    ASSERT_EQ(log.Entries().size(), 3u);
    EXPECT_NE(log.Entries()[0].message.find("Invalid SceneHandle"), std::string::npos);
    EXPECT_EQ(GetSceneRendererList().GetNodes()[0].renderer, renderer);
}

namespace
{
// What a renderer was told, with the handle it held when told: 'V' visible, 'I' invisible.
struct VisibilityLog
{
    std::string events;
    std::vector<int32_t> handles;

    static void Record(void* user, Object* object, int32_t kind)
    {
        if (kind != 0 && kind != 1)
            return;
        VisibilityLog& log = *static_cast<VisibilityLog*>(user);
        log.events += kind == 0 ? 'V' : 'I';
        log.handles.push_back(static_cast<Renderer*>(object)->GetSceneHandle());
    }
};

// One frame as culling will run it: each camera's culling ends with the engine's post-culling callbacks
// given the dynamic handles it saw, then the frame's bookkeeping.
void RunFrame(const std::vector<std::vector<int32_t>>& cameras)
{
    for (std::vector<int32_t> seen : cameras)
    {
        VisibleIndexList lists[kRendererSourceCount];
        lists[kDynamicSceneSource] = VisibleIndexList{seen.data(), int32_t(seen.size()), int32_t(seen.size())};
        CullingRendererSource sources[kRendererSourceCount];
        EngineCallbackHub::Get().postCulling.Invoke(lists, sources);
    }
    GetSceneRendererList().UpdateVisibility();
}
} // namespace

TEST_F(SceneRegistrationTest, CamerasSightingsBecomeOneMessagePerChange)
{
    struct Case
    {
        const char* what;
        // Per frame, per camera, whether the renderer was seen.
        std::vector<std::vector<bool>> frames;
        const char* events;
        // The frame after which the log holds all its events.
        std::vector<const char*> afterFrame;
    };
    const Case cases[] = {
        {"seen by two cameras in one frame", {{true, true}}, "V", {"V"}},
        {"seen, then not", {{true}, {false}, {false}}, "VI", {"V", "VI", "VI"}},
        {"seen in two frames running", {{true}, {false, true}}, "V", {"V", "V"}},
        {"seen again after a frame unseen", {{true}, {}, {true}}, "VIV", {"V", "VI", "VIV"}},
        {"never seen", {{false}, {}}, "", {"", ""}},
    };
    MeshRenderer* other = AddRendererAt(9);
    for (const Case& c : cases)
    {
        MeshRenderer* renderer = AddRendererAt(0);
        VisibilityLog log;
        Object::AddEventCallback(renderer, &VisibilityLog::Record, &log);
        for (size_t frame = 0; frame < c.frames.size(); ++frame)
        {
            std::vector<std::vector<int32_t>> cameras;
            for (bool seen : c.frames[frame])
                cameras.push_back(seen ? std::vector<int32_t>{renderer->GetSceneHandle()}
                                       : std::vector<int32_t>{});
            RunFrame(cameras);
            EXPECT_EQ(log.events, c.afterFrame[frame]) << c.what << " frame " << frame;
            EXPECT_EQ(renderer->IsVisibleInScene(), !log.events.empty() && log.events.back() == 'V') << c.what;
        }
        EXPECT_EQ(log.events, c.events) << c.what;
        EXPECT_FALSE(other->IsVisibleInScene()) << c.what;
        Object::RemoveEventCallback(renderer, &VisibilityLog::Record, &log);
        // Gone before the next case: seen last, it is told it is invisible on its way out.
        renderer->SetEnabled(false);
        RunFrame({});
    }
}

TEST_F(SceneRegistrationTest, ADisabledVisibleRendererIsToldWhileStillRegistered)
{
    MeshRenderer* renderer = AddRendererAt(0);
    VisibilityLog log;
    Object::AddEventCallback(renderer, &VisibilityLog::Record, &log);
    RunFrame({{renderer->GetSceneHandle()}});
    ASSERT_EQ(log.events, "V");
    renderer->SetEnabled(false);
    EXPECT_EQ(log.events, "VI");
    EXPECT_EQ(log.handles[1], 0);
    EXPECT_EQ(renderer->GetSceneHandle(), -1);
    EXPECT_FALSE(renderer->IsVisibleInScene());
    // Out of the scene, the next frames tell it nothing more.
    RunFrame({});
    RunFrame({});
    EXPECT_EQ(log.events, "VI");
    Object::RemoveEventCallback(renderer, &VisibilityLog::Record, &log);
}

TEST_F(SceneRegistrationTest, ChangesWhileTheSceneIsWalkedWaitForTheWalksEnd)
{
    SceneRendererList& scene = GetSceneRendererList();
    MeshRenderer* first = AddRendererAt(0);
    MeshRenderer* second = AddRendererAt(1);
    MeshRenderer* third = AddRendererAt(2);
    third->SetEnabled(false);

    scene.SetIterating(true);
    // Removed and added again: one record, added after the removal.
    second->SetEnabled(false);
    EXPECT_EQ(second->GetSceneHandle(), -1);
    EXPECT_EQ(scene.GetCount(), 2u) << "the record stays until the walk ends";
    EXPECT_NE(scene.GetNodes()[1].flags & RendererCullNode::kPendingRemoval, 0u);
    second->SetEnabled(true);
    EXPECT_EQ(second->GetSceneHandle(), -1) << "the addition waits";
    // Queued and taken back before the walk ends: never added.
    third->SetEnabled(true);
    third->GetGameObject().Deactivate(0);
    // Removed while walked: its record goes too.
    first->SetEnabled(false);
    scene.SetIterating(false);
    scene.ApplyPendingChanges();

    ASSERT_EQ(scene.GetCount(), 1u);
    EXPECT_EQ(second->GetSceneHandle(), 0);
    EXPECT_EQ(scene.GetNodes()[0].renderer, second);
    EXPECT_EQ(scene.GetNodes()[0].flags & RendererCullNode::kPendingRemoval, 0u);
    EXPECT_EQ(first->GetSceneHandle(), -1);
    EXPECT_EQ(third->GetSceneHandle(), -1);

    // The last record leaves without moving another.
    first->SetEnabled(true);
    ASSERT_EQ(first->GetSceneHandle(), 1);
    first->SetEnabled(false);
    EXPECT_EQ(second->GetSceneHandle(), 0);
    EXPECT_EQ(scene.GetCount(), 1u);
}

TEST_F(SceneRegistrationTest, TheHierarchyIsWatchedWhileAnyRendererOfTheGameObjectIsInTheScene)
{
    MeshRenderer* first = AddRendererAt(0);
    // AddComponent refuses a second renderer; a loaded file may list two, attached as loading does.
    MeshRenderer* second = static_cast<MeshRenderer*>(
        Object::CreateObjectOfType(MeshRenderer::GetClassTypeRecord(), 0, kMemBaseObject));
    second->ResetDefaults();
    first->GetGameObject().AddComponentInternal(second);
    ASSERT_NE(second->GetSceneHandle(), -1);
    const int32_t system = GetRendererUpdateManager()->GetHierarchySystem();
    ASSERT_NE(system, -1);
    const auto watched = [&] {
        const TransformRef ref = TransformOf(*first).GetTransformAccess();
        return (ref.hierarchy->hierarchyChangeInterest[ref.index] >> system & 1u) != 0;
    };
    EXPECT_TRUE(watched());
    first->SetEnabled(false);
    EXPECT_TRUE(watched()) << "the second renderer is still in the scene";
    second->SetEnabled(false);
    EXPECT_FALSE(watched());
    second->SetEnabled(true);
    EXPECT_TRUE(watched());

    // Moved under another parent, the renderers look for their sorting group again and find none.
    first->SetEnabled(true);
    first->SetSortingGroupIndex(5, 0);
    second->SetSortingGroupIndex(6, 0);
    MeshRenderer* parent = AddRendererAt(3);
    TransformOf(*first).SetParent(&TransformOf(*parent));
    EXPECT_EQ(first->GetSortingGroupIndex(0), BaseRenderer::kNoSortingGroup);
    EXPECT_EQ(second->GetSortingGroupIndex(0), BaseRenderer::kNoSortingGroup);
    TransformOf(*first).SetParent(nullptr);
}

TEST_F(SceneRegistrationTest, ARendererOutsideTheSceneStillAnswersWithFreshBounds)
{
    MeshRenderer* registered = AddRendererAt(1);
    MeshRenderer* outside = AddRendererAt(2);
    outside->SetEnabled(false);
    UpdateFrame();
    const AABB kept = SceneBox(*registered);

    TransformOf(*outside).SetPosition(Vector3f(8, 0, 0));
    EXPECT_FLOAT_EQ(outside->GetUpdatedWorldAABB().m_Center.x, 8);
    EXPECT_FLOAT_EQ(outside->GetUpdatedWorldMatrix().Get(0, 3), 8);
    EXPECT_FLOAT_EQ(outside->GetUpdatedLocalAABB().m_Extent.y, 2);
    ASSERT_EQ(GetSceneRendererList().GetCount(), 1u);
    EXPECT_FLOAT_EQ(SceneBox(*registered).m_Center.x, kept.m_Center.x);

    // A registered renderer asked between frames gets its box into the scene's too.
    TransformOf(*registered).SetPosition(Vector3f(5, 0, 0));
    EXPECT_FLOAT_EQ(registered->GetUpdatedWorldAABB().m_Center.x, 5);
    EXPECT_FLOAT_EQ(SceneBox(*registered).m_Center.x, 5);
}

namespace
{
// One scene whose culling mask a case sets, in place of the scene manager.
SceneRootList s_FakeRoots;
uint64_t s_FakeSceneMask = 0;
int s_FakeSceneStorage;
PlimoScene* FakeScene()
{
    return reinterpret_cast<PlimoScene*>(&s_FakeSceneStorage);
}
} // namespace

TEST_F(SceneRegistrationTest, RegisteredRenderersFollowTheirScenesCullingMask)
{
    MeshRenderer* root = AddRendererAt(0);
    MeshRenderer* child = AddRendererAt(1);
    MeshRenderer* disabled = AddRendererAt(2);
    disabled->SetEnabled(false);
    TransformOf(*child).SetParent(&TransformOf(*root));
    TransformOf(*disabled).SetParent(&TransformOf(*child));
    MeshRenderer* elsewhere = AddRendererAt(3);
    const auto mask = [](const Renderer& renderer)
    { return GetSceneRendererList().GetNodes()[renderer.GetSceneHandle()].sceneCullingMask; };
    const uint64_t unchanged = mask(*elsewhere);

    const SceneRootAccess saved = GetSceneRootAccess();
    SceneRootAccess fake = saved;
    fake.getRootList = [](PlimoScene*) { return &s_FakeRoots; };
    fake.getSceneCullingMask = [](PlimoScene*) { return s_FakeSceneMask; };
    SetSceneRootAccess(fake);
    s_FakeRoots.Initialize();

    // Taken into the scene as a root: the whole hierarchy's registered renderers take its mask.
    s_FakeSceneMask = 0x5;
    SceneRootList::Add(FakeScene(), TransformOf(*root));
    EXPECT_EQ(mask(*root), 0x5u);
    EXPECT_EQ(mask(*child), 0x5u);
    EXPECT_EQ(mask(*elsewhere), unchanged);

    // The scene's mask changes: a game object told so passes it to its renderer's record.
    s_FakeSceneMask = 0x9;
    MessageData none;
    child->GetGameObject().SendMessageToComponents(kOnCullSceneChanged, none);
    disabled->GetGameObject().SendMessageToComponents(kOnCullSceneChanged, none);
    EXPECT_EQ(mask(*child), 0x9u);
    EXPECT_EQ(mask(*root), 0x5u);
    // Joining the scene later, a renderer reads the mask itself.
    disabled->SetEnabled(true);
    EXPECT_EQ(mask(*disabled), 0x9u);

    SceneRootList::Remove(TransformOf(*root));
    SetSceneRootAccess(saved);
    TransformOf(*disabled).SetParent(nullptr);
    TransformOf(*child).SetParent(nullptr);
}
