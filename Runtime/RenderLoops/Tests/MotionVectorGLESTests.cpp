// Motion vectors a camera render fills on Mesa's OpenGL ES device with the default resources' motion
// shader: the camera moving past two quads at different distances, and one quad moving before a still
// camera. Frames show the motion as red (x) and green (y) about 128.
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Camera/CameraTargets.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"
#include "Runtime/RenderLoops/Camera/CameraStacks.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Loops/CameraDepthTextures.h"
#include "Runtime/RenderLoops/Loops/CameraLoopState.h"
#include "Runtime/RenderLoops/Loops/MotionVectorRenderLoop.h"
#include "Runtime/RenderLoops/Loops/RenderPathDispatch.h"
#include "Runtime/RenderLoops/Tests/MotionVectorPicture.h"
#include "Runtime/RenderLoops/Tests/SampleQuadsOnMesa.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
BuiltinShaderSettings s_MotionSetting;

BuiltinShaderSettings MotionBuiltinShaders(int32_t index)
{
    return index == kBuiltinShaderMotionVectors ? s_MotionSetting : BuiltinShaderSettings{0, 0};
}

constexpr int kMotionTargetType = 15;

class MotionVectorFramesOnMesa : public SampleQuadsOnMesa
{
protected:
    void SetUp() override
    {
        SampleQuadsOnMesa::SetUp();
        if (HasFatalFailure())
            return;
        if (GetTemporaryRenderTexturePool() == nullptr)
        {
            CreateTemporaryRenderTexturePool();
            m_OwnsPool = true;
        }
        // The camera textures are sized by the camera, as the start-up function has the pool ask.
        m_SavedHooks = GetRenderTextureCameraHooks();
        RenderTextureCameraHooks hooks = m_SavedHooks;
        hooks.getCurrentCameraPixelSize = &GetCurrentCameraPixelSize;
        SetRenderTextureCameraHooks(hooks);
        motionShader = LoadShader(13102, "plimo default resources");
        // The lit crate casts shadows, so the depth texture the camera pass reads has it.
        litCrate = Load<Material>(16);
        litCrate->SetShader(LoadShader(15));
        litCrate->PostLoad(kPostLoadFromFile);
        s_MotionSetting = BuiltinShaderSettings{1, motionShader->GetInstanceID()};
        LightingServices lighting;
        lighting.builtinShaderSettings = &MotionBuiltinShaders;
        SetLightingServices(lighting);
        GameObject* host = AddHost();
        camera = static_cast<Camera*>(AddComponent(*host, Camera::GetClassTypeRecord()));
        camera->SetFieldOfView(60);
        camera->SetNearClipPlane(0.3f);
        camera->SetFarClipPlane(20);
        camera->SetClearFlags(Camera::kClearSolidColor);
        camera->SetDepthTextureMode(Camera::kDepthTexDepth | Camera::kDepthTexMotionVectors);
    }
    void TearDown() override
    {
        if (camera != nullptr)
            camera->SetTargetTexture(nullptr);
        for (RenderTexture* target : m_Targets)
            Object::DestroyAndFree(target);
        SetLightingServices(LightingServices());
        SetRenderTextureCameraHooks(m_SavedHooks);
        if (m_OwnsPool)
            DestroyTemporaryRenderTexturePool();
        SampleQuadsOnMesa::TearDown();
    }

    void TargetWithSamples(int samples)
    {
        RenderTexture* target = static_cast<RenderTexture*>(
            Object::CreateObjectOfType(RenderTexture::GetClassTypeRecord(), 0, kMemBaseObject));
        target->SetColorFormat(kRTFormatARGB32);
        m_Targets.push_back(target);
        target->SetWidth(kSize);
        target->SetHeight(kSize);
        target->SetDepthFormat(2);
        target->SetAntiAliasing(samples);
        ASSERT_TRUE(target->Create());
        camera->SetTargetTexture(target);
    }

    Transform& CameraTransform()
    {
        return *static_cast<Transform*>(
            camera->GetGameObject().FindComponentOfType(Transform::GetClassTypeRecord()));
    }

    // One render of the camera over the quads, the case changing the nodes first if it likes, and its
    // motion target as a picture; empty when the render made none.
    std::vector<uint8_t> Render(const std::function<void(RenderNodeQueue&)>& changeNodes = nullptr)
    {
        CameraRenderScope scope(*camera);
        SharedRenderData* data = PrepareQuadNodes();
        if (changeNodes)
            changeNodes(data->nodeQueue);
        CameraRenderLoop& loop = camera->GetRenderLoop();
        CreateCameraLoopState(*camera, *data, loop);
        data->Release();
        RenderTexture::SetActive(camera->GetTargetTexture(), 0, -1, 0, 0);
        device->SetViewport(RectInt{0, 0, kSize, kSize});
        device->Clear(kGfxClearAll, ColorRGBA(0, 0, 0.25f, 1), 1.0f, 0);
        CullResults results;
        RenderCameraLoops(loop, 1, results, nullptr, false);
        ReleaseCameraLoopState(loop);
        ReleaseDepthTextures(*camera);
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        RenderTexture* motion = scope.GetState().builtinTargets[kMotionTargetType];
        if (motion == nullptr)
            return {};
        // Published for what draws after the opaque geometry.
        ShaderPropertySheet& globals = GetDefaultPassContext()->properties;
        const int published =
            globals.FindTextureValueOffset(FastPropertyName::IDFromString("_CameraMotionVectorsTexture"));
        EXPECT_GE(published, 0);
        if (published >= 0)
            EXPECT_EQ(uint32_t(globals.GetTexEnvAt(published)->textureID), motion->GetTextureID());
        return MotionVectorPicture(*device, *motion, kSize);
    }

    // A render before the camera moves gives the loop the camera's matrices of the last frame.
    void RenderThenStartNextFrame()
    {
        Render();
        camera->StorePreviousViewProjection();
    }

    static const uint8_t* Pixel(const std::vector<uint8_t>& frame, int x, int y)
    {
        return frame.data() + (size_t(y) * kSize + size_t(x)) * 4;
    }

    Shader* motionShader = nullptr;
    Material* litCrate = nullptr;
    Camera* camera = nullptr;

private:
    bool m_OwnsPool = false;
    RenderTextureCameraHooks m_SavedHooks;
    std::vector<RenderTexture*> m_Targets;
};
} // namespace

TEST_F(MotionVectorFramesOnMesa, TheCameraMovingPastTwoQuadsMovesTheNearOneMore)
{
    ASSERT_TRUE(MotionVectorsSupported());
    TargetWithSamples(1);
    AddQuad(litCrate, Vector3f(-0.6f, 0, 3));
    AddQuad(litCrate, Vector3f(1.5f, 0, 8));
    RenderThenStartNextFrame();
    CameraTransform().SetPosition(Vector3f(0.1f, 0, 0));
    const std::vector<uint8_t> frame = Render();
    ASSERT_EQ(frame.size(), size_t(kSize) * kSize * 4);
    // The scene slides left as the camera goes right, the near quad the most.
    const uint8_t* nearQuad = Pixel(frame, 20, 32);
    const uint8_t* farQuad = Pixel(frame, 42, 32);
    EXPECT_LT(nearQuad[0], farQuad[0]) << int(nearQuad[0]) << " " << int(farQuad[0]);
    EXPECT_LT(farQuad[0], 128);
    EXPECT_NEAR(nearQuad[1], 128, 2) << "no vertical motion";
    EXPECT_TRUE(MatchesGoldenImage("MotionVectorsCameraMotion", frame.data(), kSize, kSize));

    // Into a multisampled target the camera pass keeps a depth buffer of its own: the same motion.
    TargetWithSamples(4);
    CameraTransform().SetPosition(Vector3f(0, 0, 0));
    RenderThenStartNextFrame();
    CameraTransform().SetPosition(Vector3f(0.1f, 0, 0));
    const std::vector<uint8_t> multisampled = Render();
    ASSERT_EQ(multisampled.size(), frame.size());
    EXPECT_TRUE(MatchesGoldenImage("MotionVectorsCameraMotion", multisampled.data(), kSize, kSize));
}

TEST_F(MotionVectorFramesOnMesa, AQuadMovingBeforeAStillCameraCarriesItsOwnMotion)
{
    TargetWithSamples(1);
    AddQuad(crate, Vector3f(0, 0, 4));
    RenderThenStartNextFrame();
    // Last frame the quad stood lower and to the left.
    const std::vector<uint8_t> frame = Render(
        [](RenderNodeQueue& queue)
        {
            queue.nodes[0].previousWorldMatrix.Get(0, 3) -= 0.1f;
            queue.nodes[0].previousWorldMatrix.Get(1, 3) -= 0.05f;
        });
    ASSERT_EQ(frame.size(), size_t(kSize) * kSize * 4);
    const uint8_t* onQuad = Pixel(frame, 32, 32);
    const uint8_t* background = Pixel(frame, 2, 2);
    EXPECT_GT(onQuad[0], 145) << "moved right";
    EXPECT_GT(onQuad[1], 138) << "moved up";
    EXPECT_NEAR(background[0], 128, 1) << "the still background has none";
    EXPECT_NEAR(background[1], 128, 1);
    EXPECT_TRUE(MatchesGoldenImage("MotionVectorsObjectMotion", frame.data(), kSize, kSize));
}

// Without both depth-texture bits, without a usable motion shader or with one lacking passes the loop
// draws nothing, says nothing and leaves the camera's motion matrix as it was.
TEST_F(MotionVectorFramesOnMesa, ACameraThatSkipsTheLoopKeepsItsMotionMatrix)
{
    TargetWithSamples(1);
    AddQuad(litCrate, Vector3f(0, 0, 4));
    const BuiltinShaderSettings usable = s_MotionSetting;
    struct Case
    {
        const char* what;
        uint32_t depthTextureMode;
        BuiltinShaderSettings setting;
    };
    const Case cases[] = {
        {"motion vectors without depth", Camera::kDepthTexMotionVectors, usable},
        {"depth without motion vectors", Camera::kDepthTexDepth, usable},
        {"the setting switched off",
         Camera::kDepthTexDepth | Camera::kDepthTexMotionVectors,
         {0, usable.shaderInstanceID}},
        {"no shader", Camera::kDepthTexDepth | Camera::kDepthTexMotionVectors, {1, 0}},
        {"a one-pass shader",
         Camera::kDepthTexDepth | Camera::kDepthTexMotionVectors,
         {1, opaqueShader->GetInstanceID()}},
    };
    Matrix4x4f marker;
    marker.SetIdentity();
    marker.Get(0, 3) = 42.0f;
    for (const Case& c : cases)
    {
        camera->SetDepthTextureMode(c.depthTextureMode);
        s_MotionSetting = c.setting;
        camera->SetCurrentViewProjection(marker);
        LogCapture log;
        EXPECT_TRUE(Render().empty()) << c.what << ": no motion target";
        EXPECT_EQ(camera->GetCurrentViewProjection().Get(0, 3), 42.0f) << c.what;
        EXPECT_TRUE(log.Entries().empty()) << c.what << ": " << log.Entries().front().message;
    }
}
