// Frames the forward loop draws on Mesa's OpenGL ES device from mesh renderers of the sample's quad:
// an opaque quad, a half-transparent quad blended over it, two half-transparent quads back to front.
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Cameras/Renderers/RendererUpdateManager.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Culling/SharedRenderData.h"
#include "Runtime/RenderLoops/Loops/CameraLoopState.h"
#include "Runtime/RenderLoops/Loops/ForwardShaderRenderLoop.h"
#include "Runtime/RenderLoops/Loops/RenderObjectLists.h"
#include "Runtime/RenderLoops/RenderNodes/MeshRenderNodes.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeBuilding.h"
#include "Runtime/RenderLoops/Tests/SampleQuadsOnMesa.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The sample quads with a copy of the shader that blends by alpha without writing depth, drawn by the
// forward loop under an orthographic view.
class ForwardFramesOnMesa : public SampleQuadsOnMesa
{
protected:
    void SetUp() override
    {
        SampleQuadsOnMesa::SetUp();
        if (HasFatalFailure())
            return;
        blendingShader = LoadShader();
        ShaderLab::PassState& state =
            blendingShader->GetShaderLabShader()->GetSubShader(0).GetPass(0)->GetState();
        state.renderTargets[0].srcBlend = ShaderLab::StateValue::Constant(float(kBlendSrcAlpha));
        state.renderTargets[0].destBlend = ShaderLab::StateValue::Constant(float(kBlendOneMinusSrcAlpha));
        state.zWrite = ShaderLab::StateValue::Constant(0.0f);
    }

    // A material of the blending shader over a one-colour texture, in the transparent queue.
    Material* Tinted(ColorRGBA8 colour)
    {
        Texture2D* texture = Texture2D::CreateFromCode();
        m_Objects.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0));
        const ColorRGBA8 pixels[4] = {colour, colour, colour, colour};
        texture->SetPixels32(0, pixels, 4);
        texture->Apply(false, false);
        Material* material = Material::CreateMaterial(blendingShader, 0);
        m_Objects.push_back(material);
        material->SetTexture(FastPropertyName::IDFromString("_MainTex"), texture);
        material->SetCustomRenderQueue(3000);
        return material;
    }

    // The quads' nodes drawn as a camera at the origin looking down -z sees them.
    std::vector<uint8_t> Draw()
    {
        SharedRenderData* data = PrepareQuadNodes();
        CameraLoopState state;
        state.sharedRenderData = data;
        state.nodeQueue = &data->nodeQueue;
        state.commandBufferQueue = &data->commandBufferQueue;
        state.transparencySortMode = CameraLoopState::kSortOrthographic;
        CullResults results;
        BuildRenderObjectLists(state, results);
        Matrix4x4f projection;
        projection.SetOrtho(-1, 1, -1, 1, -1, 100);
        device->SetProjectionMatrix(projection);
        device->SetViewMatrix(state.worldToCamera);
        ClearTarget(0, 0, 0.25f, 1);
        RenderForwardLoop(state, state.opaqueObjects, results, 1, true, false, true, 0);
        RenderForwardLoop(state, state.transparentObjects, results, 1, false, false, false, 0);
        std::vector<uint8_t> frame = ReadTarget();
        FlipRows(frame.data(), kSize, kSize);
        return frame;
    }

    static const uint8_t* Pixel(const std::vector<uint8_t>& frame, int x, int y)
    {
        return frame.data() + (size_t(y) * kSize + size_t(x)) * 4;
    }

    Shader* blendingShader = nullptr;
};
} // namespace

TEST_F(ForwardFramesOnMesa, AnOpaqueQuad)
{
    AddQuad(crate, Vector3f(0.25f, 0, -5));
    const std::vector<uint8_t> frame = Draw();
    EXPECT_TRUE(MatchesGoldenImage("ForwardOpaqueQuad", frame.data(), kSize, kSize));
}

// The red quad in front, half transparent, shows the planks through it.
TEST_F(ForwardFramesOnMesa, ATransparentQuadBlendsOverTheOpaqueOne)
{
    AddQuad(Tinted(ColorRGBA8(255, 0, 0, 128)), Vector3f(-0.25f, 0.25f, -2));
    AddQuad(crate, Vector3f(0.25f, 0, -5));
    const std::vector<uint8_t> frame = Draw();
    const uint8_t* overlap = Pixel(frame, kSize / 2, kSize / 2);
    EXPECT_GT(overlap[0], 120) << "red in front";
    EXPECT_GT(overlap[1], 20) << "the planks show through";
    EXPECT_TRUE(MatchesGoldenImage("ForwardTransparentOverOpaque", frame.data(), kSize, kSize));
}

// Back to front: where they overlap, the nearer green quad is blended last and dominates.
TEST_F(ForwardFramesOnMesa, TwoTransparentQuadsBackToFront)
{
    AddQuad(Tinted(ColorRGBA8(0, 255, 0, 160)), Vector3f(0.25f, 0, -2));
    AddQuad(Tinted(ColorRGBA8(255, 0, 0, 160)), Vector3f(-0.25f, 0.25f, -6));
    const std::vector<uint8_t> frame = Draw();
    const uint8_t* overlap = Pixel(frame, kSize / 2, kSize / 2);
    EXPECT_GT(overlap[1], overlap[0]) << "green over red";
    EXPECT_TRUE(MatchesGoldenImage("ForwardTransparentBackToFront", frame.data(), kSize, kSize));
}
