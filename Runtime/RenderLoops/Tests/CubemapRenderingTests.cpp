// A camera rendering the faces of a cube on the recording device: what it refuses, the faces it renders and
// in which order, what it copies where, and what it leaves of the camera and the device.
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/RenderLoops/Camera/CameraRendering.h"
#include "Runtime/RenderLoops/Camera/CopyBlits.h"
#include "Runtime/RenderLoops/Camera/CubemapRendering.h"
#include "Runtime/RenderLoops/Culling/CameraCulling.h"
#include "Runtime/RenderLoops/Tests/CubeFaceRecordingDevice.h"
#include "Runtime/RenderLoops/Tests/HiddenShaderMap.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <memory>

namespace
{
class FrameCountingDevice : public FaceRecordingDevice
{
public:
    void BeginFrame() override
    {
        ++framesBegun;
        FaceRecordingDevice::BeginFrame();
    }
    int framesBegun = 0;
};

// What each face's render saw of the camera.
struct FaceRender
{
    Matrix4x4f worldToCamera;
    float fieldOfView;
    float aspect;
    int32_t renderingPath;
    int32_t currentTarget;
};
std::vector<FaceRender> s_Renders;
void RecordRender(Camera& camera)
{
    RenderTexture* target = camera.GetCurrentTargetTexture();
    s_Renders.push_back({camera.GetWorldToCameraMatrix(), camera.GetFieldOfView(), camera.GetAspect(),
                         GetRenderingPath(camera), target != nullptr ? target->GetInstanceID() : 0});
}

class CubemapRendering : public CameraRenderingScene
{
protected:
    void SetUp() override
    {
        CameraRenderingScene::SetUp();
        ReplaceDevice<FrameCountingDevice>();
        recorder = static_cast<FrameCountingDevice*>(&CurrentGfxDevice());
        ForgetCopyBlitMaterials();
        s_Renders.clear();
        SetCameraRenderEventSenders(&RecordRender, nullptr);
        camera = AddCamera("Probe");
        camera->SetOrthographic(false);
        camera->SetFieldOfView(60);
        camera->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(1, 2, 3));
    }
    void TearDown() override
    {
        SetCameraRenderEventSenders(nullptr, nullptr);
        ForgetCopyBlitMaterials();
        for (Object* object : m_Objects)
            Object::DestroyAndFree(object);
        shaders.reset();
        CameraRenderingScene::TearDown();
    }
    template <class T>
    T* Make()
    {
        T* object = static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
        m_Objects.push_back(object);
        return object;
    }
    RenderTexture* MakeRenderTexture(int dimension, int size)
    {
        RenderTexture* texture = Make<RenderTexture>();
        texture->SetDimension(dimension);
        texture->SetWidth(size);
        texture->SetHeight(size);
        return texture;
    }
    Cubemap* MakeCubemap(TextureFormat format, bool readable)
    {
        Cubemap* cubemap = Make<Cubemap>();
        cubemap->InitTexture(8, 8, format, 0);
        cubemap->SetIsReadable(readable);
        return cubemap;
    }

    std::unique_ptr<HiddenShaderMap> shaders = std::make_unique<HiddenShaderMap>();
    FrameCountingDevice* recorder = nullptr;
    Camera* camera = nullptr;
    LogCapture log;

private:
    std::vector<Object*> m_Objects;
};
} // namespace

// Each refusal is one error with the camera's id; the camera and the device are as they were, and no
// frame is left open.
TEST_F(CubemapRendering, TargetsThatCannotTakeTheFacesAreRefused)
{
    struct Case
    {
        const char* name;
        std::function<Texture*()> target;
        const char* error;
        int framesBegun;
    };
    const Case cases[] = {
        {"nothing", [] { return nullptr; }, "A valid Cubemap texture or render texture must be provided", 0},
        {"a 2D texture", [&] { return Make<Texture2D>(); }, "A valid Cubemap texture or render texture must be provided",
         0},
        {"a non-readable cubemap", [&] { return MakeCubemap(kTexFormatRGBA32, false); },
         "Unable to render to cubemap, make sure it's marked as'Readable'", 0},
        {"a compressed cubemap", [&] { return MakeCubemap(kTexFormatDXT1, true); },
         "Unsupported texture format to render to cubemap - needs to be RGBA32, ARGB32, RGB24, RGBAFloat or RGBAHalf",
         0},
        {"a 2D render texture", [&] { return MakeRenderTexture(kTexDim2D, 8); }, "Render texture must be a cubemap", 0},
        // No 0 x 0 temporary: the frame already begun is ended again.
        {"an empty cube render texture", [&] { return MakeRenderTexture(kTexDimCUBE, 0); },
         "Error while rendering to cubemap - failed to get temporary render texture", 1},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        recorder->framesBegun = 0;
        EXPECT_FALSE(RenderToCubemap(*camera, c.target(), 0x3F, nullptr, nullptr, 1)) << c.name;
        ASSERT_EQ(log.Entries().size(), size_t(1)) << c.name;
        EXPECT_EQ(log.Entries()[0].message, c.error) << c.name;
        EXPECT_EQ(log.Entries()[0].instanceID, camera->GetInstanceID()) << c.name;
        EXPECT_EQ(recorder->framesBegun, c.framesBegun) << c.name;
        EXPECT_FALSE(recorder->IsInsideFrame()) << c.name;
        EXPECT_TRUE(s_Renders.empty()) << c.name;
        EXPECT_EQ(camera->GetFieldOfView(), 60.0f) << c.name;
    }
    // Without cube render targets on the device the call gives up silently.
    GraphicsCaps saved = GetGraphicsCaps();
    GetGraphicsCaps().hasCubeRenderTextures = false;
    log.Clear();
    EXPECT_FALSE(RenderToCubemap(*camera, MakeRenderTexture(kTexDimCUBE, 8), 0x3F, nullptr, nullptr, 1));
    EXPECT_TRUE(log.Entries().empty());
    GetGraphicsCaps() = saved;
}

// Faces render in order, each looking along its axis from the camera's position, at 90 degrees and square,
// into the temporary; a legacy deferred camera renders its faces forward. Afterwards the camera is as it was.
TEST_F(CubemapRendering, TheSelectedFacesRenderInOrderAroundTheCamera)
{
    shaders->Add("Hidden/BlitCopy");
    camera->SetRenderingPath(Camera::kRenderingPathLegacyDeferred);
    camera->SetAspect(2.0f);
    RenderTexture* cube = MakeRenderTexture(kTexDimCUBE, 16);
    struct Case
    {
        uint32_t mask;
        std::vector<int> faces;
    };
    const Case cases[] = {{0x00, {}}, {0x3F, {0, 1, 2, 3, 4, 5}}, {0x24, {2, 5}}};
    for (const Case& c : cases)
    {
        s_Renders.clear();
        recorder->faces.clear();
        EXPECT_TRUE(RenderToCubemap(*camera, cube, c.mask, nullptr, nullptr, 1));
        ASSERT_EQ(s_Renders.size(), c.faces.size());
        Matrix4x4f translation;
        translation.SetTranslate(Vector3f(-1, -2, -3));
        for (size_t i = 0; i < c.faces.size(); ++i)
        {
            const FaceRender& render = s_Renders[i];
            Matrix4x4f expected = GetCubemapFaceRotation(c.faces[i]);
            expected *= translation;
            for (int k = 0; k < 16; ++k)
                EXPECT_NEAR(render.worldToCamera.m_Data[k], expected.m_Data[k], 1e-6f) << "face " << c.faces[i];
            EXPECT_EQ(render.fieldOfView, 90.0f);
            EXPECT_EQ(render.aspect, 1.0f);
            EXPECT_EQ(render.renderingPath, Camera::kRenderingPathForward);
            EXPECT_NE(render.currentTarget, 0);
            EXPECT_NE(render.currentTarget, cube->GetInstanceID());
        }
        // Each face is copied out of the temporary into its face of the cube (the only sheets applied here).
        std::vector<int> copied;
        for (const FaceDraw& draw : recorder->faces)
            copied.push_back(draw.face);
        EXPECT_EQ(copied, c.faces);
        EXPECT_EQ(camera->GetFieldOfView(), 60.0f);
        EXPECT_EQ(camera->GetAspect(), 2.0f);
        EXPECT_FALSE(camera->IsAspectImplicit());
        EXPECT_EQ(camera->GetRenderingPath(), Camera::kRenderingPathLegacyDeferred);
        EXPECT_EQ(camera->GetTargetTextureInstanceID(), 0);
        EXPECT_TRUE(camera->IsWorldToCameraMatrixImplicit());
        EXPECT_EQ(GetCameraRenderList().GetCurrentCamera(), nullptr);
        EXPECT_FALSE(recorder->IsInsideFrame());
    }
    EXPECT_TRUE(log.Entries().empty());
}

// A readable cubemap gets each face's pixels read back, and is then marked and applied.
TEST_F(CubemapRendering, ACubemapTextureIsReadBackAndApplied)
{
    Cubemap* cubemap = MakeCubemap(kTexFormatRGBA32, true);
    EXPECT_TRUE(RenderToCubemap(*camera, cubemap, 0x00, nullptr, nullptr, 2));
    EXPECT_EQ(cubemap->GetStoredColorSpace(), 1);
    EXPECT_TRUE(log.Entries().empty());
}

// Without their shaders the copy materials are reported on each call, and found once the shader is there.
TEST_F(CubemapRendering, TheCopyMaterialsAreLookedUpUntilFound)
{
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(GetBlitCopyMaterial(false), nullptr);
        EXPECT_EQ(GetBlitCopyMaterial(true), nullptr);
    }
    EXPECT_EQ(log.Count("Unable to use Blit. Shader is not yet initialized!"), 2);
    EXPECT_EQ(log.Count("Unable to use Blit from Texture Array. Shader is not yet initialized!"), 2);
    Shader* copy = shaders->Add("Hidden/BlitCopy");
    Material* material = GetBlitCopyMaterial(false);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetShader(), copy);
    EXPECT_EQ(GetBlitCopyMaterial(false), material);
    EXPECT_EQ(GetBlitCopyMaterial(true), nullptr);
    EXPECT_EQ(log.Count("Unable to use Blit. Shader is not yet initialized!"), 2);
}

// A copy onto itself is skipped; a depth source copies with the depth material, a texture array with the
// array material (missing here, so reported and skipped), anything else with the plain copy.
TEST_F(CubemapRendering, BlitOrCopyPicksTheCopyMaterialOfTheSource)
{
    shaders->Add("Hidden/BlitCopy");
    shaders->Add("Hidden/BlitCopyDepth", true);
    RenderTexture* destination = MakeRenderTexture(kTexDim2D, 8);
    RenderTexture* depth = MakeRenderTexture(kTexDim2D, 8);
    depth->SetColorFormat(kRTFormatDepth);
    RenderTexture* array = MakeRenderTexture(kTexDim2DArray, 8);
    array->SetVolumeDepth(2);
    struct Case
    {
        const char* name;
        Texture* source;
        size_t passes;
        int arrayErrors;
    };
    const Case cases[] = {{"itself", destination, 0, 0},
                          {"a colour texture", MakeRenderTexture(kTexDim2D, 8), 1, 0},
                          {"a depth texture", depth, 2, 0},
                          {"a texture array", array, 0, 1}};
    for (const Case& c : cases)
    {
        recorder->faces.clear();
        log.Clear();
        BlitOrCopy(c.source, destination);
        EXPECT_EQ(recorder->faces.size(), c.passes) << c.name;
        EXPECT_EQ(log.Count("Unable to use Blit from Texture Array. Shader is not yet initialized!"), c.arrayErrors)
            << c.name;
    }
}
