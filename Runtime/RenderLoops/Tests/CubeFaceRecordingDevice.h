#pragma once

// The recording device of the camera scenes, keeping for each sheet applied the cube face and mip bound
// then, with the level and texture the draw samples.
#include "Runtime/RenderLoops/Tests/CameraRenderingTestScene.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

#include <vector>

// One face drawn: the target's mip and face, the level it samples and the texture it reads.
struct FaceDraw
{
    int mip;
    int face;
    float level;
    int32_t source;
    bool operator==(const FaceDraw& other) const
    {
        return mip == other.mip && face == other.face && level == other.level && source == other.source;
    }
};

class FaceRecordingDevice : public ClearRecordingDevice
{
public:
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase*, GraphicsFormat) override { return true; }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, DepthBufferFormat) override { return true; }
    void ApplyRenderTargets(const GfxRenderTargetSetup& setup) override
    {
        m_Mip = setup.mipLevel;
        m_Face = setup.cubemapFace;
        ClearRecordingDevice::ApplyRenderTargets(setup);
    }
    void SetShaderPropertiesCopied(const ShaderPropertySheet& sheet) override
    {
        static const int32_t level = FastPropertyName::IDFromString("_Level");
        static const int32_t mainTex = FastPropertyName::IDFromString("_MainTex");
        const int levelAt = sheet.FindPropertyIndex(level, ShaderPropertySheet::kFloat);
        const int textureAt = sheet.FindTextureValueOffset(mainTex);
        faces.push_back({m_Mip, m_Face, levelAt >= 0 ? sheet.GetFloat(levelAt) : -100.0f,
                         textureAt >= 0 ? sheet.GetValueAt<ShaderPropertySheet::TexEnv>(textureAt)->textureID : 0});
        ClearRecordingDevice::SetShaderPropertiesCopied(sheet);
    }
    std::vector<FaceDraw> faces;

private:
    int m_Mip = 0;
    int m_Face = 0;
};

