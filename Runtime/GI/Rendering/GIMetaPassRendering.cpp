/*
 * Draws the renderers of one system into a temporary render target laid out in lightmap UV space
 * and reads it back as albedo or emission. RenderGIAlbedo and RenderGIEmission share
 * RenderGIImage, which makes the CPU image, has RenderMetaPassImage set up the device and fill it,
 * then passes it to FinishGIInputImage. DrawRenderersWithMetaPass does the drawing and runs twice
 * per image, filled and then as wireframe. The meta controls live in the default pass context:
 * they are set before the first SetPass and zeroed after the last draw. If the image cannot be
 * made or read back, the result is false and the output is not written.
 */
#include "Runtime/GI/Rendering/GIMetaPassRendering.h"

#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/GI/Rendering/GIInputImages.h"
#include "Runtime/GI/Rendering/GIObjectLookups.h"
#include "Runtime/GfxDevice/DrawStreamSet.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxRenderer.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Lighting/Settings/LightmapSettings.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Rendering/MeshDrawing.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabLightMode.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

#include <cstring>
#include <utility>

namespace
{
// Built-in vector slots of plimo_LightmapST and plimo_DynamicLightmapST.
constexpr int kBuiltinLightmapST = 64;
constexpr int kBuiltinDynamicLightmapST = 65;
constexpr float kMaxOutputValue = 0.97f;

// Property identifiers looked up by name once and then reused, since SetMetaValues runs for every
// draw of a renderer list.
struct MetaValueNames
{
    int32_t oneOverOutputBoost = FastPropertyName::IDFromString("plimo_OneOverOutputBoost");
    int32_t maxOutputValue = FastPropertyName::IDFromString("plimo_MaxOutputValue");
    int32_t useLinearSpace = FastPropertyName::IDFromString("plimo_UseLinearSpace");
};

const MetaValueNames& GetMetaValueNames()
{
    // Built at the first call, not during static initialisation, so the name lookups do not depend
    // on the order in which translation units start up.
    static const MetaValueNames names;
    return names;
}

void SetMetaControls(ShaderPropertySheet& globals, const Vector4f& vertex, const Vector4f& fragment)
{
    globals.SetVector(FastPropertyName::IDFromString("plimo_MetaVertexControl"), vertex);
    globals.SetVector(FastPropertyName::IDFromString("plimo_MetaFragmentControl"), fragment);
}

// Fills the globals that the META shaders read. Exactly one of the first two vertex components is
// 1, choosing static or realtime UVs. The fragment vector holds albedo in x and emission in y:
// flags of kGIMetaRealtimeEmission with the emission kind give vertex (0, 1, 0, 0) and fragment
// (0, 1, 0, 0).
void SetMetaValues(ShaderPropertySheet& globals, uint32_t flags, int kind)
{
    const Vector4f vertex = (flags & kGIMetaStaticUVs) != 0 ? Vector4f(1, 0, 0, 0) : Vector4f(0, 1, 0, 0);
    // The albedo kind switches albedo on even when the flags leave it out; emission depends on the
    // flags alone.
    const float albedo = (flags & kGIMetaAlbedo) != 0 || kind == kGIMetaPassAlbedo ? 1.0f : 0.0f;
    const float emission = (flags & (kGIMetaRealtimeEmission | kGIMetaBakedEmission)) != 0 ? 1.0f : 0.0f;
    SetMetaControls(globals, vertex, Vector4f(albedo, emission, 0, 0));
    const LightmapSettings* settings = TryGetLightmapSettings();
    // Without lightmap settings the boost is 1 and changes nothing; a boost of 2 would be sent as
    // 0.5.
    const float boost = settings != nullptr ? settings->m_GISettings.m_AlbedoBoost : 1.0f;
    const MetaValueNames& names = GetMetaValueNames();
    globals.SetFloat(names.oneOverOutputBoost, 1.0f / boost);
    globals.SetFloat(names.maxOutputValue, kMaxOutputValue);
    globals.SetFloat(names.useLinearSpace, GetActiveColorSpace() == 1 ? 1.0f : 0.0f);
}

// Bit 0 of the material's lightmap flags asks for realtime emission and bit 1 for baked, but bit 2
// rules out both. A value of 3 draws for either kind, 1 only for realtime, and 5, 6 or 7 for none.
bool DrawsInEmissionPass(uint32_t flags, const Material& material)
{
    const uint32_t lightmapFlags = material.GetLightmapFlags();
    return ((flags & kGIMetaRealtimeEmission) != 0 && (lightmapFlags & 5) == 1) ||
           ((flags & kGIMetaBakedEmission) != 0 && (lightmapFlags & 6) == 2);
}

// Stands in for a missing object in the messages, as a null pointer must not reach a %s.
const char* NameOrNA(const Object* object)
{
    return object != nullptr ? object->GetName() : "N/A";
}

Matrix4x4f Identity()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

// The pass index from FindMetaPass counts within the active sub-shader, so SetPass has to be given
// the index of that same sub-shader.
int ActiveSubShaderIndex(Material& material)
{
    Shader* shader = material.GetShader();
    return shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
}
} // namespace

Material* GetDefaultGIMaterial()
{
    return Material::GetDefaultMaterial();
}

void FindMetaPass(Material* material, ShaderLab::Pass*& pass, int& passIndex)
{
    // Both results are reset first, so every early return below leaves the caller with null and
    // -1.
    pass = nullptr;
    passIndex = -1;
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    ShaderLab::RuntimeShader* runtime = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    // The count is checked before the active sub-shader is taken, because that comes back as a
    // reference and could not express "none".
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return;
    const ShaderLab::SubShader& subShader = runtime->GetActiveSubShader();
    // Scans from the end, so with META passes at 1 and 3 the one at 3 is found first and wins.
    for (int i = subShader.GetPassCount() - 1; i >= 0; --i)
        if (ShaderLab::Pass* candidate = subShader.GetPass(i);
            candidate != nullptr && candidate->GetLightMode() == ShaderLab::kLightModeMeta)
        {
            pass = candidate;
            passIndex = i;
            return;
        }
}

// Draws every material slot of every mesh renderer in the list. A slot that cannot be drawn is
// skipped on its own and the others go on, so one broken shader costs only its own part of the
// image.
void DrawRenderersWithMetaPass(uint32_t flags, const GIRendererInputs& inputs, int kind)
{
    ShaderPassContext* context = GetDefaultPassContext();
    GfxDevice* device = GetUncheckedGfxDevice();
    if (context == nullptr || device == nullptr)
        return;
    Material* defaultMaterial = GetDefaultGIMaterial();
    ShaderLab::Pass* defaultPass = nullptr;
    int defaultPassIndex = -1;
    // Looked up once for the whole list, as any slot may need to fall back to it.
    FindMetaPass(defaultMaterial, defaultPass, defaultPassIndex);
    // Has to come before the first SetPass, which is given this context.
    SetMetaValues(context->properties, flags, kind);

    dynamic_array<std::pair<Material*, int>> materials(kMemTempAlloc);
    for (const GIRendererInput& input : inputs)
    {
        materials.clear();
        MeshRenderer* renderer = LookUpMeshRenderer(input.instanceID);
        Mesh* mesh = nullptr;
        Mesh* additional = nullptr;
        const ShaderPropertySheet* customProperties = nullptr;
        if (renderer != nullptr)
        {
            // A slot's material is kept together with its subset index, which later selects the
            // sub-mesh to draw. An empty slot stays in the list with a null material and falls
            // back to the default one.
            for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
                materials.push_back({renderer->GetMaterialPointer(slot), renderer->GetSubsetIndex(slot)});
            mesh = renderer->GetCachedMesh();
            additional = renderer->GetAdditionalVertexStreamsMesh();
            customProperties = renderer->GetCustomProperties();
        }
        // Terrains draw through the terrain system, which lives above the GI code: they are skipped.
        if (mesh == nullptr || materials.empty())
            continue;
        const BuiltinVector st = {input.lightmapScaleOffset.x, input.lightmapScaleOffset.y,
                                  input.lightmapScaleOffset.z, input.lightmapScaleOffset.w};
        // Both slots get the same scale and offset, so a renderer lands in the same place whether
        // the vertex control selects the static or the realtime UVs.
        device->SetBuiltinVector(kBuiltinLightmapST, st);
        device->SetBuiltinVector(kBuiltinDynamicLightmapST, st);
        for (const std::pair<Material*, int>& entry : materials)
        {
            Material* material = entry.first;
            ShaderLab::Pass* pass = nullptr;
            int passIndex = -1;
            FindMetaPass(material, pass, passIndex);
            // Only for the message below: it names the default material if there is one, since
            // that was the last one tried, and otherwise the renderer's own.
            Material* tried = material;
            if (pass == nullptr)
            {
                material = defaultMaterial;
                pass = defaultPass;
                passIndex = defaultPassIndex;
                if (defaultMaterial != nullptr)
                    tried = defaultMaterial;
            }
            if (material == nullptr || pass == nullptr)
            {
                ConsolePrintf("GI: material '%s' does not have Meta pass, and could not find default material. "
                              "Object '%s' will not be affecting GI.\n",
                              NameOrNA(tried), NameOrNA(LookUpLoadedObject(input.instanceID)));
                continue;
            }
            // A material without META pass of its own falls back to the default one, whose flags decide.
            if (kind == kGIMetaPassEmission && !DrawsInEmissionPass(flags, *material))
                continue;
            // The result is the mask of vertex channels the pass needs, with -1 kept for failure.
            // The streams below are filled for just these channels.
            const int channels = material->SetPass(passIndex, *context, ActiveSubShaderIndex(*material));
            if (channels == -1)
            {
                const Object* object = LookUpLoadedObject(input.instanceID);
                // The identifier is attached to the report only while its object is still loaded;
                // otherwise 0 is sent.
                LogReport(kLogModeError, object != nullptr ? input.instanceID : 0,
                          "GI: Setting up material '%s' failed. Does your shader have compilation errors? Object "
                          "'%s' will not be affecting GI.",
                          NameOrNA(material), NameOrNA(object));
                continue;
            }
            if (customProperties != nullptr)
                device->SetShaderPropertiesCopied(*customProperties);
            DrawStreamSet streams;
            // A mesh that yields no streams for these channels is passed over without a message.
            if (mesh->FillDrawStreams(streams, uint32_t(channels), additional, false) && streams.streamCount != 0)
                DrawMeshStreamsSubMesh(streams, *mesh, uint32_t(channels), entry.second);
        }
    }
    // The context is shared with other rendering, so the controls must not stay on once the list
    // is done. All the skips above stay inside the loops and still arrive here.
    SetMetaControls(context->properties, Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0));
}

// Sets up target, colour conversion and matrices, draws, reads back and puts the saved state back.
// The two early returns come before any device state is touched, so they have nothing to undo.
bool RenderMetaPassImage(int kind, const GIRendererInputs& inputs, uint32_t flags, ImageReference& image,
                         bool swizzle)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (device == nullptr || pool == nullptr)
        return false;
    const bool albedo = kind == kGIMetaPassAlbedo;
    RenderTexture* target = pool->GetTempBuffer(image.width, image.height, 0, 0, 0, albedo ? 2 : 1, 1);
    if (target == nullptr)
        return false;
    // Only a frame begun here is ended here; a caller already inside a frame keeps its own open.
    const bool beganFrame = !device->IsInsideFrame();
    if (beganFrame)
        device->BeginFrame();
    const bool sRGBWrite = device->GetSRGBWrite();
    // Albedo is written with the linear-to-sRGB conversion on, emission with it off.
    device->SetSRGBWrite(albedo);
    RenderTexture::SetActive(target, 0, -1, 0, 0);
    // Alpha is cleared to 0 because the later dilation takes alpha as coverage: texels that
    // nothing draws on must read as empty.
    device->Clear(kGfxClearAll, ColorRGBA(0, 0, 0, 0), 1.0f, 0);

    // These four are read before the first is changed, as they are what gets restored after the
    // read-back.
    const bool invertY = device->GetInvertProjectionY();
    const Matrix4x4f world = device->GetWorldMatrix();
    const Matrix4x4f view = device->GetViewMatrix();
    const Matrix4x4f projection = device->GetProjectionMatrix();
    device->SetInvertProjectionY(false);
    Matrix4x4f ortho;
    // The unit square fills the whole target, so UV (0.5, 0.5) lands in its centre. With view and
    // world set to identity, nothing else moves the UV positions.
    ortho.SetOrtho(0, 1, 0, 1, -1, 1);
    device->SetProjectionMatrix(ortho);
    device->SetViewMatrix(Identity());
    device->SetWorldMatrix(Identity());

    DrawRenderersWithMetaPass(flags, inputs, kind);
    // Thin charts that no triangle covers at the texel centre still get their edges drawn; the ES back
    // end has no wireframe and draws the filled geometry again.
    const bool wireframe = device->GetWireframe();
    device->SetWireframe(true);
    DrawRenderersWithMetaPass(flags, inputs, kind);
    device->SetWireframe(wireframe);

    // Reads from the target while it is still active, so this has to come before the target goes
    // back to the pool.
    const bool readBack = device->ReadbackImage(image, 0, 0, image.width, image.height, 0, 0);

    device->SetSRGBWrite(sRGBWrite);
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(view);
    device->SetWorldMatrix(world);
    device->SetInvertProjectionY(invertY);
    pool->ReleaseTempBuffer(target);
    if (beganFrame)
        device->EndFrame();
    if (swizzle && readBack)
        for (int y = 0; y < image.height; ++y)
            SwizzleARGBToRGBA(image.GetRowPtr(y), size_t(image.width));
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    return readBack;
}

namespace
{
// The output is written only after a successful render, so on failure the caller's buffer keeps
// what it had. The CPU image has the render size and is gone when this returns.
bool RenderGIImage(int kind, int width, int height, const GIRendererInputs& inputs, uint8_t* output,
                   int downsampleSteps, int dilationPasses, uint32_t flags, bool postProcess,
                   const GITexelIdMap* ids)
{
    Image image(width, height, kTexFormatARGB32);
    if (!image.IsValidImage())
        return false;
    std::memset(image.data, 0, size_t(image.rowBytes) * size_t(image.height));
    // Swizzled, because FinishGIInputImage expects alpha in the last byte and the image is in ARGB
    // order.
    if (!RenderMetaPassImage(kind, inputs, flags, image, true))
        return false;
    FinishGIInputImage(image, output, downsampleSteps, dilationPasses, postProcess, ids);
    return true;
}
} // namespace

bool CanRenderGIInputImages()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    return device != nullptr && device->GetRenderer() != kGfxRendererNull;
}

bool RenderGIAlbedo(int width, int height, const GIRendererInputs& inputs, uint8_t* output, int downsampleSteps,
                    int dilationPasses, uint32_t flags, bool postProcess, const GITexelIdMap* ids)
{
    // A missing device is reported as an error here. Callers for whom that is normal ask
    // CanRenderGIInputImages first and stay silent.
    if (!CanRenderGIInputImages())
    {
        LogReport(kLogModeError, 0, "Error: Global Illumination requires a graphics device to render albedo.");
        return false;
    }
    return RenderGIImage(kGIMetaPassAlbedo, width, height, inputs, output, downsampleSteps, dilationPasses, flags,
                         postProcess, ids);
}

bool RenderGIEmission(int width, int height, const GIRendererInputs& inputs, uint8_t* output,
                      int downsampleSteps, int dilationPasses, uint32_t flags, bool postProcess,
                      const GITexelIdMap* ids)
{
    // Makes no device check of its own: RenderSystemMaterialImages gets here only after the albedo
    // of the same system was rendered.
    return RenderGIImage(kGIMetaPassEmission, width, height, inputs, output, downsampleSteps, dilationPasses,
                         flags, postProcess, ids);
}
