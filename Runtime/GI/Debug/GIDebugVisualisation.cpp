/*
 * Draws a GI texture as a bordered rectangle on the screen, one renderer's UV layout over it as
 * wireframe, and a bounds box in the scene. DrawGIDebugTexture carries the main path: it saves the
 * device state, projects the unit square onto the viewport, then runs the border, texture and
 * layout passes, moving the viewport to place each rectangle. A pass fetches a shared debug
 * material, sets its properties and applies its first pass; the channels it returns, or -1, decide
 * whether drawing goes on. The lightmap scale and offset travel through built-in device vectors,
 * not through the materials.
 */
#include "Runtime/GI/Debug/GIDebugVisualisation.h"

#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GISystemTextures.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/GraphicsFormat.h"
#include "Runtime/Lighting/Settings/LightmapSettings.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Rendering/MeshDrawing.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/DefaultMaterials.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <algorithm>

const ColorRGBA kGIDebugOverlayColor(125 / 255.0f, 176 / 255.0f, 250 / 255.0f, 95 / 255.0f);
const ColorRGBA kGIDebugScaledBorderColor(1, 1, 1, 1);
const ColorRGBA kGIDebugUnscaledBorderColor(242 / 255.0f, 184 / 255.0f, 68 / 255.0f, 1);

namespace
{
constexpr int kBuiltinLightmapST = 64;
constexpr int kBuiltinDynamicLightmapST = 65;

// Made on first use and kept for the process; a shader that is missing is looked for again next time.
struct DebugMaterial
{
    const char* shaderName;
    Material* material;
    int32_t instanceID;

    Material* Get()
    {
        // The pointer alone proves nothing, since the material may have been destroyed elsewhere.
        // Looking up the stored instance ID and comparing the result with the pointer finds that
        // out without dereferencing a stale address.
        if (material != nullptr && Object::FindInstanceIDInMap(instanceID) == material)
            return material;
        material = CreateHiddenMaterialForShader(shaderName);
        instanceID = material != nullptr ? material->GetInstanceID() : 0;
        return material;
    }
};
DebugMaterial s_TextureMaterial = {"Hidden/GIDebug/TextureUV", nullptr, 0};
DebugMaterial s_ColorMaterial = {"Unlit/Color", nullptr, 0};
DebugMaterial s_UVLayoutMaterial = {"Hidden/GIDebug/UV1sAsPositions", nullptr, 0};

struct DebugPropertyNames
{
    int32_t mainTex = FastPropertyName::IDFromString("_MainTex");
    int32_t staticUV1 = FastPropertyName::IDFromString("_StaticUV1");
    int32_t decodeHDR = FastPropertyName::IDFromString("_Decode_HDR");
    int32_t convertToLinear = FastPropertyName::IDFromString("_ConvertToLinearSpace");
    int32_t color = FastPropertyName::IDFromString("_Color");
};
const DebugPropertyNames& Names()
{
    // Built on the first call and not during static initialisation, so the names are resolved
    // once, when drawing first needs them.
    static const DebugPropertyNames names;
    return names;
}

// Passes SetPass's channels through. A missing pass context gives -1 too, so callers need a single
// test before they draw.
int ApplyFirstPass(Material& material)
{
    ShaderPassContext* context = GetDefaultPassContext();
    return context != nullptr ? material.SetPass(0, *context, 0) : -1;
}

// Decides which UVs the texture shader reads: true becomes _StaticUV1 = 1 in
// SetGIDebugTexturePass. A type that is not listed here counts as realtime.
bool IsBakedType(int32_t type)
{
    switch (type)
    {
    case kGITextureBaked:
    case kGITextureBakedDirectional:
    case kGITextureUnhandled:
    case kGITextureBakedAlbedo:
    case kGITextureBakedEmissive:
    case kGITextureBakedCharting:
    case kGITextureBakedTexelValidity:
        return true;
    default:
        return false;
    }
}

// Corners of the unit square, each its own texture coordinate.
void DrawUnitQuad(GfxDevice& device)
{
    static const float kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    device.ImmediateBegin(kPrimitiveQuads, -1);
    for (const auto& c : kCorners)
    {
        // The coordinate applies to the vertex that follows, so it has to come first.
        device.ImmediateTexCoordAll(c[0], c[1], 0);
        device.ImmediateVertex(c[0], c[1], 0);
    }
    device.ImmediateEnd();
}

Matrix4x4f Identity()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

// This overload hides the global two-argument function inside the namespace; the call below still
// reaches it through argument-dependent lookup on the mapping's type.
const EnlightenRendererInformation* FindMappedRenderer(int32_t instanceID)
{
    const LightmapSettings* settings = TryGetLightmapSettings();
    return settings != nullptr ? FindMappedRenderer(settings->m_EnlightenSceneMapping, instanceID) : nullptr;
}
} // namespace

// No script mapper and an unknown shader name give the same null, and DebugMaterial::Get then
// tries again on its next call.
Material* CreateHiddenMaterialForShader(const char* shaderName)
{
    ScriptMapper* mapper = GetScriptMapperIfExists();
    Shader* shader = mapper != nullptr ? mapper->FindShader(core::string(shaderName, kMemTempAlloc)) : nullptr;
    return shader != nullptr ? Material::CreateMaterial(shader, kDefaultMaterialHideFlags) : nullptr;
}

GIDebugDeviceState::GIDebugDeviceState()
{
    GfxDevice& device = CurrentGfxDevice();
    m_Viewport = device.GetViewport();
    m_World = device.GetWorldMatrix();
    m_View = device.GetViewMatrix();
    m_Projection = device.GetProjectionMatrix();
}

GIDebugDeviceState::~GIDebugDeviceState()
{
    GfxDevice& device = CurrentGfxDevice();
    device.SetViewport(m_Viewport);
    device.SetProjectionMatrix(m_Projection);
    // The view resets the world matrix: the world goes last.
    device.SetViewMatrix(m_View);
    device.SetWorldMatrix(m_World);
}

// With a 512x256 texture, a 1290x730 screen and scale 0.5, the available area is 640x360 and the
// aspect 0.5, so the texture becomes {5, 5, 640, 320} and the border {4, 4, 642, 322}. With scale
// 0 the same texture keeps 512x256.
GIDebugTextureLayout ComputeGIDebugTextureLayout(int32_t textureWidth, int32_t textureHeight, int32_t screenWidth,
                                                 int32_t screenHeight, float scale)
{
    int32_t width = textureWidth, height = textureHeight;
    if (scale > 0 && textureWidth > 0)
    {
        const float aspect = float(textureHeight) / float(textureWidth);
        const int32_t availableWidth = int32_t((float(screenWidth) - 10 + 0.5f) * scale);
        const int32_t availableHeight = int32_t((float(screenHeight) - 10 + 0.5f) * scale);
        // Height is clamped first and the width derived from it, which keeps the aspect when the
        // screen height is the limit: a 256x512 texture in a 640x360 area gets height 360 and
        // width 180.
        height = std::min(int32_t(aspect * float(availableWidth)), availableHeight);
        // A texture of height zero has aspect 0 and would divide by zero here.
        width = aspect > 0 ? int32_t(float(height) / aspect) : 0;
    }
    return {{5, 5, width, height}, {4, 4, width + 2, height + 2}};
}

// The result goes to _Decode_HDR as it is. The caller's bakedDecode matters for kGITextureBaked
// alone; the other types ignore it.
Vector4f GetGIDebugDecodeValues(int32_t type, const Vector4f& bakedDecode)
{
    switch (type)
    {
    case kGITextureEmissive:
    case kGITextureBakedEmissive:
        return Vector4f(97, 1, 0, 0);
    case kGITextureIrradiance:
        // The answer depends on whether this device can sample RGB9e5 exactly, so it is asked for
        // on each call and not stored.
        return IsFormatSampleable(GetGraphicsCaps(), GetGraphicsFormatFromTextureFormat(kTexFormatRGB9e5Float, false),
                                  kFormatQueryExact)
                   ? Vector4f(-1, 1, 0, 0)
                   : Vector4f(5, 1, 0, 0);
    case kGITextureBaked:
        return bakedDecode;
    default:
        return Vector4f(-1, 1, 0, 0);
    }
}

float GetGIDebugConvertToLinear(int32_t type)
{
    const bool hdr = type == kGITextureEmissive || type == kGITextureBakedEmissive || type == kGITextureIrradiance;
    return hdr && GetActiveColorSpace() == 0 ? 1.0f : 0.0f;
}

// Both built-ins get the same value, so a shader finds the scale and offset in whichever of the
// two it reads.
void SetLightmapSTBuiltins(const Vector4f& scaleOffset)
{
    GfxDevice& device = CurrentGfxDevice();
    const BuiltinVector value = {scaleOffset.x, scaleOffset.y, scaleOffset.z, scaleOffset.w};
    device.SetBuiltinVector(kBuiltinLightmapST, value);
    device.SetBuiltinVector(kBuiltinDynamicLightmapST, value);
}

// The material is shared between calls, so each property is written anew, and all of it before
// ApplyFirstPass, which puts the values to use for the draws that follow.
int SetGIDebugTexturePass(Texture2D* texture, int32_t type, const Vector4f& scaleOffset, const Vector4f& decode)
{
    Material* material = s_TextureMaterial.Get();
    if (material == nullptr)
        return -1;
    const DebugPropertyNames& names = Names();
    material->SetTexture(names.mainTex, texture);
    material->SetFloat(names.staticUV1, IsBakedType(type) ? 1.0f : 0.0f);
    material->SetVectorOnSheet(names.decodeHDR, GetGIDebugDecodeValues(type, decode));
    material->SetFloat(names.convertToLinear, GetGIDebugConvertToLinear(type));
    SetLightmapSTBuiltins(scaleOffset);
    return ApplyFirstPass(*material);
}

int SetGIDebugColorPass(const ColorRGBA& colour)
{
    Material* material = s_ColorMaterial.Get();
    if (material == nullptr)
        return -1;
    material->SetColor(Names().color, colour);
    return ApplyFirstPass(*material);
}

int SetGIDebugUVLayoutPass(const ColorRGBA& colour, const Vector4f& scaleOffset, int32_t uvSet)
{
    // A UV set of -1 stands for no layout and is reported like a missing shader, which lets the
    // caller skip the drawing with one check.
    if (uvSet == -1)
        return -1;
    Material* material = s_UVLayoutMaterial.Get();
    if (material == nullptr)
        return -1;
    material->SetColor(Names().color, colour);
    material->SetFloat(Names().staticUV1, uvSet == kGIDebugStaticUVs ? 1.0f : 0.0f);
    SetLightmapSTBuiltins(scaleOffset);
    return ApplyFirstPass(*material);
}

void DrawRendererUVLayout(int32_t uvSet, MeshRenderer& renderer)
{
    // Identity scale and offset remain for a statically batched renderer in the static set and for
    // a renderer the scene mapping does not hold.
    Vector4f scaleOffset(1, 1, 0, 0);
    if (uvSet == kGIDebugRealtimeUVs)
    {
        if (const EnlightenRendererInformation* info = FindMappedRenderer(renderer.GetInstanceID()))
            scaleOffset = info->dynamicLightmapSTInSystem;
    }
    else if (uvSet == kGIDebugStaticUVs && !renderer.IsStaticallyBatched())
        scaleOffset = renderer.GetLightmapST(0);
    const int channels = SetGIDebugUVLayoutPass(kGIDebugOverlayColor, scaleOffset, uvSet);
    Mesh* mesh = renderer.GetCachedMesh();
    if (channels == -1 || mesh == nullptr)
        return;
    // The layout shader places vertices by their lightmap UVs alone: the mesh's own sub-meshes draw it.
    GfxDevice& device = CurrentGfxDevice();
    // GIDebugDeviceState does not cover the wireframe switch, so it is remembered and put back
    // here.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(true);
    // One draw per material slot, all with the pass applied above. GetSubsetIndex translates the
    // slot into the mesh's sub-mesh, so the slot number must not be used directly.
    for (int slot = 0; slot < renderer.GetMaterialCount(); ++slot)
        DrawMeshSubMeshNow(uint32_t(channels), *mesh, renderer.GetSubsetIndex(slot));
    device.SetWireframe(wireframe);
}

void DrawGIDebugTexture(Texture2D* texture, int32_t uvSet, Object* object, int32_t type, float scale,
                        int32_t screenWidth, int32_t screenHeight)
{
    if (texture == nullptr)
        return;
    GfxDevice& device = CurrentGfxDevice();
    // Must exist before the first device change below: the early returns after it rely on its
    // destructor to restore the matrices and the viewport.
    GIDebugDeviceState saved;
    const GIDebugTextureLayout layout = ComputeGIDebugTextureLayout(texture->GetDataWidth(), texture->GetDataHeight(),
                                                                    screenWidth, screenHeight, scale);
    Matrix4x4f projection;
    // With 1 as the bottom and 0 as the top, the unit square fills the viewport and y runs
    // downwards. Later steps can therefore place their drawing by changing the viewport alone.
    projection.SetOrtho(0, 1, 1, 0, -1, 1);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Identity());
    // Set after the view, which resets the world matrix.
    device.SetWorldMatrix(Identity());
    if (SetGIDebugColorPass(scale > 0 ? kGIDebugScaledBorderColor : kGIDebugUnscaledBorderColor) == -1)
        return;
    // The border is a filled rectangle one pixel larger on each side; the texture drawn over it
    // leaves just the rim visible.
    device.SetViewport(layout.border);
    DrawUnitQuad(device);
    const LightmapSettings* settings = TryGetLightmapSettings();
    const Vector4f bakedDecode = settings != nullptr ? settings->GetLightmapDecodeValues() : Vector4f(1, 1, 0, 0);
    if (SetGIDebugTexturePass(texture, type, Vector4f(1, 1, 0, 0), bakedDecode) == -1)
        return;
    device.SetViewport(layout.texture);
    DrawUnitQuad(device);
    // The overlay reuses the viewport set for the texture, so UV 0 to 1 covers the same rectangle.
    // With scale 0 or less it is left out. The Is check is what makes the static_cast valid.
    if (scale > 0 && object != nullptr && object->Is<MeshRenderer>())
        DrawRendererUVLayout(uvSet, *static_cast<MeshRenderer*>(object));
    // Terrains draw through the terrain system, which lives above the GI code: no overlay for them.
}

void DrawWireBoxImmediate(GfxDevice& device, const AABB& bounds)
{
    const Vector3f c = bounds.m_Center;
    // An extent of 2 becomes 2.02, which keeps the lines from coinciding with surfaces that lie
    // exactly on the bounds.
    const Vector3f e = bounds.m_Extent * 1.01f;
    const Vector3f lo = c - e, hi = c + e;
    const Vector3f bottom[4] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}};
    const Vector3f top[4] = {{lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    for (const Vector3f* face : {bottom, top})
    {
        device.ImmediateBegin(kPrimitiveLines, -1);
        for (int i = 0; i < 4; ++i)
        {
            const Vector3f& a = face[i];
            // The modulo closes the loop: the fourth edge runs from corner 3 back to corner 0.
            const Vector3f& b = face[(i + 1) % 4];
            device.ImmediateVertex(a.x, a.y, a.z);
            device.ImmediateVertex(b.x, b.y, b.z);
        }
        device.ImmediateEnd();
    }
    for (int i = 0; i < 4; ++i)
    {
        device.ImmediateBegin(kPrimitiveLines, -1);
        device.ImmediateVertex(bottom[i].x, bottom[i].y, bottom[i].z);
        device.ImmediateVertex(top[i].x, top[i].y, top[i].z);
        device.ImmediateEnd();
    }
}

// The corners are already in world space, so the world matrix is identity while they are drawn;
// the camera's view and projection stay in force.
void DrawGIDebugBounds(const AABB& bounds)
{
    GfxDevice& device = CurrentGfxDevice();
    const Matrix4x4f world = device.GetWorldMatrix();
    device.SetWorldMatrix(Identity());
    // A missing shader skips the box but still reaches the line that puts the world matrix back.
    if (SetGIDebugColorPass(kGIDebugOverlayColor) != -1)
        DrawWireBoxImmediate(device, bounds);
    device.SetWorldMatrix(world);
}
