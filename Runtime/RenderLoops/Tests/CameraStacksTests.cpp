// Cameras grouped into stacks by viewport and target, the target type each stack renders with, and the
// built-in textures a stack lends its cameras.
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/RenderLoops/Camera/CameraStacks.h"
#include "Runtime/RenderLoops/Tests/CameraRenderingTestScene.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
class CameraStacks : public CameraRenderingScene
{
protected:
    void TearDown() override
    {
        for (RenderTexture* texture : m_Textures)
            Object::DestroyAndFree(texture);
        CameraRenderingScene::TearDown();
    }
    RenderTexture* MakeTexture(int colorFormat)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(
            Object::CreateObjectOfType(RenderTexture::GetClassTypeRecord(), 0, kMemBaseObject));
        texture->SetColorFormat(colorFormat);
        texture->SetWidth(64);
        texture->SetHeight(32);
        m_Textures.push_back(texture);
        return texture;
    }
    // The stacks the cameras form, as the number of cameras of each.
    std::vector<size_t> StackSizes(std::initializer_list<Camera*> cameras)
    {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        for (Camera* camera : cameras)
            ids.push_back(camera->GetInstanceID());
        dynamic_array<CameraStack> stacks(kMemTempAlloc);
        BuildCameraStacks(ids, stacks);
        std::vector<size_t> sizes;
        for (const CameraStack& stack : stacks)
            sizes.push_back(stack.cameras.size());
        return sizes;
    }
    int32_t TargetType(Camera& camera)
    {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        ids.push_back(camera.GetInstanceID());
        dynamic_array<CameraStack> stacks(kMemTempAlloc);
        BuildCameraStacks(ids, stacks);
        CameraStackState state;
        BeginCameraStack(state, stacks[0], true);
        return state.targetType;
    }
    // Cameras without their own colour buffer draw into the back buffer.
    Camera* AddScreenCamera(const char* name)
    {
        Camera* camera = AddCamera(name);
        camera->SetTargetBuffers(nullptr, 1, nullptr, nullptr, nullptr);
        return camera;
    }

    LogCapture log;

private:
    std::vector<RenderTexture*> m_Textures;
};

void FilterPicture(Object*, Texture*, Texture*)
{
}
} // namespace

// Two cameras of one viewport and target share a stack; a third with another viewport starts a new one
// though it shares the target; a disabled camera is in none.
TEST_F(CameraStacks, CamerasOfOneViewportAndTargetShareAStack)
{
    Camera* a = AddScreenCamera("A");
    Camera* b = AddScreenCamera("B");
    Camera* c = AddScreenCamera("C");
    c->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    Camera* off = AddScreenCamera("Off");
    off->SetEnabled(false);
    EXPECT_EQ(StackSizes({a, b, c, off}), (std::vector<size_t>{2, 1}));
    EXPECT_EQ(StackSizes({a, c, b}), (std::vector<size_t>{1, 1, 1})) << "only neighbours share";
}

// What each stack renders into: the back buffer or the camera's texture directly, or an intermediate
// texture where a filter, HDR into a low-range texture or a forced intermediate asks for one.
TEST_F(CameraStacks, TheTargetTypeFollowsFiltersHDRAndTheTargetFormat)
{
    static bool s_TierHDR = false;
    LightingServices services;
    services.activeTierUseHDR = [] { return s_TierHDR; };
    SetLightingServices(services);

    Camera* screen = AddScreenCamera("Screen");
    EXPECT_EQ(TargetType(*screen), kCameraStackIntoBackBuffer);
    screen->AddImageFilter(CameraImageFilter{screen, &FilterPicture, false, false});
    EXPECT_EQ(TargetType(*screen), kCameraStackIntoIntermediate) << "a filter forces the intermediate";
    screen->RemoveImageFilter(screen, &FilterPicture);
    screen->SetForceIntoRenderTexture(true);
    EXPECT_EQ(TargetType(*screen), kCameraStackIntoIntermediate);

    Camera* textured = AddScreenCamera("Textured");
    textured->SetAllowHDR(true);
    textured->SetTargetTexture(MakeTexture(kRTFormatARGB32));
    EXPECT_EQ(TargetType(*textured), kCameraStackIntoTargetTexture) << "the tier does not allow HDR";
    s_TierHDR = true;
    EXPECT_EQ(TargetType(*textured), kCameraStackIntoIntermediate) << "HDR into format 0";
    textured->SetTargetTexture(MakeTexture(kRTFormatARGBHalf));
    EXPECT_EQ(TargetType(*textured), kCameraStackIntoTargetTexture) << "HDR into format 2";
    textured->SetTargetTexture(nullptr);
    s_TierHDR = false;
}

// A stack lends each built-in texture once: asked again within the stack it gives the same texture, and
// the next stack gets its own. One that cannot be made is reported and stays null.
TEST_F(CameraStacks, BuiltinTexturesLiveForOneStack)
{
    TemporaryRenderTexturePool& pool = *GetTemporaryRenderTexturePool();
    RenderTexture* first = nullptr;
    {
        CameraStackState state;
        first = state.GetBuiltinTarget(5, 64, 32, 2, kRTFormatARGB32, 0, 0, 1);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(state.GetBuiltinTarget(5, 128, 128, 0, kRTFormatARGBHalf, 0, 0, 1), first);
        const int taken = pool.GetTakenCount();
        ReleaseCameraStackTargets(state);
        EXPECT_EQ(pool.GetTakenCount(), taken - 1);
        EXPECT_EQ(state.builtinTargets[5], nullptr);
    }
    {
        CameraStackState next;
        RenderTexture* second = next.GetBuiltinTarget(5, 64, 32, 2, kRTFormatARGB32, 0, 0, 1);
        ASSERT_NE(second, nullptr);
        RenderTexture* other = next.GetBuiltinTarget(6, 64, 32, 2, kRTFormatARGB32, 0, 0, 1);
        EXPECT_NE(other, second) << "another type, another texture";
        ReleaseCameraStackTargets(next);
    }
    {
        CameraStackState state;
        // No camera gives the screen's size here, so the pool cannot make a screen-sized one.
        EXPECT_EQ(state.GetBuiltinTarget(7, -1, -1, 2, kRTFormatARGB32, 0, 0, 1), nullptr);
        EXPECT_TRUE(log.Contains("Failed to create temporary builtin render texture (type 7 size -1x-1 color format 0 "
                                 "depth format 2)",
                                 kLogModeWarning));
        EXPECT_EQ(state.builtinTargets[7], nullptr);
        ReleaseCameraStackTargets(state);
    }
}

// The intermediate texture is taken once per stack; a second allocation is an error that keeps the first.
// Stereo target types belong to a VR device, and a type outside them is reported.
TEST_F(CameraStacks, IntermediateAndStereoTargetsReportTheirMisuse)
{
    static const auto pixelSize = [](int* width, int* height)
    {
        *width = 200;
        *height = 100;
        return true;
    };
    RenderTextureCameraHooks hooks;
    hooks.getCurrentCameraPixelSize = pixelSize;
    SetRenderTextureCameraHooks(hooks);
    Camera* camera = AddScreenCamera("A");
    camera->SetForceIntoRenderTexture(true);
    {
        CameraStackState state;
        state.InitForCamera(*camera);
        ASSERT_EQ(state.targetType, kCameraStackIntoIntermediate);
        RenderTexture* intermediate = camera->GetCurrentTargetTexture();
        ASSERT_NE(intermediate, nullptr);
        EXPECT_EQ(intermediate->GetDataWidth(), 200) << "the screen-sized intermediate";
        EXPECT_EQ(state.GetCameraTarget(), intermediate);
        state.intermediateTarget.Allocate(intermediate->GetDesc());
        EXPECT_TRUE(log.Contains("StereoRenderTexture already allocated.", kLogModeError));
        EXPECT_EQ(state.GetCameraTarget(), intermediate);
        ReleaseCameraStackTargets(state);
    }
    SetRenderTextureCameraHooks(RenderTextureCameraHooks());
    EXPECT_EQ(GetStereoTarget(7), nullptr);
    EXPECT_TRUE(log.Contains("Unknown camera stack stereo target type: 7.", kLogModeError));
    log.Clear();
    EXPECT_EQ(GetStereoTarget(3), nullptr) << "no VR device gives eye textures";
    EXPECT_TRUE(log.Entries().empty());
}
