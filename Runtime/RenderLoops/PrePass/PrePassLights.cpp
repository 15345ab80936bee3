// The pre-pass light buffer: every visible light drawn with the legacy lighting material from the
// normals texture and the depth, as a screen quad or a light volume kept by stencil.
#include "Runtime/RenderLoops/PrePass/LightPrePassLoop.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/RenderLoops/Camera/CopyBlits.h"
#include "Runtime/RenderLoops/CommandBuffers/CommandBufferExecution.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Deferred/DeferredLightDrawing.h"
#include "Runtime/RenderLoops/Deferred/DeferredLightList.h"
#include "Runtime/RenderLoops/Deferred/DeferredLightPlan.h"
#include "Runtime/RenderLoops/Lighting/CulledLight.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Loops/CameraLoopState.h"
#include "Runtime/RenderLoops/Materials/BuiltinShaderMaterial.h"
#include "Runtime/RenderLoops/Shadows/ShadowReceiverValues.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

namespace
{
// By instance ID: a destroyed material is made again rather than used.
int32_t s_LegacyLightingMaterial = 0;

// Clears only the remembered ID and does not destroy the material, so the next light pass starts
// with an empty slot.
void ForgetLegacyLightingMaterial(void*)
{
    s_LegacyLightingMaterial = 0;
}
RegisterRuntimeInitializeAndCleanup s_PrePassCleanup(nullptr, &ForgetLegacyLightingMaterial);

void BindTexture(RenderTexture& texture, const char* name, ShaderPassContext& passContext)
{
    FastPropertyName property;
    property.Init(name);
    texture.BindAsTextureProperty(property, passContext.properties);
}

// The light buffer starts empty for additive HDR lighting and white for the multiplied LDR encoding.
void ClearLightBuffer(GfxDevice& device, bool hdr)
{
    device.Clear(kGfxClearColor, hdr ? ColorRGBA(0, 0, 0, 0) : ColorRGBA(1, 1, 1, 1), 1.0f, 0);
}

// LDR uses format 0; HDR asks the device, so the buffer format can differ between devices.
int LightBufferFormat(bool hdr)
{
    return hdr ? int(CurrentGfxDevice().GetDefaultHDRRenderTextureFormat()) : 0;
}

// Draws one light into the shared buffer. An entry without a light is skipped, which lets the
// caller pass the main entry without checking it. The buffer is both input and output: the first
// light that gets this far creates it, and later ones add to it.
void RenderPrePassLight(LightPrePassRecord& record, const DeferredLightEntry& entry,
                        const ShadowQualityValues& quality, const DeviceStencilState* disabled,
                        RenderTexture* cameraTarget, RenderTexture*& lightBuffer, Material& material,
                        const Vector4f& shadowData, ShaderPassContext& passContext)
{
    if (entry.light == nullptr || entry.light->light == nullptr)
        return;
    const CulledLight& light = *entry.light;
    Camera& camera = *record.context->camera;
    GfxDevice& device = CurrentGfxDevice();
    // The plan settles quad or volume and the number of passes once, and the value setup, shape
    // setup and draws all follow it, so they cannot disagree about the shape.
    const DeferredLightPlan plan = PlanDeferredLight(light, 0, record.layers);
    SetDeferredLightValues(light, material, plan.asQuad, passContext);
    bool shadowUsed = false;
    // Runs before the light buffer is bound because it may change the render target. The returned
    // texture has to be released on each path out of here, including the failed allocation below.
    RenderTexture* releasedShadow = SetDeferredLightShadow(*record.context, record.forwardReceivers, entry,
                                                           quality, disabled, passContext, shadowUsed);

    // The normals pass wrote depth and stencil to this same surface, so binding it here lets the
    // light's stencil test see the marks of those objects.
    RenderSurfaceBase* depth = cameraTarget != nullptr ? cameraTarget->GetDepthSurface() : nullptr;
    if (lightBuffer == nullptr)
    {
        // Made only once a real light arrives, so a view without lights never takes a full-size
        // buffer from the pool. The -1 sizes count only when there is no camera target.
        lightBuffer =
            MakePrePassTexture(cameraTarget, "Light Buffer", -1, -1, 0, LightBufferFormat(record.hdr));
        if (lightBuffer == nullptr)
        {
            ReleaseTemporaryTexture(releasedShadow);
            return;
        }
        RenderSurfaceBase* colour = lightBuffer->GetColorSurface();
        RenderTexture::SetActiveMRT(1, &colour, depth, &lightBuffer, 0, -1, 0, 4);
        ClearLightBuffer(device, record.hdr);
    }
    else if (shadowUsed || RenderTexture::GetActive() != lightBuffer)
    {
        // Later lights bind again only if a shadow was used or another target is active. This path
        // does not clear, as that would erase the lights already accumulated.
        RenderSurfaceBase* colour = lightBuffer->GetColorSurface();
        RenderTexture::SetActiveMRT(1, &colour, depth, &lightBuffer, 0, -1, 0, 0);
    }

    // Scoped to this light, so matrices changed for its shape do not carry over to the next one.
    DeviceMatricesState saved(device);
    PrepareDeferredLightShape(device, camera, light, plan, passContext);
    for (int i = 0; i < plan.passCount; ++i)
        DrawDeferredLightPass(device, camera, light, plan, 0, i, shadowData, material, record.hdr ? 1 : 0,
                              passContext);
    // Held until the last pass is drawn, since those passes sample the shadow.
    ReleaseTemporaryTexture(releasedShadow);
}
} // namespace

// Draws the listed lights and then the main light between two camera events. It relies on the
// normals pass having run with the same record, because layers and forwardReceivers come from
// there. The default pass context must exist, which RenderLightPrePass checks first.
void RenderLightBufferPass(LightPrePassRecord& record, const DeferredLightList& lights,
                           RenderTexture* cameraTarget, int32_t depthTextureID, RenderTexture* normals,
                           RenderTexture*& lightBuffer, const Vector4f& shadowData)
{
    // Null tells the first light to create the buffer. It also stays null if the material is
    // unavailable, and the final pass then substitutes a plain texture.
    lightBuffer = nullptr;
    const BuiltinShaderSettings setting = GetBuiltinShaderSettings(kBuiltinShaderLegacyDeferred);
    // Resolving the ID yields null for a destroyed material, and then a new one is made in the
    // empty slot.
    Object* cached = Object::IDToPointer(s_LegacyLightingMaterial);
    Material* material =
        cached != nullptr && cached->Is<Material>() ? static_cast<Material*>(cached) : nullptr;
    // Leaves before any device state is changed, so there is nothing to restore. A shader with
    // fewer than 2 passes ends up here, as does mode 0.
    if (EnsureBuiltinShaderMaterial(setting, material, 2) == nullptr || material == nullptr)
        return;
    // Stored each time, because the call above may have created a new material.
    s_LegacyLightingMaterial = material->GetInstanceID();
    Camera& camera = *record.context->camera;
    GfxDevice& device = CurrentGfxDevice();
    ShaderPassContext& passContext = *GetDefaultPassContext();
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.hasNativeDepthTexture && caps.hasStencilInDepthTexture)
    {
        static const int32_t depthName = FastPropertyName::IDFromString("_CameraDepthTexture");
        static const int32_t lastDepthName = FastPropertyName::IDFromString("_LastCameraDepthTexture");
        for (int32_t name : {depthName, lastDepthName})
            passContext.properties.SetTextureByID(name, depthTextureID, 2, 0);
    }
    if (normals != nullptr)
        for (const char* name : {"_CameraNormalsTexture", "_LastCameraNormalsTexture"})
            BindTexture(*normals, name, passContext);

    // Turned off so that quads and volumes are drawn filled, and put back at the end of the
    // function.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    device.SetInvertWinding(false);
    const DeviceStencilState* disabled = CreateLightPassDisabledStencil(device);
    device.SetStencilState(disabled, 0);
    DeviceMatricesState saved(device);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrix(identity);
    // Camera events use the separate command buffer queue when there is one, otherwise the queue
    // that holds the scene's nodes.
    RenderNodeQueue& eventQueue = record.context->commandBufferQueue != nullptr
                                      ? *record.context->commandBufferQueue
                                      : *record.context->nodeQueue;
    InvokeCameraEvent(camera, kCameraEventPreLighting, passContext, eventQueue);

    const ShadowQualityValues quality = GetCurrentQualityValues();
    // With a count of 3 the order is entries 0, 1 and 2, then the main light last.
    for (int32_t i = 0; i < lights.count; ++i)
        RenderPrePassLight(record, lights.entries[i], quality, disabled, cameraTarget, lightBuffer, *material,
                           shadowData, passContext);
    RenderPrePassLight(record, lights.main, quality, disabled, cameraTarget, lightBuffer, *material,
                       shadowData, passContext);

    // Keeps the last light's shadow keywords from selecting shader variants in the object passes
    // that follow.
    ClearShadowKeywords(passContext);
    int lightmapFade = -1;
    if (FindBuiltinVectorParam("plimo_LightmapFade", &lightmapFade) && lightmapFade >= 0)
        device.SetBuiltinVector(lightmapFade, BuiltinVector{shadowData.x, shadowData.y, 1.0f, 1.0f});
    // A light volume may have left its own stencil state set, so the disabled one is put back
    // before the event runs.
    device.SetStencilState(disabled, 0);
    if (lightBuffer == nullptr)
    {
        // No light was drawn, so a 16 by 16 texture stands in. Cleared to black for HDR or white
        // for LDR, it holds the value the buffer has before any light, and its size does not
        // matter because all its texels are equal.
        lightBuffer = MakePrePassTexture(nullptr, "Fake Light Buffer", 16, 16, 0, 0);
        if (lightBuffer != nullptr)
        {
            RenderTexture::SetActive(lightBuffer, 0, -1, 0, 0);
            ClearLightBuffer(device, record.hdr);
        }
    }
    InvokeCameraEvent(camera, kCameraEventPostLighting, passContext, eventQueue);
    device.SetWireframe(wireframe);
}
