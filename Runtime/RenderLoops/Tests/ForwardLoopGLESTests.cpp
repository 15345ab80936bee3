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
#include "Runtime/RenderLoops/Tests/SampleBundleOnMesa.h"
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
// The sample's unlit shader, material and quad, a copy of the shader that blends by alpha without
// writing depth, and quads placed by the cases, drawn by the forward loop under an orthographic view.
class ForwardFramesOnMesa : public SampleBundleOnMesa
{
protected:
    void SetUp() override
    {
        SampleBundleOnMesa::SetUp();
        if (HasFatalFailure())
            return;
        if (GetDefaultPassContext() == nullptr)
        {
            ShaderPassContext::Create();
            m_OwnsPassContext = true;
        }
        opaqueShader = LoadShader();
        blendingShader = LoadShader();
        ShaderLab::PassState& state =
            blendingShader->GetShaderLabShader()->GetSubShader(0).GetPass(0)->GetState();
        state.renderTargets[0].srcBlend = ShaderLab::StateValue::Constant(float(kBlendSrcAlpha));
        state.renderTargets[0].destBlend = ShaderLab::StateValue::Constant(float(kBlendOneMinusSrcAlpha));
        state.zWrite = ShaderLab::StateValue::Constant(0.0f);
        crate = Load<Material>(6);
        Texture2D* planks = Load<Texture2D>(4);
        planks->PostLoad(kPostLoadFromFile);
        crate->SetShader(opaqueShader);
        crate->SetTexture(FastPropertyName::IDFromString("_MainTex"), planks);
        crate->PostLoad(kPostLoadFromFile);
        quad = Load<Mesh>(105);
        quad->PostLoad(kPostLoadFromFile);
        CreateJobSystemQueue();
        RegisterRenderNodeCallbacks(Renderer::kRendererMesh, &BuildMeshRendererNodes,
                                    &BuildMeshRendererNodesThreaded, nullptr, nullptr);
        const GfxRasterState noCulling = {0, 0, 0.0f};
        device->SetRasterState(device->CreateRasterState(noCulling));
    }
    void TearDown() override
    {
        ClearRenderNodeCallbacks();
        DestroyJobSystemQueue();
        for (GameObject* host : m_Hosts)
            DestroyObjectImmediateChecked(host, true);
        if (m_OwnsPassContext)
            ShaderPassContext::Destroy();
        SampleBundleOnMesa::TearDown();
    }

    Shader* LoadShader()
    {
        Shader* shader = Load<Shader>(5);
        shader->ThreadedPostLoad();
        shader->PostLoad();
        return shader;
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

    void AddQuad(Material* material, const Vector3f& position)
    {
        GameObject* host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        m_Hosts.push_back(host);
        Transform* transform = static_cast<Transform*>(AddComponent(*host, Transform::GetClassTypeRecord()));
        MeshRenderer* renderer =
            static_cast<MeshRenderer*>(AddComponent(*host, MeshRenderer::GetClassTypeRecord()));
        const int32_t materials[] = {material->GetInstanceID()};
        renderer->SetMaterialInstanceIDs(materials, 1);
        renderer->AssignCachedMesh(quad->GetInstanceID());
        transform->SetPosition(position);
        const TransformRef changed[] = {transform->GetTransformAccess()};
        RendererBoundsJobData firstFrame{nullptr, 1};
        MeshRenderer::UpdateWorldBounds(&firstFrame, 0, changed, 1);
        m_Renderers.push_back(renderer);
    }

    // The quads' nodes drawn as a camera at the origin looking down -z sees them.
    std::vector<uint8_t> Draw()
    {
        SharedRenderData* data = PLIMO_NEW(SharedRenderData, kMemTempJobAlloc)(kMemTempJobAlloc);
        std::vector<RendererCullNode> entries(m_Renderers.size());
        std::vector<int32_t> visible;
        for (size_t i = 0; i < m_Renderers.size(); ++i)
        {
            entries[i].renderer = m_Renderers[i];
            visible.push_back(int32_t(i));
        }
        EXPECT_EQ(PrepareRenderNodes(data->nodeQueue, entries.data(), visible.data(), visible.size(), 0),
                  m_Renderers.size());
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

    Shader* opaqueShader = nullptr;
    Shader* blendingShader = nullptr;
    Material* crate = nullptr;
    Mesh* quad = nullptr;

private:
    bool m_OwnsPassContext = false;
    std::vector<GameObject*> m_Hosts;
    std::vector<MeshRenderer*> m_Renderers;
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
