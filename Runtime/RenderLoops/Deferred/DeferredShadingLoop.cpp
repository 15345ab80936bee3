// The deferred shading loop: opaque objects into the G-buffer, each light added into the light buffer,
// and the combine into the camera target; what cannot be drawn deferred goes back to the forward loop.
#include "Runtime/RenderLoops/Deferred/DeferredShadingLoop.h"
#include "Runtime/RenderLoops/Deferred/DeferredLightList.h"
#include "Runtime/RenderLoops/Deferred/DeferredLightPlan.h"
#include "Runtime/RenderLoops/Deferred/DeferredReflections.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Renderers/BaseRenderer.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/RenderLoops/Camera/CameraRendering.h"
#include "Runtime/RenderLoops/Camera/CameraStacks.h"
#include "Runtime/RenderLoops/Camera/GraphicsBlit.h"
#include "Runtime/RenderLoops/CommandBuffers/CommandBufferExecution.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Lighting/CulledLight.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Loops/CameraLoopState.h"
#include "Runtime/RenderLoops/PrePass/DeferredDepthNormals.h"
#include "Runtime/RenderLoops/Materials/BuiltinShaderMaterial.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/RenderLoops/Shadows/ShadowReceiverValues.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabLightMode.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Layout of the renderer flags tested in UsesLightProbes: bit 13 on its own, and a two-bit value
// in bits 16 and 17.
const uint32_t kFixedProbeBit = 1u << 13;
const uint32_t kProbeUsageShift = 16;
// Lightmap indices from 0xFFFE up refer to no lightmap, so 0 to 0xFFFD are real ones.
const uint16_t kFirstNoLightmap = 0xFFFE;
const float kInfinity = std::numeric_limits<float>::infinity();

// Both materials are kept between calls and filled in by EnsureBuiltinShaderMaterial, so they can
// be null until that has succeeded.
Material* s_DeferredMaterial = nullptr;
Material* s_ReflectionsMaterial = nullptr;

// Either kind of probe lighting needs both the node's flag and the matching scene flag, and a node
// with a real lightmap is excluded. For example, flags of 0x10000 give a usage of 1, which counts
// once the scene has light probes and the lightmap index is 0xFFFE or 0xFFFF.
bool UsesLightProbes(const RenderNode& node, const ProbeLightingInput& scene)
{
    const bool usage = ((node.rendererFlags >> kProbeUsageShift) & 3) != 0 &&
                       (scene.flags & ProbeLightingInput::kLightProbes) != 0;
    const bool fixed =
        (node.rendererFlags & kFixedProbeBit) != 0 && (scene.flags & ProbeLightingInput::kProxyVolumes) != 0;
    return (usage || fixed) && node.lightmapIndex >= kFirstNoLightmap;
}

// Widens the receiver box to take in the bounds. The box starts inverted, with its minimum at plus
// infinity and its maximum at minus infinity, so the first call makes it equal to the bounds
// without a special case.
void Grow(DeferredRenderLoop& loop, const AABB& bounds)
{
    const Vector3f lo = bounds.GetMin(), hi = bounds.GetMax();
    loop.receiverMin = Vector3f(std::min(loop.receiverMin.x, lo.x), std::min(loop.receiverMin.y, lo.y),
                                std::min(loop.receiverMin.z, lo.z));
    loop.receiverMax = Vector3f(std::max(loop.receiverMax.x, hi.x), std::max(loop.receiverMax.y, hi.y),
                                std::max(loop.receiverMax.z, hi.z));
}

// A name the device tables do not know is passed over, so a missing parameter costs nothing but
// the lookup.
void SetBuiltinVector(GfxDevice& device, const char* name, const Vector4f& v)
{
    int index = -1;
    if (FindBuiltinVectorParam(name, &index) && index >= 0)
        device.SetBuiltinVector(index, BuiltinVector{v.x, v.y, v.z, v.w});
}

// Accepts null, so callers can hand over results that were never made.
void GiveBack(RenderTexture* texture)
{
    if (texture != nullptr)
        if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
            pool->ReleaseTempBuffer(texture);
}

// The combine: the light buffer blitted into the camera target with the deferred material's second pass.
void RenderDeferredFinalPass(Camera& camera, RenderTexture* cameraTarget, RenderTexture* lightBuffer,
                             Material& material, ShaderPassContext& passContext, RenderNodeQueue& queue)
{
    GfxDevice& device = CurrentGfxDevice();
    device.SetInvertWinding(false);
    RenderTexture::SetActive(cameraTarget, 0, -1, 0, 0);
    // A full-view blit in wireframe would leave just the edges of its geometry, so the mode is
    // switched off here and restored after the last event.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    static const int32_t stencilNonBackground = FastPropertyName::IDFromString("_StencilNonBackground");
    passContext.properties.SetFloat(stencilNonBackground, 128.0f);
    // Depth and stencil belong to the G-buffer by now: only the colour is cleared.
    Clear(camera, true);
    static const int32_t lightBufferName = FastPropertyName::IDFromString("_LightBuffer");
    material.SetTexture(lightBufferName, lightBuffer);
    InvokeCameraEvent(camera, kCameraEventPreFinalPass, passContext, queue);
    // Only pixels the G-buffer drew are combined: the background keeps the camera's clear.
    GfxStencilState nonBackground{};
    // Equality on the G-buffer bit, with the stencil left as it is. The write mask is not set, as
    // the operations change nothing.
    nonBackground.enabled = 1;
    nonBackground.readMask = kDeferredStencilGBuffer;
    nonBackground.front = nonBackground.back = GfxStencilFaceState{3, 0, 0, 0};
    // The blit applies the material's pass, and with this off the stencil state set by hand stays
    // in force for it. The previous value returns before the event, so command buffers see the
    // setting they would have had.
    const bool applyStencil = passContext.applyStencilState;
    passContext.applyStencilState = false;
    device.SetStencilState(device.CreateStencilState(nonBackground), kDeferredStencilGBuffer);
    BlitWithMaterial(passContext, lightBuffer, cameraTarget, 0, material, 1, 0, Vector2f(1, 1), Vector2f(0, 0));
    passContext.applyStencilState = applyStencil;
    InvokeCameraEvent(camera, kCameraEventPostFinalPass, passContext, queue);
    device.SetWireframe(wireframe);
}

} // namespace

// The camera target's depth as a texture the light shaders sample (GL ES 3 and GL core devices).
RenderTexture* CopyDeferredDepth(RenderTexture& cameraTarget)
{
    // On other renderers the result is null, and RenderDeferredShading then binds the camera
    // target's secondary texture as the depth texture instead.
    const int renderer = CurrentGfxDevice().GetRenderer();
    if (renderer != kGfxRendererOpenGLES3x && renderer != kGfxRendererOpenGLCore)
        return nullptr;
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (pool == nullptr)
        return nullptr;
    const RenderTextureDesc& desc = cameraTarget.GetDesc();
    RenderTexture* depth = pool->GetTempBuffer(desc.width, desc.height, desc.depthFormat, kRTFormatDepth, 0, 1, 1);
    if (depth == nullptr)
        return nullptr;
    depth->SetName("Deferred Depth");
    depth->SetFilterMode(kTexFilterNearest);
    depth->Create();
    // The resolve names no source, so the camera target has to be the active render target when
    // this function is called. RenderDeferredShading activates it just before.
    CurrentGfxDevice().ResolveDepthIntoTexture(RenderSurfaceHandle(depth->GetColorSurface()),
                                                RenderSurfaceHandle(depth->GetDepthSurface()));
    return depth;
}

// The receiver box starts inverted, which is the state HasReceiverBounds recognises as empty.
DeferredRenderLoop::DeferredRenderLoop()
    : GfxDeviceAsyncCommand::Arg(kMemTempJobAlloc), objects(kMemTempJobAlloc), classification(kMemTempJobAlloc),
      receiverMin(kInfinity, kInfinity, kInfinity), receiverMax(-kInfinity, -kInfinity, -kInfinity),
      order(kMemTempJobAlloc)
{
}

DeferredRenderLoop::~DeferredRenderLoop() = default;

// True once at least one bound has left its starting value.
bool DeferredRenderLoop::HasReceiverBounds() const
{
    return receiverMin.x != kInfinity || receiverMin.y != kInfinity || receiverMin.z != kInfinity ||
           receiverMax.x != -kInfinity || receiverMax.y != -kInfinity || receiverMax.z != -kInfinity;
}

// Decides from plain facts, without touching the loop, whether an object is drawn deferred or
// forward. Its nearest depth is its distance less its extent along the view. With a shadow
// distance of 50, an object at 55 with extent 10 starts at 45 and is within, while one with extent
// 3 starts at 52 and is beyond.
DeferredObjectPlace PlaceDeferredObject(const DeferredObjectFacts& facts, bool mainLightMixed, int32_t lightingMode)
{
    DeferredObjectPlace place;
    const bool beyond = facts.distance > facts.shadowDistance &&
                        facts.distance - facts.forwardExtent > facts.shadowDistance;
    if (!beyond)
    {
        place.classification |= DeferredRenderLoop::kWithinShadowDistance;
        place.addsReceiverBounds = facts.receivesShadows;
    }
    // An object without a deferred sub-shader goes forward without kDrawnForward; that bit is kept
    // for objects that have one and are sent forward because of their lighting. Its shadow
    // classification, set above, still holds.
    if (facts.deferredSubShader < 0)
    {
        place.forward = true;
        return place;
    }
    const bool baked = facts.lightmapIndex < kFirstNoLightmap || facts.usesLightProbes;
    // Mixed main light sends any object with baked lighting forward. In lighting mode 2, where
    // there is no room for a fifth render target, the test is against 0xFFFF alone: an index of
    // 0xFFFE does not count as baked but still goes forward here.
    if ((baked && mainLightMixed) || (facts.lightmapIndex != 0xFFFF && lightingMode == 2))
    {
        place.forward = true;
        place.classification |= DeferredRenderLoop::kDrawnForward;
    }
    return place;
}

// Index of the sub-shader to use for the category, or -1. When the list entry already names a
// sub-shader, that one is accepted or refused and no other is tried; otherwise the first that fits
// is taken.
int32_t SubShaderOfCategory(const RenderListEntry& object, int category)
{
    const ShaderLab::RuntimeShader* runtime =
        object.shader != nullptr ? object.shader->GetShaderLabShader() : nullptr;
    if (runtime == nullptr)
        return -1;
    // The range check comes first, so the sub-shader is not fetched for an index the shader does
    // not have.
    const auto usable = [&](int index) {
        return index >= 0 && index < runtime->GetSubShaderCount() &&
               (runtime->GetSubShader(index).GetCategoryMask() & (1 << category)) != 0;
    };
    if (object.subShader >= 0)
        return usable(object.subShader) ? object.subShader : -1;
    for (int i = 0; i < runtime->GetSubShaderCount(); ++i)
        if (usable(i))
            return i;
    return -1;
}

int32_t DeferredSubShaderOf(const RenderListEntry& object)
{
    return SubShaderOfCategory(object, ShaderLab::kCategoryDeferred);
}

// Fills the classification bytes, the forward list and the receiver box in one walk. The scene
// lighting, lighting mode, main light flag, order and forward list must be set beforehand.
void ClassifyDeferredObjects(DeferredRenderLoop& loop)
{
    const CameraLoopState& context = *loop.context;
    const RenderNodeQueue& queue = *context.nodeQueue;
    const size_t n = loop.objects.size();
    // Room for the case in which all objects go forward, on top of what the list already holds, so
    // the appends below do not reallocate.
    loop.forwardList->reserve(loop.forwardList->size() + n);
    loop.forwardReceivers = false;
    loop.classification.resize_uninitialized(n);
    std::fill(loop.classification.begin(), loop.classification.end(), uint8_t(0));
    const Matrix4x4f& view = context.worldToCamera;
    // Absolute values of the view matrix's third row, the view axis in world space. Their dot
    // product with a half size gives how far the bounds reach along the view: (0, 0.6, 0.8) with
    // (1, 5, 10) gives 0 + 3 + 8 = 11.
    const Vector3f forward(std::fabs(view.Get(2, 0)), std::fabs(view.Get(2, 1)), std::fabs(view.Get(2, 2)));
    for (size_t i = 0; i < n; ++i)
    {
        // The walk follows the order array, but the classification is stored under the object's
        // own index, so it stays valid if the order is something other than the identity.
        const int32_t index = loop.order[i];
        const RenderListEntry& object = loop.objects[index];
        const RenderNode& node = queue.nodes[object.nodeIndex];
        DeferredObjectFacts facts;
        facts.deferredSubShader = DeferredSubShaderOf(object);
        facts.distance = object.cameraDepth;
        const Vector3f extent = node.worldBounds.m_Extent;
        facts.forwardExtent = forward.x * extent.x + forward.y * extent.y + forward.z * extent.z;
        // Without shadow culling the distance is 0, so an object lying wholly in front of the
        // camera counts as beyond it and adds nothing to the receiver box.
        facts.shadowDistance = context.hasShadowCull ? context.shadowCull.shadowDistance : 0.0f;
        facts.lightmapIndex = node.lightmapIndex;
        facts.usesLightProbes = UsesLightProbes(node, loop.sceneLighting);
        facts.receivesShadows = (node.rendererFlags & BaseRenderer::kReceiveShadowsBit) != 0;
        const DeferredObjectPlace place = PlaceDeferredObject(facts, loop.mainLightMixed, loop.lightingMode);
        loop.classification[index] = place.classification;
        if (place.addsReceiverBounds)
            Grow(loop, node.worldBounds);
        if (place.forward)
        {
            loop.forwardList->push_back(object);
            // Set once a forward object within the shadow distance receives shadows; such an
            // object has also widened the receiver box above.
            loop.forwardReceivers |= place.addsReceiverBounds;
        }
    }
}

// 0 when no active light has a shadow mask. Otherwise 1 if the device can bind more than four
// render targets, and 2 if it cannot, which PlaceDeferredObject uses to send objects forward. A
// device with 8 targets gets 1, one with 4 gets 2.
int32_t DeferredLightingMode(const CulledLightList& activeLights, int maxRenderTargets)
{
    if (activeLights.directionalShadowMask == 0 && activeLights.localShadowMask == 0)
        return 0;
    return maxRenderTargets > 4 ? 1 : 2;
}

// The layers missing from at least one light's mask. Masks of 0xFFFFFFFF and 0xFFFFFFFE share
// 0xFFFFFFFE, so the result is 1, the lowest layer. A light with an empty mask is passed over, as
// it would exclude all layers; with no lights the result is 0.
int32_t ExcludedLightLayers(const CulledLight* lights, size_t count)
{
    uint32_t common = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i)
        if (lights[i].cullingMask != 0)
            common &= lights[i].cullingMask;
    return int32_t(~common);
}

// Runs the stages in a fixed order: classify, G-buffer, light list, depth, reflections, lights,
// combine. Later stages read what earlier ones leave in the textures, the stencil and the pass
// properties. The outputs are reset first, so an early return leaves them null and 0, with
// forwardObjects unchanged.
void RenderDeferredShading(CameraLoopState& context, const dynamic_array<RenderListEntry>& opaqueObjects,
                           dynamic_array<RenderListEntry>& forwardObjects, CullResults& cullResults,
                           RenderTexture*& depthTexture, RenderTexture*& depthNormalsTexture, int32_t& depthCopied)
{
    depthTexture = nullptr;
    depthNormalsTexture = nullptr;
    depthCopied = 0;
    ShaderPassContext* passContext = GetDefaultPassContext();
    if (passContext == nullptr || context.camera == nullptr || context.nodeQueue == nullptr)
        return;
    // The stages may change the keywords of the shared pass context; this copy is put back as the
    // last step.
    const ShaderKeywordSet savedKeywords = passContext->keywords;
    const BuiltinShaderSettings setting = GetBuiltinShaderSettings(kBuiltinShaderDeferred);
    if (EnsureBuiltinShaderMaterial(setting.shaderInstanceID, s_DeferredMaterial, 2) == nullptr ||
        s_DeferredMaterial == nullptr)
        return;
    Camera& camera = *context.camera;
    GfxDevice& device = CurrentGfxDevice();
    RenderNodeQueue& eventQueue = context.commandBufferQueue != nullptr ? *context.commandBufferQueue : *context.nodeQueue;

    // Allocated as an async command argument and handed back through ReleaseAsyncCommandArg at the
    // end, so it must not be deleted directly.
    DeferredRenderLoop* loop = PLIMO_NEW(DeferredRenderLoop, kMemTempJobAlloc)();
    loop->context = &context;
    loop->flags = passContext->jobifiedRendering ? 0 : DeferredRenderLoop::kDynamicBatching;
    loop->objects = opaqueObjects;
    // Starts as the identity order, matching the order of the opaque list.
    loop->order.resize_uninitialized(opaqueObjects.size());
    for (size_t i = 0; i < opaqueObjects.size(); ++i)
        loop->order[i] = int32_t(i);
    loop->forwardList = &forwardObjects;
    FillProbeLightingInput(loop->sceneLighting);
    const CulledLightList& active = cullResults.activeLights;
    // The first entry is read as the main light, so the list has to be known to hold one before
    // its render mode is looked at.
    loop->mainLightMixed = active.hasMainLight != 0 && !active.empty() && active.entries[0].renderMode == 1;
    loop->lightingMode = DeferredLightingMode(active, GetGraphicsCaps().maxMRTs);
    ClassifyDeferredObjects(*loop);

    float shadowDistance = 0.0f, fadeEnd = 0.0f;
    Vector4f fadeCenter(0, 0, 0, 0);
    // Without shadow culling the distance, the fade end and the centre stay zero and go into the
    // shadow data as such.
    if (context.hasShadowCull)
        fadeCenter = GetShadowFadeCenterAndType(context.shadowCull, shadowDistance, fadeEnd);
    const Vector4f shadowData = ComputeLightShadowData(camera.GetProjectionFar(), 1.0f, shadowDistance, fadeEnd);
    SetBuiltinVector(device, "plimo_ShadowFadeCenterAndType", fadeCenter);
    // The render settings upload their ambient colours in the active colour space.
    ApplyFogAndAmbient(*passContext);

    RenderTexture* cameraTarget = camera.GetCurrentTargetTexture();
    if (cameraTarget != nullptr)
        cameraTarget->Create();
    BuildLightLayerStencilMap(loop->layers, ExcludedLightLayers(cullResults.activeLights.entries.data(),
                                                                cullResults.activeLights.size()));
    // Without a usable reflections material the flag stays clear and that stage is skipped, while
    // the rest of the loop still runs.
    if (EnsureBuiltinShaderMaterial(GetBuiltinShaderSettings(kBuiltinShaderDeferredReflections),
                                    s_ReflectionsMaterial, 1) != nullptr)
        loop->flags |= DeferredRenderLoop::kReflections;
    // Holds for the G-buffer, reflection and light stages, which set their stencil states
    // themselves; it is switched back on after the lights.
    passContext->applyStencilState = false;
    // The last two components are 1 for the G-buffer and the reflections. The full shadow data
    // replaces them just before the lights are drawn.
    SetBuiltinVector(device, "plimo_LightmapFade", Vector4f(shadowData.x, shadowData.y, 1.0f, 1.0f));

    const bool hdr = camera.GetAllowHDR() && IsTierHDREnabled();
    RenderTexture* textures[5] = {};
    const int textureCount = RenderDeferredGBuffer(*loop, cameraTarget, textures, hdr);
    depthTexture = textures[0];
    // Padded by 0.01 on each side, so a flat receiver still has a volume: a floor at height 0
    // becomes -0.01 to 0.01. This comes before the light list, which is built from the padded box.
    if (loop->HasReceiverBounds())
    {
        loop->receiverMin = loop->receiverMin - Vector3f(0.01f, 0.01f, 0.01f);
        loop->receiverMax = loop->receiverMax + Vector3f(0.01f, 0.01f, 0.01f);
    }

    DeferredLightList lightList;
    BuildDeferredLightList(lightList, cullResults.activeLights, cullResults, context.shadowMapCache,
                           loop->receiverMin, loop->receiverMax);

    RenderTexture* copiedDepth = nullptr;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Reading the depth while its stencil stays in use depends on both capabilities and on a
    // camera target to take it from.
    if (caps.hasNativeDepthTexture && caps.hasStencilInDepthTexture && cameraTarget != nullptr)
    {
        // The screen-space shadows and the depth texture read the depth of what the forward loop draws.
        const bool depthTextureWanted = (camera.GetDepthTextureMode() & Camera::kDepthTexDepth) != 0;
        const CulledLight* mainLight = lightList.main.light;
        const bool mainLightShadowed =
            mainLight != nullptr && mainLight->type == CulledLight::kDirectional && mainLight->shadowType != 0;
        if (textures[0] != nullptr && (depthTextureWanted || mainLightShadowed))
        {
            DrawForwardObjectsDepth(context, cameraTarget, forwardObjects, textures[0]->GetColorSurface(),
                                    cameraTarget->GetDepthSurface(), depthTextureWanted);
            if (hdr)
                RenderTexture::SetActive(cameraTarget, 0, -1, 0, 0);
        }
        // Needed by CopyDeferredDepth, which resolves from the active target; the depth draw above
        // may have left another one bound.
        RenderTexture::SetActive(cameraTarget, 0, -1, 0, 0);
        copiedDepth = CopyDeferredDepth(*cameraTarget);
        if (copiedDepth != nullptr)
        {
            depthTexture = copiedDepth;
            depthCopied = 1;
        }
        static const int32_t depthName = FastPropertyName::IDFromString("_CameraDepthTexture");
        static const int32_t lastDepthName = FastPropertyName::IDFromString("_LastCameraDepthTexture");
        // The light shaders read the copy when there is one and the target's own secondary texture
        // otherwise, under both property names.
        const TextureID id = copiedDepth != nullptr ? copiedDepth->GetTextureID() : cameraTarget->GetSecondaryTextureID();
        for (int32_t name : {depthName, lastDepthName})
            passContext->properties.SetTextureByID(name, int32_t(id), 2, 0);
    }
    static const char* const kGBufferNames[5] = {"_CameraGBufferTexture0", "_CameraGBufferTexture1",
                                                 "_CameraGBufferTexture2", "_CameraGBufferTexture3",
                                                 "_CameraGBufferTexture4"};
    // Has to follow the G-buffer and precede the reflections and lights, whose shaders sample
    // these textures.
    for (int k = 0; k < textureCount; ++k)
        if (textures[k] != nullptr)
        {
            FastPropertyName name;
            name.Init(kGBufferNames[k]);
            textures[k]->BindAsTextureProperty(name, passContext->properties);
        }

    RenderTexture* reflections = nullptr;
    if ((loop->flags & DeferredRenderLoop::kReflections) != 0 && s_ReflectionsMaterial != nullptr)
    {
        // A null buffer needs no check here, since the composite returns at once for it. With HDR
        // the reflections go straight into the camera target, otherwise into the fourth G-buffer
        // texture, which serves as the light buffer.
        reflections = RenderDeferredReflections(*loop, cameraTarget, *s_ReflectionsMaterial, hdr);
        CompositeDeferredReflections(*loop, reflections, hdr ? cameraTarget : textures[3], cameraTarget,
                                     *s_ReflectionsMaterial, hdr);
    }
    SetBuiltinVector(device, "plimo_LightmapFade", shadowData);
    RenderDeferredLights(*loop, lightList, cameraTarget, textures, *s_DeferredMaterial, shadowData);
    passContext->applyStencilState = true;

    // With HDR the lighting is already in the camera target, so nothing is combined, but both
    // events still fire so that command buffers attached to them run.
    if (hdr)
    {
        InvokeCameraEvent(camera, kCameraEventPreFinalPass, *passContext, eventQueue);
        InvokeCameraEvent(camera, kCameraEventPostFinalPass, *passContext, eventQueue);
    }
    else
        RenderDeferredFinalPass(camera, cameraTarget, textures[3], *s_DeferredMaterial, *passContext, eventQueue);

    // Made before the G-buffer textures go back to the pool below.
    if ((camera.GetDepthTextureMode() & 2) != 0)
        depthNormalsTexture = RenderDeferredDepthNormals();
    // Leaves the device as the forward loop needs it: camera target, view matrix and winding may
    // have been changed by the stages above.
    RenderTexture::SetActive(cameraTarget, 0, -1, 0, 0);
    device.SetViewMatrix(context.worldToCamera);
    device.SetInvertWinding(false);
    for (int k = 0; k < 5; ++k)
        if (textures[k] != cameraTarget)
            GiveBack(textures[k]);
    GiveBack(reflections);
    // Up to here depthTexture may point at a G-buffer texture that has just gone back to the pool,
    // so it is cleared unless there is a copy. The copy is not given back here: it leaves through
    // depthTexture, with depthCopied set to 1.
    if (copiedDepth != nullptr)
        depthTexture = copiedDepth;
    else
        depthTexture = nullptr;
    ReleaseDeferredLightList(lightList);
    device.ReleaseAsyncCommandArg(loop);
    passContext->keywords = savedKeywords;
}
