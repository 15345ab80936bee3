/*
 * Checks that particles placed on a mesh renderer take the colour of its material when the mesh
 * has no vertex colours. For each property name the test builds a one-property shader and
 * material, puts it on a renderer, lets a ShapeModule take the mesh data, places eight particles
 * and compares their colours. The mesh is shared by the cases, while the material and the
 * renderer's object are built and torn down in each one.
 */
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Particles/Modules/ShapeModule.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A shader declaring one colour property (white by default), and a material of it set to colour.
struct TintMaterial
{
    // Objects are built from the inside out: the runtime shader gets its default property before
    // the shader receives it, and the material is created only then, so that SetColor writes a
    // property the shader declares.
    TintMaterial(const char* property, ColorRGBA color)
    {
        shader = Shader::CreateFromCode("Test/ShapeTint");
        runtime = PLIMO_NEW(ShaderLab::RuntimeShader, kMemShader)();
        runtime->AddSubShader(PLIMO_NEW(ShaderLab::SubShader, kMemShader)());
        ShaderPropertySheet* defaults = PLIMO_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
        const float white[4] = {1, 1, 1, 1};
        defaults->SetVector(FastPropertyName::IDFromString(property), white,
                            ShaderPropertySheet::kOptionGamma);
        runtime->SetDefaultProperties(defaults);
        // The sheet has been handed to the runtime shader, so the reference from its creation is
        // given up here.
        defaults->Release();
        shader->SetShaderLabShader(runtime);
        material = Material::CreateMaterial(shader, 0);
        material->SetColor(FastPropertyName::IDFromString(property), color);
    }
    ~TintMaterial()
    {
        // The material goes before the shader it was made from. The runtime shader is detached
        // before it is deleted, so the shader is not left pointing at freed memory when it is
        // destroyed in turn.
        Object::DestroyAndFree(material);
        shader->SetShaderLabShader(nullptr);
        PLIMO_DELETE(runtime, kMemShader);
        Object::DestroyAndFree(shader);
    }
    Shader* shader;
    ShaderLab::RuntimeShader* runtime;
    Material* material;
};
} // namespace

// A mesh without vertex colours under a renderer: each sub-mesh takes its material's "_Color", else its
// "_TintColor", else white; with mesh colours off every particle keeps its own colour.
TEST(ShapeMaterialColors, RendererMaterialsTintParticlesOfMeshesWithoutColours)
{
    Mesh* mesh = Mesh::CreateFromCode();
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->SetPositions(positions, 3);
    const uint16_t indices[3] = {0, 1, 2};
    mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles, true);

    const struct
    {
        const char* property;
        bool useMeshColors;
        bool tinted;
    } cases[] = {
        {"_Color", true, true},
        {"_TintColor", true, true},
        {"_OtherColor", true, false},
        {"_Color", false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.property << " mesh colours " << c.useMeshColors);
        TintMaterial tint(c.property, ColorRGBA(1, 0, 0, 1));
        GameObject* host = NewGameObjectWithComponents("Drawn", "Transform", "MeshRenderer", nullptr);
        MeshRenderer* renderer = host->QueryComponent<MeshRenderer>();
        renderer->AssignCachedMesh(mesh->GetInstanceID());
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(tint.material->GetInstanceID(), 0);

        ShapeModule shape;
        shape.type = kShapeMeshRenderer;
        shape.m_MeshRenderer.SetInstanceID(renderer->GetInstanceID());
        shape.m_UseMeshColors = c.useMeshColors;
        Matrix4x4f identity;
        identity.SetIdentity();
        // The renderer, its mesh and its material are all in place before this call, since
        // placement uses the mesh data taken here.
        shape.AcquireMeshData(identity);
        ASSERT_TRUE(shape.HoldsMeshData());

        ParticleBuffer buffer;
        buffer.Reserve(8);
        buffer.Resize(8);
        for (size_t i = 0; i < 8; ++i)
        {
            buffer.position.x[i] = buffer.position.y[i] = buffer.position.z[i] = 0.0f;
            // Three different channel values show what the tint does to each: red (255, 0, 0)
            // keeps 200 and clears 100 and 50, white keeps all.
            buffer.color[i] = ColorRGBA8(200, 100, 50, 255);
        }
        ParticleSystemMainSettings settings;
        ParticleRuntimeState state;
        EmissionAccumulator accumulator;
        Matrix3x3f emission;
        emission.SetIdentity();
        shape.PlaceParticles(settings, state, buffer, accumulator, emission, 0, false, 8);
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ(buffer.color[i], c.tinted ? ColorRGBA8(200, 0, 0, 255) : ColorRGBA8(200, 100, 50, 255))
                << i;
        shape.ReleaseMeshData();
        shape.ForgetMesh();
        // The object goes while its material still exists; tint frees that at the end of the loop
        // body.
        DestroyObjectImmediateChecked(host, true);
    }
    Object::DestroyAndFree(mesh);
}
