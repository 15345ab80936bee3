/*
 * Blends two cubemaps into a third, and blurs a cubemap's mip chain by drawing one quad per face
 * and mip. CubemapFilterScope sets up the device, CubemapFilterState holds the applied pass and
 * the per-draw values, and DrawCubemapFace consumes those values, so they must be set before each
 * draw. FilterCubemapMips alternates between a source and a work texture and can be spread over
 * several calls by mip range. Two viewport helpers at the end are independent of the filtering.
 */
#include "Runtime/RenderLoops/Camera/CubemapFiltering.h"

#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/RenderLoops/Camera/CopyBlits.h"
#include "Runtime/RenderLoops/Camera/GraphicsBlit.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"
#include "Runtime/Textures/Base/GLTextureSettings.h"
#include "Runtime/Textures/Base/TexturePropertySheet.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

#include <algorithm>
#include <cmath>

namespace
{
Material* s_BlendMaterial = nullptr;
Material* s_CopyMaterial = nullptr;
Material* s_BlurMaterial = nullptr;

// Fits the callback signature that the registration below expects.
void ForgetMaterials(void*)
{
    ForgetCubemapFilterMaterials();
}
RegisterRuntimeInitializeAndCleanup s_CubemapFilterCleanup(nullptr, &ForgetMaterials);

struct CubemapFilterNames
{
    ShaderPropertySheet::TexturePropertyNames mainTex;
    int32_t texel;
    int32_t level;
    int32_t scale;
    int32_t radius;
    int32_t texA;
    int32_t texB;
    int32_t value;
};
const CubemapFilterNames& GetNames()
{
    // Built on first use, so the property names are not registered during static initialisation.
    static const CubemapFilterNames names = {
        ShaderPropertySheet::TexturePropertyNames(
            FastPropertyName::IDFromString("_MainTex"), FastPropertyName::IDFromString("_MainTex_ST"),
            FastPropertyName::IDFromString("_MainTex_TexelSize"), FastPropertyName::IDFromString("_MainTex_HDR")),
        FastPropertyName::IDFromString("_Texel"),
        FastPropertyName::IDFromString("_Level"),
        FastPropertyName::IDFromString("_Scale"),
        FastPropertyName::IDFromString("_Radius"),
        FastPropertyName::IDFromString("_TexA"),
        FastPropertyName::IDFromString("_TexB"),
        FastPropertyName::IDFromString("_value")};
    return names;
}

// The directions at the corners of each face (+X, -X, +Y, -Y, +Z, -Z), used as cube texture coordinates.
const float kCubemapFaceCorners[6][4][3] = {
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},     {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},     {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},     {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
};

// Every face is drawn at its own depth just below the far plane, 2^-16 apart.
const float kFirstFaceDepth = 1.0f - 1.0f / 65536.0f;
const float kFaceDepthStep = 1.0f / 65536.0f;

// The material's first pass and the per-draw values of one filtering call.
class CubemapFilterState
{
public:
    explicit CubemapFilterState(GfxDevice& device) : m_Device(device), m_Sheet(kMemTempAlloc) {}
    void SetMaterial(Material& material)
    {
        m_Material = &material;
        m_Pass = 0;
        // Reset before the checks, so a material without a usable pass does not inherit the
        // channels of the one before. A negative value makes DrawCubemapFace skip its quad.
        m_Channels = -1;
        Shader* shader = material.GetShader();
        ShaderLab::RuntimeShader* parsed = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
        ShaderPassContext* context = GetDefaultPassContext();
        if (parsed == nullptr || parsed->GetSubShaderCount() == 0 || context == nullptr ||
            parsed->GetSubShader(0).GetPassCount() == 0)
            return;
        // The returned channels tell ImmediateBegin which vertex data the pass reads.
        m_Channels = material.ApplyPass(*parsed->GetSubShader(0).GetPass(0), *context, shader, 0);
    }
    GfxDevice& GetDevice() { return m_Device; }
    ShaderPropertySheet& GetSheet() { return m_Sheet; }
    int GetChannels() const { return m_Channels; }

private:
    GfxDevice& m_Device;
    Material* m_Material = nullptr;
    int m_Pass = 0;
    int m_Channels = -1;
    ShaderPropertySheet m_Sheet;
};

// What both operations set up on the device: the caller's matrices are kept, faces drawn over the unit square.
class CubemapFilterScope
{
public:
    // The matrices member is declared first, so it is constructed before the projection changes
    // and destroyed after the destructor body has run.
    explicit CubemapFilterScope(GfxDevice& device) : m_Matrices(device), m_State(device)
    {
        SetUnitOrthoProjection(device, -1.0f, 100.0f);
    }
    // Leaves the back buffer active, so the last cube face drawn is no longer bound as a target.
    ~CubemapFilterScope() { RenderTexture::SetActive(nullptr, 0, -1, 0, 0); }
    CubemapFilterState& GetState() { return m_State; }

private:
    DeviceMatricesState m_Matrices;
    CubemapFilterState m_State;
};

void DrawCubemapFace(CubemapFilterState& state, RenderTexture& target, int mip, int face, float depth)
{
    GfxDevice& device = state.GetDevice();
    RenderTexture::SetActive(&target, mip, face, 0, 0);
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.clearsCubeFacesBeforeDrawing || caps.clearsMipLevelsBeforeDrawing)
        device.Clear(kGfxClearAll, ColorRGBA(1, 0, 0, 0), 1.0f, 0);
    device.SetShaderPropertiesCopied(state.GetSheet());
    // The values have been handed to the device and are dropped even if the quad is skipped, so
    // nothing carries over to the next face.
    state.GetSheet().Clear(true);
    if (state.GetChannels() < 0)
        return;
    // The corners are used in the order 0, 3, 2, 1 to match the quad's vertices. For +X, (0,0)
    // gets (1,1,1), (0,1) gets (1,-1,1), (1,1) gets (1,-1,-1) and (1,0) gets (1,1,-1).
    const float(&c)[4][3] = kCubemapFaceCorners[face];
    device.ImmediateBegin(kPrimitiveQuads, state.GetChannels());
    device.ImmediateTexCoordAll(c[0][0], c[0][1], c[0][2]);
    device.ImmediateVertex(0, 0, depth);
    device.ImmediateTexCoordAll(c[3][0], c[3][1], c[3][2]);
    device.ImmediateVertex(0, 1, depth);
    device.ImmediateTexCoordAll(c[2][0], c[2][1], c[2][2]);
    device.ImmediateVertex(1, 1, depth);
    device.ImmediateTexCoordAll(c[1][0], c[1][1], c[1][2]);
    device.ImmediateVertex(1, 0, depth);
    device.ImmediateEnd();
}

bool GetCopyAndBlurMaterials()
{
    if (s_CopyMaterial != nullptr && s_BlurMaterial != nullptr)
        return true;
    // Made together: without either shader neither is made, and both are looked up again next time.
    Shader* copy = FindHiddenBuiltinShader("Hidden/CubeCopy");
    Shader* blur = copy != nullptr ? FindHiddenBuiltinShader("Hidden/CubeBlur") : nullptr;
    if (copy == nullptr || blur == nullptr)
        return false;
    s_CopyMaterial = Material::CreateMaterial(copy, kHiddenBuiltinMaterialFlags);
    s_BlurMaterial = Material::CreateMaterial(blur, kHiddenBuiltinMaterialFlags);
    return true;
}

// Draws the selected faces of one mip; the values are set again for each face, as each draw clears them.
class FaceDrawer
{
public:
    FaceDrawer(CubemapFilterState& state, uint32_t faceMask) : m_State(state), m_FaceMask(faceMask) {}
    void Copy(RenderTexture& from, RenderTexture& into, int mip, float level)
    {
        Draw(from, into, mip, level, false, 0.0f);
    }
    // Reads the mip one above the target in size. With size 256 and mip 3, level 2 is sampled and
    // the texel step is 1/32. The mip must exist, as a shift down to 0 would divide by zero.
    void Blur(RenderTexture& from, RenderTexture& into, int mip, int size)
    {
        Draw(from, into, mip, float(mip - 1), true, 1.0f / float(size >> mip));
    }

private:
    void Draw(RenderTexture& from, RenderTexture& into, int mip, float level, bool blur, float texel)
    {
        const CubemapFilterNames& names = GetNames();
        for (int face = 0; face < 6; ++face)
        {
            // Bit n selects face n in the order of the corner table, so 0x20 is -Z.
            if ((m_FaceMask & (1u << face)) == 0)
                continue;
            ShaderPropertySheet& sheet = m_State.GetSheet();
            SetTexture(sheet, names.mainTex, &from);
            sheet.SetFloat(names.level, level);
            if (blur)
            {
                sheet.SetFloat(names.texel, texel);
                sheet.SetFloat(names.scale, 1.0f);
                sheet.SetFloat(names.radius, 3.0f);
            }
            DrawCubemapFace(m_State, into, mip, face, m_Depth);
            // The depth keeps falling across mips and passes for the life of the drawer, so its
            // draws do not repeat a depth.
            m_Depth -= kFaceDepthStep;
        }
    }

    CubemapFilterState& m_State;
    uint32_t m_FaceMask;
    float m_Depth = kFirstFaceDepth;
};
} // namespace

void ForgetCubemapFilterMaterials()
{
    s_BlendMaterial = nullptr;
    s_CopyMaterial = nullptr;
    s_BlurMaterial = nullptr;
}

// Gives the work level from which mip u of the finished cubemap is sampled. A curve turns u into
// c, and the level is one less than the base-2 logarithm of c, taken linearly between powers of
// two. For u 1 and size 128, c is about 8.51, so f is 3, p is 8 and the level is about 2.06.
float GetCubemapFilterSampleLevel(int u, int size)
{
    // The 1x1 mip takes a fixed level instead of following the curve.
    if ((size >> u) == 1)
        return 7.0f;
    const double r = double(u) / 6.0;
    const double c = std::pow(r, 1.9) * 2.0 * double(size);
    // Joins the curve without a step, because c equal to 1 gives f 0 and also yields -1.
    if (c < 1.0)
        return -1.0f;
    // The search starts at 8, so from c 512 upwards the level grows linearly instead of by
    // logarithm.
    int f = 8;
    while (f > 0 && double(1 << f) > c)
        --f;
    const double p = double(1 << f);
    return float(double(f - 1) + (c - p) / p);
}

// False means that the blend material could not be made. A null target or a missing device gives
// true with nothing drawn.
bool BlendCubemaps(Texture* a, Texture* b, RenderTexture* target, float t)
{
    if (s_BlendMaterial == nullptr)
        s_BlendMaterial = CreateHiddenBuiltinMaterial("Hidden/CubeBlend", false);
    if (s_BlendMaterial == nullptr)
        return false;
    if (target == nullptr || !IsGfxDevice())
        return true;
    const CubemapFilterNames& names = GetNames();
    // The material's values are set before SetMaterial below applies its pass.
    s_BlendMaterial->SetTexture(names.texA, a);
    s_BlendMaterial->SetTexture(names.texB, b);
    s_BlendMaterial->SetFloat(names.value, std::clamp(t, 0.0f, 1.0f));

    GfxDevice& device = CurrentGfxDevice();
    CubemapFilterScope scope(device);
    CubemapFilterState& state = scope.GetState();
    state.SetMaterial(*s_BlendMaterial);
    const uint32_t targetFlags = target->GetDesc().flags;
    // Mips are drawn one by one when the target has them and does not generate them itself;
    // otherwise mip 0 is enough.
    const bool allMips = (targetFlags & kRTFlagMipMap) != 0 && (targetFlags & kRTFlagGenerateMips) == 0;
    // A 64 wide target has seven levels, mips 0 to 6, and the loop ends when the size shifts down
    // to 0.
    for (int mip = 0, size = target->GetDataWidth(); size > 0; ++mip, size >>= 1)
    {
        for (int face = 0; face < 6; ++face)
        {
            // Set inside the face loop because the draw clears the sheet.
            state.GetSheet().SetFloat(names.level, float(mip));
            DrawCubemapFace(state, *target, mip, face, kFirstFaceDepth);
        }
        if (!allMips)
            break;
    }
    return true;
}

// Returns -1 when it cannot run, 1 when the smallest mip was handled with the -Z face included,
// and 0 otherwise. Mips outside firstMip to lastMip are not blurred, so the chain can be worked
// through in steps.
int FilterCubemapMips(RenderTexture* source, RenderTexture* work, uint32_t flags, uint32_t faceMask, int firstMip,
                      int lastMip, bool finish)
{
    if (source == nullptr || work == nullptr || !GetCopyAndBlurMaterials() || !IsGfxDevice())
        return -1;
    // The blur passes read exact mip levels, so both textures stay on nearest filtering until the
    // chain is complete.
    source->SetFilterMode(kTexFilterNearest);
    work->SetFilterMode(kTexFilterNearest);
    GfxDevice& device = CurrentGfxDevice();
    DeviceFrameScope frame(device);
    const int size = source->GetDataWidth();
    int result = 0;
    {
        CubemapFilterScope scope(device);
        CubemapFilterState& state = scope.GetState();
        FaceDrawer faces(state, faceMask);
        const bool separateWork = work != source;
        bool blurredSmallest = false;
        // Mip 0 is the input of the chain and is not blurred.
        for (int i = 1; (size >> i) >= 1; ++i)
        {
            if (i > lastMip)
                continue;
            if (i < firstMip)
            {
                // The first blur of this call reads the mip before it from work.
                if (separateWork && i == firstMip - 1 && (i & 1) != 0 && (flags & kCubemapFilterWorkHoldsPreviousMip) == 0)
                {
                    state.SetMaterial(*s_CopyMaterial);
                    faces.Copy(*source, *work, i, float(i));
                }
                continue;
            }
            state.SetMaterial(*s_BlurMaterial);
            // Odd mips go from source to work and even ones back, so with separate textures no
            // draw reads the one it writes: source 0 to work 1, work 1 to source 2, source 2 to
            // work 3.
            if ((i & 1) != 0)
                faces.Blur(*source, *work, i, size);
            else
                faces.Blur(*work, *source, i, size);
            blurredSmallest = (size >> i) == 1;
        }
        if (blurredSmallest && finish)
        {
            // Work gets the whole blurred chain; each mip of the source then samples it at a wider level.
            state.SetMaterial(*s_CopyMaterial);
            // Work already has the odd mips blurred in this call. With firstMip 1 the copies are
            // mips 0, 2, 4 and so on.
            for (int j = 0; (size >> j) >= 1; ++j)
                if (j < firstMip || (j & 1) == 0)
                    faces.Copy(*source, *work, j, float(j));
            // The levels sampled next are fractional, such as 2.06, and need blending between
            // neighbouring mips.
            work->SetFilterMode(kTexFilterTrilinear);
            for (int u = 1; (size >> u) >= 1; ++u)
                faces.Copy(*work, *source, u, GetCubemapFilterSampleLevel(u, size));
            // Faces may be spread over calls, so completion is reported by the call that includes
            // the last face.
            result = (faceMask & 0x20) != 0 ? 1 : 0;
        }
        else if (separateWork && size >= 2)
        {
            state.SetMaterial(*s_CopyMaterial);
            // Odd mips blurred in this call exist only in work. Copying them back leaves the
            // source with the whole chain so far, which a later call can continue from.
            for (int i = 1; (size >> i) >= 1; i += 2)
            {
                if (i < firstMip || i > lastMip)
                    continue;
                faces.Copy(*work, *source, i, float(i));
                if ((size >> i) == 1 && (faceMask & 0x20) != 0)
                    result = 1;
            }
        }
    }
    // Runs after the scope has ended and unbound the last face. An unfinished source keeps nearest
    // filtering.
    if (result == 1)
        source->SetFilterMode(kTexFilterTrilinear);
    return result;
}

void SetupDisplayPixelViewport(int displayIndex)
{
    if (!IsGfxDevice())
        return;
    // Only the main display exists here; every index gets its size.
    (void)displayIndex;
    int width = 0, height = 0;
    GetScreenSizeForTargets(&width, &height);
    GfxDevice& device = CurrentGfxDevice();
    device.SetViewport(RectInt{0, 0, width, height});
    Matrix4x4f projection;
    // One unit equals one pixel, and with the identity view matrix below, vertex positions can be
    // given directly in pixels.
    projection.SetOrtho(0.0f, float(width), 0.0f, float(height), -1.0f, 100.0f);
    device.SetProjectionMatrix(projection);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
}

void SetViewportFromRect(const Rectf& rect)
{
    if (!IsGfxDevice())
        return;
    // The edges are rounded, not the size, so rectangles that touch still touch in pixels. An x of
    // 10.4 with width 20.3 covers 10 to 31, which is 21 pixels, and a neighbour starting at 30.7
    // begins at 31.
    const int x0 = int(std::floor(rect.x + 0.5f));
    const int y0 = int(std::floor(rect.y + 0.5f));
    const int x1 = int(std::round(rect.x + rect.width));
    const int y1 = int(std::round(rect.y + rect.height));
    CurrentGfxDevice().SetViewport(RectInt{x0, y0, x1 - x0, y1 - y0});
}
