// The depth-normals texture of a deferred camera on the recording device: combined from the G-buffer by
// the hidden combining shader after the final pass, or left out when that shader is missing.
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/RenderLoops/Tests/DeferredLoopTestScene.h"
#include "Runtime/RenderLoops/Tests/HiddenShaderMap.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
int32_t GlobalTextureID(const char* name)
{
    const ShaderPropertySheet& sheet = GetDefaultPassContext()->properties;
    const int offset = sheet.FindTextureValueOffset(FastPropertyName::IDFromString(name));
    return offset >= 0 ? sheet.GetValueAt<ShaderPropertySheet::TexEnv>(offset)->textureID : 0;
}

class DeferredDepthNormals : public DeferredLoopScene
{
protected:
    void SetUp() override
    {
        DeferredLoopScene::SetUp();
        // The last event of the final pass marks where the combine begins.
        RecordCameraEvents({9});
        AddDeferredNode();
        AddLight(CulledLight::kDirectional);
        // Screen-sized textures take the size of the camera being rendered.
        GetCameraRenderList().SetCurrentCamera(camera);
    }

    void TearDown() override
    {
        GetCameraRenderList().SetCurrentCamera(nullptr);
        DeferredLoopScene::TearDown();
    }

    // What the device did after the final pass.
    static std::string StepsAfterTheFinalPass()
    {
        std::string text;
        bool seen = false;
        for (const std::string& step : Device()->steps)
        {
            if (seen)
                text += (text.empty() ? "" : " ") + step;
            seen = seen || step == "event:9";
        }
        return text;
    }
};
} // namespace

// Asked for depth-normals, the camera gets "Camera DepthNormals": bound alone, its colour cleared to a
// normal facing the camera at the far plane, the combine blitted into it, published under both names, and
// the camera target bound again. Not asked for, or without the combining shader, there is none and nothing
// is drawn for it.
TEST_F(DeferredDepthNormals, TheCombineFillsTheTextureOnlyWhenAskedAndPossible)
{
    struct Case
    {
        const char* name;
        uint32_t depthTextureMode;
        bool combineShader;
        bool made;
    };
    const Case cases[] = {
        {"asked, with the shader", 2, true, true},
        {"asked with depth, with the shader", 3, true, true},
        {"depth only", 1, true, false},
        {"asked, without the shader", 2, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HiddenShaderMap shaders;
        if (c.combineShader)
            shaders.Add("Hidden/Internal-CombineDepthNormals");
        camera->SetDepthTextureMode(c.depthTextureMode);
        GetDefaultPassContext()->properties.Clear(false);
        Device()->steps.clear();
        Device()->binds.clear();
        Device()->clears.clear();
        Render();
        RenderTexture* texture = depthNormals;
        EXPECT_EQ(texture != nullptr, c.made);
        if (texture == nullptr)
        {
            EXPECT_EQ(StepsAfterTheFinalPass(), "bind:1");
            EXPECT_EQ(GlobalTextureID("_CameraDepthNormalsTexture"), 0);
            continue;
        }
        EXPECT_EQ(StepsAfterTheFinalPass(), "bind:1 clear:1 blit bind:1");
        EXPECT_EQ(std::string(texture->GetName()), "Camera DepthNormals");
        EXPECT_EQ(texture->GetSettings().m_FilterMode, kTexFilterNearest);
        EXPECT_EQ(texture->GetDesc().width, 64);
        EXPECT_EQ(texture->GetDesc().height, 32);
        const std::vector<GfxRenderTargetSetup>& binds = Device()->binds;
        ASSERT_GE(binds.size(), 2u);
        EXPECT_EQ(binds[binds.size() - 2].color[0].object, texture->GetColorSurface());
        EXPECT_EQ(binds.back().color[0].object, target->GetColorSurface()) << "the camera target again";
        const ClearRecordingDevice::ClearCall& clear = Device()->clears.back();
        EXPECT_EQ(clear.flags, uint32_t(kGfxClearColor));
        EXPECT_EQ(clear.color.r, 0.5f);
        EXPECT_EQ(clear.color.g, 0.5f);
        EXPECT_EQ(clear.color.b, 1.0f);
        EXPECT_EQ(clear.color.a, 1.0f);
        for (const char* name : {"_CameraDepthNormalsTexture", "_LastCameraDepthNormalsTexture"})
            EXPECT_EQ(GlobalTextureID(name), int32_t(texture->GetTextureID())) << name;
        ReleaseTemporaryTexture(texture);
    }
}
