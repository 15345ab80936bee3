/*
 * Checks a camera's defaults, its target textures and buffers, its place in the render list, the
 * list of existing cameras, its callbacks and its view-projection matrix. The fixture puts a
 * recording device and the render texture hooks in place first, because textures need a device for
 * their surfaces and releasing a texture must reach the cameras that draw into it. Tests then
 * build cameras and textures through the fixture's helpers, which remember them for teardown. The
 * device, hooks, graphics caps, render list and sort defaults are shared beyond a single test, so
 * whatever a test or the fixture changes there has to be put back.
 */
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Camera/CameraTargets.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Cameras on active game objects, render textures with surfaces on a recording device, and the render
// textures' camera hooks as start-up installs them.
class CameraComponent : public testing::Test
{
protected:
    void SetUp() override
    {
        // The factory has to be installed before CreateGfxDevice, which is what makes the
        // recording device; its int argument is ignored.
        SetGfxDeviceFactory([](int) -> GfxDevice* { return PLIMO_NEW(RecordingGfxDevice, kMemGfxDevice)(); });
        SetSelectedRenderingAPI(3);
        ASSERT_NE(CreateGfxDevice(0), nullptr);
        // Saved once the device exists and before the two limits are overwritten, so TearDown puts
        // back the caps without the 4096 limits.
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().maxRenderTargetSize = 4096;
        GetGraphicsCaps().maxTextureSize = 4096;
        RenderTextureCameraHooks hooks;
        hooks.releaseCameraTargetTexture = &ReleaseCameraTargetTexture;
        hooks.releaseCameraTargetSurfaces = &ReleaseCameraTargetSurfaces;
        // This size stands in for the screen: a camera without a target texture takes its aspect
        // from it, 1136 / 640 = 1.775.
        hooks.getScreenSize = [](int* width, int* height)
        {
            *width = 1136;
            *height = 640;
        };
        SetRenderTextureCameraHooks(hooks);
    }
    void TearDown() override
    {
        // Cameras go before textures. In the other order an enabled camera would still be
        // targeting a texture as it is destroyed, which logs an error and runs the release hooks.
        for (GameObject* host : m_Hosts)
            DestroyObjectImmediateChecked(host, true);
        // Textures are kept by instance ID rather than by pointer because a test may destroy one
        // itself; the lookup then finds nothing and the entry is skipped.
        for (int32_t id : m_Textures)
            if (Object* texture = Object::IDToPointer(id))
                Object::DestroyAndFree(texture);
        GetCameraRenderList().ClearCameras();
        // A test can leave one of its cameras as the current one, and that camera has just been
        // destroyed with its host, so the pointer must not outlive the test.
        GetCameraRenderList().SetCurrentCamera(nullptr);
        SetRenderTextureCameraHooks(RenderTextureCameraHooks());
        DestroyGfxDevice();
        SetGfxDeviceFactory(nullptr);
        SetSelectedRenderingAPI(0);
        GetGraphicsCaps() = m_SavedCaps;
    }
    // The depth is set before the host is activated. The host belongs to m_Hosts from here on, so
    // a test that destroys it early has to take it out of that vector first.
    Camera* MakeCamera(float depth = 0.0f, bool active = true)
    {
        GameObject* host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        AddComponent(*host, Transform::GetClassTypeRecord());
        Camera* camera = static_cast<Camera*>(AddComponent(*host, Camera::GetClassTypeRecord()));
        camera->SetDepth(depth);
        if (active)
            host->Activate();
        m_Hosts.push_back(host);
        return camera;
    }
    // The size must be set before Create, which makes the surfaces that GetColorSurface and
    // GetDepthSurface hand out. The default of 64 by 32 serves tests that only need some target.
    RenderTexture* MakeTexture(int width = 64, int height = 32)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(
            Object::CreateObjectOfType(RenderTexture::GetClassTypeRecord(), 0, kMemBaseObject));
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->PostLoad(kPostLoadDefault);
        EXPECT_TRUE(texture->Create());
        m_Textures.push_back(texture->GetInstanceID());
        return texture;
    }
    // The render list stores instance IDs, not pointers, so the camera is searched for by its ID.
    static bool Contains(const dynamic_array<int32_t>& list, const Camera* camera)
    {
        return std::find(list.begin(), list.end(), camera->GetInstanceID()) != list.end();
    }

    std::vector<GameObject*> m_Hosts;
    std::vector<int32_t> m_Textures;
    GraphicsCaps m_SavedCaps;
};
} // namespace

TEST_F(CameraComponent, AResetCameraHasItsDefaultsAndKeepsItsMasks)
{
    // The camera is constructed under mode 2 and the Y axis, then the defaults are put back at
    // once. A reset that left the sort settings alone would therefore still show mode 2 below
    // instead of 0.
    SetTransparencySortDefaults(TransparencySortDefaults{2, Vector3f(0, 1, 0)});
    Camera* camera = MakeCamera();
    SetTransparencySortDefaults(TransparencySortDefaults());
    // The masks and the occlusion flag get values that differ from those of a new camera, ~0u and
    // true, so that surviving the reset can be told apart from being set again.
    camera->SetCullingMask(0x5u);
    camera->SetEventMask(0x6u);
    camera->SetOcclusionCulling(false);
    camera->SetFieldOfView(20.0f);
    camera->SetOrthographic(true);
    camera->SetNearClipPlane(2.0f);
    camera->SetClearFlags(Camera::kClearNothing);
    camera->SetTargetEye(1);
    camera->SetAllowHDR(false);
    camera->ResetDefaults();

    EXPECT_EQ(camera->GetFieldOfView(), 60.0f);
    EXPECT_EQ(camera->GetSavedFieldOfView(), 0.0f);
    EXPECT_FALSE(camera->GetOrthographic());
    EXPECT_EQ(camera->GetOrthographicSize(), 5.0f);
    EXPECT_EQ(camera->GetNearClipPlane(), 0.3f);
    EXPECT_EQ(camera->GetFarClipPlane(), 1000.0f);
    EXPECT_EQ(camera->GetClearFlags(), uint32_t(Camera::kClearSkybox));
    EXPECT_EQ(camera->GetNormalizedViewportRect().x, 0.0f);
    EXPECT_EQ(camera->GetNormalizedViewportRect().width, 1.0f);
    EXPECT_EQ(camera->GetNormalizedViewportRect().height, 1.0f);
    EXPECT_FLOAT_EQ(camera->GetBackgroundColor().g, 77.0f / 255.0f);
    EXPECT_EQ(camera->GetBackgroundColor().a, 0.0f);
    EXPECT_EQ(camera->GetDepth(), 0.0f);
    EXPECT_EQ(camera->GetRenderingPath(), int32_t(Camera::kRenderingPathUsePlayerSettings));
    EXPECT_EQ(camera->GetAspect(), 1.0f);
    EXPECT_EQ(camera->GetTargetDisplay(), 0);
    EXPECT_EQ(camera->GetTargetEye(), 3);
    EXPECT_TRUE(camera->GetAllowHDR());
    EXPECT_TRUE(camera->GetAllowMSAA());
    EXPECT_FALSE(camera->GetForceIntoRenderTexture());
    // Reset copies the sort settings again, now the defaults of no graphics settings.
    EXPECT_EQ(camera->GetTransparencySortMode(), 0);
    EXPECT_EQ(camera->GetTransparencySortAxis(), Vector3f(0, 0, 1));
    EXPECT_EQ(camera->GetCullingMask(), 0x5u);
    EXPECT_EQ(camera->GetEventMask(), 0x6u);
    EXPECT_FALSE(camera->GetOcclusionCulling());

    // What only construction sets.
    Camera* fresh = MakeCamera();
    EXPECT_EQ(fresh->GetCullingMask(), ~0u);
    EXPECT_EQ(fresh->GetEventMask(), ~0u);
    EXPECT_TRUE(fresh->GetOcclusionCulling());
    EXPECT_EQ(fresh->GetCameraKind(), 1);
    EXPECT_FALSE(fresh->IsStereoEnabled());
    EXPECT_TRUE(fresh->GetUseDefaultSortSettings());
    EXPECT_EQ(fresh->GetDepthTextureMode(), 0u);
    EXPECT_EQ(fresh->GetStereoSeparation(), 0.022f);
    EXPECT_EQ(fresh->GetStereoConvergence(), 10.0f);
    EXPECT_EQ(fresh->GetSceneCullingSource(), nullptr);
    EXPECT_EQ(fresh->GetLayerCullDistances()[31], 0.0f);
    EXPECT_TRUE(fresh->IsCullingMatrixImplicit());
    EXPECT_EQ(fresh->GetShadowMapCache().entries.size(), 0u);
    EXPECT_EQ(fresh->GetPerformRenderFunction(), nullptr);
}

TEST_F(CameraComponent, ATargetTextureMovesTheCameraOffscreenAndTheSameTargetAgainDoesNothing)
{
    Camera* camera = MakeCamera();
    RenderTexture* texture = MakeTexture(256, 128);
    CameraRenderList& list = GetCameraRenderList();
    ASSERT_TRUE(Contains(list.GetOnscreenCameras(), camera));

    camera->SetTargetTexture(texture);
    EXPECT_FALSE(Contains(list.GetOnscreenCameras(), camera));
    EXPECT_TRUE(Contains(list.GetOffscreenCameras(), camera));
    EXPECT_TRUE(camera->HasTargetTexture());
    EXPECT_EQ(camera->GetTargetColorBuffer(0), texture->GetColorSurface());
    EXPECT_EQ(camera->GetTargetDepthBuffer(), texture->GetDepthSurface());
    EXPECT_EQ(camera->GetCurrentTargetTexture(), texture);
    EXPECT_FALSE(camera->GetBuffersSetExplicitly());
    EXPECT_FLOAT_EQ(camera->GetAspect(), 2.0f);

    // Again: the camera keeps its place (a later camera of the same depth stays behind it).
    Camera* second = MakeCamera();
    // The second camera has to join the off-screen list before the repeated call. With one camera
    // in the list, removing and adding it again would still leave it at index 0 and the check
    // would show nothing.
    second->SetTargetTexture(texture);
    camera->SetTargetTexture(texture);
    ASSERT_EQ(list.GetOffscreenCameras().size(), 2u);
    EXPECT_EQ(list.GetOffscreenCameras()[0], camera->GetInstanceID());

    camera->SetTargetTexture(nullptr);
    EXPECT_TRUE(Contains(list.GetOnscreenCameras(), camera));
    EXPECT_FALSE(camera->HasTargetTexture());
    EXPECT_FLOAT_EQ(camera->GetAspect(), 1136.0f / 640.0f);
}

TEST_F(CameraComponent, TargetBuffersTakeOneToEightColourBuffersAndZeroTheRest)
{
    RenderTexture* textures[8];
    RenderSurfaceBase* colors[8];
    for (int i = 0; i < 8; ++i)
    {
        // The width stays 16 while the heights run 16, 32, 64 and repeat, so neighbouring buffers
        // differ in size.
        textures[i] = MakeTexture(16, 16 << (i % 3));
        colors[i] = textures[i]->GetColorSurface();
    }
    Camera* camera = MakeCamera();
    for (int count : {1, 3, 8})
    {
        SCOPED_TRACE(count);
        // All eight entries of colors are valid on every pass, so a null slot shows that the
        // camera stops at count. With count 3, slots 0 to 2 hold the surfaces and 3 to 7 are null.
        camera->SetTargetBuffers(nullptr, count, colors, textures[0]->GetDepthSurface(), textures);
        EXPECT_EQ(camera->GetTargetColorBufferCount(), count);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(camera->GetTargetColorBuffer(i), i < count ? colors[i] : nullptr) << i;
        EXPECT_EQ(camera->GetTargetDepthBuffer(), textures[0]->GetDepthSurface());
        EXPECT_EQ(camera->GetFirstTargetBufferTexture(), textures[0]);
        EXPECT_TRUE(camera->GetBuffersSetExplicitly());
        // The first buffer gives the target's size.
        EXPECT_EQ(camera->GetRenderTargetRect().width, 16.0f);
        // Only a target texture puts a camera with the off-screen ones.
        EXPECT_TRUE(Contains(GetCameraRenderList().GetOnscreenCameras(), camera));
    }
}

TEST_F(CameraComponent, TheCurrentCameraSwitchingTargetsDuringItsRenderKeepsItsPlace)
{
    RenderTexture* first = MakeTexture();
    RenderTexture* second = MakeTexture();
    Camera* camera = MakeCamera(0.0f);
    Camera* later = MakeCamera(0.0f);
    camera->SetTargetTexture(first);
    later->SetTargetTexture(first);
    CameraRenderList& list = GetCameraRenderList();
    ASSERT_EQ(list.GetOffscreenCameras()[0], camera->GetInstanceID());

    // Not current: it is placed again, behind the other camera of its depth. Current and already drawing
    // into a texture: it stays first.
    list.SetCurrentCamera(camera);
    // Both cameras have depth 0 and this one was placed first. Placing it again would put it
    // behind the other, giving the order later, camera, which is what the second switch below
    // produces once this flag and the current camera have changed.
    camera->SetRendering(true);
    camera->SetTargetTexture(second);
    EXPECT_EQ(list.GetOffscreenCameras()[0], camera->GetInstanceID());
    EXPECT_EQ(camera->GetTargetTexture(), second);
    camera->SetRendering(false);
    list.SetCurrentCamera(later);
    camera->SetTargetTexture(first);
    EXPECT_EQ(list.GetOffscreenCameras()[0], later->GetInstanceID());
    EXPECT_EQ(list.GetOffscreenCameras()[1], camera->GetInstanceID());
}

TEST_F(CameraComponent, ReleasingATargetClearsItAndOnlyAnEnabledCameraComplains)
{
    const char* const kTargetError = "Releasing render texture that is set as Camera.targetTexture!";
    const char* const kBufferError = "Releasing render texture whose render buffer is set as Camera's target "
                                     "buffer with Camera.SetTargetBuffers!";
    struct Case
    {
        bool enabled;
        bool asBuffers;
    };
    for (const Case c : {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}})
    {
        SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << ", buffers " << c.asBuffers);
        RenderTexture* texture = MakeTexture();
        Camera* camera = MakeCamera();
        // An enabled camera with no target. The expected count of one message in the enabled cases
        // shows that it does not complain as well.
        Camera* bystander = MakeCamera();
        if (c.asBuffers)
        {
            RenderSurfaceBase* color = texture->GetColorSurface();
            camera->SetTargetBuffers(nullptr, 1, &color, texture->GetDepthSurface(), &texture);
        }
        else
        {
            camera->SetTargetTexture(texture);
        }
        camera->SetEnabled(c.enabled);
        LogCapture log;
        // Release drops the surfaces but leaves the texture object alive, while DestroyAndFree
        // ends the object itself. The two ways lead to different messages, and the checks below
        // want exactly one of them, and only if the camera is enabled; the targets are cleared
        // either way.
        if (c.asBuffers)
            texture->Release();
        else
            Object::DestroyAndFree(texture);
        EXPECT_FALSE(camera->HasTargetTexture());
        EXPECT_EQ(camera->GetCurrentTargetTexture(), nullptr);
        if (c.asBuffers)
        {
            EXPECT_EQ(camera->GetTargetColorBuffer(0), nullptr);
            EXPECT_EQ(camera->GetTargetDepthBuffer(), nullptr);
        }
        const char* want = c.asBuffers ? kBufferError : kTargetError;
        EXPECT_EQ(log.Count(want), c.enabled ? 1 : 0);
        EXPECT_EQ(log.Count(c.asBuffers ? kTargetError : kBufferError), 0);
        for (const LogCapture::Entry& entry : log.Entries())
            if (entry.message == want)
            {
                EXPECT_EQ(entry.instanceID, camera->GetInstanceID());
                EXPECT_EQ(entry.mode & 1, 1);
            }
        (void)bystander;
    }
}

TEST_F(CameraComponent, TheAllCamerasListLetsTheLastCameraTakeADestroyedOnesPlace)
{
    // The list covers every existing camera, so positions are counted from its size at the start
    // rather than from zero.
    const size_t before = Camera::GetAllCameras().size();
    Camera* cameras[4];
    for (int i = 0; i < 4; ++i)
        cameras[i] = MakeCamera(0.0f, i != 2);
    // A reference, so the later checks see the list as it is after each change without fetching it
    // again.
    const dynamic_array<Camera*>& all = Camera::GetAllCameras();
    ASSERT_EQ(all.size(), before + 4);
    // Inactive cameras are listed too.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(all[before + i], cameras[i]);
    GameObject* host = cameras[1]->GetGameObjectPtr();
    // Taken out of the fixture's vector before it is destroyed, otherwise TearDown would destroy
    // the same host a second time.
    m_Hosts.erase(std::find(m_Hosts.begin(), m_Hosts.end(), host));
    DestroyObjectImmediateChecked(host, true);
    ASSERT_EQ(all.size(), before + 3);
    EXPECT_EQ(all[before + 0], cameras[0]);
    // Removal fills the gap with the last entry instead of shifting the rest: 0, 1, 2, 3 without 1
    // becomes 0, 3, 2. Code that walks the list cannot rely on creation order.
    EXPECT_EQ(all[before + 1], cameras[3]);
    EXPECT_EQ(all[before + 2], cameras[2]);

    // A camera a loading thread makes joins when it is post-loaded on the main thread, once.
    Camera* loaded = static_cast<Camera*>(Object::CreateObjectOfType(
        Camera::GetClassTypeRecord(), 0, kMemBaseObject, kCreateObjectFromNonMainThread));
    EXPECT_EQ(all.size(), before + 3);
    loaded->PostLoad(kPostLoadFromFile);
    // The second call must not add the camera again, or the size would be two larger instead of
    // one.
    loaded->PostLoad(kPostLoadFromFile);
    ASSERT_EQ(all.size(), before + 4);
    EXPECT_EQ(all[before + 3], loaded);
    // This camera has no host in m_Hosts, so the test has to free it itself, which also takes it
    // off the list.
    Object::DestroyAndFree(loaded);
    EXPECT_EQ(all.size(), before + 3);
}

namespace
{
// The callbacks below capture nothing, so they report through these variables. The values outlast
// a test, which is why they are cleared before use.
std::vector<std::string> s_CallbackOrder;
int s_FilterRegistrations = 0;
} // namespace

TEST_F(CameraComponent, CallbacksRunByEventInTheOrderTheyWereAdded)
{
    Camera* camera = MakeCamera();
    static const char* const kNames[] = {"a", "b", "c", "d"};
    auto record = [](Camera&, void* user) { s_CallbackOrder.push_back(static_cast<const char*>(user)); };
    // The cast only drops const to fit the user pointer; the callback casts it back and does not
    // write through it. The third member is the event the callback runs for.
    camera->AddCallback({record, (void*)kNames[0], 3});
    camera->AddCallback({record, (void*)kNames[1], 5});
    camera->AddCallback({record, (void*)kNames[2], 3});
    camera->AddCallback({record, (void*)kNames[3], 3});
    s_CallbackOrder.clear();
    // The callback for event 5 sits between those for event 3 and is passed over, leaving a, c, d
    // in the order they were added. Event 4 has no callbacks, so nothing runs.
    camera->InvokeCallbacks(3);
    EXPECT_EQ(s_CallbackOrder, (std::vector<std::string>{"a", "c", "d"}));
    s_CallbackOrder.clear();
    camera->InvokeCallbacks(4);
    EXPECT_TRUE(s_CallbackOrder.empty());
}

TEST_F(CameraComponent, PostLoadWithBitTwoHasTheScriptsRegisterTheirFiltersAgain)
{
    Camera* camera = MakeCamera();
    Camera::SetImageFilterRegistration([](Camera&) { ++s_FilterRegistrations; });
    s_FilterRegistrations = 0;
    camera->PostLoad(kPostLoadDefault);
    camera->PostLoad(kPostLoadFromFile);
    EXPECT_EQ(s_FilterRegistrations, 0);
    // The bit counts alone as well as combined with another mode: each of these two calls
    // registers once, while the two modes without it above register nothing.
    camera->PostLoad(PostLoadMode(4));
    camera->PostLoad(PostLoadMode(kPostLoadFromFile | 4));
    EXPECT_EQ(s_FilterRegistrations, 2);
    // The registration function is static to Camera, not held per camera, so leaving it set would
    // carry it into later tests.
    Camera::SetImageFilterRegistration(nullptr);
}

TEST_F(CameraComponent, ATransformMoveReachesTheViewProjectionMatrix)
{
    Camera* camera = MakeCamera();
    camera->SetOrthographic(true);
    // Copied by value, since it has to keep the matrix from before the move for the comparison.
    const Matrix4x4f before = camera->GetViewProjectionMatrix();
    Transform* transform = static_cast<Transform*>(camera->GetGameObject().GetTransformComponent());
    transform->SetPosition(Vector3f(3, 0, 0));
    const Matrix4x4f& after = camera->GetViewProjectionMatrix();
    // The orthographic x scale is 1 / (size * aspect); moving right shifts the clip x of the origin left.
    EXPECT_NE(after.Get(0, 3), before.Get(0, 3));
    // The scale is read from the earlier matrix, so the check holds for whatever size and aspect
    // the camera has. With size 5 and aspect 1 the scale would be 0.2 and the entry -0.6.
    EXPECT_NEAR(after.Get(0, 3), -3.0f * before.Get(0, 0), 1e-5f);
    EXPECT_NEAR(camera->GetCullingMatrix().Get(0, 3), after.Get(0, 3), 1e-6f);
}
