// A deferred camera of the started sample asking for depth-normals on Mesa: the texture combined from its
// G-buffer holds what the forward path's depth-normals texture holds for the same view.
#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerOnMesaDevice.h"
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Images/Image.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/RenderLoops/Camera/CameraRendering.h"
#include "Runtime/RenderLoops/Culling/CameraCulling.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Loops/CameraDepthTextures.h"
#include "Runtime/RenderLoops/Loops/RenderPathDispatch.h"
#include "Runtime/RenderLoops/Shadows/ShadowRequests.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The texture read back on a grid of kSize x kSize, rows from the bottom.
using Samples = std::vector<std::array<uint8_t, 4>>;

class PlayerDeferredDepthNormalsOnMesa : public PlayerOnMesaDevice
{
protected:
    // The sample's main camera turned to look down on the crate and the ground, perspective.
    static Camera* LookDownOnTheCrate()
    {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        Object::FindInstanceIDsOfType(Camera::GetClassTypeRecord(), ids);
        for (int32_t id : ids)
        {
            Camera* camera = static_cast<Camera*>(Object::IDToPointer(id));
            if (!camera->IsAttached() || std::string(camera->GetGameObject().GetName()) != "Main Camera")
                continue;
            Transform* view = camera->GetGameObject().QueryComponent<Transform>();
            view->SetLocalPosition(Vector3f(0, 5, -8.660254f));
            view->SetLocalRotation(Quaternionf(0.25881904f, 0, 0, 0.96592583f));
            camera->SetOrthographic(false);
            camera->SetDepthTextureMode(kCameraDepthNormalsTextureBit);
            return camera;
        }
        return nullptr;
    }

    static Samples Read(RenderTexture& texture)
    {
        const int width = texture.GetDataWidth();
        const int height = texture.GetDataHeight();
        Samples samples(size_t(kSize) * kSize);
        EXPECT_TRUE(RenderTexture::SetActive(&texture, 0, -1, 0, 0));
        Image image(width, height, kTexFormatRGBA32);
        EXPECT_TRUE(CurrentGfxDevice().ReadbackImage(image, 0, 0, width, height, 0, 0));
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                std::memcpy(samples[size_t(y) * kSize + x].data(),
                            image.GetRowPtr(y * height / kSize) + (x * width / kSize) * 4, 4);
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        return samples;
    }

    // One frame of the camera on its path.
    static void RenderOnPath(Camera& camera, int32_t path)
    {
        camera.SetRenderingPath(path);
        CullResults results;
        Cull(camera, results);
        ASSERT_EQ(GetRenderingPath(camera), path);
        Camera::DefaultPerformRenderFunction::Get()(&camera, path, &results);
        ReleaseCameraShadowMapCache(camera);
    }

    // The texture later cameras of the frame read as the last depth-normals texture.
    static RenderTexture* LastDepthNormalsTexture()
    {
        const ShaderPropertySheet& sheet = GetDefaultPassContext()->properties;
        const int offset =
            sheet.FindTextureValueOffset(FastPropertyName::IDFromString("_LastCameraDepthNormalsTexture"));
        if (offset < 0)
            return nullptr;
        const int32_t id = sheet.GetValueAt<ShaderPropertySheet::TexEnv>(offset)->textureID;
        dynamic_array<Object*> textures(kMemTempAlloc);
        Object::FindObjectsOfType(RenderTexture::GetClassTypeRecord(), textures);
        for (Object* object : textures)
            if (int32_t(static_cast<RenderTexture*>(object)->GetTextureID()) == id)
                return static_cast<RenderTexture*>(object);
        return nullptr;
    }
};
} // namespace

// Looking down on the crate, the deferred camera's "Camera DepthNormals" texture matches the forward
// texture of the same view: the flat ground's normal, tilted towards the camera by the view's 30 degrees,
// the depth growing up the screen, and the clear where nothing is drawn.
TEST_F(PlayerDeferredDepthNormalsOnMesa, TheCombinedTextureMatchesTheForwardOne)
{
    if (RunCaseInOwnProcess())
        return;
    StartPlayerWithGraphics(PLIMO_SAMPLE_BUNDLE);
    PlayerLoadFirstScene(false);
    Camera* camera = LookDownOnTheCrate();
    ASSERT_NE(camera, nullptr);
    // The target a camera stack gives the camera in the player: the deferred loops read its depth.
    RenderTexture* target = static_cast<RenderTexture*>(
        Object::CreateObjectOfType(RenderTexture::GetClassTypeRecord(), 0, kMemBaseObject));
    target->SetColorFormat(kRTFormatARGB32);
    target->SetDepthFormat(2);
    target->SetWidth(256);
    target->SetHeight(144);
    ASSERT_TRUE(target->Create());
    camera->SetTargetTexture(target);
    camera->SetCurrentTargetTexture(target);
    GetCameraRenderList().SetCurrentCamera(camera);

    RenderOnPath(*camera, Camera::kRenderingPathForward);
    ASSERT_NE(camera->GetDepthNormalsTexture(), nullptr);
    const Samples forward = Read(*camera->GetDepthNormalsTexture());
    ReleaseDepthTextures(*camera);

    RenderOnPath(*camera, Camera::kRenderingPathDeferred);
    EXPECT_EQ(camera->GetDepthNormalsTexture(), nullptr) << "no separate depth-normals pass";
    RenderTexture* combined = LastDepthNormalsTexture();
    ASSERT_NE(combined, nullptr);
    EXPECT_EQ(std::string(combined->GetName()), "Camera DepthNormals");
    const Samples deferred = Read(*combined);
    GetCameraRenderList().SetCurrentCamera(nullptr);
    camera->SetCurrentTargetTexture(nullptr);
    camera->SetTargetTexture(nullptr);
    Object::DestroyAndFree(target);

    // The ground left of the crate: its normal (0, 1, 0) seen from 30 degrees above is (0, 0.866, 0.5),
    // stored as (0.5, 0.5 + 0.866 / 1.5 / 1.7777 / 2).
    const std::array<uint8_t, 4>& ground = deferred[size_t(22) * kSize + 24];
    EXPECT_NEAR(ground[0], 128, 2);
    EXPECT_NEAR(ground[1], 169, 2);
    EXPECT_LT(ground[2], 8) << "the depth's coarse byte: the ground lies near the camera";
    const std::array<uint8_t, 4>& sky = deferred[size_t(kSize - 2) * kSize + 1];
    EXPECT_EQ(sky, (std::array<uint8_t, 4>{128, 128, 255, 255})) << "the clear where nothing is drawn";
    // Inside each surface the two agree; the normal from the 8-bit G-buffer and the depth from the depth
    // buffer round slightly, and the fine depth byte is a remainder of that rounding, so only the coarse
    // one is compared. Edges may fall a sample either way, and the objects drawn forward after the loop are
    // not in the combined texture.
    const auto interior = [&](int x, int y)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const std::array<uint8_t, 4>& a = forward[size_t(y + dy) * kSize + x + dx];
                const std::array<uint8_t, 4>& b = forward[size_t(y) * kSize + x];
                if ((a[2] == 255) != (b[2] == 255) || std::abs(a[0] - b[0]) > 3 || std::abs(a[1] - b[1]) > 3)
                    return false;
            }
        return true;
    };
    int compared = 0;
    for (int y = 1; y + 1 < kSize; ++y)
        for (int x = 1; x + 1 < kSize; ++x)
        {
            const std::array<uint8_t, 4>& f = forward[size_t(y) * kSize + x];
            const std::array<uint8_t, 4>& d = deferred[size_t(y) * kSize + x];
            if (d[2] == 255 || !interior(x, y))
                continue;
            ++compared;
            EXPECT_NEAR(d[0], f[0], 3) << x << "," << y;
            EXPECT_NEAR(d[1], f[1], 3) << x << "," << y;
            EXPECT_NEAR(d[2], f[2], 1) << x << "," << y;
        }
    EXPECT_GT(compared, 100) << "the ground and the crate fill part of the view";
    PlayerShutdown();
}
