// The image-filter chain's temporaries, formats and order, and blits with a material's passes.
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/RenderLoops/Camera/GraphicsBlit.h"
#include "Runtime/RenderLoops/Camera/ImageFilters.h"
#include "Runtime/RenderLoops/Tests/CameraRenderingTestScene.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderLabTestBuilders.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
// What each filter was handed, in order.
struct FilterCall
{
    Object* behaviour;
    Texture* source;
    Texture* destination;
    int destinationFormat;
};
std::vector<FilterCall> s_FilterCalls;

void RecordFilter(Object* behaviour, Texture* source, Texture* destination)
{
    const RenderTexture* target = static_cast<RenderTexture*>(destination);
    s_FilterCalls.push_back({behaviour, source, destination, target != nullptr ? target->GetDesc().colorFormat : -1});
}

class ImageFilterChain : public CameraRenderingScene
{
protected:
    void SetUp() override
    {
        CameraRenderingScene::SetUp();
        s_FilterCalls.clear();
    }
    void TearDown() override
    {
        for (RenderTexture* texture : m_Textures)
            Object::DestroyAndFree(texture);
        for (Material* material : m_Materials)
            Object::DestroyAndFree(material);
        for (size_t i = 0; i < m_Shaders.size(); ++i)
        {
            m_Shaders[i]->SetShaderLabShader(nullptr);
            PLIMO_DELETE(m_Runtimes[i], kMemShader);
            Object::DestroyAndFree(m_Shaders[i]);
        }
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
    Material* MakeTwoPassMaterial()
    {
        ShaderLab::RuntimeShader* runtime = PLIMO_NEW(ShaderLab::RuntimeShader, kMemShader)();
        runtime->AddSubShader(shaderlabtest::MakeSubShader({shaderlabtest::MakePass(), shaderlabtest::MakePass()}));
        Shader* shader = Shader::CreateFromCode("Test/Blit");
        shader->SetShaderLabShader(runtime);
        runtime->PostLoad(shader);
        m_Shaders.push_back(shader);
        m_Runtimes.push_back(runtime);
        Material* material = Material::CreateMaterial(shader, 0);
        material->SetName("Two Step");
        m_Materials.push_back(material);
        return material;
    }
    static CameraImageFilter Filter(Object* behaviour, bool toLDR = false)
    {
        return CameraImageFilter{behaviour, &RecordFilter, toLDR, false};
    }

    LogCapture log;

private:
    std::vector<RenderTexture*> m_Textures;
    std::vector<Material*> m_Materials;
    std::vector<Shader*> m_Shaders;
    std::vector<ShaderLab::RuntimeShader*> m_Runtimes;
};
} // namespace

// One filter reading and writing the same texture draws from a temporary copy of it, which goes back to
// the pool afterwards.
TEST_F(ImageFilterChain, AFilterWritingItsOwnSourceReadsATemporaryCopy)
{
    RenderTexture* target = MakeTexture(kRTFormatARGB32);
    CameraImageFilterList filters(kMemTempAlloc);
    filters.push_back(Filter(target));
    const int taken = GetTemporaryRenderTexturePool()->GetTakenCount();
    RenderImageFilters(target, target, filters);
    ASSERT_EQ(s_FilterCalls.size(), 1u);
    EXPECT_NE(s_FilterCalls[0].source, target);
    EXPECT_NE(s_FilterCalls[0].source, nullptr);
    EXPECT_EQ(s_FilterCalls[0].destination, target);
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetTakenCount(), taken) << "the copy went back";
}

// A filter whose temporary the pool cannot make writes to the back buffer (null), and the next filter reads
// from there; nothing is left taken from the pool.
TEST_F(ImageFilterChain, AFilterWithoutATemporaryWritesToTheBackBuffer)
{
    RenderTexture* destination = MakeTexture(kRTFormatARGB32);
    CameraImageFilterList filters(kMemTempAlloc);
    filters.push_back(Filter(destination));
    filters.push_back(Filter(destination));
    const int taken = GetTemporaryRenderTexturePool()->GetTakenCount();
    // From the back buffer the temporary is screen-sized, and no camera gives the screen's size here.
    RenderImageFilters(nullptr, destination, filters);
    ASSERT_EQ(s_FilterCalls.size(), 2u);
    EXPECT_EQ(s_FilterCalls[0].source, nullptr);
    EXPECT_EQ(s_FilterCalls[0].destination, nullptr);
    EXPECT_EQ(s_FilterCalls[1].source, nullptr);
    EXPECT_EQ(s_FilterCalls[1].destination, destination);
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetTakenCount(), taken);
}

// In a floating-point chain the filters write floating-point temporaries until one turns the picture to
// low range: from then on every temporary is low range.
TEST_F(ImageFilterChain, AFilterThatTurnsToLowRangeKeepsLaterTemporariesLowRange)
{
    static const auto tierHDR = [] { return true; };
    LightingServices services;
    services.activeTierUseHDR = tierHDR;
    SetLightingServices(services);
    GraphicsCaps& caps = GetGraphicsCaps();
    const uint64_t halfMask = caps.renderTextureSampleMask[0][kRTFormatARGBHalf];
    caps.renderTextureSampleMask[0][kRTFormatARGBHalf] = 0x2;
    RenderTexture* source = MakeTexture(kRTFormatARGBHalf);
    RenderTexture* destination = MakeTexture(kRTFormatARGB32);
    for (bool firstToLDR : {false, true})
    {
        SCOPED_TRACE(firstToLDR);
        s_FilterCalls.clear();
        CameraImageFilterList filters(kMemTempAlloc);
        filters.push_back(Filter(source, firstToLDR));
        filters.push_back(Filter(source));
        filters.push_back(Filter(source));
        RenderImageFilters(source, destination, filters);
        ASSERT_EQ(s_FilterCalls.size(), 3u);
        EXPECT_EQ(s_FilterCalls[0].source, source);
        EXPECT_EQ(s_FilterCalls[1].source, s_FilterCalls[0].destination);
        EXPECT_EQ(s_FilterCalls[2].destination, destination);
        for (int i : {0, 1})
            EXPECT_EQ(s_FilterCalls[i].destinationFormat == kRTFormatARGBHalf, !firstToLDR) << i;
    }
    caps.renderTextureSampleMask[0][kRTFormatARGBHalf] = halfMask;
}

// Filters run in the order of their behaviours on the game object, those of one behaviour in the order
// they were added.
TEST_F(ImageFilterChain, FiltersRunInComponentOrder)
{
    Camera* camera = AddCamera("A");
    Object* transform = &camera->GetGameObject().GetComponentAtIndex(0);
    ASSERT_EQ(FindComponentIndex(camera), 1);
    ASSERT_EQ(FindComponentIndex(transform), 0);
    camera->AddImageFilter(CameraImageFilter{camera, &RecordFilter, false, false});
    camera->AddImageFilter(CameraImageFilter{camera, [](Object* b, Texture* s, Texture* d) { RecordFilter(b, s, d); },
                                             false, false});
    camera->AddImageFilter(CameraImageFilter{transform, &RecordFilter, false, false});
    RenderTexture* target = MakeTexture(kRTFormatARGB32);
    RenderImageFilters(target, MakeTexture(kRTFormatARGB32), camera->GetFinalImageFilters());
    ASSERT_EQ(s_FilterCalls.size(), 3u);
    EXPECT_EQ(s_FilterCalls[0].behaviour, transform);
    EXPECT_EQ(s_FilterCalls[1].behaviour, camera);
    EXPECT_EQ(s_FilterCalls[2].behaviour, camera);
}

// Pass -1 draws every pass; a pass the shader lacks is reported with the material's pass count and draws
// nothing. The caller's matrices and wireframe mode stay as they were.
TEST_F(ImageFilterChain, BlitsDrawTheirPassesAndRefuseAMissingOne)
{
    Material* material = MakeTwoPassMaterial();
    RenderTexture* destination = MakeTexture(kRTFormatARGB32);
    Matrix4x4f projection;
    projection.SetOrtho(-3, 3, -2, 2, 1, 9);
    device->SetProjectionMatrix(projection);
    device->SetWireframe(true);
    struct Case
    {
        int pass;
        size_t draws;
    };
    for (const Case& c : {Case{-1, 2}, Case{1, 1}, Case{2, 0}})
    {
        const size_t before = device->Vbo().Draws().size();
        BlitWithMaterial(*GetDefaultPassContext(), nullptr, destination, 0, *material, c.pass,
                         kBlitForceBindDestination, Vector2f(1, 1), Vector2f(0, 0));
        EXPECT_EQ(device->Vbo().Draws().size() - before, c.draws) << c.pass;
        EXPECT_EQ(device->GetProjectionMatrix().Get(0, 0), projection.Get(0, 0)) << c.pass;
        EXPECT_TRUE(device->GetWireframe()) << c.pass;
    }
    EXPECT_TRUE(log.Contains("Invalid pass number (2) for Graphics.Blit (Material \"Two Step\" with 2 passes)",
                             kLogModeError));
}

namespace
{
// Keeps every target bind and answers with the last one, so that what a blit binds can be read back.
class BindRecordingDevice : public ClearRecordingDevice
{
public:
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase*, GraphicsFormat) override { return true; }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, DepthBufferFormat) override { return true; }
    void ApplyRenderTargets(const GfxRenderTargetSetup& setup) override { binds.push_back(setup); }
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override
    {
        return !binds.empty() && index < binds.back().colorCount ? binds.back().color[index] : RenderSurfaceHandle();
    }
    RenderSurfaceHandle GetActiveRenderDepthSurface() override
    {
        return binds.empty() ? RenderSurfaceHandle() : binds.back().depth;
    }
    int GetActiveRenderTargetCount() override { return binds.empty() ? 0 : binds.back().colorCount; }

    std::vector<GfxRenderTargetSetup> binds;
};

class BlitTargets : public ImageFilterChain
{
protected:
    void SetUp() override
    {
        ImageFilterChain::SetUp();
        ReplaceDevice<BindRecordingDevice>();
        GraphicsCaps& caps = GetGraphicsCaps();
        for (uint8_t& supported : caps.supportsRenderTextureFormat)
            supported = 1;
        caps.maxRenderTargetSize = 4096;
        // The bound texture is found from its surface through the class's map.
        RenderTexture::InitializeClass();
    }
    void TearDown() override
    {
        for (RenderTexture* texture : m_Bound)
            Object::DestroyAndFree(texture);
        RenderTexture::CleanupClass();
        ImageFilterChain::TearDown();
    }
    RenderTexture* MakeBoundTexture(int antiAliasing)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(
            Object::CreateObjectOfType(RenderTexture::GetClassTypeRecord(), 0, kMemBaseObject));
        texture->SetWidth(64);
        texture->SetHeight(32);
        texture->SetAntiAliasing(antiAliasing);
        m_Bound.push_back(texture);
        EXPECT_TRUE(texture->EnsureCreated());
        return texture;
    }
    BindRecordingDevice& Binds() { return static_cast<BindRecordingDevice&>(*device); }

private:
    std::vector<RenderTexture*> m_Bound;
};
} // namespace

// A blit that is not asked to bind its destination draws into what is bound, unless that is an
// anti-aliased texture: then the destination (here the back buffer) is bound, with the load/store value 2.
TEST_F(BlitTargets, AnAntiAliasedTargetMakesTheBlitBindTheBackBuffer)
{
    Material* material = MakeTwoPassMaterial();
    for (int antiAliasing : {1, 4})
    {
        SCOPED_TRACE(antiAliasing);
        RenderTexture* active = MakeBoundTexture(antiAliasing);
        RenderTexture::SetActive(active, 0, -1, 0, 0);
        ASSERT_EQ(RenderTexture::GetActive(), active);
        const size_t before = Binds().binds.size();
        BlitWithMaterial(*GetDefaultPassContext(), nullptr, nullptr, 0, *material, 0, 0, Vector2f(1, 1),
                         Vector2f(0, 0));
        if (antiAliasing == 1)
        {
            EXPECT_EQ(Binds().binds.size(), before) << "the bound texture stays";
            continue;
        }
        ASSERT_EQ(Binds().binds.size(), before + 1);
        const GfxRenderTargetSetup& bind = Binds().binds.back();
        EXPECT_EQ(bind.color[0].object, device->GetBackBufferColorSurface().object);
        EXPECT_NE(bind.flags & 0x8u, 0u) << "load/store value 2";
    }
}

// Without its shader the copy-depth material is reported and looked for again on the next call.
TEST_F(ImageFilterChain, TheCopyDepthMaterialNeedsItsShader)
{
    EXPECT_EQ(GetBlitCopyDepthMaterial(), nullptr);
    EXPECT_EQ(GetBlitCopyDepthMaterial(), nullptr);
    EXPECT_EQ(log.Count("Unable to use Blit. Shader is not yet initialized!"), 2);
}
