// A six-sided skybox drawn on Mesa's OpenGL ES device around a camera looking along a cube's edge: three
// faces meet in the middle of the frame, each the crate planks of the sample's texture.
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"
#include "Runtime/RenderLoops/Skybox/Skybox.h"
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
// Adds nothing to the base fixture but a suite name of its own.
class SkyboxOnMesa : public SampleBundleOnMesa
{
};
} // namespace

TEST_F(SkyboxOnMesa, ASixSidedSkyboxDrawsACubeAroundTheCamera)
{
    // The default pass context may exist already; the test destroys it at the end only if it was
    // created here.
    const bool ownsPassContext = GetDefaultPassContext() == nullptr;
    if (ownsPassContext)
        ShaderPassContext::Create();
    Shader* sample = Load<Shader>(5);
    sample->ThreadedPostLoad();
    sample->PostLoad();
    // The sample's unlit pass on every face.
    ShaderLab::Pass* face = sample->GetShaderLabShader()->GetSubShader(0).GetPass(0);
    ShaderLab::SubShader* faces = PLIMO_NEW(ShaderLab::SubShader, kMemShader)();
    // Six passes make DrawSkybox draw the cube, one pass a face, where five would draw the sphere.
    // The same pass fills every slot, so it is retained once for each, besides the reference the
    // sample shader holds.
    for (int i = 0; i < 6; ++i)
    {
        face->Retain();
        faces->AddPass(face);
    }
    ShaderLab::RuntimeShader* runtime = PLIMO_NEW(ShaderLab::RuntimeShader, kMemShader)();
    runtime->AddSubShader(faces);
    // The pass comes from the sample shader, so the new shader takes that shader's property
    // defaults along with it.
    runtime->SetDefaultProperties(sample->GetShaderLabShader()->GetDefaultProperties());
    Shader* sky = Shader::CreateFromCode("Test/SixSided");
    sky->SetShaderLabShader(runtime);
    runtime->PostLoad(sky);
    Texture2D* planks = Load<Texture2D>(4);
    planks->PostLoad(kPostLoadFromFile);
    Material* material = Material::CreateMaterial(sky, 0);
    material->SetTexture(FastPropertyName::IDFromString("_MainTex"), planks);
    material->PostLoad(kPostLoadFromFile);

    GameObject* host = static_cast<GameObject*>(
        Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    Transform* transform = static_cast<Transform*>(AddComponent(*host, Transform::GetClassTypeRecord()));
    Camera* camera = static_cast<Camera*>(AddComponent(*host, Camera::GetClassTypeRecord()));
    // Towards the corner (1, 1, 1): a quarter turn about y of 45 degrees, then up by 35.26 degrees.
    transform->SetRotation(Quaternionf(-0.2798481f, 0.3647052f, 0.1159169f, 0.8804762f));
    camera->SetFieldOfView(90);
    // The frame is kSize by kSize, hence an aspect of 1.
    camera->SetAspect(1);
    camera->SetNearClipPlane(0.3f);
    camera->SetFarClipPlane(100);

    // The clear colour doubles as the mark of an uncovered pixel: blue 0.25 * 255 = 63.75 reads
    // back as 64.
    ClearTarget(0, 0, 0.25f, 1);
    device->SetViewMatrix(camera->GetWorldToCameraMatrix());
    DrawSkybox(material, *camera);
    std::vector<uint8_t> frame = ReadTarget();
    FlipRows(frame.data(), kSize, kSize);
    const uint8_t* centre = frame.data() + (size_t(kSize / 2) * kSize + kSize / 2) * 4;
    // The checks on the frame are EXPECT rather than ASSERT, so a wrong picture still lets the
    // test reach the cleanup below.
    EXPECT_FALSE(centre[0] == 0 && centre[1] == 0 && centre[2] == 64) << "the sky covers the frame: " << int(centre[0]) << " " << int(centre[1]) << " " << int(centre[2]);
    EXPECT_TRUE(MatchesGoldenImage("SkyboxSixSided", frame.data(), kSize, kSize));

    ReleaseSkyboxBuffers();
    DestroyObjectImmediateChecked(host, true);
    Object::DestroyAndFree(material);
    // The runtime shader is detached before it is deleted, so that the shader does not still point
    // to it when it is destroyed in turn. The material, which uses the shader, has gone before
    // both.
    sky->SetShaderLabShader(nullptr);
    PLIMO_DELETE(runtime, kMemShader);
    Object::DestroyAndFree(sky);
    if (ownsPassContext)
        ShaderPassContext::Destroy();
}
