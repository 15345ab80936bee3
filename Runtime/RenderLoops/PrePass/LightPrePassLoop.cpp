// The light pre-pass: normals and specular power into one texture, the lights accumulated into a light
// buffer from it, then each object drawn again with the light buffer.
#include "Runtime/RenderLoops/PrePass/LightPrePassLoop.h"
#include "Runtime/RenderLoops/PrePass/DeferredDepthNormals.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/RenderLoops/Camera/CameraStacks.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Deferred/DeferredLightList.h"
#include "Runtime/RenderLoops/Deferred/DeferredShadingLoop.h"
#include "Runtime/RenderLoops/Lighting/CulledLight.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Loops/CameraLoopState.h"
#include "Runtime/RenderLoops/Shadows/ShadowReceiverValues.h"
#include "Runtime/RenderLoops/Sorting/RenderObjectSorting.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabLightMode.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

#include <limits>

namespace
{
// Marks receiver bounds that nothing has grown yet.
const float kInfinity = std::numeric_limits<float>::infinity();

// The index is looked up by name on each call, and an unknown name is skipped, so nothing is ever
// written to index -1.
void SetBuiltinVector(GfxDevice& device, const char* name, const Vector4f& v)
{
    int index = -1;
    if (FindBuiltinVectorParam(name, &index) && index >= 0)
        device.SetBuiltinVector(index, BuiltinVector{v.x, v.y, v.z, v.w});
}
} // namespace

// The bounds start inside out, minimum at plus infinity and maximum at minus infinity, so the
// first box merged in replaces them: merging 2 to 5 on an axis gives exactly 2 to 5.
LightPrePassRecord::LightPrePassRecord()
    : order(kMemTempJobAlloc), receiverMin(kInfinity, kInfinity, kInfinity),
      receiverMax(-kInfinity, -kInfinity, -kInfinity)
{
}

// One component that has left its starting value is enough, so a record that no receiver has grown
// reports false.
bool LightPrePassRecord::HasReceiverBounds() const
{
    return receiverMin.x != kInfinity || receiverMin.y != kInfinity || receiverMin.z != kInfinity ||
           receiverMax.x != -kInfinity || receiverMax.y != -kInfinity || receiverMax.z != -kInfinity;
}

int32_t PrePassSubShaderOf(const RenderListEntry& object)
{
    return SubShaderOfCategory(object, ShaderLab::kCategoryLightPrePass);
}

// Runs the whole loop in a fixed order: the normals pass fills the forward list and the receiver
// bounds, the light list is built from those bounds, the depth is settled, the lights are drawn
// from normals and depth, and the final pass reads the light buffer. Moving a step ahead of its
// source would feed it empty data.
void RenderLightPrePass(CameraLoopState& context, dynamic_array<RenderListEntry>& opaqueObjects,
                        dynamic_array<RenderListEntry>& forwardObjects, CullResults& cullResults,
                        RenderTexture*& depthTexture, RenderTexture*& depthNormalsTexture,
                        int32_t& depthCopied)
{
    // Reset before the first early return, so the caller never reads stale outputs.
    depthTexture = nullptr;
    depthNormalsTexture = nullptr;
    depthCopied = 0;
    ShaderPassContext* passContext = GetDefaultPassContext();
    if (passContext == nullptr || context.camera == nullptr || context.nodeQueue == nullptr)
        return;
    Camera& camera = *context.camera;
    GfxDevice& device = CurrentGfxDevice();

    LightPrePassRecord record;
    record.context = &context;
    record.objects = &opaqueObjects;
    FillProbeLightingInput(record.sceneLighting);
    // Sorted here, before anything reads the list: this loop has no sort job.
    RenderObjectSortContext sortContext;
    sortContext.nodes = context.nodeQueue;
    SortLightPrePassObjects(opaqueObjects.begin(), opaqueObjects.end(), sortContext);
    // The list itself is already sorted, so the order is simply 0, 1, 2 and so on. The object
    // passes walk this array and not the list, which keeps them in the same sequence.
    record.order.resize_uninitialized(opaqueObjects.size());
    for (size_t i = 0; i < opaqueObjects.size(); ++i)
        record.order[i] = int32_t(i);

    // Without shadow culling both distances stay 0 and the fade centre stays at zero, and these
    // values are still uploaded so that nothing from an earlier camera remains.
    float shadowDistance = 0.0f, fadeEnd = 0.0f;
    Vector4f fadeCenter(0, 0, 0, 0);
    if (context.hasShadowCull)
        fadeCenter = GetShadowFadeCenterAndType(context.shadowCull, shadowDistance, fadeEnd);
    const Vector4f shadowData =
        ComputeLightShadowData(camera.GetProjectionFar(), 1.0f, shadowDistance, fadeEnd);
    SetBuiltinVector(device, "plimo_LightmapFade", shadowData);
    SetBuiltinVector(device, "plimo_ShadowFadeCenterAndType", fadeCenter);
    // The render settings upload their ambient colours in the active colour space.
    ApplyFogAndAmbient(*passContext);

    RenderTexture* cameraTarget = camera.GetCurrentTargetTexture();
    if (cameraTarget != nullptr)
        cameraTarget->Create();
    const CulledLightList& lights = cullResults.activeLights;
    // Needed before the normals pass, which takes each object's stencil reference from this map;
    // the light plans later read the same map.
    BuildLightLayerStencilMap(record.layers, ExcludedLightLayers(lights.entries.data(), lights.size()));
    // Off while the normals and light passes run with stencil states chosen by this loop, and on
    // again before the final pass, which supplies none.
    passContext->applyStencilState = false;
    record.hdr = camera.GetAllowHDR() && IsTierHDREnabled();

    RenderTexture* normals = RenderNormalsSpecPass(record, cameraTarget, forwardObjects);
    depthTexture = normals;
    // The margin gives flat receivers some thickness: a floor with y from 0 to 0 becomes -0.01 to
    // 0.01. Untouched bounds are left alone.
    if (record.HasReceiverBounds())
    {
        record.receiverMin = record.receiverMin - Vector3f(0.01f, 0.01f, 0.01f);
        record.receiverMax = record.receiverMax + Vector3f(0.01f, 0.01f, 0.01f);
    }

    // Must follow the normals pass, which is what grows the receiver bounds used here.
    DeferredLightList lightList;
    BuildDeferredLightList(lightList, lights, cullResults, context.shadowMapCache, record.receiverMin,
                           record.receiverMax);

    // Devices that cannot sample the depth buffer get the objects' depth drawn into a texture instead.
    const bool es2 = device.GetRenderer() == kGfxRendererOpenGLES20;
    // Starting choice for the depth that the lights sample: the camera target's own. A separately
    // drawn or copied depth replaces it below.
    int32_t depthID = cameraTarget != nullptr ? int32_t(cameraTarget->GetSecondaryTextureID()) : 0;
    RenderSurfaceBase* depthColour = normals != nullptr ? normals->GetColorSurface() : nullptr;
    RenderSurfaceBase* depthSurface = cameraTarget != nullptr ? cameraTarget->GetDepthSurface() : nullptr;
    RenderTexture* ownDepth = es2 ? RenderBasePassDepth(record) : nullptr;
    if (ownDepth != nullptr)
    {
        depthID = int32_t(ownDepth->GetTextureID());
        depthColour = ownDepth->GetColorSurface();
        depthSurface = ownDepth->GetDepthSurface();
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.hasNativeDepthTexture && caps.hasStencilInDepthTexture)
    {
        // The screen-space shadows and the depth texture read the depth of what the forward loop draws.
        const bool depthTextureWanted = (camera.GetDepthTextureMode() & Camera::kDepthTexDepth) != 0;
        const CulledLight* main = lightList.main.light;
        if (depthTextureWanted ||
            (main != nullptr && main->type == CulledLight::kDirectional && main->shadowType != 0))
            DrawForwardObjectsDepth(context, cameraTarget, forwardObjects, depthColour, depthSurface,
                                    depthTextureWanted);
    }
    // Copied after the forward objects' depth was drawn, so the copy contains them too. If no copy
    // is made, the ID chosen above stays in use.
    if (!es2 && cameraTarget != nullptr)
    {
        RenderTexture::SetActive(cameraTarget, 0, -1, 0, 0);
        ownDepth = CopyDeferredDepth(*cameraTarget);
        if (ownDepth != nullptr)
            depthID = int32_t(ownDepth->GetTextureID());
    }
    // Only a depth separate from the normals texture changes the outputs; otherwise the caller
    // keeps the normals texture with depthCopied at 0.
    if (ownDepth != nullptr)
    {
        depthTexture = ownDepth;
        depthCopied = 1;
    }

    RenderTexture* lightBuffer = nullptr;
    RenderLightBufferPass(record, lightList, cameraTarget, depthID, normals, lightBuffer, shadowData);
    passContext->applyStencilState = true;
    RenderPrePassFinal(record, cameraTarget, lightBuffer);
    if ((camera.GetDepthTextureMode() & 2) != 0)
    {
        depthNormalsTexture = RenderDeferredDepthNormals();
        // Building the depth-normals texture leaves that texture active, so the camera target is
        // bound again for whatever draws next.
        RenderTexture::SetActive(cameraTarget, 0, -1, 0, 0);
    }

    device.SetViewMatrix(context.worldToCamera);
    device.SetInvertWinding(false);
    ReleaseDeferredLightList(lightList);
    // The light buffer can go back only now, since the final pass above sampled it.
    ReleaseTemporaryTexture(lightBuffer);
    // The caller draws the late objects into the depth texture it was handed.
    if (depthTexture != normals)
        ReleaseTemporaryTexture(normals);
}
