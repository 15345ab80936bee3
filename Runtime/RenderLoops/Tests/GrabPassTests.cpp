/*
 * Checks when a grab pass copies the target into a texture and when it reuses one already filled.
 * The fixture connects the grab hooks and the render texture camera hooks, then makes one pass
 * without a texture name and one named _BackTex. Passes run through Apply, and results are read
 * from two places: the device log, where a copy shows as a "grab:" entry, and m_Context, where the
 * texture is bound. Reading the log empties it, so a count covers only what happened since the
 * previous reading.
 */
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Camera/CameraTargets.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/RenderLoops/GrabPass/GrabPasses.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/ShaderProperties/ShaderPropertySheetMap.h"
#include "Runtime/Shaders/ShaderLab/GrabPassHooks.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabRuntime.h"
#include "Runtime/Textures/Tests/RenderTextureFixture.h"

#include <string>
#include <vector>

namespace
{
// A 1024x768 screen, a current camera over it, and grab passes applied as a render loop applies them.
class GrabPassTest : public RenderTextureFixture
{
protected:
    void SetUp() override
    {
        RenderTextureFixture::SetUp();
        ShaderLab::InitializeRuntime();
        ShaderPassContext::Create();
        ShaderLab::GrabPassHooks hooks;
        hooks.grabImmediate = &ShaderLab::GrabPassImmediate;
        hooks.grabPrepared = &ShaderLab::GrabPassPrepared;
        ShaderLab::SetGrabPassHooks(hooks);
        RenderTextureCameraHooks cameraHooks;
        cameraHooks.getCurrentCameraPixelSize = &GetCurrentCameraPixelSize;
        cameraHooks.getRenderingCameraPixelRect = &GetRenderingCameraPixelRect;
        cameraHooks.releaseCameraTargetTexture = &ReleaseCameraTargetTexture;
        SetRenderTextureCameraHooks(cameraHooks);
        m_Camera = static_cast<Camera*>(Object::CreateObjectOfType(Camera::GetClassTypeRecord(), 0, kMemBaseObject));
        m_Camera->ResetDefaults();
        // Grabs take their size from the current camera; with none set, applying a grab pass
        // copies nothing.
        GetCameraRenderList().SetCurrentCamera(m_Camera);
        m_Unnamed = PLIMO_NEW(ShaderLab::Pass, kMemShader)(ShaderLab::kPassGrab);
        m_Named = PLIMO_NEW(ShaderLab::Pass, kMemShader)(ShaderLab::kPassGrab);
        m_Named->grabTextureName = FastPropertyName::IDFromString("_BackTex");
        // Drops whatever the set-up logged, so that the first Grabs of a test counts only the
        // test's own copies.
        s_Device->TakeLog();
    }

    void TearDown() override
    {
        ShaderLab::ForgetGrabTextures();
        m_Unnamed->Release();
        m_Named->Release();
        // The render list is pointed away from the camera before the camera is destroyed, so it is
        // not left with a dangling pointer.
        GetCameraRenderList().SetCurrentCamera(nullptr);
        Object::DestroyAndFree(m_Camera);
        ShaderLab::SetGrabPassHooks(ShaderLab::GrabPassHooks());
        ShaderPassContext::Destroy();
        ShaderLab::CleanupRuntime();
        RenderTextureFixture::TearDown();
    }

    // Without records the pass grabs at once; with a map filled by PrepareGrabPass it works from
    // the record made there. Bindings land in m_Context, which lasts for the whole test, so those
    // of an earlier Apply are still there later.
    void Apply(ShaderLab::Pass& pass, const ShaderPropertySheetMap* records = nullptr)
    {
        pass.ApplyPass(0, nullptr, m_Context, nullptr, 0, records, nullptr);
    }

    // The texture id bound to a property of the context, 0 when none.
    int32_t BoundTexture(int32_t name) const
    {
        // The sheet keeps its properties grouped by type, so only the index range of the textures
        // is searched.
        const ShaderPropertySheet& sheet = m_Context.properties;
        for (int i = sheet.GetRangeStart(ShaderPropertySheet::kTexture); i < sheet.GetRangeEnd(ShaderPropertySheet::kTexture);
             ++i)
        {
            if (sheet.GetName(i) == name)
                return sheet.GetValueAt<ShaderPropertySheet::TexEnv>(sheet.GetValueOffset(i))->textureID;
        }
        return 0;
    }

    std::vector<std::string> Grabs()
    {
        std::vector<std::string> grabs;
        for (const std::string& entry : s_Device->TakeLog())
        {
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a prefix test. Entries of other kinds are lost, since TakeLog has already
            // removed them from the device.
            if (entry.rfind("grab:", 0) == 0)
                grabs.push_back(entry);
        }
        return grabs;
    }

    static std::string GrabOf(const RenderTexture* texture, const char* rect)
    {
        return "grab:c" + std::to_string(texture->GetTextureID()) + ":" + rect;
    }

    Camera* m_Camera = nullptr;
    ShaderLab::Pass* m_Unnamed = nullptr;
    ShaderLab::Pass* m_Named = nullptr;
    ShaderPassContext m_Context;
};

TEST_F(GrabPassTest, UnnamedGrabsCopyEveryTimeNamedGrabsOncePerRelease)
{
    const int32_t defaultName = ShaderLab::GetDefaultGrabTextureName().index;
    Apply(*m_Unnamed);
    Apply(*m_Unnamed);
    const int32_t bound = BoundTexture(defaultName);
    ASSERT_NE(0, bound);
    const std::vector<std::string> unnamedGrabs = Grabs();
    ASSERT_EQ(2u, unnamedGrabs.size());
    // The first texture went back before the second was taken, so the pool lent it again.
    EXPECT_EQ(unnamedGrabs[0], unnamedGrabs[1]);
    EXPECT_EQ("grab:c" + std::to_string(bound) + ":0,0,1024,768", unnamedGrabs[0]);
    // Two unnamed grabs leave one texture taken, because the second replaced the first under the
    // default name.
    EXPECT_EQ(1, GetTemporaryRenderTexturePool()->GetTakenCount());

    Apply(*m_Named);
    Apply(*m_Named);
    const std::vector<std::string> namedGrabs = Grabs();
    ASSERT_EQ(1u, namedGrabs.size());
    const int32_t named = BoundTexture(m_Named->grabTextureName);
    EXPECT_NE(0, named);
    EXPECT_NE(bound, named);
    EXPECT_EQ(2, GetTemporaryRenderTexturePool()->GetTakenCount());

    // Releasing gives both textures back and also ends the once-only state of the name, so the
    // next Apply copies again.
    ShaderLab::ReleaseGrabTextures();
    EXPECT_EQ(0, GetTemporaryRenderTexturePool()->GetTakenCount());
    Apply(*m_Named);
    EXPECT_EQ(1u, Grabs().size());
}

TEST_F(GrabPassTest, GrabTexturesAreNamedBilinearAndUpright)
{
    // Starts as true so that the false below proves the call wrote it.
    bool reused = true;
    RenderTexture* texture = ShaderLab::GetGrabTexture(*m_Camera, m_Named->grabTextureName, false, false, &reused);
    ASSERT_NE(nullptr, texture);
    EXPECT_FALSE(reused);
    EXPECT_STREQ("GrabPass Temp", texture->GetName());
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_EQ(kTexFilterBilinear, texture->GetSettings().m_FilterMode);
    float x = 0, y = 0;
    texture->GetStoredTexelSize(&x, &y);
    EXPECT_GT(y, 0.0f);
    EXPECT_TRUE(Grabs().empty());
    // Asking again under the same name returns the same texture, even with a different last flag,
    // and reports it as reused. Neither call copies; that is left to the pass.
    EXPECT_EQ(texture, ShaderLab::GetGrabTexture(*m_Camera, m_Named->grabTextureName, false, true, &reused));
    EXPECT_TRUE(reused);
    EXPECT_TRUE(Grabs().empty());
}

TEST_F(GrabPassTest, GrabRectanglesFollowTheActiveTextureAndClipNegativeOrigins)
{
    // Inside an active render texture the whole texture is grabbed.
    RenderTexture* target = MakeRT(256, 128);
    ASSERT_TRUE(RenderTexture::SetActive(target, 0, -1, 0, 0));
    Apply(*m_Unnamed);
    std::vector<std::string> grabs = Grabs();
    ASSERT_EQ(1u, grabs.size());
    EXPECT_NE(std::string::npos, grabs[0].find(":0,0,256,128"));
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);

    // A viewport reaching left of the screen: the copy starts at column 0 and is narrower.
    m_Camera->SetNormalizedViewportRect({-0.25f, 0.0f, 1.0f, 1.0f});
    // The viewport runs from -0.25 * 1024 = -256 to 768 across. Clipping at 0 cuts 256 columns
    // from the width, leaving 1024 - 256 = 768, and the height stays 768.
    Apply(*m_Unnamed);
    grabs = Grabs();
    ASSERT_EQ(1u, grabs.size());
    EXPECT_NE(std::string::npos, grabs[0].find(":0,0,768,768")) << grabs[0];

    // Without a current camera nothing is grabbed and the property keeps its value.
    const int32_t before = BoundTexture(ShaderLab::GetDefaultGrabTextureName().index);
    GetCameraRenderList().SetCurrentCamera(nullptr);
    Apply(*m_Unnamed);
    EXPECT_TRUE(Grabs().empty());
    EXPECT_EQ(before, BoundTexture(ShaderLab::GetDefaultGrabTextureName().index));
}

TEST_F(GrabPassTest, PreparedGrabsCopyWhenExecuted)
{
    ShaderPropertySheetMap records(kMemShader);
    // Preparing the same pass twice must leave one record in the map, not two.
    ASSERT_TRUE(ShaderLab::PrepareGrabPass(records, *m_Unnamed, *m_Camera));
    ASSERT_TRUE(ShaderLab::PrepareGrabPass(records, *m_Unnamed, *m_Camera));
    EXPECT_EQ(1u, records.GetCount());
    const int32_t defaultName = ShaderLab::GetDefaultGrabTextureName().index;
    // Preparing publishes the texture globally without copying.
    const ShaderPropertySheet& global = GetDefaultPassContext()->properties;
    bool published = false;
    for (int i = global.GetRangeStart(ShaderPropertySheet::kTexture); i < global.GetRangeEnd(ShaderPropertySheet::kTexture);
         ++i)
        published = published || global.GetName(i) == defaultName;
    EXPECT_TRUE(published);
    EXPECT_TRUE(Grabs().empty());

    Apply(*m_Unnamed, &records);
    Apply(*m_Unnamed, &records);
    EXPECT_EQ(2u, Grabs().size());
    EXPECT_NE(0, BoundTexture(defaultName));

    // A named texture an earlier immediate grab filled this frame is never copied by the prepared record.
    Apply(*m_Named);
    EXPECT_EQ(1u, Grabs().size());
    // The record is prepared after the name was filled, so neither execution below has anything
    // left to copy.
    ASSERT_TRUE(ShaderLab::PrepareGrabPass(records, *m_Named, *m_Camera));
    Apply(*m_Named, &records);
    Apply(*m_Named, &records);
    EXPECT_TRUE(Grabs().empty());

    // A named record of its own copies once.
    ShaderLab::ReleaseGrabTextures();
    // A new map, because the old one still holds the record made while the name was already
    // filled. Here the first execution fills the texture and the second finds it filled.
    ShaderPropertySheetMap fresh(kMemShader);
    ASSERT_TRUE(ShaderLab::PrepareGrabPass(fresh, *m_Named, *m_Camera));
    Apply(*m_Named, &fresh);
    Apply(*m_Named, &fresh);
    EXPECT_EQ(1u, Grabs().size());
}
} // namespace
