// The deferred light pass and the forward drawing of what the loop hands back, on the recording device:
// cookies, the stencil marking of light volumes, and fog around the forward objects.
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/RenderLoops/Lighting/LightColorSpace.h"
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"
#include "Runtime/RenderLoops/Loops/CameraLoopState.h"
#include "Runtime/RenderLoops/Loops/RenderPathDispatch.h"
#include "Runtime/RenderLoops/Tests/DeferredLoopTestScene.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Materials/SavedProperties.h"
#include "Runtime/Textures/Base/TexturePropertySheet.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
Texture2D* MakeTexture()
{
    return static_cast<Texture2D*>(Object::CreateObjectOfType(Texture2D::GetClassTypeRecord(), 0, kMemBaseObject));
}

// The material the loop keeps for the graphics settings' deferred shader.
Material* DeferredMaterialOf(Shader* shader)
{
    dynamic_array<Object*> materials(kMemTempAlloc);
    Object::FindObjectsOfType(Material::GetClassTypeRecord(), materials);
    for (Object* object : materials)
        if (static_cast<Material*>(object)->GetShader() == shader)
            return static_cast<Material*>(object);
    return nullptr;
}

// The texture the material hands its passes under the name.
TextureID BoundTexture(Material& material, const char* name)
{
    SharedMaterialData* data = material.AcquireSharedMaterialData();
    const int offset = data->m_Properties.FindTextureValueOffset(FastPropertyName::IDFromString(name));
    const TextureID id = offset >= 0 ? TextureID(data->m_Properties.GetTexEnvAt(offset)->textureID) : TextureID();
    data->Release();
    return id;
}

Texture2D*& SpotCookie()
{
    static Texture2D* cookie = nullptr;
    return cookie;
}
} // namespace

// A spot light without a cookie of its own is drawn with the render settings' spot cookie; one with a
// cookie uses its own.
TEST_F(DeferredLoopScene, ASpotWithoutACookieTakesTheRenderSettingsSpotCookie)
{
    // Materials bind texture objects as the player has them do.
    const MaterialTextureHooks savedHooks = GetMaterialTextureHooks();
    MaterialTextureHooks hooks = savedHooks;
    hooks.bindTexture = &BindTextureObject;
    SetMaterialTextureHooks(hooks);
    SpotCookie() = MakeTexture();
    Texture2D* own = MakeTexture();
    services.spotCookie = [] { return static_cast<Texture*>(SpotCookie()); };
    SetLightingServices(services);
    AddDeferredNode();
    SharedLightData& spot = *AddLight(CulledLight::kSpot).light;

    Render();
    Material* material = DeferredMaterialOf(deferredShader);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(BoundTexture(*material, "_LightTexture0"), SpotCookie()->GetTextureID());

    spot.m_Cookie = own;
    spot.m_HasCookie = 1;
    Render();
    EXPECT_EQ(BoundTexture(*material, "_LightTexture0"), own->GetTextureID());

    SetMaterialTextureHooks(savedHooks);
    Object::DestroyAndFree(own);
    Object::DestroyAndFree(SpotCookie());
    SpotCookie() = nullptr;
}

// A point light inside the view is first marked into stencil bit 4 and then lit where marked. Without a
// "Hidden/Internal-StencilWrite" shader the marking is drawn with the error shader, not left out (which
// would light every pixel of the light's rectangle).
TEST_F(DeferredLoopScene, AMissingStencilWriteShaderMarksWithTheErrorShader)
{
    Shader* error = MakeShader({shaderlabtest::MakeSubShader({shaderlabtest::MakePass()})});
    Shader::SetErrorShader(error);
    AddDeferredNode();
    AddLight(CulledLight::kPoint);
    Render();
    Shader::SetErrorShader(nullptr);

    const std::vector<DeferredRecordingDevice::StencilUse>& quads = Device()->quadStencils;
    ASSERT_EQ(quads.size(), 2u) << "the marking, then the light";
    const GfxStencilState& mark = quads[0].state;
    EXPECT_EQ(mark.writeMask, 0x10);
    EXPECT_EQ(mark.front.func, 8) << "Always: the light excludes no layer";
    EXPECT_EQ(mark.front.zFail, 5) << "Invert";
    EXPECT_EQ(quads[0].reference, 0xC0);
    const GfxStencilState& lit = quads[1].state;
    EXPECT_EQ(lit.readMask, 0x90);
    EXPECT_EQ(lit.writeMask, 0x10);
    EXPECT_EQ(lit.front.func, 3) << "Equal";
    EXPECT_EQ(quads[1].reference, 0x90);
}

// "_LightColor" is the light's colour as the forward passes take it: back in gamma in a gamma project,
// linear in a linear one. A red light of intensity 3 gives ToGamma(ToLinear(3)) = 3 in gamma.
TEST_F(DeferredLoopScene, TheLightColourIsInTheActiveColourSpace)
{
    static int s_Space = 0;
    SetActiveColorSpaceQuery([] { return s_Space; });
    AddDeferredNode();
    SharedLightData& light = *AddLight(CulledLight::kDirectional).light;
    light.m_Color = ColorRGBA(1, 0.5f, 0, 1);
    light.m_Intensity = 3;
    light.Precalc(false);
    const int32_t name = FastPropertyName::IDFromString("_LightColor");
    struct Case
    {
        int space;
        float red, green;
    };
    for (const Case& c : {Case{0, LinearToGammaSpace(GammaToLinearSpace(3.0f)),
                               LinearToGammaSpace(GammaToLinearSpace(1.5f))},
                          Case{1, GammaToLinearSpace(3.0f), GammaToLinearSpace(1.5f)}})
    {
        s_Space = c.space;
        Render();
        const ShaderPropertySheet& properties = GetDefaultPassContext()->properties;
        const int index = properties.FindPropertyIndex(name, ShaderPropertySheet::kVector);
        ASSERT_GE(index, 0);
        const Vector4f color = properties.GetVector(index);
        EXPECT_NEAR(color.x, c.red, 1e-4f) << c.space;
        EXPECT_NEAR(color.y, c.green, 1e-4f) << c.space;
        EXPECT_EQ(color.z, 0.0f) << c.space;
    }
    SetActiveColorSpaceQuery(nullptr);
}

// What the deferred loop hands back is drawn by the forward loop with fog switched off; the transparent
// objects after it see the fog again.
TEST_F(DeferredLoopScene, ObjectsHandedBackAreDrawnForwardWithoutFog)
{
    struct Seen
    {
        bool fogKeyword;
        BuiltinVector fogParams;
    };
    static std::vector<Seen> s_Seen;
    s_Seen.clear();
    services.setupForwardBaseLight = [](const ForwardObjectLights&, ShaderPassContext& context)
    {
        int index = -1;
        FindBuiltinVectorParam("plimo_FogParams", &index);
        s_Seen.push_back({context.keywords.IsEnabled(16), CurrentGfxDevice().GetBuiltinVector(index)});
    };
    SetLightingServices(services);
    ShaderLab::SubShader* forwardOnly = shaderlabtest::MakeSubShader({shaderlabtest::LightModePass("ForwardBase")});
    forwardOnly->GetPass(0)->ComputeLightModeAndFlags();
    SharedMaterialData* forward = MakeMaterial(MakeShader({forwardOnly}));
    AddDeferredNode();
    AddNode({forward}, 6.0f);
    AddNode({forward}, 4.0f, 3000);

    int fogParams = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("plimo_FogParams", &fogParams));
    const BuiltinVector fog{0.5f, 2.0f, 0.25f, 1.0f};
    CurrentGfxDevice().SetBuiltinVector(fogParams, fog);
    ShaderPassContext& passContext = *GetDefaultPassContext();
    passContext.keywords.Enable(16);

    CameraRenderLoop& loop = camera->GetRenderLoop();
    CreateCameraLoopState(*camera, *data, loop);
    GetCameraLoopState(loop)->worldToCamera.SetIdentity();
    RenderCameraLoops(loop, Camera::kRenderingPathDeferred, cullResults, nullptr, false);
    ReleaseCameraLoopState(loop);

    ASSERT_EQ(s_Seen.size(), 2u) << "the handed-back object, then the transparent one";
    EXPECT_FALSE(s_Seen[0].fogKeyword);
    EXPECT_EQ(s_Seen[0].fogParams.x, 0.0f);
    EXPECT_EQ(s_Seen[0].fogParams.w, 0.0f);
    EXPECT_TRUE(s_Seen[1].fogKeyword);
    EXPECT_EQ(s_Seen[1].fogParams.y, 2.0f);
    EXPECT_EQ(s_Seen[1].fogParams.w, 1.0f);
    EXPECT_EQ(Device()->drawnNodes, std::vector<int>{0}) << "only the deferred node is in the G-buffer";
    passContext.keywords.Disable(16);
}
