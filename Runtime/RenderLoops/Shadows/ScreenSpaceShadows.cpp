/*
 * Resolves a cascaded shadow map into a screen-sized texture by drawing one full-screen quad with
 * a builtin collection material. CollectScreenSpaceShadows drives the work: it sets keywords,
 * takes a pooled target, picks a pass by its tag, draws, hands the shadow map back and leaves the
 * keywords set for receivers that read the screen texture. The quad's corners carry view-space
 * rays that reach the far distance. The material is one static pointer shared between calls, so
 * its texture slot is filled and emptied within the same call.
 */
#include "Runtime/RenderLoops/Shadows/ScreenSpaceShadows.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Logging/LogMessageOnce.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/RenderLoops/CommandBuffers/CommandBufferExecution.h"
#include "Runtime/RenderLoops/Lighting/CulledLight.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"
#include "Runtime/RenderLoops/Materials/BuiltinShaderMaterial.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/RenderLoops/Shadows/ShadowReceiverValues.h"
#include "Runtime/RenderLoops/Shadows/ShadowRequests.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/ShaderProperties/ShaderTagRegistry.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabTags.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

const char* const kScreenSpaceShadowsDisabledMessage =
    "Screenspace cascaded shadow map support is disabled in graphics settings";

namespace
{
// Filled on demand by CollectScreenSpaceShadows and kept between calls; cleanup drops the pointer
// and destroys nothing itself.
Material* s_CollectionMaterial = nullptr;

void ForgetCollectionMaterial(void*)
{
    s_CollectionMaterial = nullptr;
}
RegisterRuntimeInitializeAndCleanup s_CollectionMaterialCleanup(nullptr, &ForgetCollectionMaterial);

// Gives the first pass whose ShadowmapFilter tag equals the filter, or -1. A pass without the tag
// is passed over before its value is read.
int FindFilterPass(const ShaderLab::SubShader& subShader, const char* filter)
{
    const ShaderTagID name = ShaderTagRegistry::GetOrCreateID(core::string("ShadowmapFilter", kMemTempAlloc));
    const ShaderTagID value = ShaderTagRegistry::GetOrCreateID(core::string(filter, kMemTempAlloc));
    for (int i = 0; i < subShader.GetPassCount(); ++i)
    {
        const ShaderLab::TagMap& tags = subShader.GetPass(i)->tags;
        if (ShaderLab::HasTag(tags, name) && ShaderLab::GetTagValue(tags, name) == value)
            return i;
    }
    return -1;
}

void GiveBack(RenderTexture* texture, const Camera& camera)
{
    // A null texture is accepted, so callers need no check. With stereo on, the texture is not
    // returned to the pool here.
    if (texture != nullptr && !camera.IsStereoEnabled())
        if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
            pool->ReleaseTempBuffer(texture);
}

// The view-space point (z forward) at the projection's far distance behind the viewport corner.
Vector3f FarCorner(const Matrix4x4f& inverseProjection, float farDistance, float u, float v)
{
    // Viewport 0..1 becomes clip -1..1, so u = 0.25 gives x = -0.5. Clip z and w are both 1, which
    // is why the matrix's last two columns are added unscaled.
    const float x = 2 * u - 1, y = 2 * v - 1;
    float p[4];
    for (int row = 0; row < 4; ++row)
        p[row] = inverseProjection.Get(row, 0) * x + inverseProjection.Get(row, 1) * y +
                 inverseProjection.Get(row, 2) + inverseProjection.Get(row, 3);
    const float z = p[3] != 0 ? p[2] / p[3] : -1.0f;
    // View space looks down negative z, hence the sign. Scaling moves the point along its ray from
    // the eye: a point at z = -50 with a far distance of 100 is scaled by 2, and its x and y
    // double with it.
    const float scale = z != 0 ? farDistance / -z : 0.0f;
    return Vector3f(p[0] / p[3] * scale, p[1] / p[3] * scale, farDistance);
}
} // namespace

int ChooseScreenSpaceShadowPass(const ShaderLab::RuntimeShader& shader, bool soft, bool inverseProjection)
{
    if (shader.GetSubShaderCount() == 0)
        return 0;
    const ShaderLab::SubShader& subShader = shader.GetSubShader(0);
    // Hard shadows without the inverse need no search: pass stays -1 and ends as pass 0. Soft with
    // the inverse tries its own filter first, then plain PCF_SOFT, so softness is kept in
    // preference to the per-pixel inverse.
    int pass = -1;
    if (soft && inverseProjection)
    {
        pass = FindFilterPass(subShader, "PCF_SOFT_FORCE_INV_PROJECTION_IN_PS");
        if (pass < 0)
            pass = FindFilterPass(subShader, "PCF_SOFT");
    }
    else if (soft)
        pass = FindFilterPass(subShader, "PCF_SOFT");
    else if (inverseProjection)
        pass = FindFilterPass(subShader, "HardShadow_FORCE_INV_PROJECTION_IN_PS");
    return pass < 0 ? 0 : pass;
}

bool NeedsInverseProjectionInPixelShader(const Camera& camera)
{
    if (camera.IsProjectionMatrixImplicit())
        return false;
    const Matrix4x4f& m = camera.GetProjectionMatrix();
    // A last row of (0, 0, 0, 1) leaves w at 1, as in an orthographic matrix, and gives false; a
    // perspective row such as (0, 0, -1, 0) gives true.
    return m.Get(3, 0) != 0 || m.Get(3, 1) != 0 || m.Get(3, 2) != 0 || m.Get(3, 3) != 1;
}

RenderTexture* CollectScreenSpaceShadows(Camera& camera, const CulledLight& light, RenderTexture* shadowMap,
                                         int32_t shadowType, int32_t projectionMode,
                                         ShaderPassContext& passContext, uint32_t targetFlags)
{
    const BuiltinShaderSettings setting = GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows);
    Shader* shader =
        setting.mode != 0 ? EnsureBuiltinShaderMaterial(setting, s_CollectionMaterial, 1) : nullptr;
    ShaderLab::RuntimeShader* runtime = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    if (setting.mode == 0 || s_CollectionMaterial == nullptr || runtime == nullptr)
    {
        LogMessageOnce(core::string(kScreenSpaceShadowsDisabledMessage, kMemTempAlloc), kLogModeWarning, 0);
        // With a mono camera the map goes back on failure just as it does after a draw, so the
        // caller must not use it afterwards in either case.
        GiveBack(shadowMap, camera);
        return nullptr;
    }
    // Clears the whole index range so that no keyword left by an earlier light survives; this
    // relies on the order of the keyword indices.
    for (int keyword = kKeywordShadowsDepth; keyword <= kKeywordShadowsSplitSpheres; ++keyword)
        passContext.keywords.Disable(keyword);
    if (shadowType != 0 && projectionMode == 1)
        passContext.keywords.Enable(kKeywordShadowsSplitSpheres);
    passContext.keywords.Enable(kKeywordShadowsDepth);

    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    RenderTexture* target = pool != nullptr ? pool->GetTempBuffer(-1, -1, 0, 0, 0, 1, 1) : nullptr;
    if (target == nullptr)
    {
        GiveBack(shadowMap, camera);
        return nullptr;
    }
    target->SetName("Screenspace ShadowMap");
    RenderTexture::SetActive(target, 0, -1, 0, targetFlags);
    GfxDevice& device = CurrentGfxDevice();
    device.Clear(kGfxClearColor, ColorRGBA(1, 0, 1, 0), 1.0f, 0);

    DeviceMatricesState saved(device);
    SetUnitOrthoProjection(device, -1.0f, 100.0f);
    static const int32_t shadowMapName = FastPropertyName::IDFromString("_ShadowMapTexture");
    s_CollectionMaterial->SetTexture(shadowMapName, shadowMap);
    RenderNodeQueue commandQueue;
    if (light.light != nullptr)
        RunCommandBufferEvent(light.light->m_CommandBuffers, kLightEventPreScreenspaceShadowMap, -1, passContext,
                              commandQueue);

    const ShadowQualityValues quality = GetCurrentQualityValues();
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Soft filtering needs the light to ask for it and both the quality settings and the device to
    // allow it. If one condition fails, a hard pass is chosen, while the receiver keyword set
    // further down follows shadowType alone.
    const bool soft = shadowType == 2 && quality.shadowDistance > 0 && quality.shadows > 1 &&
                      !caps.forbidsScreenSpaceShadows && DeviceHasSoftShadowFiltering();
    const int passIndex =
        ChooseScreenSpaceShadowPass(*runtime, soft, NeedsInverseProjectionInPixelShader(camera));
    ShaderLab::SubShader& subShader = runtime->GetSubShader(0);
    if (passIndex < subShader.GetPassCount())
    {
        const int channels =
            s_CollectionMaterial->ApplyPass(*subShader.GetPass(passIndex), passContext, shader, passIndex);
        // With a negative result the quad is skipped, but the target is still returned with its
        // clear colour and whatever the light's commands drew.
        if (channels >= 0)
        {
            Matrix4x4f identity;
            identity.SetIdentity();
            device.SetWorldMatrix(identity);
            Matrix4x4f inverse;
            InvertMatrix4x4Full(camera.GetProjectionMatrix(), inverse);
            const float farDistance = camera.GetProjectionFar();
            const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            device.ImmediateBegin(kPrimitiveQuads, channels);
            for (const auto& corner : corners)
            {
                const Vector3f ray = FarCorner(inverse, farDistance, corner[0], corner[1]);
                device.ImmediateTexCoord(0, corner[0], corner[1], 0.0f);
                device.ImmediateTexCoord(1, ray.x, ray.y, ray.z);
                device.ImmediateVertex(corner[0], corner[1], 0.1f);
            }
            device.ImmediateEnd();
        }
    }
    // The material outlives this call, so the map is unbound before it returns to the pool, where
    // another user could get it.
    s_CollectionMaterial->SetTexture(shadowMapName, nullptr);
    GiveBack(shadowMap, camera);

    // From here the keywords describe how receivers sample: from the screen texture, no longer
    // from the depth map. They stay this way in passContext for the caller, and the light's post
    // event already runs with them.
    if (shadowType == 2)
        passContext.keywords.Enable(kKeywordShadowsSoft);
    else
        passContext.keywords.Disable(kKeywordShadowsSoft);
    if (shadowType != 0 && projectionMode == 1)
        passContext.keywords.Enable(kKeywordShadowsSplitSpheres);
    else
        passContext.keywords.Disable(kKeywordShadowsSplitSpheres);
    passContext.keywords.Disable(kKeywordShadowsDepth);
    passContext.keywords.Disable(kKeywordShadowsCube);
    passContext.keywords.Enable(kKeywordShadowsScreen);
    if (light.light != nullptr)
        RunCommandBufferEvent(light.light->m_CommandBuffers, kLightEventPostScreenspaceShadowMap, -1, passContext,
                              commandQueue);
    return target;
}
