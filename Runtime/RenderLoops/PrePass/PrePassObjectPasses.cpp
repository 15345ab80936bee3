// The pre-pass loop's two walks over the objects, normals and specular first and the lit final pass
// last, and the depth texture for devices that cannot sample the depth buffer.
#include "Runtime/RenderLoops/PrePass/LightPrePassLoop.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/RenderLoops/Camera/CameraRendering.h"
#include "Runtime/RenderLoops/CommandBuffers/CommandBufferExecution.h"
#include "Runtime/RenderLoops/Deferred/DeferredNodePasses.h"
#include "Runtime/RenderLoops/Drawing/BuiltinKeywordIndices.h"
#include "Runtime/RenderLoops/Drawing/PerNodeShaderValues.h"
#include "Runtime/RenderLoops/Drawing/RenderNodeBatcher.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Loops/CameraLoopState.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabLightMode.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"
#include "Runtime/Textures/Base/TexturePropertySheet.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <algorithm>
#include <cmath>

namespace
{
// Bit 8, value 256, of a node's renderer flags.
const uint32_t kReceiveShadowsBit = 1u << 8;

RenderNodeQueue& EventQueue(const CameraLoopState& context)
{
    return context.commandBufferQueue != nullptr ? *context.commandBufferQueue : *context.nodeQueue;
}

// Merges a box into the receiver bounds axis by axis: bounds of 0 to 2 merged with 1 to 5 become 0
// to 5. The bounds never shrink.
void Grow(LightPrePassRecord& record, const AABB& bounds)
{
    const Vector3f lo = bounds.GetMin(), hi = bounds.GetMax();
    record.receiverMin = Vector3f(std::min(record.receiverMin.x, lo.x), std::min(record.receiverMin.y, lo.y),
                                  std::min(record.receiverMin.z, lo.z));
    record.receiverMax = Vector3f(std::max(record.receiverMax.x, hi.x), std::max(record.receiverMax.y, hi.y),
                                  std::max(record.receiverMax.z, hi.z));
}

// As the deferred classification measures it: the object and its bounds' far side both past the distance.
bool WithinShadowDistance(const CameraLoopState& context, const RenderListEntry& object,
                          const RenderNode& node)
{
    // A distance of 0 stands for no shadow culling, so an object at depth 10 with extent 2 is
    // outside, as both 10 and 8 exceed 0.
    const float distance = context.hasShadowCull ? context.shadowCull.shadowDistance : 0.0f;
    const Matrix4x4f& view = context.worldToCamera;
    const Vector3f e = node.worldBounds.m_Extent;
    // Half the box's length along the view's depth axis. The absolute values make each box axis
    // add to it whichever way the camera is turned.
    const float extent =
        std::fabs(view.Get(2, 0)) * e.x + std::fabs(view.Get(2, 1)) * e.y + std::fabs(view.Get(2, 2)) * e.z;
    // With a distance of 50 and depth 60, an extent of 15 gives 45 and the object still counts as
    // within; an extent of 5 gives 55 and it does not.
    return !(object.cameraDepth > distance && object.cameraDepth - extent > distance);
}

} // namespace

// The given width and height matter only without a camera target. Null comes back when the pool is
// missing or gives no texture, so callers have to test the result. The texture remains a pool
// temporary that someone must release.
RenderTexture* MakePrePassTexture(const RenderTexture* cameraTarget, const char* name, int width, int height,
                                  int depthFormat, int colorFormat)
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (cameraTarget != nullptr)
    {
        width = cameraTarget->GetDesc().width;
        height = cameraTarget->GetDesc().height;
    }
    RenderTexture* texture =
        pool != nullptr ? pool->GetTempBuffer(width, height, depthFormat, colorFormat, 0, 1, 1) : nullptr;
    if (texture == nullptr)
        return nullptr;
    texture->SetName(name);
    texture->SetFilterMode(kTexFilterNearest);
    texture->Create();
    return texture;
}

// Sorts objects into pre-pass and forward ones while drawing, in a single walk. Besides returning
// the texture it appends to forwardList, sets forwardReceivers and grows the receiver bounds, and
// the light list and light pass depend on all of that. If the texture cannot be made, the walk
// still runs, so the forward list is complete either way.
RenderTexture* RenderNormalsSpecPass(LightPrePassRecord& record, RenderTexture* cameraTarget,
                                     dynamic_array<RenderListEntry>& forwardList)
{
    CameraLoopState& context = *record.context;
    Camera& camera = *context.camera;
    GfxDevice& device = CurrentGfxDevice();
    ShaderPassContext& passContext = *GetDefaultPassContext();
    RenderNodeQueue& queue = *context.nodeQueue;
    device.SetInvertWinding(false);
    const DeviceStencilState* stencil = CreateGBufferStencilState(device);

    RenderTexture* normals = MakePrePassTexture(cameraTarget, "Deferred NormalsSpec", -1, -1, 0, 0);
    if (normals != nullptr)
    {
        RenderSurfaceBase* colour = normals->GetColorSurface();
        // The normals share the camera target's depth surface, so depth and stencil written here
        // remain there for the light and final passes.
        RenderTexture::SetActiveMRT(1, &colour,
                                    cameraTarget != nullptr ? cameraTarget->GetDepthSurface() : nullptr,
                                    &normals, 0, -1, 0, camera.GetClearFlags() == 4 ? 4 : 12);
        // With clear flags 4 the depth and stencil already in the target are kept and only the
        // colour is cleared; otherwise everything is.
        device.Clear(camera.GetClearFlags() == 4 ? kGfxClearColor : kGfxClearAll, ColorRGBA(0, 0, 0, 0), 1.0f,
                     0);
    }
    device.SetViewMatrix(context.worldToCamera);
    // Raised after the target is bound and cleared, so what command buffers draw into it is not
    // wiped.
    InvokeCameraEvent(camera, kCameraEventPreGBuffer, passContext, EventQueue(context));

    const dynamic_array<RenderListEntry>& objects = *record.objects;
    // Makes room for one forward object in 16: 800 objects reserve 50 more entries. The list still
    // grows if more turn up.
    forwardList.reserve(forwardList.size() + objects.size() / 16);
    record.forwardReceivers = false;
    RenderNodeBatcher batcher(queue, false, true);
    LodFadeSetter lodFade(batcher);
    // Declared outside the loop because it carries state from one object's draw to the next.
    DeferredNodePassState previous;
    for (int32_t index : record.order)
    {
        const RenderListEntry& object = objects[index];
        const RenderNode& node = queue.nodes[object.nodeIndex];
        const bool within = WithinShadowDistance(context, object, node);
        // An object counts as a receiver only if it is near enough and its receive flag is set; a
        // flagged object past the shadow distance does not stretch the bounds.
        const bool receiving = within && (node.rendererFlags & kReceiveShadowsBit) != 0;
        const int32_t subShader = PrePassSubShaderOf(object);
        if (subShader < 0)
        {
            // Forward objects are not drawn here but still receive shadows later, so they have to
            // enlarge the bounds the light list is built from.
            if (receiving)
            {
                Grow(record, node.worldBounds);
                record.forwardReceivers = true;
            }
            forwardList.push_back(object);
            continue;
        }
        lodFade.Set(node.lodFade);
        // Stores the object's shadow range result and layer information in the stencil, where the
        // light passes can test it per pixel.
        const int32_t stencilRef = GBufferStencilReference(node, within, record.layers);
        const int drawn =
            DrawNodeLightModePasses(batcher, passContext, object, node, subShader,
                                    DeferredStateKey(subShader, node), ShaderLab::kLightModePrePassBase,
                                    stencil, stencilRef, device.GetGlobalStencilRefBits(), previous);
        // An object whose passes drew nothing leaves no pixels to light, so its box is ignored.
        if (receiving && drawn != 0)
            Grow(record, node.worldBounds);
    }
    // The batcher may still hold nodes. They must be submitted before the instancing keyword is
    // dropped and before the event lets command buffers draw.
    batcher.Flush();
    passContext.keywords.Disable(BuiltinKeywordIndices::kInstancingOn);
    InvokeCameraEvent(camera, kCameraEventPostGBuffer, passContext, EventQueue(context));
    return normals;
}

// Draws the pre-pass objects a second time, now into the camera target and lit by the light
// buffer. It walks the same order array as the normals pass and needs the stencil switch on the
// pass context turned back on by the caller. A null light buffer is accepted.
void RenderPrePassFinal(LightPrePassRecord& record, RenderTexture* cameraTarget, RenderTexture* lightBuffer)
{
    CameraLoopState& context = *record.context;
    Camera& camera = *context.camera;
    GfxDevice& device = CurrentGfxDevice();
    ShaderPassContext& passContext = *GetDefaultPassContext();
    RenderNodeQueue& queue = *context.nodeQueue;
    device.SetInvertWinding(false);
    RenderTexture::SetActive(cameraTarget, 0, -1, 0, 0);
    Clear(camera, false);

    static const int32_t lightBufferName = FastPropertyName::IDFromString("_LightBuffer");
    const float scale[2] = {1.0f, 1.0f}, offset[2] = {0.0f, 0.0f};
    Texture* source = lightBuffer;
    // Stands in for a missing buffer with the value that means no light: black where lights are
    // added in HDR, white where LDR multiplies them.
    if (source == nullptr)
        source =
            record.hdr ? static_cast<Texture*>(GetBlackTexture()) : static_cast<Texture*>(GetWhiteTexture());
    SetTextureWithScaleOffset(passContext.properties,
                              ShaderPropertySheet::TexturePropertyNames(lightBufferName), source, scale,
                              offset);
    InvokeCameraEvent(camera, kCameraEventPreFinalPass, passContext, EventQueue(context));

    RenderNodeBatcher batcher(queue, false, true);
    int lightmapST = -1, dynamicLightmapST = -1;
    // Scale 1 and offset 0 leave lightmap coordinates as they are: 0.3 stays 0.3. Set before the
    // per-node setters are created, so the device starts from a known value.
    if (FindBuiltinVectorParam("plimo_LightmapST", &lightmapST) && lightmapST >= 0)
        batcher.SetBuiltinVectorOnDevice(lightmapST, Vector4f(1, 1, 0, 0));
    if (FindBuiltinVectorParam("plimo_DynamicLightmapST", &dynamicLightmapST) && dynamicLightmapST >= 0)
        batcher.SetBuiltinVectorOnDevice(dynamicLightmapST, Vector4f(1, 1, 0, 0));
    LodFadeSetter lodFade(batcher);
    LightmapSTSetter lightmaps(batcher);
    DeferredNodePassState previous;
    const dynamic_array<RenderListEntry>& objects = *record.objects;
    for (int32_t index : record.order)
    {
        const RenderListEntry& object = objects[index];
        const int32_t subShader = PrePassSubShaderOf(object);
        // The same test as in the normals pass, so the objects skipped here are the ones already
        // put in the forward list, and none is drawn by both loops.
        if (subShader < 0)
            continue;
        const RenderNode& node = queue.nodes[object.nodeIndex];
        lightmaps.Set(node);
        lodFade.Set(node.lodFade);
        // No stencil state or reference is forced here, unlike in the normals pass.
        DrawNodeLightModePasses(batcher, passContext, object, node, subShader,
                                DeferredStateKey(subShader, node), ShaderLab::kLightModePrePassFinal, nullptr,
                                0, 0, previous);
    }
    // Pending batches go out before the keyword changes and before the event, so command buffers
    // run after the last object.
    batcher.Flush();
    passContext.keywords.Disable(BuiltinKeywordIndices::kInstancingOn);
    InvokeCameraEvent(camera, kCameraEventPostFinalPass, passContext, EventQueue(context));
}

// Repeats the base passes without a batcher, setting each node's values straight on the device. It
// leaves the forward list and receiver bounds alone, so it does not disturb what the normals pass
// collected. The returned depth texture is left active, and the caller has to release it.
RenderTexture* RenderBasePassDepth(LightPrePassRecord& record)
{
    CameraLoopState& context = *record.context;
    GfxDevice& device = CurrentGfxDevice();
    ShaderPassContext& passContext = *GetDefaultPassContext();
    const RenderNodeQueue& queue = *context.nodeQueue;
    RenderTexture* depth = MakePrePassTexture(context.camera->GetCurrentTargetTexture(),
                                              "Deferred BasePassDepth", -1, -1, 2, kRTFormatDepth);
    if (depth == nullptr)
        return nullptr;
    RenderTexture::SetActive(depth, 0, -1, 0, 0);
    device.Clear(kGfxClearAll, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
    device.SetViewMatrix(context.worldToCamera);
    const int32_t baseMode = ShaderLab::kLightModePrePassBase;
    const dynamic_array<RenderListEntry>& objects = *record.objects;
    for (int32_t index : record.order)
    {
        // A copy, because the sub-shader is overwritten just below and the shared list must keep
        // its own choice for the final pass.
        RenderListEntry object = objects[index];
        // The shader's own first pre-pass sub-shader, whatever the object asked for.
        object.subShader = -1;
        const int32_t subShader = PrePassSubShaderOf(object);
        if (subShader < 0)
            continue;
        const RenderNode& node = queue.nodes[object.nodeIndex];
        const SharedMaterialData& material = *node.materials[object.materialSlot].sharedMaterial;
        SetLODFadeValues(device, passContext, node.lodFade);
        // An odd number of negative scales mirrors the mesh: scale (-1, 1, 1) counts, while (-1,
        // -1, 1) does not.
        WorldTransformSign(device, (node.transformType & kRenderNodeOddNegativeScale) != 0);
        const ShaderLab::SubShader& passes = object.shader->GetShaderLabShader()->GetSubShader(subShader);
        // Walks by index because applying a pass needs its position within the sub-shader; passes
        // of other light modes are stepped over.
        for (int p = 0; p < passes.GetPassCount(); ++p)
        {
            ShaderLab::Pass& pass = *passes.GetPass(p);
            if (pass.GetLightMode() != baseMode)
                continue;
            const int channels = Material::ApplyPassFromSharedData(material, passContext, object.shader, pass,
                                                                   p, nullptr, nullptr);
            // A negative channel mask means the pass could not be applied, so it must not reach
            // the callback, where the cast to unsigned would turn -1 into a mask with all bits
            // set. A node without a callback has nothing to draw.
            if (channels < 0 || node.drawCallback == nullptr)
                continue;
            // The callback receives no matrix, so the node's transform has to be on the device
            // before it runs.
            device.SetWorldMatrixAndType(node.worldMatrix, node.transformType);
            node.drawCallback(queue, int32_t(object.nodeIndex), uint32_t(channels), int32_t(object.subMesh));
        }
    }
    return depth;
}
