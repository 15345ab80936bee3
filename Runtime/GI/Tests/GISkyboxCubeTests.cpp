// The GI sky cube drawn from a skybox material on Mesa's OpenGL ES device: six faces read back into
// linear texels, the multiplier applied to the gamma-encoded values, and the device as it was before.
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/GI/Inputs/GISkyboxCube.h"
#include "Runtime/GI/Tests/GIRuntimeFixture.h"
#include "Runtime/RenderLoops/Lighting/LightColorSpace.h"
#include "Runtime/RenderLoops/Skybox/Skybox.h"
#include "Runtime/RenderLoops/Tests/SampleBundleOnMesa.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kResolution = 8;
// Six faces of 8 x 8 texels with four floats each: 1536 floats.
constexpr size_t kCubeFloats = 6 * kResolution * kResolution * 4;

// Adds to the sample bundle's device the pass context and render texture pool that drawing the sky
// needs. It makes each one only if there is none yet, and the flags let TearDown destroy just what
// SetUp made.
class GISkyboxCubeOnMesa : public SampleBundleOnMesa
{
protected:
    static void SetUpTestSuite() { RegisterGITestClasses(); }
    void SetUp() override
    {
        SampleBundleOnMesa::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here. TearDown still runs afterwards and finds both flags false and m_Made empty.
        if (HasFatalFailure())
            return;
        m_OwnsPassContext = GetDefaultPassContext() == nullptr;
        if (m_OwnsPassContext)
            ShaderPassContext::Create();
        m_OwnsPool = GetTemporaryRenderTexturePool() == nullptr;
        if (m_OwnsPool)
            CreateTemporaryRenderTexturePool();
    }
    void TearDown() override
    {
        ReleaseSkyboxBuffers();
        if (m_OwnsPool)
            DestroyTemporaryRenderTexturePool();
        // Destroys in the order of insertion, so a material must be pushed before the shader it
        // uses.
        for (Object* object : m_Made)
            Object::DestroyAndFree(object);
        if (m_OwnsPassContext)
            ShaderPassContext::Destroy();
        SampleBundleOnMesa::TearDown();
    }

    // The sample's one-pass unlit shader with the crate planks: drawn as the sky's sphere.
    Material* PlanksSky()
    {
        Shader* sample = Load<Shader>(5);
        sample->ThreadedPostLoad();
        sample->PostLoad();
        Texture2D* planks = Load<Texture2D>(4);
        planks->PostLoad(kPostLoadFromFile);
        Material* material = Material::CreateMaterial(sample, 0);
        material->SetTexture(FastPropertyName::IDFromString("_MainTex"), planks);
        material->PostLoad(kPostLoadFromFile);
        // Only the material is made here; the shader and texture come from Load and are not put on
        // the list.
        m_Made.push_back(material);
        return material;
    }

    bool m_OwnsPassContext = false;
    bool m_OwnsPool = false;
    std::vector<Object*> m_Made;
};

TEST_F(GISkyboxCubeOnMesa, EveryFaceOfTheSkyReachesTheCubeScaledInGammaAndTheDeviceIsLeftAsItWas)
{
    Material* sky = PlanksSky();
    int lightPosition = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("_WorldSpaceLightPos0", &lightPosition));
    // Four different values, set like the matrices below so that a state left changed by the
    // render can be told from the one before.
    device->SetBuiltinVector(lightPosition, BuiltinVector{1, 2, 3, 4});
    Matrix4x4f view;
    view.SetTranslate(Vector3f(1, 2, 3));
    device->SetViewMatrix(view);
    Matrix4x4f projection;
    projection.SetOrtho(-1, 1, -1, 1, 0.5f, 5);
    device->SetProjectionMatrix(projection);
    RenderTexture* activeBefore = RenderTexture::GetActive();
    const bool insideBefore = device->IsInsideFrame();

    // No valid texel is negative, so a float the render never wrote keeps -1 and fails the checks
    // below.
    std::vector<float> full(kCubeFloats, -1.0f);
    std::vector<float> half(kCubeFloats, -1.0f);
    ASSERT_TRUE(RenderSkyboxIntoCube(*sky, 1.0f, Vector3f(0, 0, -1), kResolution, full.data()));
    ASSERT_TRUE(RenderSkyboxIntoCube(*sky, 0.5f, Vector3f(0, 0, -1), kResolution, half.data()));

    for (int face = 0; face < 6; ++face)
    {
        float sum = 0.0f;
        for (size_t t = 0; t < kResolution * kResolution; ++t)
        {
            // Faces lie one after another: texel 5 of face 2 starts at float (2 * 64 + 5) * 4 =
            // 532.
            const float* texel = &full[(face * kResolution * kResolution + t) * 4];
            const float* halved = &half[(face * kResolution * kResolution + t) * 4];
            sum += texel[0] + texel[1] + texel[2];
            ASSERT_EQ(1.0f, texel[3]);
            // The multiplier acts on the encoded value: a linear 1.0 encodes to 1.0, halves to 0.5
            // and decodes to about 0.214. Halving the linear value instead would encode to about
            // 0.735 and miss the tolerance.
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(0.5f * LinearToGammaSpace(texel[c]), LinearToGammaSpace(halved[c]), 2e-3f)
                    << "face " << face << " texel " << t << " channel " << c;
        }
        // An all-black face would pass the ratio check, as half of zero is zero. The sum must
        // therefore exceed 6.4 over the face's 192 colour values, a mean of about 0.033.
        EXPECT_GT(sum, 0.1f * kResolution * kResolution) << "face " << face << " shows the planks";
    }

    EXPECT_EQ(activeBefore, RenderTexture::GetActive());
    EXPECT_EQ(insideBefore, device->IsInsideFrame());
    const BuiltinVector& position = device->GetBuiltinVector(lightPosition);
    EXPECT_EQ(1.0f, position.x);
    EXPECT_EQ(4.0f, position.w);
    // Compares the bytes, so the matrices must come back exactly and not just nearly.
    EXPECT_EQ(0, std::memcmp(&view, &device->GetViewMatrix(), sizeof(view)));
    EXPECT_EQ(0, std::memcmp(&projection, &device->GetProjectionMatrix(), sizeof(projection)));
}

TEST_F(GISkyboxCubeOnMesa, ASkyWhoseShaderDrawsNothingLeavesBlackFaces)
{
    Shader* empty = Shader::CreateFromCode("Test/Nothing");
    Material* material = Material::CreateMaterial(empty, 0);
    // The material goes on the list ahead of its shader, because TearDown destroys from the front.
    m_Made.push_back(material);
    m_Made.push_back(empty);
    std::vector<float> cube(kCubeFloats, -1.0f);
    // Drawing nothing still counts as success, and the -1 fill shows that the black is really
    // written: colour 0 and alpha 1, not memory left untouched.
    ASSERT_TRUE(RenderSkyboxIntoCube(*material, 1.0f, Vector3f(0, 0, -1), kResolution, cube.data()));
    for (size_t t = 0; t < 6 * kResolution * kResolution; ++t)
    {
        ASSERT_EQ(0.0f, cube[t * 4 + 0]) << t;
        ASSERT_EQ(0.0f, cube[t * 4 + 2]) << t;
        ASSERT_EQ(1.0f, cube[t * 4 + 3]) << t;
    }
}
} // namespace
