// The GI albedo and emission renders of the player on Mesa: the sample level's quad, given lightmap UVs,
// drawn through its material's META pass into a system's lightmap space, read back, dilated and halved.
#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerOnMesaDevice.h"
#include "Classes/Tests/PlayerSceneObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/GI/Debug/GIDebugVisualisation.h"
#include "Runtime/GI/Enlighten/GISystemTextures.h"
#include "Runtime/GI/Rendering/GIMetaPassRendering.h"
#include "Runtime/Images/ImageReference.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace
{
typedef std::array<uint8_t, 4> Texel;

enum class MetaPasses
{
    kDrawn,
    // No material, the default one included, has a META pass.
    kNone,
    // The planks' last META pass is a grab pass, which sets no programs: applying it fails.
    kFailing,
};

// The level's quad draws the square mesh, whose lightmap UVs cover the whole unit square; the planks'
// lightmap flags are the case's.
fs::path QuadBundle(const char* name, int lightmapFlags, MetaPasses metaPasses = MetaPasses::kDrawn)
{
    BundleFiles files = SampleFiles();
    std::string level = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
    ReplaceInSampleObject(level, 103, R"("pathID": 106)", R"("pathID": 105)");
    ReplaceInSampleObject(level, 105, R"("uv": [[0, 0], [1, 0], [1, 1], [0, 1]])",
                          R"("uv": [[0, 0], [1, 0], [1, 1], [0, 1]], "uv1": [[0, 0], [1, 0], [1, 1], [0, 1]])");
    // The quad wears the planks too, not its lacquered copy.
    ReplaceInSampleObject(level, 104, R"({"fileID": 1, "pathID": 5900})", R"({"fileID": 1, "pathID": 16})");
    files["level0"] = Serialize(level);
    std::string shared = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "sharedassets0.assets.json");
    shared = Replaced(shared, "\"m_Name\": \"Lit Crate Planks\",\n    \"m_Shader\": {\n     \"fileID\": 0,\n     \"pathID\": 15\n    },\n    \"m_ShaderKeywords\": \"_CRATE_WORN  _CRATE_DUSTY\",\n    \"m_LightmapFlags\": 4,",
                      "\"m_Name\": \"Lit Crate Planks\",\n    \"m_Shader\": {\n     \"fileID\": 0,\n     \"pathID\": 15\n    },\n    \"m_ShaderKeywords\": \"_CRATE_WORN  _CRATE_DUSTY\",\n    \"m_LightmapFlags\": " + std::to_string(lightmapFlags) + ",");
    if (metaPasses == MetaPasses::kFailing)
    {
        const size_t meta = shared.find(R"("LightMode": "Meta")");
        const size_t end = shared.find(R"("#endif"]})", meta);
        if (meta != std::string::npos && end != std::string::npos)
            shared.insert(end + std::string(R"("#endif"]})").size(),
                          R"(, {"m_Type": 2, "m_Tags": {"tags": {"LightMode": "Meta"}}})");
    }
    if (metaPasses == MetaPasses::kNone)
    {
        // The planks' pass is renamed and the shader name map loses the Standard shader: the default
        // material falls back to the error shader, which has no META pass either.
        shared = Replaced(shared, R"("LightMode": "Meta")", R"("LightMode": "Always")");
        const std::string managers = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "globalgamemanagers.json");
        files["globalgamemanagers"] =
            Serialize(Replaced(managers, R"({"first": {"fileID": 1, "pathID": 15100}, "second": "Standard"},)", ""));
    }
    files["sharedassets0.assets"] = Serialize(shared);
    return MakeBundle(name, files, false);
}

GIRendererInputs Records(const MeshRenderer* renderer, const Vector4f& scaleOffset)
{
    GIRendererInputs inputs(kMemTempAlloc);
    if (renderer != nullptr)
    {
        GIRendererInput input;
        input.instanceID = renderer->GetInstanceID();
        input.lightmapScaleOffset = scaleOffset;
        inputs.push_back(input);
    }
    return inputs;
}

Texel At(const std::vector<uint8_t>& bytes, int w, int x, int y)
{
    const uint8_t* t = bytes.data() + (size_t(y) * w + x) * 4;
    return {t[0], t[1], t[2], t[3]};
}

class PlayerGIRendering : public PlayerOnMesaDevice
{
protected:
    MeshRenderer* Start(const char* name, int lightmapFlags, MetaPasses metaPasses = MetaPasses::kDrawn)
    {
        const fs::path bundle = QuadBundle(name, lightmapFlags, metaPasses);
        StartPlayerWithGraphics(bundle.c_str());
        PlayerLoadFirstScene(false);
        return FindComponentOnNamedObject<MeshRenderer>("Quad");
    }
    // A 16 x 8 render (a system of 8 x 4) with one dilation pass and one halving.
    std::vector<uint8_t> Render(int kind, const GIRendererInputs& inputs, uint32_t flags, bool& ok)
    {
        std::vector<uint8_t> out(8 * 4 * 4, 0xEE);
        ok = kind == kGIMetaPassAlbedo ? RenderGIAlbedo(16, 8, inputs, out.data(), 1, 1, flags, true, nullptr)
                                       : RenderGIEmission(16, 8, inputs, out.data(), 1, 1, flags, true, nullptr);
        return out;
    }
    void CheckEmissionOfMaterialFlags(int flags, const Texel& expected);
};
} // namespace

// The quad fills the left half of the system's UV space: its texels are covered, the column the dilation
// reaches is half covered after the halving, the rest stays empty; every device state comes back.
TEST_F(PlayerGIRendering, TheAlbedoLiesWhereTheRendererLiesInTheSystemAndTheDeviceIsRestored)
{
    if (RunCaseInOwnProcess())
        return;
    MeshRenderer* quad = Start("GIRenderingAlbedo", 4);
    ASSERT_NE(quad, nullptr);
    GfxDevice& gfx = CurrentGfxDevice();
    Matrix4x4f world, view, projection;
    world.SetTranslate(Vector3f(1, 2, 3));
    view.SetScale(Vector3f(2, 2, 2));
    projection.SetOrtho(-3, 3, -2, 2, 0.5f, 9);
    gfx.SetProjectionMatrix(projection);
    // Setting the view resets the world matrix.
    gfx.SetViewMatrix(view);
    gfx.SetWorldMatrix(world);
    gfx.SetSRGBWrite(false);
    const bool insideFrame = gfx.IsInsideFrame();

    bool ok = false;
    const std::vector<uint8_t> out = Render(kGIMetaPassAlbedo, Records(quad, Vector4f(0.5f, 1, 0, 0)), kGIMetaAlbedo, ok);
    ASSERT_TRUE(ok);
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(255, At(out, 8, x, y)[3]) << x << ", " << y << " is covered";
        EXPECT_EQ(127, At(out, 8, 4, y)[3]) << "row " << y << ": one dilated and one empty column";
        for (int x = 5; x < 8; ++x)
            EXPECT_EQ((Texel{0, 0, 0, 0}), At(out, 8, x, y)) << x << ", " << y;
    }
    const Texel planks = At(out, 8, 1, 1);
    EXPECT_FALSE(planks[0] == planks[1] && planks[1] == planks[2]) << "the planks' texture colour";

    EXPECT_FALSE(gfx.GetSRGBWrite());
    EXPECT_EQ(insideFrame, gfx.IsInsideFrame());
    EXPECT_EQ(nullptr, RenderTexture::GetActive()) << "the back buffer again";
    EXPECT_TRUE(gfx.IsActiveRenderSurfaceBackBuffer());
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(world.m_Data[i], gfx.GetWorldMatrix().m_Data[i]);
        EXPECT_EQ(view.m_Data[i], gfx.GetViewMatrix().m_Data[i]);
        EXPECT_EQ(projection.m_Data[i], gfx.GetProjectionMatrix().m_Data[i]);
    }
    PlayerShutdown();
}

// An empty material slot draws with the default GI material (the Standard shader's META pass, white);
// a list without records still clears the target and leaves the control vectors zero.
TEST_F(PlayerGIRendering, AnEmptySlotDrawsWithTheDefaultMaterialAndNoRecordsGiveAnEmptyImage)
{
    if (RunCaseInOwnProcess())
        return;
    MeshRenderer* quad = Start("GIRenderingDefault", 4);
    ASSERT_NE(quad, nullptr);
    quad->SetMaterial(0, 0);
    ConsoleCapture console;
    bool ok = false;
    const std::vector<uint8_t> white = Render(kGIMetaPassAlbedo, Records(quad, Vector4f(1, 1, 0, 0)), kGIMetaAlbedo, ok);
    ASSERT_TRUE(ok);
    const Texel first = At(white, 8, 0, 0);
    EXPECT_EQ(255, first[3]);
    EXPECT_EQ(first[0], first[1]);
    EXPECT_EQ(first[1], first[2]);
    EXPECT_GE(first[0], 247) << "white, limited to the largest albedo";
    EXPECT_LT(first[0], 255);
    for (int i = 0; i < 8 * 4; ++i)
        EXPECT_EQ(first, At(white, 8, i % 8, i / 8)) << i;
    EXPECT_EQ(console.Get().find("does not have Meta pass"), std::string::npos) << console.Get();

    const std::vector<uint8_t> empty = Render(kGIMetaPassAlbedo, GIRendererInputs(kMemTempAlloc), kGIMetaAlbedo, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(std::vector<uint8_t>(8 * 4 * 4, 0), empty);
    const ShaderPropertySheet& globals = GetDefaultPassContext()->properties;
    for (const char* name : {"plimo_MetaVertexControl", "plimo_MetaFragmentControl"})
    {
        const int index = globals.FindPropertyIndex(FastPropertyName::IDFromString(name), ShaderPropertySheet::kVector);
        ASSERT_GE(index, 0) << name;
        const Vector4f value = globals.GetVector(index);
        EXPECT_EQ(0.0f, value.x + value.y + value.z + value.w) << name;
    }
    const int maxOutput =
        globals.FindPropertyIndex(FastPropertyName::IDFromString("plimo_MaxOutputValue"), ShaderPropertySheet::kFloat);
    ASSERT_GE(maxOutput, 0);
    EXPECT_FLOAT_EQ(0.97f, globals.GetFloat(maxOutput)) << "the global values stay set";
    PlayerShutdown();
}

// The emission pass draws a material only when its lightmap flags select the pass's kind: realtime
// emission (flags 1) with render flags 2, not when the baked bit is set too (flags 5). Black emission in
// RGBM keeps the smallest multiplier: a drawn texel is covered but emits nothing.
void PlayerGIRendering::CheckEmissionOfMaterialFlags(int flags, const Texel& expected)
{
    MeshRenderer* quad = Start(flags == 1 ? "GIRenderingEmission1" : "GIRenderingEmission5", flags);
    ASSERT_NE(quad, nullptr);
    bool ok = false;
    const std::vector<uint8_t> out =
        Render(kGIMetaPassEmission, Records(quad, Vector4f(1, 1, 0, 0)), kGIMetaRealtimeEmission, ok);
    ASSERT_TRUE(ok);
    for (int i = 0; i < 8 * 4; ++i)
        EXPECT_EQ(expected, At(out, 8, i % 8, i / 8)) << i;
    PlayerShutdown();
}

TEST_F(PlayerGIRendering, TheEmissionPassDrawsARealtimeEmissiveMaterial)
{
    if (!RunCaseInOwnProcess())
        CheckEmissionOfMaterialFlags(1, Texel{0, 0, 0, 1});
}

TEST_F(PlayerGIRendering, TheEmissionPassSkipsAMaterialWithTheBakedBit)
{
    if (!RunCaseInOwnProcess())
        CheckEmissionOfMaterialFlags(5, Texel{0, 0, 0, 0});
}

// Records of objects that are not loaded or are no mesh renderers are passed over without a word; a
// material without META pass, when the default material has none either, is named on the console.
TEST_F(PlayerGIRendering, RecordsThatCannotBeDrawnAreSkippedAndAMissingMetaPassIsNamed)
{
    if (RunCaseInOwnProcess())
        return;
    MeshRenderer* quad = Start("GIRenderingNoMeta", 4, MetaPasses::kNone);
    ASSERT_NE(quad, nullptr);
    GIRendererInputs inputs = Records(quad, Vector4f(1, 1, 0, 0));
    GIRendererInput other;
    other.instanceID = quad->GetGameObject().GetInstanceID();
    inputs.push_back(other);
    other.instanceID = 987654;
    inputs.push_back(other);
    ConsoleCapture console;
    LogCapture log;
    bool ok = false;
    const std::vector<uint8_t> out = Render(kGIMetaPassAlbedo, inputs, kGIMetaAlbedo, ok);
    EXPECT_TRUE(ok) << "the render goes on";
    EXPECT_EQ(std::vector<uint8_t>(8 * 4 * 4, 0), out);
    const std::string line = std::string("GI: material '") + Material::GetDefaultMaterial()->GetName() +
                             "' does not have Meta pass, and could not find default material. Object 'Quad' will "
                             "not be affecting GI.\n";
    // Once for the filled and once for the wireframe draw.
    EXPECT_EQ(2, CountOccurrences(console.Get(), line)) << console.Get();
    EXPECT_EQ(2, CountOccurrences(console.Get(), "does not have Meta pass")) << "nothing about the other records";
    EXPECT_TRUE(log.Entries().empty());
    PlayerShutdown();
}

// A META pass that cannot be applied (here: a grab pass) is reported as an error on the renderer,
// its material is not drawn, and the render still succeeds.
TEST_F(PlayerGIRendering, AMetaPassThatCannotBeAppliedIsAnErrorAndTheRenderGoesOn)
{
    if (RunCaseInOwnProcess())
        return;
    MeshRenderer* quad = Start("GIRenderingFailingMeta", 4, MetaPasses::kFailing);
    ASSERT_NE(quad, nullptr);
    ConsoleCapture console;
    LogCapture log;
    bool ok = false;
    const std::vector<uint8_t> out = Render(kGIMetaPassAlbedo, Records(quad, Vector4f(1, 1, 0, 0)), kGIMetaAlbedo, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(std::vector<uint8_t>(8 * 4 * 4, 0), out) << "nothing drawn, not even with the default material";
    const std::string error = std::string("GI: Setting up material '") + quad->GetMaterialPointer(0)->GetName() +
                              "' failed. Does your shader have compilation errors? Object 'Quad' will not be "
                              "affecting GI.";
    int errors = 0;
    for (const LogCapture::Entry& entry : log.Entries())
    {
        if (entry.message.find("GI: Setting up material") == std::string::npos)
            continue;
        ++errors;
        EXPECT_EQ(error, entry.message);
        EXPECT_EQ(kLogModeError, entry.mode & kLogModeError);
        EXPECT_EQ(quad->GetInstanceID(), entry.instanceID);
    }
    EXPECT_EQ(2, errors) << "once for the filled and once for the wireframe draw";
    EXPECT_EQ(std::string::npos, console.Get().find("does not have Meta pass")) << console.Get();
    PlayerShutdown();
}

// The debug view's texture on Mesa: at scale 0 the texture shows at its own size five pixels in, inside an
// orange one-pixel border, and no UV layout is drawn over it even for a mesh renderer; at scale 1 the
// border is white and the quad's layout tints the texture.
TEST_F(PlayerGIRendering, TheDebugTextureIsFramedAndOverlaidOnlyWhenScaled)
{
    if (RunCaseInOwnProcess())
        return;
    MeshRenderer* quad = Start("GIDebugTexture", 4);
    ASSERT_NE(quad, nullptr);
    Texture2D* texture = BuildSystemTexture(32, 16, kGITextureAlbedo);
    ASSERT_NE(texture, nullptr);
    ImageReference image;
    ASSERT_TRUE(texture->GetWriteImageReference(&image, 0, 0));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
        {
            uint8_t* t = image.GetRowPtr(y) + x * 4;
            t[0] = 20, t[1] = 200, t[2] = 40, t[3] = 255;
        }
    texture->Apply(false, false);
    auto pixel = [](const std::vector<uint8_t>& frame, int x, int y)
    {
        const uint8_t* p = frame.data() + (size_t(y) * kSize + x) * 4;
        return Texel{p[0], p[1], p[2], p[3]};
    };

    ClearTarget(0, 0, 0, 1);
    const RectInt viewport = CurrentGfxDevice().GetViewport();
    DrawGIDebugTexture(texture, kGIDebugRealtimeUVs, quad, kGITextureAlbedo, 0.0f, kSize, kSize);
    EXPECT_TRUE(viewport == CurrentGfxDevice().GetViewport()) << "the viewport comes back";
    std::vector<uint8_t> frame = ReadTarget();
    EXPECT_EQ((Texel{242, 184, 68, 255}), pixel(frame, 4, 4)) << "orange border";
    EXPECT_EQ((Texel{242, 184, 68, 255}), pixel(frame, 37, 21)) << "the border's far corner";
    EXPECT_EQ((Texel{20, 200, 40, 255}), pixel(frame, 5, 5));
    EXPECT_EQ((Texel{20, 200, 40, 255}), pixel(frame, 36, 20)) << "no overlay at scale 0";
    EXPECT_EQ((Texel{0, 0, 0, 255}), pixel(frame, 40, 10)) << "nothing outside";

    ClearTarget(0, 0, 0, 1);
    DrawGIDebugTexture(texture, kGIDebugRealtimeUVs, &quad->GetGameObject(), kGITextureAlbedo, 1.0f, kSize, kSize);
    frame = ReadTarget();
    EXPECT_EQ((Texel{255, 255, 255, 255}), pixel(frame, 4, 4)) << "white border";
    EXPECT_EQ((Texel{20, 200, 40, 255}), pixel(frame, 30, 12)) << "a game object gets no overlay";

    ClearTarget(0, 0, 0, 1);
    DrawGIDebugTexture(texture, kGIDebugRealtimeUVs, quad, kGITextureAlbedo, 1.0f, kSize, kSize);
    frame = ReadTarget();
    // The quad's lightmap UVs cover the whole texture: the light blue overlay is blended over it.
    EXPECT_NE((Texel{20, 200, 40, 255}), pixel(frame, 30, 12)) << "the mesh renderer's layout";
    Object::DestroyAndFree(texture);
    PlayerShutdown();
}
