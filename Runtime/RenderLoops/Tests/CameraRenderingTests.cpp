// Cameras rendered through the render list and on their own: notifications, warnings, clears, built-in
// values, and the order and membership of the render list while it renders.
#include "Runtime/Cameras/CommandBuffers/CommandBufferEventLists.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/RendererUpdateManager.h"
#include "Runtime/Cameras/Renderers/SceneRendererList.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/RenderLoops/Camera/CameraRenderListRendering.h"
#include "Runtime/RenderLoops/Camera/CameraRendering.h"
#include "Runtime/RenderLoops/Camera/CameraStacks.h"
#include "Runtime/RenderLoops/Culling/CameraCulling.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Tests/CameraRenderingTestScene.h"
#include "Runtime/RenderLoops/Tests/CommandBufferRecorder.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <cmath>

namespace
{
class CameraRendering : public CameraRenderingScene
{
protected:
    void RenderList() { RenderOnscreenCameras(GetCameraRenderList(), 0, nullptr); }
    void RenderCulled(Camera& camera)
    {
        CullResults results;
        Cull(camera, results);
        RenderWithCullResults(camera, results, *GetDefaultPassContext(), nullptr, kCameraRenderSetViewport, nullptr,
                              nullptr);
    }
    BuiltinVector Vector(const char* name) const
    {
        int index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
        return index >= 0 ? device->GetBuiltinVector(index) : BuiltinVector{};
    }
    static void ExpectVector(const BuiltinVector& v, float x, float y, float z, float w)
    {
        EXPECT_NEAR(v.x, x, 1e-4f);
        EXPECT_NEAR(v.y, y, 1e-4f);
        EXPECT_NEAR(v.z, z, 1e-4f);
        EXPECT_NEAR(v.w, w, 1e-4f);
    }

    LogCapture log;
};

int s_RenderObjectCalls = 0;
void CountRenderObject(Behaviour&)
{
    ++s_RenderObjectCalls;
}

std::vector<int> s_CameraEvents;
void RecordCameraEvent(int event)
{
    s_CameraEvents.push_back(event);
}

// The depth texture bound on the pass context, by device id; 0 when none is.
int32_t PassDepthTexture()
{
    const ShaderPropertySheet& sheet = GetDefaultPassContext()->properties;
    const int offset = sheet.FindTextureValueOffset(FastPropertyName::IDFromString("_CameraDepthTexture"));
    return offset >= 0 ? sheet.GetValueAt<ShaderPropertySheet::TexEnv>(offset)->textureID : 0;
}
} // namespace

// The managed events follow the game object's messages on each side of the render, and are held back
// with them by a replacement shader.
TEST_F(CameraRendering, TheManagedEventsFollowTheMessagesAndAreHeldBackWithThem)
{
    Camera* camera = AddCamera("A");
    SetCameraRenderEventSenders(
        [](Camera& c) { Events().push_back(std::string("managed pre:") + c.GetGameObject().GetName()); },
        [](Camera& c) { Events().push_back(std::string("managed post:") + c.GetGameObject().GetName()); });
    RenderList();
    EXPECT_EQ(Events(), (std::vector<std::string>{"pre:A", "managed pre:A", "post:A", "managed post:A"}));
    Events().clear();
    Shader* replacement = Shader::CreateFromCode("Test/Replacement");
    Render(*camera, 0, replacement, core::string("RenderType"));
    EXPECT_TRUE(Events().empty());
    SetCameraRenderEventSenders(nullptr, nullptr);
    Object::DestroyAndFree(replacement);
}

// A camera of the list hears "OnPreRender" before and "OnPostRender" after its scene, and clears its part
// of the target to its background first.
TEST_F(CameraRendering, AListedCameraIsNotifiedAndClearsItsTarget)
{
    AddCamera("A", 0, ColorRGBA(0.5f, 0.25f, 1, 1));
    RenderList();
    EXPECT_EQ(Events(), (std::vector<std::string>{"pre:A", "post:A"}));
    ASSERT_EQ(device->clears.size(), 1u);
    EXPECT_EQ(device->clears[0].flags, uint32_t(kGfxClearAll));
    EXPECT_EQ(device->clears[0].color.g, 0.25f);
    EXPECT_EQ(device->clears[0].scissor.width, 200);
    EXPECT_EQ(device->clears[0].scissor.height, 100);
    EXPECT_FALSE(device->IsScissorEnabled()) << "the clear's scissor is switched off again";
    EXPECT_TRUE(log.Entries().empty());
}

// What each clear setting clears, colour-only clears keeping only the colour bit.
TEST_F(CameraRendering, ClearFlagsChooseWhatIsCleared)
{
    struct Case
    {
        uint32_t flags;
        bool skybox;
        bool colorOnly;
        uint32_t mask;
    };
    const Case cases[] = {
        {Camera::kClearSkybox, false, false, kGfxClearAll},
        {Camera::kClearSkybox, true, false, kGfxClearDepth | kGfxClearStencil},
        {Camera::kClearSolidColor, false, false, kGfxClearAll},
        {Camera::kClearSolidColor, false, true, kGfxClearColor},
        {Camera::kClearDepthOnly, false, false, kGfxClearDepth | kGfxClearStencil},
        {Camera::kClearDepthOnly, false, true, 0},
        {Camera::kClearNothing, false, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetCameraClearMask(c.flags, c.skybox, c.colorOnly), c.mask) << c.flags << " " << c.skybox;

    Camera* camera = AddCamera("A");
    for (uint32_t flags : {uint32_t(Camera::kClearNothing), uint32_t(Camera::kClearDepthOnly)})
    {
        device->clears.clear();
        camera->SetClearFlags(flags);
        RenderList();
        if (flags == Camera::kClearNothing)
            EXPECT_TRUE(device->clears.empty()) << "clear flags 4 issue no clear";
        else
        {
            ASSERT_EQ(device->clears.size(), 1u);
            EXPECT_EQ(device->clears[0].flags, uint32_t(kGfxClearDepth | kGfxClearStencil));
        }
    }
}

// With a skybox to draw, the skybox setting clears to black whatever the background.
TEST_F(CameraRendering, ASkyboxClearIsBlack)
{
    static Material* s_Sky = nullptr;
    s_Sky = Material::CreateMaterial(nullptr, 0);
    LightingServices services;
    services.skyboxMaterial = [] { return s_Sky; };
    SetLightingServices(services);
    Camera* camera = AddCamera("A", 0, ColorRGBA(1, 1, 1, 1));
    camera->SetClearFlags(Camera::kClearSkybox);
    Clear(*camera, false);
    ASSERT_EQ(device->clears.size(), 1u);
    EXPECT_EQ(device->clears[0].color.r, 0.0f);
    EXPECT_EQ(device->clears[0].flags, uint32_t(kGfxClearDepth | kGfxClearStencil));
    SetLightingServices(LightingServices());
    Object::DestroyAndFree(s_Sky);
}

// A camera rendered again from its own "OnPreRender" is refused with a warning; the first render goes on.
TEST_F(CameraRendering, ARenderFromInsideTheSameCamerasRenderIsRefused)
{
    Camera* camera = AddCamera("A");
    PreRenderAction() = [this](Camera& inner) { RenderCulled(inner); };
    RenderCulled(*camera);
    EXPECT_TRUE(log.Contains("Attempting to render from a camera that is currently rendering. Create a copy of the "
                             "camera (Camera.CopyFrom) if you wish to do this.",
                             kLogModeWarning));
    EXPECT_EQ(Events(), (std::vector<std::string>{"pre:A", "post:A"}));
    EXPECT_EQ(device->clears.size(), 1u);
    EXPECT_FALSE(camera->IsRendering());
}

// A camera that its "OnPreRender" makes invalid draws nothing that frame and renders normally once valid.
TEST_F(CameraRendering, ACameraMadeInvalidByItsPreRenderDrawsNothing)
{
    Camera* camera = AddCamera("A");
    PreRenderAction() = [](Camera& c) { c.SetNearClipPlane(60); };
    RenderList();
    EXPECT_TRUE(
        log.Contains("After executing OnPreRender callback Camera is no longer valid to render.", kLogModeWarning));
    EXPECT_EQ(Events(), (std::vector<std::string>{"pre:A"}));
    EXPECT_TRUE(device->clears.empty());
    EXPECT_FALSE(camera->IsRendering());

    camera->SetNearClipPlane(0.5f);
    Events().clear();
    RenderList();
    EXPECT_EQ(Events(), (std::vector<std::string>{"pre:A", "post:A"}));
    EXPECT_EQ(device->clears.size(), 1u);
}

// A disabled camera is not drawn by the list, but a render asked for draws it.
TEST_F(CameraRendering, ADisabledCameraRendersOnlyWhenAskedTo)
{
    Camera* camera = AddCamera("A");
    camera->SetEnabled(false);
    RenderList();
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(device->clears.empty());
    Render(*camera, 0, nullptr, core::string());
    EXPECT_EQ(Events(), (std::vector<std::string>{"pre:A", "post:A"}));
    EXPECT_EQ(device->clears.size(), 1u);
}

// With a replacement shader no script hears of the render: neither the camera's notifications nor the
// render-object behaviours; nor do halos, flares and their events run.
TEST_F(CameraRendering, AReplacementShaderRenderNotifiesNoScript)
{
    Camera* camera = AddCamera("A");
    RenderingCommandBuffer* afterHalos = RenderingCommandBuffer::Create(kMemRenderer, "After halos");
    CommandBufferRecorder(*afterHalos).PluginEvent(&RecordCameraEvent, kCameraEventPostHalosAndFlares);
    camera->GetCommandBuffers().Add(kCameraEventPostHalosAndFlares, *afterHalos, -1);
    s_CameraEvents.clear();
    BehaviourListNode node;
    node.owner = camera;
    GetCameraRenderList().AddRenderObjectBehaviour(node);
    SetRenderObjectInvoker(&CountRenderObject);
    s_RenderObjectCalls = 0;
    Shader* replacement = Shader::CreateFromCode("Test/Replacement");
    Render(*camera, 0, replacement, core::string("RenderType"));
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(s_RenderObjectCalls, 0);
    EXPECT_TRUE(s_CameraEvents.empty());
    EXPECT_EQ(device->clears.size(), 1u) << "the camera still draws";

    Render(*camera, 0, nullptr, core::string());
    EXPECT_EQ(Events(), (std::vector<std::string>{"pre:A", "post:A"}));
    EXPECT_EQ(s_RenderObjectCalls, 1);
    EXPECT_EQ(s_CameraEvents, std::vector<int>{kCameraEventPostHalosAndFlares});
    afterHalos->Release();
    node.RemoveFromList();
    SetRenderObjectInvoker(nullptr);
    Object::DestroyAndFree(replacement);
}

// A render asked for keeps the caller's viewport, scissor, matrices and current camera.
TEST_F(CameraRendering, AStandaloneRenderRestoresTheCallersDeviceState)
{
    Camera* caller = AddCamera("Caller");
    Camera* camera = AddCamera("A");
    GetCameraRenderList().SetCurrentCamera(caller);
    device->SetViewport(RectInt{1, 2, 30, 40});
    device->SetScissorRect(RectInt{5, 6, 7, 8});
    Matrix4x4f world, view, projection;
    world.SetTranslate(Vector3f(1, 2, 3));
    view.SetTranslate(Vector3f(4, 5, 6));
    projection.SetOrtho(-3, 3, -2, 2, 1, 9);
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(view);
    device->SetWorldMatrix(world);

    Render(*camera, kCameraRenderSetViewport, nullptr, core::string());
    ASSERT_EQ(device->clears.size(), 1u);
    EXPECT_EQ(device->clears[0].scissor.width, 200) << "the render drew in the camera's own viewport";
    const RectInt viewport = device->GetViewport();
    EXPECT_EQ(viewport.x, 1);
    EXPECT_EQ(viewport.width, 30);
    EXPECT_TRUE(device->IsScissorEnabled());
    EXPECT_EQ(device->GetScissorRect().height, 8);
    EXPECT_EQ(device->GetWorldMatrix().Get(0, 3), 1.0f);
    EXPECT_EQ(device->GetViewMatrix().Get(1, 3), 5.0f);
    EXPECT_EQ(device->GetProjectionMatrix().Get(0, 0), projection.Get(0, 0));
    EXPECT_EQ(GetCameraRenderList().GetCurrentCamera(), caller);
    EXPECT_EQ(GetCurrentCameraStackState(), nullptr);

    // Asked not to, it leaves the device as its render left it.
    device->SetViewport(RectInt{1, 2, 30, 40});
    Render(*camera, kCameraRenderSetViewport | kCameraRenderKeepDeviceState, nullptr, core::string());
    EXPECT_EQ(device->GetViewport().width, 200);
}

// A render asked for gives the caller back the depth textures it had bound, with their scale-offset, even
// when the camera's own render binds others.
TEST_F(CameraRendering, AStandaloneRenderGivesBackTheCallersDepthTextures)
{
    Camera* camera = AddCamera("A");
    ShaderPropertySheet& sheet = GetDefaultPassContext()->properties;
    const int32_t depth = FastPropertyName::IDFromString("_CameraDepthTexture");
    const int32_t depthST = FastPropertyName::IDFromString("_CameraDepthTexture_ST");
    sheet.SetTextureByID(depth, 17, kTexDim2D, 0);
    const float callerST[4] = {0.5f, 0.5f, 0.25f, 0};
    sheet.SetVector(depthST, callerST);
    PreRenderAction() = [&](Camera&)
    {
        const float ownST[4] = {1, 1, 0, 0};
        GetDefaultPassContext()->properties.SetTextureByID(depth, 99, kTexDim2D, 0);
        GetDefaultPassContext()->properties.SetVector(depthST, ownST);
    };
    Render(*camera, 0, nullptr, core::string());
    EXPECT_EQ(Events(), (std::vector<std::string>{"pre:A", "post:A"}));
    EXPECT_EQ(PassDepthTexture(), 17);
    const int offset = sheet.FindVectorValueOffset(depthST);
    ASSERT_GE(offset, 0);
    EXPECT_EQ(sheet.GetValueAt<float>(offset)[0], 0.5f);
    EXPECT_EQ(sheet.GetValueAt<float>(offset)[2], 0.25f);

    // Asked to keep nothing, the render leaves what it bound.
    PreRenderAction() = [&](Camera&) { GetDefaultPassContext()->properties.SetTextureByID(depth, 99, kTexDim2D, 0); };
    Render(*camera, kCameraRenderKeepDeviceState, nullptr, core::string());
    EXPECT_EQ(PassDepthTexture(), 99);
}

// A camera of the list that is disabled while it renders (here by its own "OnPreRender") still draws its
// scene, but runs none of the steps after it: no events after halos, no GUI layer, no last event. A
// render asked for runs them for a disabled camera.
TEST_F(CameraRendering, ACameraDisabledDuringItsListRenderSkipsTheStepsAfterItsScene)
{
    Camera* camera = AddCamera("A");
    std::vector<RenderingCommandBuffer*> buffers;
    for (int event : {int(kCameraEventPostHalosAndFlares), int(kCameraEventPostEverything)})
    {
        RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemRenderer, "Event");
        CommandBufferRecorder(*buffer).PluginEvent(&RecordCameraEvent, event);
        camera->GetCommandBuffers().Add(event, *buffer, -1);
        buffers.push_back(buffer);
    }
    struct Case
    {
        const char* name;
        bool disableInPreRender;
        bool standalone;
        std::vector<int> events;
    };
    const Case cases[] = {
        {"listed", false, false, {kCameraEventPostHalosAndFlares, kCameraEventPostEverything}},
        {"disabled while listed", true, false, {}},
        {"disabled, asked for", true, true, {kCameraEventPostHalosAndFlares, kCameraEventPostEverything}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        camera->SetEnabled(true);
        s_CameraEvents.clear();
        device->clears.clear();
        if (c.disableInPreRender)
            PreRenderAction() = [](Camera& rendered) { rendered.SetEnabled(false); };
        if (c.standalone)
            Render(*camera, 0, nullptr, core::string());
        else
            RenderCulled(*camera);
        EXPECT_EQ(s_CameraEvents, c.events);
        EXPECT_EQ(device->clears.size(), 1u) << "the scene is drawn";
    }
    for (RenderingCommandBuffer* buffer : buffers)
        buffer->Release();
}

// Renderers that a camera's "OnPreRender" makes or destroys join or leave the renderer scene only after
// the notifications: the camera's culling results still index the scene as it was culled.
TEST_F(CameraRendering, RenderersChangedByPreRenderWaitForTheNotificationsToEnd)
{
    Camera* camera = AddCamera("A");
    auto addRenderer = []
    {
        GameObject* host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        AddComponent(*host, Transform::GetClassTypeRecord());
        host->Activate();
        AddComponent(*host, MeshRenderer::GetClassTypeRecord());
        return host;
    };
    SceneRendererList& scene = GetSceneRendererList();
    GameObject* doomed = addRenderer();
    GameObject* added = nullptr;
    const uint32_t before = scene.GetCount();
    uint32_t afterDestroy = 0, afterAdd = 0;
    PreRenderAction() = [&](Camera&)
    {
        DestroyObjectImmediateChecked(doomed, true);
        afterDestroy = scene.GetCount();
        added = addRenderer();
        afterAdd = scene.GetCount();
    };
    RenderCulled(*camera);
    EXPECT_EQ(afterDestroy, before) << "the removal waits";
    EXPECT_EQ(afterAdd, before) << "the addition waits";
    EXPECT_EQ(Events(), (std::vector<std::string>{"pre:A", "post:A"}));
    scene.ApplyPendingChanges();
    EXPECT_EQ(scene.GetCount(), before) << "one left, one joined";
    ASSERT_NE(added, nullptr);
    EXPECT_GE(added->QueryComponent<MeshRenderer>()->GetSceneHandle(), 0);
    DestroyObjectImmediateChecked(added, true);
    EXPECT_EQ(scene.GetCount(), before - 1);
}

// The camera's built-in values for shaders.
TEST_F(CameraRendering, SetUpGivesShadersTheCamerasValues)
{
    Camera* camera = AddCamera("A");
    SetupRender(*camera, *GetDefaultPassContext(), kCameraRenderSetViewport);
    ExpectVector(Vector("_WorldSpaceCameraPos"), 0, 0, -10, 0);
    ExpectVector(Vector("_ProjectionParams"), 1, 0.5f, 50, 0.02f);
    ExpectVector(Vector("_ScreenParams"), 200, 100, 1.005f, 1.01f);
    // q = far / near = 100.
    ExpectVector(Vector("_ZBufferParams"), -99, 100, -99.0f / 50, 2);
    ExpectVector(Vector("plimo_OrthoParams"), 2, 1, 0, 1);
    EXPECT_EQ(device->GetViewport().width, 200);

    camera->SetOrthographic(false);
    camera->SetFieldOfView(60);
    SetupRender(*camera, *GetDefaultPassContext(), 0);
    EXPECT_EQ(Vector("plimo_OrthoParams").w, 0.0f) << "a perspective projection";
    ExpectVector(Vector("_ZBufferParams"), -99, 100, -99.0f / 50, 2);
}

// Cameras render in depth order, equal depths in the order they joined.
TEST_F(CameraRendering, TheListRendersByDepthThenByJoining)
{
    AddCamera("A", 0);
    AddCamera("B", 0);
    AddCamera("C", -1);
    RenderList();
    EXPECT_EQ(Events(), (std::vector<std::string>{"pre:C", "post:C", "pre:A", "post:A", "pre:B", "post:B"}));
}

// Cameras enabled or disabled while the list renders: the list changes once it is done.
TEST_F(CameraRendering, CamerasChangedDuringRenderingJoinAndLeaveAfterwards)
{
    Camera* a = AddCamera("A", 0);
    Camera* b = AddCamera("B", 1);
    Camera* late = AddCamera("Late", -1);
    late->SetEnabled(false);
    PreRenderAction() = [&](Camera&)
    {
        late->SetEnabled(true);
        b->SetEnabled(false);
        EXPECT_EQ(GetCameraRenderList().GetOnscreenCameras().size(), 2u) << "B stays until the pass ends";
    };
    RenderList();
    EXPECT_EQ(Events(), (std::vector<std::string>{"pre:A", "post:A"}));
    const dynamic_array<int32_t>& onscreen = GetCameraRenderList().GetOnscreenCameras();
    ASSERT_EQ(onscreen.size(), 2u);
    EXPECT_EQ(onscreen[0], late->GetInstanceID()) << "in its sorted place";
    EXPECT_EQ(onscreen[1], a->GetInstanceID());
    Events().clear();
    RenderList();
    EXPECT_EQ(Events(), (std::vector<std::string>{"pre:Late", "post:Late", "pre:A", "post:A"}));
}

// Only the cameras of the display being rendered draw.
TEST_F(CameraRendering, ACameraOfAnotherDisplayIsNotRendered)
{
    AddCamera("A")->SetTargetDisplay(1);
    AddCamera("B");
    RenderList();
    EXPECT_EQ(Events(), (std::vector<std::string>{"pre:B", "post:B"}));
    Events().clear();
    RenderOnscreenCameras(GetCameraRenderList(), 1, nullptr);
    EXPECT_EQ(Events(), (std::vector<std::string>{"pre:A", "post:A"}));
}

// At the start of a frame, only while some camera asks for motion vectors, renderers' motion stamp
// advances and every camera keeps the view-projection it rendered with.
TEST_F(CameraRendering, TheFrameStartAdvancesTheMotionStampForMotionVectors)
{
    const bool ownsManager = GetRendererUpdateManager() == nullptr;
    if (ownsManager)
        CreateRendererUpdateManager();
    Camera* camera = AddCamera("A");
    Matrix4x4f rendered;
    rendered.SetTranslate(Vector3f(7, 0, 0));
    camera->SetCurrentViewProjection(rendered);
    const int32_t frame = GetRendererUpdateManager()->GetFrame();
    CameraRenderListFrameStart(GetCameraRenderList());
    EXPECT_EQ(GetRendererUpdateManager()->GetFrame(), frame);
    EXPECT_NE(camera->GetPreviousViewProjection().Get(0, 3), 7.0f);

    camera->SetDepthTextureMode(Camera::kDepthTexMotionVectors);
    CameraRenderListFrameStart(GetCameraRenderList());
    EXPECT_EQ(GetRendererUpdateManager()->GetFrame(), frame + 1);
    EXPECT_EQ(camera->GetPreviousViewProjection().Get(0, 3), 7.0f);
    if (ownsManager)
        DestroyRendererUpdateManager();
}

// A camera going away gives back the textures it holds for its renders.
TEST_F(CameraRendering, ADestroyedCameraGivesBackItsRenderTextures)
{
    Camera* camera = AddCamera("A");
    TemporaryRenderTexturePool& pool = *GetTemporaryRenderTexturePool();
    const int taken = pool.GetTakenCount();
    camera->SetDepthTexture(pool.GetTempBuffer(16, 16, 2, 1, 0, 0, 1));
    CameraShadowMapCache::Entry shadow;
    shadow.lightKey = 7;
    shadow.texture = pool.GetTempBuffer(32, 32, 2, 3, 0, 0, 1);
    camera->GetShadowMapCache().entries.push_back(shadow);
    ASSERT_EQ(pool.GetTakenCount(), taken + 2);
    DestroyCamera(camera);
    EXPECT_EQ(pool.GetTakenCount(), taken);
}
