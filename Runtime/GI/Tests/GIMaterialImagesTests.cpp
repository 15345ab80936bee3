#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Rendering/GIMetaPassRendering.h"
#include "Runtime/GI/Tests/GIRuntimeFixture.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

// The material step's renders of a system's albedo and emission, as the runtime runs them.

namespace
{
// An identifier map that is not the albedo render's size (twice the system's) would be read past its
// end: it is left out, and the system is named once.
TEST_F(EnlightenRuntimeTest, ATexelIdentifierMapOfAnotherSizeIsLeftOutWithOneWarning)
{
    const int32_t systemSize[2] = {8, 4};
    std::vector<uint8_t> ecm(reinterpret_cast<const uint8_t*>(systemSize), reinterpret_cast<const uint8_t*>(systemSize) + 8);
    ecm.resize(8 + 8 * 4 * 4, 0);
    Replace(MakeGIDataFileName(FirstSystem().bytes, "ecm").c_str(), ecm);
    m_Manager->UpdateSceneGIData(kFolder);
    m_Manager->Update();
    const std::string warning = "GI: the texel identifier map of system 000102030405060708090a0b0c0d0e0f is 8 x 4, not "
                                "the albedo render size 16 x 8; dilating without it.";
    EXPECT_EQ(1, Mentions(warning));
    EXPECT_EQ(0, Mentions("texel identifier map of system ff")) << "the other system's map fits";
    m_Manager->RequestAllMaterialUpdates();
    m_Manager->Update();
    EXPECT_EQ(1, Mentions(warning)) << "told once";
}
} // namespace

namespace
{
// On the recording (null) device: without a temporary render texture nothing happens; with one, the read-back
// fails, and the render texture, matrices and frame are given back all the same.
TEST_F(EnlightenRuntimeTest, ARenderWithoutTargetOrReadBackFailsAndLeavesTheDeviceAsItWas)
{
    GfxDevice& device = CurrentGfxDevice();
    Matrix4x4f world, view, projection;
    world.SetTranslate(Vector3f(1, 2, 3));
    view.SetScale(Vector3f(2, 2, 2));
    projection.SetOrtho(-3, 3, -2, 2, 0.5f, 9);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    const bool insideFrame = device.IsInsideFrame();
    Image image(4, 4, kTexFormatARGB32);
    GIRendererInputs none(kMemTempAlloc);
    ASSERT_EQ(nullptr, GetTemporaryRenderTexturePool());
    EXPECT_FALSE(RenderMetaPassImage(kGIMetaPassAlbedo, none, kGIMetaAlbedo, image, true)) << "no render texture";

    CreateTemporaryRenderTexturePool();
    EXPECT_FALSE(RenderMetaPassImage(kGIMetaPassAlbedo, none, kGIMetaAlbedo, image, true)) << "the read-back fails";
    EXPECT_EQ(1, GetTemporaryRenderTexturePool()->GetCreatedCount()) << "a render texture was lent";
    EXPECT_EQ(0, GetTemporaryRenderTexturePool()->GetTakenCount()) << "and went back";
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    EXPECT_EQ(insideFrame, device.IsInsideFrame());
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(world.m_Data[i], device.GetWorldMatrix().m_Data[i]);
        EXPECT_EQ(view.m_Data[i], device.GetViewMatrix().m_Data[i]);
        EXPECT_EQ(projection.m_Data[i], device.GetProjectionMatrix().m_Data[i]);
    }
    DestroyTemporaryRenderTexturePool();
    EXPECT_EQ(0, Mentions("Error"));
}
} // namespace
