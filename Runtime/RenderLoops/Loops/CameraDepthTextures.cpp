/*
 * Decides which depth textures a camera needs before its main loop, renders them into pooled
 * render textures and publishes them to shaders. RenderDepthTextures is the entry point: it asks
 * RequestedDepthTextures for a bit mask, runs one pass for each bit and then restores the camera's
 * target and viewport. The camera holds the resulting textures until ReleaseDepthTextures returns
 * them to the pool or a new pass replaces them.
 */
#include "Runtime/RenderLoops/Loops/CameraDepthTextures.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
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
#include "Runtime/RenderLoops/Materials/BuiltinShaderMaterial.h"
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
constexpr int32_t kDepthNormalsColorFormat = 0;

// One slot serves the depth-normals pass of whichever camera is drawn, so it outlives a single
// frame.
Material* s_DepthNormalsMaterial = nullptr;

void ForgetDepthNormalsMaterial(void*)
{
    s_DepthNormalsMaterial = nullptr;
}
// The cleanup only forgets the pointer and destroys nothing; without it, a later pass would start
// from a material belonging to the previous run.
RegisterRuntimeInitializeAndCleanup s_DepthNormalsMaterialCleanup(nullptr, &ForgetDepthNormalsMaterial);

bool MainLightCastsShadows(const CullResults& results)
{
    const CulledLightList& lights = results.activeLights;
    // Only the entries ahead of the first spot light are looked at, and one that casts shadows in
    // this view is enough. The size test keeps the index inside the list.
    for (size_t i = 0; i < lights.FirstSpot() && i < lights.size(); ++i)
        if (lights.entries[i].shadowType != 0 && lights.entries[i].castsShadowsInView != 0)
            return true;
    return false;
}

void PublishTexture(ShaderPassContext& passContext, const char* name, const char* lastName,
                    RenderTexture* texture)
{
    // The same texture is set under both names, so shaders reading either one see this camera's
    // result.
    for (const char* text : {name, lastName})
        SetTexture(passContext.properties,
                   ShaderPropertySheet::TexturePropertyNames(FastPropertyName::IDFromString(text)), texture);
}

// Takes the camera's texture afresh from the pool, named, point-filtered, active and cleared; null (the
// pass skipped) when the pool has none.
RenderTexture* BeginCameraTexture(Camera& camera, RenderTexture* previous, int32_t colorFormat,
                                  const char* name, const ColorRGBA& clear, ShaderPassContext& passContext)
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (pool == nullptr)
        return nullptr;
    // The old texture goes back before a new one is requested, so the pool can hand the same
    // buffer out again. From here on the caller's previous pointer must not be used.
    if (previous != nullptr)
        pool->ReleaseTempBuffer(previous);
    RenderTexture* texture = pool->GetTempBuffer(-1, -1, kDepthBufferCode, colorFormat, 0, 0, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetName(name);
    texture->SetFilterMode(0);
    // The texture must be active before the clear, which acts on the current target.
    RenderTexture::SetActive(texture, 0, -1, 0, 0);
    CurrentGfxDevice().Clear(kGfxClearAll, clear, 1.0f, 0);
    ApplyRenderSetup(camera, passContext, camera.GetMatrices(), 0);
    return texture;
}

void RenderDepthTexture(Camera& camera, const CullResults& results, SharedRenderData& data,
                        ShaderPassContext& passContext)
{
    RenderTexture* texture = BeginCameraTexture(camera, camera.GetDepthTexture(), kDepthColorFormat,
                                                "Camera DepthTexture", ColorRGBA(1, 1, 1, 1), passContext);
    // The result is stored even when it is null, because the previous texture may already be back
    // in the pool; keeping the old pointer would let ReleaseDepthTextures return it a second time.
    camera.SetDepthTexture(texture);
    if (texture == nullptr)
        return;
    GfxDevice& device = CurrentGfxDevice();
    // The caster passes offset depth by the light's bias; the camera's own depth is not offset.
    static const int bias = []
    {
        // The lookup runs once, on the first call. If it leaves the index at -1, the vector is not
        // written.
        int index = -1;
        FindBuiltinVectorParam("plimo_LightShadowBias", &index);
        return index;
    }();
    if (bias >= 0)
        device.SetBuiltinVector(bias, BuiltinVector{0, 0, 0, 0});
    RenderDepthPass(data, ReplacementRequest{results.replacementShader, results.replacementTag}, 0, passContext);
    device.SetUserBackfaceMode(false);
    PublishTexture(passContext, "_CameraDepthTexture", "_LastCameraDepthTexture", texture);
}

// View normals and depth of every object whose shader's "RenderType" the depth-normals shader knows; the
// clear (0.5, 0.5, 1, 1) reads back as a normal facing the camera at the far plane.
void RenderDepthNormalsTexture(Camera& camera, SharedRenderData& data, ShaderPassContext& passContext)
{
    Shader* shader = EnsureBuiltinShaderMaterial(GetBuiltinShaderSettings(kBuiltinShaderDepthNormals),
                                                 s_DepthNormalsMaterial, 1);
    // This return comes before the pool is touched, so the camera keeps the depth-normals texture
    // it already had.
    if (shader == nullptr)
        return;
    RenderTexture* texture =
        BeginCameraTexture(camera, camera.GetDepthNormalsTexture(), kDepthNormalsColorFormat,
                           "Camera DepthNormalsTexture", ColorRGBA(0.5f, 0.5f, 1, 1), passContext);
    // Null is stored here too, for the same reason as with the depth texture.
    camera.SetDepthNormalsTexture(texture);
    if (texture == nullptr)
        return;
    static const core::string renderType("RenderType");
    RenderReplacementPass(data, shader, renderType, passContext);
    CurrentGfxDevice().SetUserBackfaceMode(false);
    PublishTexture(passContext, "_CameraDepthNormalsTexture", "_LastCameraDepthNormalsTexture", texture);
}
} // namespace

uint32_t RequestedDepthTextures(const Camera& camera, const CullResults& results, int32_t renderingPath)
{
    const bool deferred = renderingPath == 2 || renderingPath == 3;
    // Other bits of the camera's mode are masked off, so a nonzero result always names one of the
    // two textures handled here.
    uint32_t requested =
        camera.GetDepthTextureMode() & (kCameraDepthTextureBit | kCameraDepthNormalsTextureBit);
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!deferred)
    {
        const ShadowQualityValues quality = GetCurrentQualityValues();
        // Screen-space shadows of the main light need camera depth, so the depth bit is added even
        // if the camera did not ask for it. All four conditions must hold; otherwise the camera's
        // own request stands unchanged.
        if (quality.useCascadedShadowMaps &&
            GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows).mode != 0 &&
            MainLightCastsShadows(results) && AreShadowsEnabled(quality))
            requested |= kCameraDepthTextureBit;
    }
    else
    {
        // On the deferred paths the device capability alone decides the depth bit, overriding the
        // camera's mode, so the result is either that bit or 0.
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
    // This stands ahead of the early return, so the keyword is off even for a camera that gets no
    // depth texture.
    passContext.keywords.Disable(kSoftParticlesKeyword);
    const uint32_t requested = RequestedDepthTextures(camera, results, renderingPath);
    if (requested == 0 || !GetGraphicsCaps().hasNativeDepthTexture)
        return;
    // Making the camera's target active again resets the viewport to the whole target: the loops that
    // follow draw in the viewport they were given.
    GfxDevice& device = CurrentGfxDevice();
    // The viewport is read before either pass, since each one switches the active target.
    const RectInt viewport = device.GetViewport();
    if ((requested & kCameraDepthTextureBit) != 0)
        RenderDepthTexture(camera, results, data, passContext);
    if ((requested & kCameraDepthNormalsTextureBit) != 0)
        RenderDepthNormalsTexture(camera, data, passContext);
    // The target must be restored before the viewport; in the opposite order, activating the
    // target would overwrite the saved rectangle.
    RenderTexture::SetActive(camera.GetCurrentTargetTexture(), 0, -1, 0, 0);
    device.SetViewport(viewport);
}

void ReleaseDepthTextures(Camera& camera)
{
    // Without a pool nothing is returned, but the camera's pointers are still cleared below.
    if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        for (RenderTexture* texture : {camera.GetDepthTexture(), camera.GetDepthNormalsTexture()})
            if (texture != nullptr)
                pool->ReleaseTempBuffer(texture);
    // Clearing both pointers keeps the next BeginCameraTexture from releasing the same buffers
    // again, and makes a second call here harmless.
    camera.SetDepthTexture(nullptr);
    camera.SetDepthNormalsTexture(nullptr);
}
