// The image-filter chain's temporaries, formats and order, and blits with a material's passes.
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/RenderLoops/Camera/GraphicsBlit.h"
#include "Runtime/RenderLoops/Camera/ImageFilters.h"
#include "Runtime/RenderLoops/Tests/CameraRenderingTestScene.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SavedProperties.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Tests/ShaderLabTestBuilders.h"
#include "Runtime/Textures/Base/TexturePropertySheet.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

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
        // A blit material cached by an earlier case holds that case's shader.
        ForgetGraphicsBlitMaterials();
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
    // The texture coordinates of the last quad drawn: (u, v) of its first and its third corner.
    std::vector<float> LastQuadCorners()
    {
        const std::vector<RecordingDynamicVBO::Draw> draws = device->Vbo().Draws();
        if (draws.empty())
            return {};
        // Five floats a vertex: position, then texture coordinate.
        const std::vector<float> v = device->Vbo().Vertices<float>(draws.back().chunkId);
        if (v.size() < 20)
            return {};
        return {v[3], v[4], v[13], v[14]};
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
    BindRecordingDevice()
    {
        backBufferColor.colorSurface = backBufferColor.backBuffer = 1;
        backBufferColor.samples = backBufferDepth.samples = 1;
        backBufferDepth.backBuffer = 1;
        m_BackBufferColor = &backBufferColor;
        m_BackBufferDepth = &backBufferDepth;
    }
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
    void SetRenderSurfaceOption(RenderSurfaceHandle surface, int option) override
    {
        options.push_back({surface.object, option});
    }

    std::vector<GfxRenderTargetSetup> binds;
    std::vector<std::pair<RenderSurfaceBase*, int>> options;
    RenderSurfaceBase backBufferColor = {};
    RenderSurfaceBase backBufferDepth = {};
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

// A device without render textures runs no filter and takes no temporary.
TEST_F(ImageFilterChain, WithoutRenderTexturesNoFilterRuns)
{
    RenderTexture* source = MakeTexture(kRTFormatARGB32);
    RenderTexture* destination = MakeTexture(kRTFormatARGB32);
    CameraImageFilterList filters(kMemTempAlloc);
    filters.push_back(Filter(source));
    filters.push_back(Filter(source));
    GraphicsCaps& caps = GetGraphicsCaps();
    for (bool supported : {true, false})
    {
        SCOPED_TRACE(supported);
        s_FilterCalls.clear();
        caps.hasRenderTextures = supported;
        const int taken = GetTemporaryRenderTexturePool()->GetTakenCount();
        RenderImageFilters(source, destination, filters);
        EXPECT_EQ(s_FilterCalls.size(), supported ? 2u : 0u);
        EXPECT_EQ(GetTemporaryRenderTexturePool()->GetTakenCount(), taken);
    }
    caps.hasRenderTextures = true;
}

// The blit's scale and offset reach the shader as the "_ST" of the source, of every texture of the
// material that has one and of the camera depth textures, for this draw only: the material keeps its
// own texture and tiling, and the quad's texture coordinates stay 0..1.
TEST_F(ImageFilterChain, ABlitsScaleAndOffsetReplaceTheTilingForItsDrawOnly)
{
    const int32_t mainTex = FastPropertyName::IDFromString("_MainTex");
    const int32_t detailTex = FastPropertyName::IDFromString("_DetailTex");
    // Materials bind texture objects as the player has them do.
    const MaterialTextureHooks savedHooks = GetMaterialTextureHooks();
    MaterialTextureHooks hooks = savedHooks;
    hooks.bindTexture = &BindTextureObject;
    SetMaterialTextureHooks(hooks);
    Material* material = MakeTwoPassMaterial();
    RenderTexture* ownTexture = MakeTexture(kRTFormatARGB32);
    material->SetTexture(mainTex, ownTexture);
    material->SetTextureScaleAndOffset(mainTex, Vector2f(4, 4), Vector2f(0, 0));
    material->SetTextureScaleAndOffset(detailTex, Vector2f(5, 5), Vector2f(0.1f, 0.1f));
    RenderTexture* source = MakeTexture(kRTFormatARGB32);
    RenderTexture* destination = MakeTexture(kRTFormatARGB32);
    const Vector4f expected(2, 3, 0.25f, 0.5f);
    for (bool bindSource : {true, false})
    {
        SCOPED_TRACE(bindSource);
        const size_t before = device->copiedSheets.size();
        BlitWithMaterial(*GetDefaultPassContext(), source, destination, 0, *material, -1,
                         kBlitForceBindDestination | (bindSource ? kBlitSetSourceAsMainTex : 0), Vector2f(2, 3),
                         Vector2f(0.25f, 0.5f));
        ASSERT_GE(device->copiedSheets.size(), before + 2) << "one sheet on top of each pass";
        const ShaderPropertySheet& sheet = device->copiedSheets.back();
        for (const char* name : {"_MainTex_ST", "_DetailTex_ST", "_CameraDepthTexture_ST",
                                 "_CameraDepthNormalsTexture_ST", "_LastCameraDepthTexture_ST",
                                 "_LastCameraDepthNormalsTexture_ST"})
        {
            const int offset = sheet.FindVectorValueOffset(FastPropertyName::IDFromString(name));
            ASSERT_GE(offset, 0) << name;
            const float* value = sheet.GetValueAt<float>(offset);
            EXPECT_EQ(Vector4f(value[0], value[1], value[2], value[3]), expected) << name;
        }
        const int slot = sheet.FindTextureValueOffset(mainTex);
        EXPECT_EQ(slot >= 0, bindSource);
        if (slot >= 0)
            EXPECT_EQ(sheet.GetValueAt<ShaderPropertySheet::TexEnv>(slot)->textureID,
                      int32_t(source->GetTextureID()));
        EXPECT_EQ(LastQuadCorners(), (std::vector<float>{0, 0, 1, 1}));
        const ShaderPropertySheet& materialSheet = material->GetSharedMaterialData().m_Properties;
        const int ownSlot = materialSheet.FindTextureValueOffset(mainTex);
        ASSERT_GE(ownSlot, 0);
        EXPECT_EQ(materialSheet.GetValueAt<ShaderPropertySheet::TexEnv>(ownSlot)->textureID,
                  int32_t(ownTexture->GetTextureID()));
        EXPECT_EQ(material->GetTextureScaleAndOffset(mainTex), Vector4f(4, 4, 0, 0));
        EXPECT_EQ(material->GetTextureScaleAndOffset(detailTex), Vector4f(5, 5, 0.1f, 0.1f));
    }
    SetMaterialTextureHooks(savedHooks);
}

// A padded source keeps its data in the lower corner of its storage: the quad reads only that part.
TEST_F(ImageFilterChain, ABlitOfAPaddedSourceReadsOnlyItsData)
{
    Material* material = MakeTwoPassMaterial();
    RenderTexture* destination = MakeTexture(kRTFormatARGB32);
    Texture2D* source = Texture2D::CreateFromCode();
    ASSERT_TRUE(source->InitTexture(48, 24, kTexFormatRGBA32, 0));
    ASSERT_EQ(source->GetGPUWidth(), 64) << "no device support for other sizes pads to powers of two";
    ASSERT_EQ(source->GetGPUHeight(), 32);
    struct Case
    {
        int usageMode;
        std::vector<float> corners;
    };
    for (const Case& c : {Case{0, {0, 0, 1, 1}}, Case{6, {0, 0, 0.75f, 0.75f}}})
    {
        SCOPED_TRACE(c.usageMode);
        source->SetUsageMode(c.usageMode);
        BlitWithMaterial(*GetDefaultPassContext(), source, destination, 0, *material, 0,
                         kBlitForceBindDestination | kBlitSetSourceAsMainTex, Vector2f(1, 1), Vector2f(0, 0));
        EXPECT_EQ(LastQuadCorners(), c.corners);
    }
    Object::DestroyAndFree(source);
}

// Whatever the chain writes last into an anti-aliased target marks that target's surfaces to be resolved
// (value 4): a copy without filters, the copy that frees a filter from reading its own target, and the
// last filter. Single-sampled targets and the temporaries between filters are not marked.
TEST_F(BlitTargets, AnAntiAliasedDestinationIsMarkedForResolvingWhenWritten)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCaps savedCaps = caps;
    caps.hasMultisampledRenderTextures = true;
    for (uint64_t& mask : caps.renderTextureSampleMask[0])
        mask = 0x12;
    for (uint64_t& mask : caps.depthSampleMask)
        mask = 0x12;
    RenderTexture* source = MakeBoundTexture(1);
    RenderTexture* plain = MakeBoundTexture(1);
    RenderTexture* antiAliased = MakeBoundTexture(4);
    ASSERT_EQ(antiAliased->GetColorSurface()->samples, 4);
    RenderSurfaceBase* backBuffer = device->GetBackBufferColorSurface().object;
    ASSERT_NE(backBuffer, nullptr);
    struct Case
    {
        const char* name;
        size_t filters;
        RenderTexture* source;
        RenderTexture* destination;
        int backBufferSamples;
        int marks;
    };
    const Case cases[] = {
        {"copy without filters", 0, source, antiAliased, 1, 1},
        {"two filters", 2, source, antiAliased, 1, 1},
        {"one filter on its own target", 1, antiAliased, antiAliased, 1, 2},
        {"single-sampled target", 2, source, plain, 4, 0},
        {"anti-aliased back buffer", 1, source, nullptr, 4, 1},
        {"single-sampled back buffer", 1, source, nullptr, 1, 0},
    };
    const int backBufferSamples = backBuffer->samples;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        backBuffer->samples = c.backBufferSamples;
        CameraImageFilterList filters(kMemTempAlloc);
        for (size_t i = 0; i < c.filters; ++i)
            filters.push_back(Filter(source));
        Binds().options.clear();
        RenderImageFilters(c.source, c.destination, filters);
        RenderSurfaceBase* color = c.destination != nullptr ? c.destination->GetColorSurface() : backBuffer;
        RenderSurfaceBase* depth = c.destination != nullptr ? c.destination->GetDepthSurface()
                                                            : device->GetBackBufferDepthSurface().object;
        std::vector<std::pair<RenderSurfaceBase*, int>> expected;
        for (int i = 0; i < c.marks; ++i)
        {
            expected.push_back({color, 4});
            if (depth != nullptr)
                expected.push_back({depth, 4});
        }
        EXPECT_EQ(Binds().options, expected);
    }
    backBuffer->samples = backBufferSamples;
    caps = savedCaps;
}

// Without its shader the copy-depth material is reported and looked for again on the next call.
TEST_F(ImageFilterChain, TheCopyDepthMaterialNeedsItsShader)
{
    EXPECT_EQ(GetBlitCopyDepthMaterial(), nullptr);
    EXPECT_EQ(GetBlitCopyDepthMaterial(), nullptr);
    EXPECT_EQ(log.Count("Unable to use Blit. Shader is not yet initialized!"), 2);
}
