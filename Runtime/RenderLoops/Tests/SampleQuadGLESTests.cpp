// The sample level's quad drawn by a mesh renderer through its render-node callback on Mesa's OpenGL ES
// device, with the sample material, under an orthographic projection, against its golden frame; and the
// sample shader's variants warmed up there.
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Cameras/Renderers/RendererUpdateManager.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Testing/DrawDeviceFixture.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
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
#include "Runtime/Shaders/ShaderLab/SubProgram.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"
#include "Runtime/Shaders/Tests/TestVariantCollection.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class SampleQuadOnMesa : public SampleBundleOnMesa
{
};
} // namespace

TEST_F(SampleQuadOnMesa, SampleRendererDrawsItsQuadThroughItsNode)
{
    Shader* shader = Load<Shader>(5);
    shader->ThreadedPostLoad();
    shader->PostLoad();
    Material* material = Load<Material>(6);
    // Read without the persistent manager, the material's references are the stored ones: the shader
    // and the texture are given here.
    Texture2D* texture = Load<Texture2D>(4);
    texture->PostLoad(kPostLoadFromFile);
    material->SetShader(shader);
    material->SetTexture(FastPropertyName::IDFromString("_MainTex"), texture);
    material->PostLoad(kPostLoadFromFile);
    Mesh* mesh = Load<Mesh>(105);
    mesh->PostLoad(kPostLoadFromFile);
    ASSERT_EQ(mesh->GetVertexCount(), 4u);

    GameObject* host = static_cast<GameObject*>(
        Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    Transform* transform = static_cast<Transform*>(AddComponent(*host, Transform::GetClassTypeRecord()));
    MeshRenderer* renderer =
        static_cast<MeshRenderer*>(AddComponent(*host, MeshRenderer::GetClassTypeRecord()));
    ASSERT_NE(renderer, nullptr);
    const int32_t materials[] = {material->GetInstanceID()};
    renderer->SetMaterialInstanceIDs(materials, 1);
    renderer->AssignCachedMesh(mesh->GetInstanceID());
    // Moved right, so the frame shows where the world matrix put it.
    transform->SetPosition(Vector3f(0.25f, 0, 0));
    const TransformRef changed[] = {transform->GetTransformAccess()};
    RendererBoundsJobData firstFrame{nullptr, 1};
    MeshRenderer::UpdateWorldBounds(&firstFrame, 0, changed, 1);

    Matrix4x4f projection, identity;
    projection.SetOrtho(-1, 1, -1, 1, -1, 100);
    identity.SetIdentity();
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(identity);
    const GfxRasterState noCulling = {0, 0, 0.0f};
    device->SetRasterState(device->CreateRasterState(noCulling));
    // The node added directly with the material applied by hand, and the node the preparation builds
    // with the pass applied from the node's own material record: the same frame.
    CreateJobSystemQueue();
    RegisterRenderNodeCallbacks(Renderer::kRendererMesh, &BuildMeshRendererNodes, &BuildMeshRendererNodesThreaded,
                                nullptr, nullptr);
    for (bool prepared : {false, true})
    {
        SCOPED_TRACE(prepared ? "prepared" : "added");
        ClearTarget(0, 0, 0.25f, 1);
        RenderNodeQueue queue;
        ShaderPassContext context;
        ConsoleCapture console;
        int channels = -1;
        if (prepared)
        {
            RendererCullNode entry;
            entry.renderer = renderer;
            const int32_t visible[] = {0};
            ASSERT_EQ(PrepareRenderNodes(queue, &entry, visible, 1, 0), 1u);
            ASSERT_EQ(queue.nodes[0].materialCount, 1);
            ASSERT_NE(queue.nodes[0].materials[0].sharedMaterial, nullptr);
            ShaderLab::Pass& pass = *shader->GetShaderLabShader()->GetSubShader(0).GetPass(0);
            channels = Material::ApplyPassFromSharedData(*queue.nodes[0].materials[0].sharedMaterial, context,
                                                         shader, pass, 0, nullptr, nullptr);
        }
        else
        {
            ASSERT_EQ(AddMeshRendererNode(queue, *renderer), 0);
            channels = material->SetPass(0, context, 0);
        }
        ASSERT_GE(channels, 0);
        device->SetWorldMatrix(queue.nodes[0].worldMatrix);
        queue.nodes[0].drawCallback(queue, 0, uint32_t(channels), 0);
        EXPECT_EQ(console.Get(), "");
        ReleaseRenderNodes(queue);

        std::vector<uint8_t> frame = ReadTarget();
        FlipRows(frame.data(), kSize, kSize);
        // The quad shows the crate texture's planks, dark (74, 64, 56) or light (184, 168, 144), not black.
        const uint8_t* centre = frame.data() + (size_t(kSize / 2) * kSize + kSize * 5 / 8) * 4;
        EXPECT_TRUE((centre[0] == 74 && centre[1] == 64 && centre[2] == 56) ||
                    (centre[0] == 184 && centre[1] == 168 && centre[2] == 144))
            << int(centre[0]) << " " << int(centre[1]) << " " << int(centre[2]);
        EXPECT_TRUE(MatchesGoldenImage("SampleQuadOrtho", frame.data(), kSize, kSize));
    }
    ClearRenderNodeCallbacks();
    DestroyJobSystemQueue();
    DestroyObjectImmediateChecked(host, true);
}

// Warming up the sample shader's variants draws one degenerate triangle for each with its pass bound,
// inside the caller's frame, once, and leaves the frame as it was.
TEST_F(SampleQuadOnMesa, WarmUpDrawsOneTriangleForEachVariant)
{
    Shader* shader = Load<Shader>(5);
    shader->ThreadedPostLoad();
    shader->PostLoad();
    ASSERT_EQ(Object::IDToPointer(shader->GetInstanceID()), shader);
    const int lightMode = shader->GetShaderLabShader()->GetSubShader(0).GetPass(0)->GetLightMode();
    TestVariantCollection collection;
    ShaderVariantCollection::Variant variant;
    for (const char* keywords : {"", "_CRATE_WORN"})
    {
        variant.keywords.FromString(keywords);
        variant.passType = lightMode;
        collection->AddVariant(shader->GetInstanceID(), variant);
    }
    // A light mode the shader has no pass for, and one past the last pass type: neither draws.
    variant.passType = lightMode == 12 ? 11 : 12;
    collection->AddVariant(shader->GetInstanceID(), variant);
    variant.passType = 14;
    collection->AddVariant(shader->GetInstanceID(), variant);

    device->BeginFrame();
    ASSERT_TRUE(device->IsValidState());
    ClearTarget(0, 0.5f, 0, 1);
    const std::vector<uint8_t> cleared = ReadTarget();
    DrainGLErrors();
    const GfxDeviceStats::DrawStats before = device->GetFrameStats().GetDraw();
    ConsoleCapture console;
    collection->WarmUp();
    EXPECT_EQ(console.Get(), "");
    EXPECT_TRUE(device->IsInsideFrame()) << "the caller's frame stays open";
    const GfxDeviceStats::DrawStats after = device->GetFrameStats().GetDraw();
    EXPECT_EQ(after.calls - before.calls, 2);
    EXPECT_EQ(after.triangles - before.triangles, 2);
    EXPECT_EQ(after.vertices - before.vertices, 6);
    GLint program = 0;
    GL().glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_NE(program, 0) << "the variant's program is bound";
    EXPECT_EQ(GL().glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(ReadTarget(), cleared) << "the zero triangle covers no pixel";

    collection->WarmUp();
    EXPECT_EQ(device->GetFrameStats().GetDraw().calls, after.calls) << "a collection warms up once";
    device->EndFrame();
}
