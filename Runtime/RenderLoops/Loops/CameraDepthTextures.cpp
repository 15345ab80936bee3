#include "Runtime/RenderLoops/Loops/CameraDepthTextures.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/RenderLoops/Camera/CameraRendering.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Culling/SharedRenderData.h"
#include "Runtime/RenderLoops/Lighting/CulledLight.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Loops/DepthPasses.h"
#include "Runtime/RenderLoops/Shadows/ShadowRequests.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Textures/Base/TexturePropertySheet.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

namespace
{
constexpr int kSoftParticlesKeyword = 21;
constexpr int32_t kDepthBufferCode = 2;
constexpr int32_t kDepthColorFormat = 1;

bool MainLightCastsShadows(const CullResults& results)
{
    const CulledLightList& lights = results.activeLights;
    for (size_t i = 0; i < lights.FirstSpot() && i < lights.size(); ++i)
        if (lights.entries[i].shadowType != 0 && lights.entries[i].castsShadowsInView != 0)
            return true;
    return false;
}

void PublishDepthTexture(ShaderPassContext& passContext, RenderTexture* texture)
{
    static const int32_t names[2] = {FastPropertyName::IDFromString("_CameraDepthTexture"),
                                     FastPropertyName::IDFromString("_LastCameraDepthTexture")};
    for (int32_t name : names)
        SetTexture(passContext.properties, ShaderPropertySheet::TexturePropertyNames(name), texture);
}

void RenderDepthTexture(Camera& camera, SharedRenderData& data, ShaderPassContext& passContext)
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (pool == nullptr)
        return;
    if (RenderTexture* previous = camera.GetDepthTexture())
        pool->ReleaseTempBuffer(previous);
    camera.SetDepthTexture(nullptr);
    RenderTexture* texture = pool->GetTempBuffer(-1, -1, kDepthBufferCode, kDepthColorFormat, 0, 0, 1);
    if (texture == nullptr)
        return;
    camera.SetDepthTexture(texture);
    texture->SetName("Camera DepthTexture");
    texture->SetFilterMode(0);
    RenderTexture::SetActive(texture, 0, -1, 0, 0);
    GfxDevice& device = CurrentGfxDevice();
    device.Clear(kGfxClearAll, ColorRGBA(1, 1, 1, 1), 1.0f, 0);
    ApplyRenderSetup(camera, passContext, camera.GetMatrices(), 0);
    // The caster passes offset depth by the light's bias; the camera's own depth is not offset.
    static const int bias = []
    {
        int index = -1;
        FindBuiltinVectorParam("plimo_LightShadowBias", &index);
        return index;
    }();
    if (bias >= 0)
        device.SetBuiltinVector(bias, BuiltinVector{0, 0, 0, 0});
    RenderDepthPass(data, nullptr, 0, passContext);
    device.SetUserBackfaceMode(false);
    PublishDepthTexture(passContext, texture);
}
} // namespace

uint32_t RequestedDepthTextures(const Camera& camera, const CullResults& results, int32_t renderingPath)
{
    const bool deferred = renderingPath == 2 || renderingPath == 3;
    uint32_t requested =
        camera.GetDepthTextureMode() & (kCameraDepthTextureBit | kCameraDepthNormalsTextureBit);
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!deferred)
    {
        const ShadowQualityValues quality = GetCurrentQualityValues();
        if (quality.useCascadedShadowMaps &&
            GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows).mode != 0 &&
            MainLightCastsShadows(results) && AreShadowsEnabled(quality))
            requested |= kCameraDepthTextureBit;
    }
    else
    {
        if (!caps.hasNativeDepthTexture)
            requested |= kCameraDepthTextureBit;
        else
            requested &= ~kCameraDepthTextureBit;
        // The deferred loop writes depth and normals itself.
        requested &= ~kCameraDepthNormalsTextureBit;
    }
    return requested;
}

void RenderDepthTextures(Camera& camera, const CullResults& results, SharedRenderData& data,
                         int32_t renderingPath, ShaderPassContext& passContext)
{
    passContext.keywords.Disable(kSoftParticlesKeyword);
    const uint32_t requested = RequestedDepthTextures(camera, results, renderingPath);
    if (requested == 0 || !GetGraphicsCaps().hasNativeDepthTexture)
        return;
    if ((requested & kCameraDepthTextureBit) != 0)
        RenderDepthTexture(camera, data, passContext);
    // The depth-normals texture comes with the replacement pass.
    RenderTexture::SetActive(camera.GetCurrentTargetTexture(), 0, -1, 0, 0);
}
