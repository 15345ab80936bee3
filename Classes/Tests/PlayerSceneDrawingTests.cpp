// The sample level drawn by the player in this process on Mesa: its main camera culled and drawn by the
// default perform-render function into the device's back buffer.
#include "Classes/Startup/PlayerServices.h"
#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerOnMesaDevice.h"
#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Testing/DrawDeviceFixture.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/RenderLoops/Culling/CameraCulling.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Loops/RenderPathDispatch.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Base/Texture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class PlayerSceneOnMesa : public PlayerOnMesaDevice
{
};

template <class T>
T* FindNamed(const char* name)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindInstanceIDsOfType(T::GetClassTypeRecord(), ids);
    for (int32_t id : ids)
    {
        T* object = static_cast<T*>(Object::IDToPointer(id));
        if (object->IsAttached() && std::string(object->GetGameObject().GetName()) == name)
            return object;
    }
    return nullptr;
}
} // namespace

// The level's quad carries the shared assets' lacquered "Crate Planks", whose shader and texture the player
// resolved by itself; the main camera sees the quad, and the forward loop draws the planks in the middle
// of the frame.
TEST_F(PlayerSceneOnMesa, TheMainCameraDrawsTheQuadWithItsMaterial)
{
    if (RunCaseInOwnProcess())
        return;
    StartPlayerWithGraphics(PLIMO_SAMPLE_BUNDLE);
    ASSERT_EQ(&CurrentGfxDevice(), static_cast<GfxDevice*>(device)) << CurrentGfxDevice().GetRenderer();
    PlayerLoadFirstScene(false);

    MeshRenderer* quad = FindNamed<MeshRenderer>("Quad");
    ASSERT_NE(quad, nullptr);
    ASSERT_EQ(quad->GetMaterialCount(), 1);
    Material* material = quad->GetMaterialPointer(0);
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "Lacquered Crate Planks");
    ASSERT_NE(material->GetShader(), nullptr);
    EXPECT_STREQ(material->GetShader()->GetName(), "Plimo/Lit Crate");
    Object* texture = material->GetTexture(FastPropertyName::IDFromString("_MainTex"));
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->GetName(), "Crate Planks");

    Camera* camera = FindNamed<Camera>("Main Camera");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetPerformRenderFunction(), nullptr) << "the camera draws with the default function";
    CullResults results;
    Cull(*camera, results);
    ASSERT_TRUE(results.cullingDone);
    // Called on its own, outside a camera render that sets the camera's viewport, the function draws over
    // the target as it is: the target is cleared here.
    ClearTarget(0, 0, 0.25f, 1);
    Camera::DefaultPerformRenderFunction::Get()(camera, GetRenderingPath(*camera), &results);
    EXPECT_EQ(camera->GetRenderLoop().context, nullptr) << "the render's state is released";
    std::vector<uint8_t> frame = ReadTarget();
    FlipRows(frame.data(), kSize, kSize);
    const uint8_t* centre = frame.data() + (size_t(kSize / 2) * kSize + kSize / 2) * 4;
    EXPECT_FALSE(centre[0] == 0 && centre[1] == 0 && centre[2] == 64) << "the quad covers the middle";
    EXPECT_TRUE(MatchesGoldenImage("PlayerSampleQuadDrawn", frame.data(), kSize, kSize));
    PlayerShutdown();
}
