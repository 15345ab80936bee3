// Cube blurring and blending on the recording device: which faces and mips each call draws, what it samples,
// when it reports completion, and the matrix scopes that keep the caller's device matrices.
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/RenderLoops/Camera/CopyBlits.h"
#include "Runtime/RenderLoops/Camera/CubemapFiltering.h"
#include "Runtime/RenderLoops/Camera/GraphicsBlit.h"
#include "Runtime/RenderLoops/Tests/CubeFaceRecordingDevice.h"
#include "Runtime/RenderLoops/Tests/HiddenShaderMap.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Base/GLTextureSettings.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
class CubemapFiltering : public CameraRenderingScene
{
protected:
    void SetUp() override
    {
        CameraRenderingScene::SetUp();
        ReplaceDevice<FaceRecordingDevice>();
        recorder = static_cast<FaceRecordingDevice*>(&CurrentGfxDevice());
        ForgetCubemapFilterMaterials();
        ForgetCopyBlitMaterials();
    }
    void TearDown() override
    {
        ForgetCubemapFilterMaterials();
        ForgetCopyBlitMaterials();
        for (RenderTexture* texture : m_Textures)
            Object::DestroyAndFree(texture);
        shaders.reset();
        CameraRenderingScene::TearDown();
    }
    void AddShader(const char* name) { m_LastShader = shaders->Add(name); }
    void AddCubeShaders()
    {
        AddShader("Hidden/CubeCopy");
        AddShader("Hidden/CubeBlur");
        AddShader("Hidden/CubeBlend");
        m_BlendShader = m_LastShader;
    }
    Shader* LastShader() const { return m_LastShader; }
    RenderTexture* MakeCube(int size, bool mipMaps, bool generateMips)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(
            Object::CreateObjectOfType(RenderTexture::GetClassTypeRecord(), 0, kMemBaseObject));
        texture->SetDimension(kTexDimCUBE);
        texture->SetWidth(size);
        texture->SetHeight(size);
        texture->SetMipMap(mipMaps);
        texture->SetGenerateMips(generateMips);
        m_Textures.push_back(texture);
        return texture;
    }
    // The draws that read one texture, in order.
    std::vector<FaceDraw> DrawsFrom(int32_t source) const
    {
        std::vector<FaceDraw> found;
        for (const FaceDraw& draw : recorder->faces)
            if (draw.source == source)
                found.push_back(draw);
        return found;
    }

    std::unique_ptr<HiddenShaderMap> shaders = std::make_unique<HiddenShaderMap>();
    FaceRecordingDevice* recorder = nullptr;
    LogCapture log;
    Shader* m_BlendShader = nullptr;

private:
    Shader* m_LastShader = nullptr;
    std::vector<RenderTexture*> m_Textures;
};
} // namespace

// The final pass samples the blurred chain ever wider: (u/6)^1.9 x 2 x size texels across, as a level.
TEST_F(CubemapFiltering, TheFinalPassSamplesEachMipAtItsLevel)
{
    AddCubeShaders();
    RenderTexture* source = MakeCube(128, true, false);
    RenderTexture* work = MakeCube(128, true, false);
    EXPECT_EQ(FilterCubemapMips(source, work, 0, 0x3F, 1, 7, true), 1);

    // Mip u of the source, each face in turn, from the work cube.
    const float expected[7] = {2.063317f, 3.984219f, 5.071773f, 5.851342f, 6.414444f, 7.0f, 7.0f};
    std::vector<FaceDraw> fromWork = DrawsFrom(int32_t(work->GetTextureID()));
    // Mips 1, 3, 5 and 7 of the blur chain read the source; 2, 4, 6 read work; the final copies come last.
    ASSERT_EQ(fromWork.size(), size_t(6 * 3 + 6 * 7));
    for (int u = 1; u <= 7; ++u)
        for (int face = 0; face < 6; ++face)
        {
            const FaceDraw& draw = fromWork[6 * 3 + 6 * (u - 1) + face];
            EXPECT_EQ(draw.mip, u);
            EXPECT_EQ(draw.face, face);
            EXPECT_NEAR(draw.level, expected[u - 1], 1e-4f) << "mip " << u;
        }
    EXPECT_EQ(source->GetSettings().m_FilterMode, kTexFilterTrilinear);
    EXPECT_EQ(work->GetSettings().m_FilterMode, kTexFilterTrilinear);
    for (int u = 1; u <= 7; ++u)
        EXPECT_NEAR(GetCubemapFilterSampleLevel(u, 128), expected[u - 1], 1e-4f);
    // Below one texel the level is -1.
    EXPECT_EQ(GetCubemapFilterSampleLevel(1, 4), -1.0f);
}

// The blur chain ping-pongs: odd mips from the source into work, even ones back; the final pass first
// completes work with the source's even mips.
TEST_F(CubemapFiltering, TheBlurChainPingPongsBetweenTheCubes)
{
    AddCubeShaders();
    RenderTexture* source = MakeCube(8, true, false);
    RenderTexture* work = MakeCube(8, true, false);
    EXPECT_EQ(FilterCubemapMips(source, work, 0, 0x01, 1, 3, true), 0);
    const int32_t s = int32_t(source->GetTextureID()), w = int32_t(work->GetTextureID());
    const std::vector<FaceDraw> expected = {
        {1, 0, 0, s}, {2, 0, 1, w}, {3, 0, 2, s},                // blur chain
        {0, 0, 0, s}, {2, 0, 2, s},                              // work completed
        {1, 0, -1, w}, {2, 0, -0.015781f, w}, {3, 0, 7, w}};  // the sampled mips
    ASSERT_EQ(recorder->faces.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(recorder->faces[i].mip, expected[i].mip) << i;
        EXPECT_NEAR(recorder->faces[i].level, expected[i].level, 1e-5f) << i;
        EXPECT_EQ(recorder->faces[i].source, expected[i].source) << i;
    }
}

// Spread over calls: without the final pass the odd mips come back from work, and the call that copies the
// 1 x 1 mip of face 5 reports completion.
TEST_F(CubemapFiltering, PartialCallsCopyTheOddMipsBack)
{
    AddCubeShaders();
    RenderTexture* source = MakeCube(4, true, false);
    RenderTexture* work = MakeCube(4, true, false);
    const int32_t s = int32_t(source->GetTextureID()), w = int32_t(work->GetTextureID());
    struct Case
    {
        uint32_t flags, faces;
        int first, last;
        int result;
        std::vector<FaceDraw> draws;
    };
    const Case cases[] = {
        // Mip 1 only: blurred into work and copied back.
        {0, 0x20, 1, 1, 0, {{1, 5, 0, s}, {1, 5, 1, w}}},
        // Mip 2 after mip 1: work gets mip 1 first, as bit 0 says it lacks it; mip 2 is already the source's.
        {0, 0x20, 2, 2, 0, {{1, 5, 1, s}, {2, 5, 1, w}}},
        {kCubemapFilterWorkHoldsPreviousMip, 0x20, 2, 2, 0, {{2, 5, 1, w}}},
        // The 1 x 1 mip of a 2 x 2 cube is odd: copying it back for face 5 completes the cube.
        {0, 0x21, 1, 1, 0, {{1, 0, 0, s}, {1, 5, 0, s}, {1, 0, 1, w}, {1, 5, 1, w}}},
    };
    for (const Case& c : cases)
    {
        recorder->faces.clear();
        EXPECT_EQ(FilterCubemapMips(source, work, c.flags, c.faces, c.first, c.last, false), c.result);
        EXPECT_EQ(recorder->faces, c.draws) << c.first << " " << c.flags;
    }
    RenderTexture* small = MakeCube(2, true, false);
    RenderTexture* smallWork = MakeCube(2, true, false);
    recorder->faces.clear();
    EXPECT_EQ(FilterCubemapMips(small, smallWork, 0, 0x20, 1, 1, false), 1);
    EXPECT_EQ(recorder->faces.size(), size_t(2));
    EXPECT_EQ(small->GetSettings().m_FilterMode, kTexFilterTrilinear);
    EXPECT_EQ(FilterCubemapMips(small, smallWork, 0, 0x01, 1, 1, false), 0);
}

TEST_F(CubemapFiltering, NothingIsDrawnWithoutCubesShadersOrMips)
{
    RenderTexture* source = MakeCube(16, true, false);
    RenderTexture* work = MakeCube(16, true, false);
    // Without the shaders; looked up again once they are there.
    EXPECT_EQ(FilterCubemapMips(source, work, 0, 0x3F, 1, 4, true), -1);
    EXPECT_FALSE(BlendCubemaps(source, work, MakeCube(16, false, false), 0.5f));
    AddShader("Hidden/CubeCopy");
    EXPECT_EQ(FilterCubemapMips(source, work, 0, 0x3F, 1, 4, true), -1);
    AddShader("Hidden/CubeBlur");
    EXPECT_EQ(FilterCubemapMips(nullptr, work, 0, 0x3F, 1, 4, true), -1);
    EXPECT_EQ(FilterCubemapMips(source, nullptr, 0, 0x3F, 1, 4, true), -1);
    EXPECT_TRUE(recorder->faces.empty());
    // A 1 x 1 cube has no mip to blur.
    EXPECT_EQ(FilterCubemapMips(MakeCube(1, true, false), MakeCube(1, true, false), 0, 0x3F, 1, 4, true), 0);
    EXPECT_TRUE(recorder->faces.empty());
    EXPECT_EQ(FilterCubemapMips(source, work, 0, 0x3F, 1, 4, true), 1);
    EXPECT_FALSE(recorder->faces.empty());
    EXPECT_FALSE(recorder->IsInsideFrame()) << "the frame it began is ended";
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(CubemapFiltering, BlendingDrawsEveryMipUnlessTheTargetMakesItsOwn)
{
    AddCubeShaders();
    RenderTexture* a = MakeCube(8, true, false);
    RenderTexture* b = MakeCube(8, true, false);
    static const int32_t value = FastPropertyName::IDFromString("_value");
    Material* blend = nullptr;
    struct Case
    {
        bool mipMaps, generateMips;
        float t, used;
        size_t draws;
    };
    const Case cases[] = {
        {true, true, 0.5f, 0.5f, 6}, {false, false, -0.5f, 0.0f, 6}, {true, false, 2.0f, 1.0f, 6 * 4}};
    for (const Case& c : cases)
    {
        recorder->faces.clear();
        RenderTexture* target = MakeCube(8, c.mipMaps, c.generateMips);
        EXPECT_TRUE(BlendCubemaps(a, b, target, c.t));
        ASSERT_EQ(recorder->faces.size(), c.draws);
        for (size_t i = 0; i < c.draws; ++i)
        {
            EXPECT_EQ(recorder->faces[i].mip, int(i / 6));
            EXPECT_EQ(recorder->faces[i].face, int(i % 6));
            EXPECT_EQ(recorder->faces[i].level, float(i / 6));
        }
        if (blend == nullptr)
        {
            dynamic_array<Object*> materials(kMemTempAlloc);
            Object::FindObjectsOfType(Material::GetClassTypeRecord(), materials);
            for (Object* object : materials)
                if (static_cast<Material*>(object)->GetShader() == m_BlendShader)
                    blend = static_cast<Material*>(object);
        }
        ASSERT_NE(blend, nullptr);
        EXPECT_EQ(blend->GetFloat(value), c.used) << c.t;
    }
}

// The two clear-before-draw capabilities clear each face first.
TEST_F(CubemapFiltering, FacesAreClearedFirstWhereTheDeviceNeedsIt)
{
    AddCubeShaders();
    GraphicsCaps saved = GetGraphicsCaps();
    RenderTexture* a = MakeCube(4, false, false);
    for (int flag = 0; flag < 3; ++flag)
    {
        GetGraphicsCaps().clearsCubeFacesBeforeDrawing = flag == 1;
        GetGraphicsCaps().clearsMipLevelsBeforeDrawing = flag == 2;
        recorder->clears.clear();
        BlendCubemaps(a, a, MakeCube(4, false, false), 0.5f);
        ASSERT_EQ(recorder->clears.size(), flag == 0 ? size_t(0) : size_t(6));
        for (const ClearRecordingDevice::ClearCall& clear : recorder->clears)
        {
            EXPECT_EQ(clear.flags, uint32_t(kGfxClearAll));
            EXPECT_EQ(clear.color.r, 1.0f);
            EXPECT_EQ(clear.color.a, 0.0f);
        }
    }
    GetGraphicsCaps() = saved;
}

namespace
{
int s_FrustumRefreshes = 0;
void CountFrustumRefresh(GfxDevice&)
{
    ++s_FrustumRefreshes;
}
Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(a.m_Data, b.m_Data, sizeof(a.m_Data)) == 0;
}
} // namespace

// The scopes put back exactly what the caller had, even after a blit changed all three, then refresh the
// clip planes from the restored matrices.
TEST_F(CubemapFiltering, MatrixScopesRestoreTheCallersMatrices)
{
    AddShader("Test/Quad");
    Material* material = Material::CreateMaterial(LastShader(), 0);
    GfxDeviceNeighbourHooks hooks = GetGfxDeviceNeighbourHooks();
    hooks.refreshFrustumFromDevice = &CountFrustumRefresh;
    SetGfxDeviceNeighbourHooks(hooks);
    const Matrix4x4f world = Translation(1, 2, 3), view = Translation(4, 5, 6), projection = Translation(7, 8, 9);
    // A new view matrix resets the world matrix.
    recorder->SetViewMatrix(view);
    recorder->SetProjectionMatrix(projection);
    recorder->SetWorldMatrix(world);
    s_FrustumRefreshes = 0;
    {
        DeviceMatricesState scope(*recorder);
        BlitWithMaterial(*GetDefaultPassContext(), nullptr, nullptr, 0, *material, 0, 0, Vector2f(1, 1),
                         Vector2f(0, 0));
        recorder->SetWorldMatrix(Translation(0, 0, 1));
        EXPECT_FALSE(SameMatrix(recorder->GetWorldMatrix(), world));
    }
    EXPECT_TRUE(SameMatrix(recorder->GetWorldMatrix(), world));
    EXPECT_TRUE(SameMatrix(recorder->GetViewMatrix(), view));
    EXPECT_TRUE(SameMatrix(recorder->GetProjectionMatrix(), projection));
    EXPECT_EQ(s_FrustumRefreshes, 2) << "the blit's own scope and this one";
    {
        DeviceViewProjectionState scope(*recorder);
        recorder->SetWorldMatrix(Translation(0, 1, 0));
        recorder->SetViewMatrix(Translation(0, 2, 0));
        recorder->SetProjectionMatrix(Translation(0, 3, 0));
    }
    EXPECT_TRUE(SameMatrix(recorder->GetViewMatrix(), view));
    EXPECT_TRUE(SameMatrix(recorder->GetProjectionMatrix(), projection));
    EXPECT_EQ(s_FrustumRefreshes, 3);
    Object::DestroyAndFree(material);
}

TEST_F(CubemapFiltering, ViewportOperationsUseWholePixels)
{
    SetViewportFromRect(Rectf(10.4f, 20.6f, 99.3f, 50.2f));
    const RectInt viewport = recorder->GetViewport();
    EXPECT_EQ(viewport, (RectInt{10, 21, 100, 50}));
    SetViewportFromRect(Rectf(-0.5f, 0.5f, 1.0f, 1.4f));
    EXPECT_EQ(recorder->GetViewport(), (RectInt{0, 1, 1, 1}));

    // The display's pixels: the whole screen with a pixel projection and no view.
    RenderTextureCameraHooks hooks;
    hooks.getScreenSize = [](int* width, int* height) {
        *width = 320;
        *height = 200;
    };
    SetRenderTextureCameraHooks(hooks);
    recorder->SetViewMatrix(Translation(1, 1, 1));
    SetupDisplayPixelViewport(0);
    EXPECT_EQ(recorder->GetViewport(), (RectInt{0, 0, 320, 200}));
    Matrix4x4f identity;
    identity.SetIdentity();
    EXPECT_TRUE(SameMatrix(recorder->GetViewMatrix(), identity));
    const Matrix4x4f& projection = recorder->GetProjectionMatrix();
    // Pixel (320, 200) lands on the top-right corner of clip space.
    EXPECT_NEAR(projection.Get(0, 0) * 320 + projection.Get(0, 3), 1.0f, 1e-5f);
    EXPECT_NEAR(projection.Get(1, 1) * 200 + projection.Get(1, 3), 1.0f, 1e-5f);
    EXPECT_NEAR(projection.Get(0, 3), -1.0f, 1e-5f);
    SetRenderTextureCameraHooks(RenderTextureCameraHooks());
}
