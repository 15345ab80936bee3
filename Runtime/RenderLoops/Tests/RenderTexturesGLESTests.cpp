// Render textures on Mesa's OpenGL ES device: one is cleared and sampled by the sample material's quad,
// copied by region into another and read back; an unnamed grab pass copies the back buffer.
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Camera/CameraTargets.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Rendering/MeshDrawing.h"
#include "Runtime/RenderLoops/GrabPass/GrabPasses.h"
#include "Runtime/RenderLoops/Tests/SampleBundleOnMesa.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/GrabPassHooks.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabRuntime.h"
#include "Runtime/Textures/Base/TextureIDRegistry.h"
#include "Runtime/Textures/Copies/CopyTexture.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

#include <array>

namespace
{
// Adds render textures to the sample-bundle fixture. Objects pushed to m_Objects are destroyed by
// the base TearDown, before it lets the device go, so the cases never free them themselves.
class RenderTexturesOnMesa : public SampleBundleOnMesa
{
protected:
    void SetUp() override
    {
        SampleBundleOnMesa::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the services would be installed with no device behind them.
        if (HasFatalFailure())
            return;
        InstallRenderTextureServices();
    }
    void TearDown() override
    {
        // Grab textures are forgotten while the temporary pool still exists. Both steps precede
        // the base TearDown, which ends the device.
        ShaderLab::ForgetGrabTextures();
        RemoveRenderTextureServices();
        SampleBundleOnMesa::TearDown();
    }

    RenderTexture* MakeTarget(int size)
    {
        auto* texture = static_cast<RenderTexture*>(
            Object::CreateObjectOfType(RenderTexture::GetClassTypeRecord(), 0, kMemTexture));
        m_Objects.push_back(texture);
        texture->ResetDefaults();
        RenderTextureDesc desc;
        desc.width = desc.height = size;
        texture->SetRenderTextureDesc(desc);
        texture->PostLoad(kPostLoadDefault);
        return texture;
    }

    // Binds the texture and reads one of its pixels.
    std::array<uint8_t, 4> TexturePixel(RenderTexture* texture, int x, int y)
    {
        // The texture stays the active target after the read, so a caller that goes on to the back
        // buffer must call SetActive(nullptr, ...) first.
        EXPECT_TRUE(RenderTexture::SetActive(texture, 0, -1, 0, 0));
        Image image(1, 1, kTexFormatRGBA32);
        EXPECT_TRUE(device->ReadbackImage(image, x, y, 1, 1, 0, 0));
        return {image.data[0], image.data[1], image.data[2], image.data[3]};
    }

    // Clears whichever target is active, so SetActive has to come first. Alpha is fixed at 1,
    // which is why the expected colours end in 255.
    static void ClearActive(float r, float g, float b)
    {
        CurrentGfxDevice().Clear(kGfxClearAll, ColorRGBA(r, g, b, 1), 1.0f, 0);
    }
};

// Channels are only 0 or 1 before conversion, giving exactly 0 or 255, so pixels can be compared
// without a tolerance.
const std::array<uint8_t, 4> kRed = {255, 0, 0, 255};
const std::array<uint8_t, 4> kGreen = {0, 255, 0, 255};
const std::array<uint8_t, 4> kBlue = {0, 0, 255, 255};

TEST_F(RenderTexturesOnMesa, ClearedTextureIsSampledAndCopiedByRegion)
{
    RenderTexture* source = MakeTarget(64);
    ASSERT_TRUE(source->Create());
    ASSERT_TRUE(RenderTexture::SetActive(source, 0, -1, 0, 0));
    EXPECT_EQ(source, RenderTexture::GetActive(0));
    ClearActive(1, 0, 0);
    EXPECT_EQ(kRed, TexturePixel(source, 5, 5));

    // The sample quad samples it into the back buffer.
    Shader* shader = Load<Shader>(5);
    shader->ThreadedPostLoad();
    shader->PostLoad();
    Material* material = Load<Material>(6);
    material->SetShader(shader);
    material->SetTexture(FastPropertyName::IDFromString("_MainTex"), source);
    material->PostLoad(kPostLoadFromFile);
    Mesh* mesh = Load<Mesh>(105);
    mesh->PostLoad(kPostLoadFromFile);
    // TexturePixel left the source active; without this switch the quad would draw into the very
    // texture it samples.
    ASSERT_TRUE(RenderTexture::SetActive(nullptr, 0, -1, 0, 0));
    EXPECT_EQ(nullptr, RenderTexture::GetActive(0));
    // Blue appears nowhere in the source, so a red pixel later can only come from the quad.
    ClearTarget(0, 0, 1, 1);
    Matrix4x4f projection, identity;
    // With an identity view and this projection, mesh x and y from -1 to 1 span the whole target.
    projection.SetOrtho(-1, 1, -1, 1, -1, 100);
    identity.SetIdentity();
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(identity);
    const GfxRasterState noCulling = {0, 0, 0.0f};
    device->SetRasterState(device->CreateRasterState(noCulling));
    ShaderPassContext context;
    // A negative result means the pass could not be set; otherwise it is the channel mask that the
    // mesh draw needs.
    const int channels = material->SetPass(0, context, 0);
    ASSERT_GE(channels, 0);
    DrawMeshNow(uint32_t(channels), *mesh, -1, identity, 0);
    // The centre is covered by the quad, while the corner keeps the clear colour because the quad
    // does not reach it.
    EXPECT_EQ(kRed, Pixel(kSize / 2, kSize / 2));
    EXPECT_EQ(kBlue, Pixel(0, 0));

    // A 16x16 region of it lands at (40, 40) of a blue texture.
    RenderTexture* destination = MakeTarget(64);
    ASSERT_TRUE(RenderTexture::SetActive(destination, 0, -1, 0, 0));
    ClearActive(0, 0, 1);
    // The region covers 40 to 40 + 16 - 1 = 55 on both axes, so (40, 40) and (55, 55) turn red
    // while (39, 40) and (56, 56) just outside stay blue.
    ASSERT_TRUE(CopyTexture(source, 0, 0, 8, 8, 16, 16, destination, 0, 0, 40, 40));
    EXPECT_EQ(kRed, TexturePixel(destination, 40, 40));
    EXPECT_EQ(kRed, TexturePixel(destination, 55, 55));
    EXPECT_EQ(kBlue, TexturePixel(destination, 39, 40));
    EXPECT_EQ(kBlue, TexturePixel(destination, 56, 56));
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
}

TEST_F(RenderTexturesOnMesa, UnnamedGrabCopiesTheCurrentTarget)
{
    ShaderLab::InitializeRuntime();
    ShaderLab::GrabPassHooks hooks;
    // ApplyPass on a grab pass reaches the copying code through these hooks, so they are set
    // before the pass is applied.
    hooks.grabImmediate = &ShaderLab::GrabPassImmediate;
    hooks.grabPrepared = &ShaderLab::GrabPassPrepared;
    ShaderLab::SetGrabPassHooks(hooks);
    Camera* camera = static_cast<Camera*>(Object::CreateObjectOfType(Camera::GetClassTypeRecord(), 0, kMemBaseObject));
    m_Objects.push_back(camera);
    camera->ResetDefaults();
    GetCameraRenderList().SetCurrentCamera(camera);

    ASSERT_TRUE(RenderTexture::SetActive(nullptr, 0, -1, 0, 0));
    // The back buffer is green before the grab, so green in the grabbed texture shows that its
    // contents were copied.
    ClearTarget(0, 1, 0, 1);
    ShaderLab::Pass* grab = PLIMO_NEW(ShaderLab::Pass, kMemShader)(ShaderLab::kPassGrab);
    ShaderPassContext context;
    grab->ApplyPass(0, nullptr, context, nullptr, 0, nullptr, nullptr);
    grab->Release();

    // The pass leaves its result in the context's property sheet. The loop finds the entry by the
    // default grab name and turns its texture ID back into an object through the registry; with no
    // such entry the pointer stays null and the assertion below stops the case.
    const int32_t name = ShaderLab::GetDefaultGrabTextureName().index;
    RenderTexture* grabbed = nullptr;
    const ShaderPropertySheet& sheet = context.properties;
    for (int i = sheet.GetRangeStart(ShaderPropertySheet::kTexture); i < sheet.GetRangeEnd(ShaderPropertySheet::kTexture);
         ++i)
    {
        if (sheet.GetName(i) == name)
            grabbed = static_cast<RenderTexture*>(TextureIDRegistry::Find(
                sheet.GetValueAt<ShaderPropertySheet::TexEnv>(sheet.GetValueOffset(i))->textureID));
    }
    ASSERT_NE(nullptr, grabbed);
    // An unnamed grab takes the size of the fixture's 64 x 64 target.
    EXPECT_EQ(64, grabbed->GetDataWidth());
    EXPECT_EQ(kGreen, TexturePixel(grabbed, 10, 10));
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);

    // The camera is destroyed in TearDown, so the render list must stop pointing to it first.
    GetCameraRenderList().SetCurrentCamera(nullptr);
    ShaderLab::SetGrabPassHooks(ShaderLab::GrabPassHooks());
    ShaderLab::CleanupRuntime();
}
} // namespace
