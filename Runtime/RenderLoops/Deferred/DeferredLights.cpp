// The light pass: each visible light added into the light buffer with the deferred material's first pass,
// as a screen quad or a light volume, kept by stencil to the pixels it may reach.
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Rendering/MeshDrawing.h"
#include "Runtime/RenderLoops/Camera/CopyBlits.h"
#include "Runtime/RenderLoops/CommandBuffers/CommandBufferExecution.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Deferred/DeferredLightDrawing.h"
#include "Runtime/RenderLoops/Deferred/DeferredLightList.h"
#include "Runtime/RenderLoops/Deferred/DeferredLightPlan.h"
#include "Runtime/RenderLoops/Deferred/DeferredShadingLoop.h"
#include "Runtime/RenderLoops/Lighting/CulledLight.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"
#include "Runtime/RenderLoops/Loops/CameraLoopState.h"
#include "Runtime/RenderLoops/Loops/ForwardShaderRenderLoop.h"
#include "Runtime/RenderLoops/Shadows/ScreenSpaceShadows.h"
#include "Runtime/RenderLoops/Shadows/ShadowMapJobHeader.h"
#include "Runtime/RenderLoops/Shadows/ShadowMapRendering.h"
#include "Runtime/RenderLoops/Shadows/ShadowReceiverValues.h"
#include "Runtime/Serialization/Resources/BuiltinResourceManager.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"
#include "Runtime/Textures/Base/TexturePropertySheet.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

namespace
{
// Shared by the shadow map and its screen-space resolve, so both targets are requested alike.
constexpr uint32_t kShadowMapTargetFlags = 32;
Material* s_StencilWriteMaterial = nullptr;
// The ID lets the cleanup ask whether the material still exists before it follows the pointer.
int32_t s_StencilWriteMaterialID = 0;
// Instance IDs rather than pointers, so a mesh that was unloaded is noticed and fetched again.
// Zero means not loaded yet, and the slots run in the order of the names below.
int32_t s_VolumeMeshes[3] = {0, 0, 0};
const char* const kVolumeMeshNames[3] = {"icosahedron.fbx", "icosphere.fbx", "pyramid.fbx"};

void ForgetDeferredLightResources(void*)
{
    // The marking material is ours alone (hidden, never saved): it goes with the runtime.
    if (s_StencilWriteMaterial != nullptr && Object::IDToPointer(s_StencilWriteMaterialID) == s_StencilWriteMaterial)
        Object::DestroyAndFree(s_StencilWriteMaterial);
    // A null pointer makes the next StencilWriteMaterial call create the material again, which
    // also overwrites the ID left behind here.
    s_StencilWriteMaterial = nullptr;
    for (int32_t& id : s_VolumeMeshes)
        id = 0;
}
RegisterRuntimeInitializeAndCleanup s_DeferredLightCleanup(nullptr, &ForgetDeferredLightResources);

// Two kinds of handle live here. The property IDs go to the material or the pass context, while
// the built-in indices go straight to the device and count as absent while they are -1.
struct LightPassNames
{
    int32_t lightPos = FastPropertyName::IDFromString("_LightPos");
    int32_t lightDir = FastPropertyName::IDFromString("_LightDir");
    int32_t lightColor = FastPropertyName::IDFromString("_LightColor");
    int32_t lightAsQuad = FastPropertyName::IDFromString("_LightAsQuad");
    int32_t lightTexture = FastPropertyName::IDFromString("_LightTexture0");
    int32_t srcBlend = FastPropertyName::IDFromString("_SrcBlend");
    int32_t dstBlend = FastPropertyName::IDFromString("_DstBlend");
    int32_t shadowMapTexture = FastPropertyName::IDFromString("_ShadowMapTexture");
    int worldToLight = -1;
    int lightmapFade = -1;
    int lightShadowData = -1;
    int worldToShadow0 = -1;
    int lightPositionRange = -1;
    int shadowOffsets[4] = {-1, -1, -1, -1};
    LightPassNames()
    {
        FindBuiltinMatrixParam("plimo_WorldToLight", &worldToLight);
        FindBuiltinVectorParam("plimo_LightmapFade", &lightmapFade);
        FindBuiltinVectorParam("_LightShadowData", &lightShadowData);
        FindBuiltinMatrixParam("plimo_WorldToShadow0", &worldToShadow0);
        FindBuiltinVectorParam("_LightPositionRange", &lightPositionRange);
        const char* const offsets[4] = {"_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2",
                                        "_ShadowOffsets3"};
        for (int i = 0; i < 4; ++i)
            FindBuiltinVectorParam(offsets[i], &shadowOffsets[i]);
    }
};

// Built on the first call rather than at static initialisation, so the lookups run once and not
// before a light pass needs them.
const LightPassNames& Names()
{
    static const LightPassNames names;
    return names;
}

// A built-in that was not found has a negative index and is skipped, so callers need no check of
// their own.
void SetVector(GfxDevice& device, int index, const Vector4f& v)
{
    if (index >= 0)
        device.SetBuiltinVector(index, BuiltinVector{v.x, v.y, v.z, v.w});
}

// Every shape other than the two spheres lands in the pyramid slot, a quad too, so callers must
// rule out quads first.
Mesh* VolumeMesh(DeferredLightShape shape)
{
    const int slot = shape == kDeferredLightCoarseSphere ? 0 : (shape == kDeferredLightFineSphere ? 1 : 2);
    Object* object = Object::IDToPointer(s_VolumeMeshes[slot]);
    // The type is checked as well as the existence, because the ID alone does not prove that the
    // object is a mesh.
    Mesh* mesh = object != nullptr && object->Is<Mesh>() ? static_cast<Mesh*>(object) : nullptr;
    if (mesh == nullptr)
    {
        mesh = GetBuiltinResourceManager().GetResource<Mesh>(kVolumeMeshNames[slot]);
        // A failed load stores 0, so the next light that needs the shape tries again.
        s_VolumeMeshes[slot] = mesh != nullptr ? mesh->GetInstanceID() : 0;
    }
    return mesh;
}

// Created on first use and shared by both marking functions. The error shader steps in when the
// built-in shader gives no material; if that is missing too, the pointer stays null and the next
// call tries again.
Material* StencilWriteMaterial()
{
    if (s_StencilWriteMaterial == nullptr)
    {
        s_StencilWriteMaterial = CreateHiddenBuiltinMaterial("Hidden/Internal-StencilWrite", false);
        if (s_StencilWriteMaterial == nullptr && Shader::GetErrorShader() != nullptr)
            s_StencilWriteMaterial = Material::CreateMaterial(Shader::GetErrorShader(), 61);
        s_StencilWriteMaterialID = s_StencilWriteMaterial != nullptr ? s_StencilWriteMaterial->GetInstanceID() : 0;
    }
    return s_StencilWriteMaterial;
}

// Works on a copy, so both operands stay as they were. In a chain the rightmost matrix is applied
// to the point first.
Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f r = a;
    r *= b;
    return r;
}

// Spot and directional lights get a matrix that ends in 0 to 1 texture coordinates. Any other type
// keeps the plain world-to-local matrix, so a point light's shader receives a position in light
// space.
Matrix4x4f WorldToLightTexture(const SharedLightData& data)
{
    Matrix4x4f result = data.m_WorldToLocal;
    Matrix4x4f t, s;
    t.SetIdentity();
    s.SetIdentity();
    if (data.m_Type == kLightSpot)
    {
        const float c = data.m_CotanHalfSpotAngle, n = 0.0f, f = data.m_Range;
        Matrix4x4f p;
        p.SetIdentity();
        p.Get(0, 0) = c;
        p.Get(1, 1) = c;
        // With n at 0 these two terms come to -1 and 0 for a positive range, so z and w both end
        // up as minus the local z.
        p.Get(2, 2) = (n + f) / (n - f);
        p.Get(2, 3) = 2 * n * f / (n - f);
        p.Get(3, 2) = -1;
        p.Get(3, 3) = 0;
        // The minus sign cancels the negative w of the projection. For a local point (x, y, z) the
        // first coordinate becomes 0.5 * c * x / z + 0.5: the axis gives 0.5, and the cone's edge
        // at x = z / c gives 1.
        s.Get(0, 0) = -0.5f;
        s.Get(1, 1) = -0.5f;
        t.Get(0, 3) = 0.5f;
        t.Get(1, 3) = 0.5f;
        result = Product(Product(Product(t, p), s), data.m_WorldToLocal);
    }
    else if (data.m_Type == kLightDirectional)
    {
        // One cookie tile is centred on the light: with size 10, x = 5 maps to 5 / 10 + 0.5 = 1
        // and x = -5 to 0. A size of zero would divide by zero, so it counts as 1.
        const float inv = data.m_CookieSize != 0 ? 1.0f / data.m_CookieSize : 1.0f;
        s.Get(0, 0) = inv;
        s.Get(1, 1) = inv;
        // Depth along the light does not matter to a directional cookie, so it is flattened to 0.
        s.Get(2, 2) = 0.0f;
        t.Get(0, 3) = 0.5f;
        t.Get(1, 3) = 0.5f;
        result = Product(Product(t, s), data.m_WorldToLocal);
    }
    return result;
}

// A quad over the rectangle at the depth; each corner carries the world point behind it as its normal.
void DrawScreenRectAtDepth(GfxDevice& device, const Camera& camera, int channels, const float* rect, float depth)
{
    // The corners run around the rectangle, as a quad primitive needs; crossing the order would
    // fold it.
    const float corners[4][2] = {{rect[0], rect[1]},
                                 {rect[0], rect[1] + rect[3]},
                                 {rect[0] + rect[2], rect[1] + rect[3]},
                                 {rect[0] + rect[2], rect[1]}};
    device.ImmediateBegin(kPrimitiveQuads, channels);
    for (const auto& corner : corners)
    {
        const Vector3f world = camera.ViewportToWorldPoint(Vector3f(corner[0], corner[1], depth));
        // The normal has to come before its vertex, because immediate drawing gives each vertex
        // the attributes current at that moment.
        device.ImmediateNormal(world.x, world.y, world.z);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
}

// Draws the geometry for both the marking and the light passes, so the two cover the same pixels.
// State and material must be set already, since only matrices are changed here.
void DrawDeferredLightShape(GfxDevice& device, const Camera& camera, const CulledLight& light,
                            const SharedLightData& data, const DeferredLightPlan& plan, int channels)
{
    Mesh* mesh = plan.asQuad ? nullptr : VolumeMesh(plan.shape);
    if (mesh != nullptr)
    {
        const float range = data.GetEffectiveRange();
        Matrix4x4f matrix;
        if (plan.shape == kDeferredLightPyramid)
        {
            Matrix4x4f scale;
            scale.SetIdentity();
            // The half width at full range is the range divided by the cotangent: range 10 with a
            // half angle of 30 degrees (cotangent about 1.732) gives about 5.77. A zero cotangent
            // counts as 1 to avoid the division by zero.
            const float c = data.m_CotanHalfSpotAngle != 0 ? data.m_CotanHalfSpotAngle : 1.0f;
            scale.Get(0, 0) = range / c;
            scale.Get(1, 1) = range / c;
            scale.Get(2, 2) = range;
            matrix = Product(data.m_LocalToWorld, scale);
        }
        else
        {
            // The sphere needs only position and range, so the light's rotation and any scale on
            // its transform stay out of the matrix.
            matrix.SetIdentity();
            matrix.Get(0, 0) = matrix.Get(1, 1) = matrix.Get(2, 2) = range;
            matrix.Get(0, 3) = light.position.x;
            matrix.Get(1, 3) = light.position.y;
            matrix.Get(2, 3) = light.position.z;
        }
        DrawMeshNowMatrix(uint32_t(channels), *mesh, matrix, -1);
        return;
    }
    // A volume without its mesh is drawn as a quad over the light's rectangle.
    DeviceMatricesState saved(device);
    // The full set of matrices is put in place here even though a planned quad already has its
    // projection, because a volume whose mesh is missing arrives with the camera's matrices.
    SetUnitOrthoProjection(device, 0.0f, camera.GetProjectionFar());
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
    // The corner points are taken slightly beyond the near plane, at 0.3003 for a near distance of
    // 0.3. The vertices themselves lie at z = 0 of the unit projection.
    DrawScreenRectAtDepth(device, camera, channels, light.screenRect, camera.GetProjectionNear() * 1.001f);
}

} // namespace

RenderTexture* SetDeferredLightShadow(CameraLoopState& context, bool forwardReceivers, const DeferredLightEntry& entry,
                                      const ShadowQualityValues& quality, const DeviceStencilState* disabled,
                                      ShaderPassContext& passContext, bool& textureUsed)
{
    textureUsed = false;
    const CulledLight& light = *entry.light;
    Camera& camera = *context.camera;
    const DeferredShadowPlan plan =
        PlanDeferredLightShadow(quality.shadows, entry.job != nullptr, entry.cached != nullptr, light.type,
                                light.shadowType, forwardReceivers, quality.useCascadedShadowMaps,
                                camera.IsStereoEnabled());
    // Nothing on the device has changed yet, so this way out has no matrices to put back. The
    // light is then drawn without shadows.
    if (!plan.used)
    {
        ClearShadowKeywords(passContext);
        return nullptr;
    }
    GfxDevice& device = CurrentGfxDevice();
    const LightPassNames& names = Names();
    // Rendering and resolving the shadow work with other matrices, so the caller's are kept here
    // and put back at the end.
    const Matrix4x4f projection = device.GetProjectionMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    // The flag before the last is the screen-space one. It starts as false and is turned on
    // further down for a kept map that is already resolved.
    SetShadowKeywords(passContext, light.type, plan.shadowType, quality.shadowProjection, false, true);
    device.SetViewMatrix(context.worldToCamera);
    // The previous light's stencil test is still bound at this point and would otherwise cut into
    // the shadow map.
    device.SetStencilState(disabled, 0);

    ForwardShadowLight shadow;
    shadow.light = &light;
    if (plan.fromCache)
    {
        TakeCachedShadow(shadow, context.shadowMapCache, light);
        // A kept map skips the rendering step, so the light's position and inverse range are set
        // here: a range of 4 gives w = 0.25, and a range of 0 gives 0 instead of a division by
        // zero.
        if (light.type == CulledLight::kPoint)
            SetVector(device, names.lightPositionRange,
                      Vector4f(light.position.x, light.position.y, light.position.z,
                               light.range != 0 ? 1.0f / light.range : 0.0f));
    }
    else
    {
        // The map is rendered from the job first, then the matrices and splits that belong to it
        // are copied out for the receivers.
        shadow.texture = RenderShadowMap(*entry.job, passContext, kShadowMapTargetFlags);
        TakeShadowJobValues(shadow, *entry.job);
    }
    if (shadow.texture != nullptr)
    {
        const float strength = light.light != nullptr ? light.light->m_Shadows.m_Strength : 1.0f;
        // Only the strength term is filled so far, in time for the screen-space resolve.
        // DrawDeferredLightPass replaces the whole vector later with the fades of its pass.
        SetVector(device, names.lightShadowData, Vector4f(1.0f - strength, 0.0f, 0.0f, 0.0f));
        // The first matrix is enough for a spot light; a directional light gets its further
        // cascades just below. A point light uses no such matrix.
        if ((light.type == CulledLight::kSpot || light.type == CulledLight::kDirectional) &&
            names.worldToShadow0 >= 0)
            device.SetBuiltinMatrix(names.worldToShadow0, shadow.cascadeWorldToShadow[0]);
        if (light.type == CulledLight::kDirectional)
        {
            SetCascadeShadowValues(device, shadow.cascadeWorldToShadow, shadow.cascadeCount, shadow.splitDistances,
                                   shadow.splitSpheres, passContext);
            // From here on the texture is the screen-space result and no longer the cascade map,
            // so the caching, the texel offsets and the binding below all refer to the resolved
            // one. The resolve can also return null, which ends as a light without shadows.
            if (plan.collect)
            {
                shadow.texture = CollectScreenSpaceShadows(camera, light, shadow.texture, plan.shadowType,
                                                           quality.shadowProjection, passContext,
                                                           kShadowMapTargetFlags);
                shadow.screenSpace = shadow.texture != nullptr;
            }
            else if (shadow.screenSpace)
                // The kept texture was resolved when it was made.
                SetShadowKeywords(passContext, light.type, plan.shadowType, quality.shadowProjection, true, true);
        }
    }
    // Exactly one side is left with the texture: a cached one stays with the cache, a newly kept
    // one goes into it, and any other is returned for the caller to release. Without a cache to
    // keep it in, it is returned as well.
    RenderTexture* release = nullptr;
    if (!plan.fromCache && shadow.texture != nullptr)
    {
        if (plan.keepInCache && context.shadowMapCache != nullptr)
            KeepShadowInCache(*context.shadowMapCache, light, shadow);
        else
            release = shadow.texture;
    }
    textureUsed = shadow.texture != nullptr;
    if (shadow.texture != nullptr)
    {
        // A width or height below 1 is raised to 1 so that the offsets stay finite. They are half
        // a texel in each diagonal direction: 0.5 / 1024 is about 0.00049.
        const float w = float(std::max(shadow.texture->GetDataWidth(), 1));
        const float h = float(std::max(shadow.texture->GetDataHeight(), 1));
        SetVector(device, names.shadowOffsets[0], Vector4f(-0.5f / w, -0.5f / h, 0, 0));
        SetVector(device, names.shadowOffsets[1], Vector4f(0.5f / w, -0.5f / h, 0, 0));
        SetVector(device, names.shadowOffsets[2], Vector4f(-0.5f / w, 0.5f / h, 0, 0));
        SetVector(device, names.shadowOffsets[3], Vector4f(0.5f / w, 0.5f / h, 0, 0));
        SetTexture(passContext.properties, ShaderPropertySheet::TexturePropertyNames(names.shadowMapTexture),
                   shadow.texture);
    }
    else
        ClearShadowKeywords(passContext);
    // The matrices come back before the clip planes are refreshed, so that those go with the
    // caller's view again. Winding is returned to normal for the volume faces, whose culling
    // depends on it.
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    Camera::SetCameraClipPlanesOnDevice(device);
    device.SetInvertWinding(false);
    return release;
}

// Has to run before SetDeferredLightShadow, since it ends by clearing the shadow keywords which
// that function then sets. The light's shared data is followed without a check, so callers must
// rule out null.
void SetDeferredLightValues(const CulledLight& light, Material& material, bool asQuad, ShaderPassContext& passContext)
{
    const SharedLightData& data = *light.light;
    GfxDevice& device = CurrentGfxDevice();
    const LightPassNames& names = Names();
    SetLightKeywords(light, passContext);
    if (names.worldToLight >= 0)
        device.SetBuiltinMatrix(names.worldToLight, WorldToLightTexture(data));
    // The flag decides whether the cookie pointer is used at all. The service's spot cookie fills
    // in for every light type, not only for spots.
    Texture* cookie = data.m_HasCookie ? static_cast<Texture*>(data.m_Cookie) : nullptr;
    if (cookie == nullptr && GetLightingServices().spotCookie != nullptr)
        cookie = GetLightingServices().spotCookie();
    // The cookie goes on the material while the other values go on the pass context, so both must
    // be in place before the material's pass is applied.
    material.SetTexture(names.lightTexture, cookie);
    const float range = data.GetEffectiveRange();
    // The third column of the local-to-world matrix is the light's forward axis in world space.
    const Vector3f forward(data.m_LocalToWorld.Get(0, 2), data.m_LocalToWorld.Get(1, 2), data.m_LocalToWorld.Get(2, 2));
    passContext.properties.SetFloat(names.lightAsQuad, asQuad ? 1.0f : 0.0f);
    // The w term is one over the squared range, so squared distance times w reaches 1 at the
    // range's end: range 10 gives 0.01, and 10 * 10 * 0.01 = 1. A range of zero gives 0.
    passContext.properties.SetVector(names.lightPos, Vector4f(light.position.x, light.position.y, light.position.z,
                                                              range > 0 ? 1.0f / (range * range) : 0.0f));
    passContext.properties.SetVector(names.lightDir, Vector4f(forward.x, forward.y, forward.z, 0.0f));
    // In the colour space the forward passes light in, or one light differs between the paths.
    const ColorRGBA color = GetLightColorInActiveSpace(data);
    passContext.properties.SetVector(names.lightColor, Vector4f(color.r, color.g, color.b, color.a));
    // The last light may have had shadows, and its keywords would carry over to this one.
    ClearShadowKeywords(passContext);
}

const DeviceStencilState* CreateLightPassDisabledStencil(GfxDevice& device)
{
    GfxStencilState desc{};
    desc.readMask = desc.writeMask = 0xFF;
    // Comparison 8 passes always and operation 0 keeps the value, the same numbers that
    // DeferredLightPlan.cpp names. The enabled field stays zero.
    desc.front = desc.back = GfxStencilFaceState{8, 0, 0, 0};
    return device.CreateStencilState(desc);
}

void PrepareDeferredLightShape(GfxDevice& device, const Camera& camera, const CulledLight& light,
                               const DeferredLightPlan& plan, ShaderPassContext& passContext)
{
    // Only view and projection are set here. Quads and volumes both get their world matrix when
    // the shape is drawn.
    if (plan.asQuad)
    {
        SetUnitOrthoProjection(device, 0.0f, camera.GetProjectionFar());
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetViewMatrix(identity);
    }
    if (!plan.stencilMarking)
        return;
    Material* marker = StencilWriteMaterial();
    Shader* shader = marker != nullptr ? marker->GetShader() : nullptr;
    ShaderLab::RuntimeShader* runtime = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    if (runtime == nullptr)
        return;
    ShaderLab::Pass& pass = *runtime->GetSubShader(runtime->GetActiveSubShaderIndex()).GetPass(0);
    // The pass is applied before the states below, because applying it can set render states of
    // its own and the marking ones have to win.
    const int channels = marker->ApplyPass(pass, passContext, shader, 0);
    // The state first: the reference it fills must not race the argument that reads it.
    int32_t reference = 0;
    const GfxStencilState mark = DeferredStencilMarkState(plan.layerBits, reference);
    device.SetStencilState(device.CreateStencilState(mark), reference);
    // No depth writes and a less-or-equal test, so the scene's depth stays intact and a face fails
    // exactly where the scene lies in front of it.
    device.SetDepthState(device.CreateDepthState(GfxDepthState{0, 4}));
    // Culling is off because the inversion has to count front and back faces alike.
    device.SetRasterState(device.CreateRasterState(GfxRasterState{0, 0, 0.0f}));
    // A negative channel mask means that the pass could not be applied, so there is nothing to
    // draw with.
    if (channels >= 0)
        DrawDeferredLightShape(device, camera, light, *light.light, plan, channels);
}

void DrawDeferredLightPass(GfxDevice& device, const Camera& camera, const CulledLight& light,
                           const DeferredLightPlan& plan, int32_t lightingMode, int pass, const Vector4f& shadowData,
                           Material& material, int materialPass, ShaderPassContext& passContext)
{
    Shader* shader = material.GetShader();
    ShaderLab::RuntimeShader* runtime = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    if (runtime == nullptr)
        return;
    const ShaderLab::SubShader& subShader = runtime->GetSubShader(runtime->GetActiveSubShaderIndex());
    // A shader with too few passes skips the draw instead of reading past the subshader's last
    // pass.
    if (materialPass >= subShader.GetPassCount())
        return;
    const LightPassNames& names = Names();
    const DeferredLightFades fades =
        DeferredLightPassFades(shadowData, light.light->m_Shadows.m_Strength, lightingMode, pass);
    // The fades depend on the pass index, so they are set again for each pass and before the
    // material is applied.
    SetVector(device, names.lightmapFade, fades.lightmapFade);
    SetVector(device, names.lightShadowData, fades.lightShadowData);
    const int channels = material.ApplyPass(*subShader.GetPass(materialPass), passContext, shader, materialPass);
    int32_t reference = 0;
    const GfxStencilState stencil = DeferredLightStencil(plan, lightingMode, pass, reference);
    // Stencil, raster and depth come from the same plan and follow the material's pass, so that
    // they replace whatever it set. With the camera inside the volume, for example, back faces are
    // drawn with a greater test.
    device.SetStencilState(device.CreateStencilState(stencil), reference);
    device.SetRasterState(device.CreateRasterState(DeferredLightRaster(plan)));
    device.SetDepthState(device.CreateDepthState(DeferredLightDepth(plan)));
    if (channels >= 0)
        DrawDeferredLightShape(device, camera, light, *light.light, plan, channels);
}

namespace
{
void RenderDeferredLight(DeferredRenderLoop& loop, const DeferredLightEntry& entry,
                         const ShadowQualityValues& quality, RenderTexture* lightBuffer, RenderTexture* cameraTarget,
                         const DeviceStencilState* disabled, Material& material, const Vector4f& shadowData,
                         ShaderPassContext& passContext)
{
    // The list's main entry stays empty when there is no main light, and this check lets the
    // caller pass it without asking.
    if (entry.light == nullptr || entry.light->light == nullptr)
        return;
    const CulledLight& light = *entry.light;
    Camera& camera = *loop.context->camera;
    GfxDevice& device = CurrentGfxDevice();
    // Only render modes 1 and 2 follow the loop's lighting mode. Any other light is planned as
    // mode 0, with one pass and the shadow fade terms in it.
    const int32_t lightingMode = light.renderMode == 1 || light.renderMode == 2 ? loop.lightingMode : 0;
    const DeferredLightPlan plan = PlanDeferredLight(light, lightingMode, loop.layers);
    SetDeferredLightValues(light, material, plan.asQuad, passContext);
    bool shadowUsed = false;
    RenderTexture* releasedShadow =
        SetDeferredLightShadow(*loop.context, loop.forwardReceivers, entry, quality, disabled, passContext, shadowUsed);

    // Rendering or resolving the shadow may have bound other targets, so the light buffer is bound
    // after it. The camera's depth goes with it, because the stencil and depth tests read it.
    RenderSurfaceBase* colour = lightBuffer->GetColorSurface();
    RenderTexture::SetActiveMRT(1, &colour, cameraTarget != nullptr ? cameraTarget->GetDepthSurface() : nullptr,
                                &lightBuffer, 0, -1, 0, 0);

    // Saved per light, since a quad replaces view and projection while the next light may be a
    // volume that needs the camera's.
    DeviceMatricesState saved(device);
    PrepareDeferredLightShape(device, camera, light, plan, passContext);
    for (int i = 0; i < plan.passCount; ++i)
    {
        // Both factors are one, so each light and each pass adds to what the buffer already holds.
        material.SetFloat(Names().srcBlend, 1.0f);
        material.SetFloat(Names().dstBlend, 1.0f);
        DrawDeferredLightPass(device, camera, light, plan, lightingMode, i, shadowData, material, 0, passContext);
    }
    // The texture is given back only after the last pass, since the passes sample it.
    ReleaseTemporaryTexture(releasedShadow);
}
} // namespace

void RenderDeferredLights(DeferredRenderLoop& loop, const DeferredLightList& lightList, RenderTexture* cameraTarget,
                          RenderTexture* const textures[5], Material& deferredMaterial, const Vector4f& shadowData)
{
    Camera& camera = *loop.context->camera;
    GfxDevice& device = CurrentGfxDevice();
    ShaderPassContext& passContext = *GetDefaultPassContext();
    RenderTexture* lightBuffer = textures[3];
    // This way out comes before any device state is changed, so there is nothing to restore.
    if (lightBuffer == nullptr)
        return;
    if (textures[2] != nullptr)
    {
        // The same normals are bound under both names, for shaders that read either one.
        for (const char* name : {"_CameraNormalsTexture", "_LastCameraNormalsTexture"})
        {
            FastPropertyName property;
            property.Init(name);
            textures[2]->BindAsTextureProperty(property, passContext.properties);
        }
    }
    // Quads and volumes have to fill their pixels, so wireframe is off for the whole light pass
    // and the former setting returns at the end.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    device.SetInvertWinding(false);
    const DeviceStencilState* disabled = CreateLightPassDisabledStencil(device);
    DeviceMatricesState saved(device);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrix(identity);
    // Without a command buffer queue the loop's own node queue is used, which must then be set.
    RenderNodeQueue& eventQueue =
        loop.context->commandBufferQueue != nullptr ? *loop.context->commandBufferQueue : *loop.context->nodeQueue;
    InvokeCameraEvent(camera, kCameraEventPreLighting, passContext, eventQueue);

    // Read once, so every light of this pass is drawn with the same shadow settings.
    const ShadowQualityValues quality = GetCurrentQualityValues();
    for (int32_t i = 0; i < lightList.count; ++i)
        RenderDeferredLight(loop, lightList.entries[i], quality, lightBuffer, cameraTarget, disabled,
                            deferredMaterial, shadowData, passContext);
    // The main light is drawn after the others and goes through the same steps.
    RenderDeferredLight(loop, lightList.main, quality, lightBuffer, cameraTarget, disabled, deferredMaterial,
                        shadowData, passContext);

    ClearShadowKeywords(passContext);
    // The last light's stencil test is still bound, so it is switched off before the event's
    // commands run, or they would reach only that light's pixels.
    device.SetStencilState(disabled, 0);
    InvokeCameraEvent(camera, kCameraEventPostLighting, passContext, eventQueue);
    device.SetWireframe(wireframe);
}

void DrawDeferredScreenRect(GfxDevice& device, const Camera& camera, int channels, const float* rect, float depth)
{
    DrawScreenRectAtDepth(device, camera, channels, rect, depth);
}

// Takes the same steps as the marking in PrepareDeferredLightShape but leaves the drawing to the
// caller. The states stay bound on return, so the volume should be drawn next and other states set
// before the pass that uses the marks.
int BeginDeferredStencilMarkPass(uint8_t layerBits, ShaderPassContext& passContext)
{
    Material* marker = StencilWriteMaterial();
    Shader* shader = marker != nullptr ? marker->GetShader() : nullptr;
    ShaderLab::RuntimeShader* runtime = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    if (runtime == nullptr)
        return -1;
    GfxDevice& device = CurrentGfxDevice();
    ShaderLab::Pass& pass = *runtime->GetSubShader(runtime->GetActiveSubShaderIndex()).GetPass(0);
    // A negative result here means the pass was not applied. It is handed on, although the states
    // below are set all the same, so callers should test it before drawing.
    const int channels = marker->ApplyPass(pass, passContext, shader, 0);
    int32_t reference = 0;
    const GfxStencilState mark = DeferredStencilMarkState(layerBits, reference);
    device.SetStencilState(device.CreateStencilState(mark), reference);
    device.SetDepthState(device.CreateDepthState(GfxDepthState{0, 4}));
    device.SetRasterState(device.CreateRasterState(GfxRasterState{0, 0, 0.0f}));
    return channels;
}
