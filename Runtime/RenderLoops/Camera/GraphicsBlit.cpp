/*
 * Draws a quad over a render target with the passes of a material's shader. BlitWithMaterial
 * checks the pass, sets up a plain projection, lets SetBlitTarget bind the destination where that
 * is needed, gathers the source and the scale-offsets in a temporary property sheet, and then
 * applies, overrides and draws pass after pass. Beside it, a depth-copy material is cached at
 * first use and forgotten at runtime clean-up together with the copy materials.
 */
#include "Runtime/RenderLoops/Camera/GraphicsBlit.h"

#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Rendering/GraphicsHelper.h"
#include "Runtime/RenderLoops/Camera/CopyBlits.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"
#include "Runtime/Textures/Base/Texture.h"
#include "Runtime/Textures/Base/TexturePropertySheet.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
Material* s_BlitCopyDepthMaterial = nullptr;

void ForgetBlitMaterials(void*)
{
    ForgetGraphicsBlitMaterials();
}
// There is no start-up callback, since the material is made on demand. The clean-up goes through a
// small wrapper because the registration calls it with a void pointer.
RegisterRuntimeInitializeAndCleanup s_BlitCleanup(nullptr, &ForgetBlitMaterials);

// The blit's own names: the source's texture set and the camera depth textures' scale-offsets.
struct BlitNames
{
    ShaderPropertySheet::TexturePropertyNames mainTex;
    int32_t depthScaleOffsets[4];
};
const BlitNames& GetBlitNames()
{
    // Looked up at the first call and then kept. As a function-local static it does not depend on
    // the order in which static objects are built at start-up.
    static const BlitNames names = {
        ShaderPropertySheet::TexturePropertyNames(
            FastPropertyName::IDFromString("_MainTex"), FastPropertyName::IDFromString("_MainTex_ST"),
            FastPropertyName::IDFromString("_MainTex_TexelSize"), FastPropertyName::IDFromString("_MainTex_HDR")),
        {FastPropertyName::IDFromString("_CameraDepthTexture_ST"),
         FastPropertyName::IDFromString("_CameraDepthNormalsTexture_ST"),
         FastPropertyName::IDFromString("_LastCameraDepthTexture_ST"),
         FastPropertyName::IDFromString("_LastCameraDepthNormalsTexture_ST")}};
    return names;
}

// The blit's scale and offset replace those of every texture the material samples, its own tiling included.
void SetBlitScaleOffsets(ShaderPropertySheet& sheet, const ShaderPropertySheet& materialSheet,
                         const float scaleOffset[4])
{
    const int vectors = materialSheet.GetRangeStart(ShaderPropertySheet::kVector);
    const int vectorsEnd = materialSheet.GetRangeEnd(ShaderPropertySheet::kVector);
    for (int i = materialSheet.GetRangeStart(ShaderPropertySheet::kTexture);
         i < materialSheet.GetRangeEnd(ShaderPropertySheet::kTexture); ++i)
    {
        const ShaderPropertySheet::TexEnv& slot =
            *materialSheet.GetValueAt<ShaderPropertySheet::TexEnv>(materialSheet.GetValueOffset(i));
        // A texture slot stores its scale-offset as an index counted from the first vector
        // property. With vectors starting at 10 and an index of 2, property 12 is the one whose
        // name is overridden. A negative index means the slot has no such vector.
        const int vector = vectors + slot.scaleOffsetIndex;
        if (slot.scaleOffsetIndex >= 0 && vector < vectorsEnd)
            sheet.SetVector(materialSheet.GetName(vector), scaleOffset);
    }
    // Set whether or not the material lists them, because the loop above reaches just the textures
    // among the material's own properties.
    for (int32_t name : GetBlitNames().depthScaleOffsets)
        sheet.SetVector(name, scaleOffset);
}

// The part of the source's storage its data covers: padded textures keep their data in one corner.
void GetSourceRect(const Texture* source, float rect[4])
{
    const int kPaddedUsageMode = 6;
    rect[0] = rect[1] = 0.0f;
    rect[2] = rect[3] = 1.0f;
    // An empty storage size also ends here with the full 0..1 rectangle, which keeps the divisions
    // below from dividing by zero.
    if (source == nullptr || source->GetUsageMode() != kPaddedUsageMode || source->GetGPUWidth() <= 0 ||
        source->GetGPUHeight() <= 0)
        return;
    // Data of 100x60 in storage of 128x64 gives 0.78125 and 0.9375, so the quad samples that
    // corner and leaves the padding out.
    rect[2] = float(source->GetDataWidth()) / float(source->GetGPUWidth());
    rect[3] = float(source->GetDataHeight()) / float(source->GetGPUHeight());
}
} // namespace

void ForgetGraphicsBlitMaterials()
{
    s_BlitCopyDepthMaterial = nullptr;
    ForgetCopyBlitMaterials();
}

Material* GetBlitCopyDepthMaterial()
{
    // A failed creation leaves the pointer null, so the next request tries again.
    if (s_BlitCopyDepthMaterial == nullptr)
        s_BlitCopyDepthMaterial = CreateHiddenBuiltinMaterial("Hidden/BlitCopyDepth", true);
    return s_BlitCopyDepthMaterial;
}

void SetBlitTarget(GfxDevice& device, RenderTexture* destination, int depthSlice, uint64_t flags, int cubeFace)
{
    RenderTexture* active = RenderTexture::GetActive();
    const bool antiAliasedActive = active != nullptr && active->GetDesc().antiAliasing > 1;
    const uint32_t loadStore = antiAliasedActive ? 2 : 0;
    // The current binding stays when no anti-aliased texture is active and the force flag is
    // clear, so such a caller must have bound the destination itself.
    if (!antiAliasedActive && (flags & kBlitForceBindDestination) == 0)
        return;
    RenderSurfaceBase* color = device.GetBackBufferColorSurface().object;
    RenderSurfaceBase* depth = device.GetBackBufferDepthSurface().object;
    int slice = 0;
    if (destination != nullptr && destination->EnsureCreated())
    {
        color = destination->GetColorSurface();
        depth = destination->GetDepthSurface();
        const int dimension = destination->GetDesc().dimension;
        // The slice counts for volume and array textures; for other dimensions it stays 0,
        // whatever the caller passed.
        if (dimension == kTexDim3D || dimension == kTexDim2DArray || dimension == kTexDimCubeArray)
            slice = depthSlice;
    }
    RenderTexture* owners[1] = {destination};
    RenderTexture::SetActiveMRT(1, &color, depth, owners, 0, cubeFace < 0 ? -1 : cubeFace, slice, loadStore);
}

void DiscardTargetContents(RenderTexture* target)
{
    if (target == nullptr)
    {
        // The two flags are the reverse of those used for a texture below: the back buffer keeps
        // its colour and gives up its depth.
        RenderTexture::DiscardContents(nullptr, false, true);
        return;
    }
    if (!target->EnsureCreated())
        return;
    target->DiscardContents(true, false);
}

void BlitWithMaterial(ShaderPassContext& passContext, Texture* source, RenderTexture* destination, int depthSlice,
                      Material& material, int pass, uint64_t flags, const Vector2f& scale, const Vector2f& offset)
{
    Shader* shader = material.GetShader();
    // A material without a usable shader ends the call silently, while a bad pass number is
    // reported. Both checks come before any device state is changed, so these early returns have
    // nothing to undo.
    ShaderLab::RuntimeShader* parsed = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    if (parsed == nullptr || parsed->GetSubShaderCount() == 0)
        return;
    const int passCount = parsed->GetSubShader(0).GetPassCount();
    // With 3 passes, -1 to 2 are accepted. The count is that of the first subshader, the same one
    // the loop below draws from.
    if (pass != -1 && (pass < 0 || pass >= passCount))
    {
        LogReport(kLogModeError, material.GetInstanceID(),
                  "Invalid pass number (%d) for Graphics.Blit (Material \"%s\" with %d passes)", pass,
                  material.GetName(), passCount);
        return;
    }
    GfxDevice& device = CurrentGfxDevice();
    DeviceMatricesState matrices(device);
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    // With this projection and the identity world matrix the quad's place does not depend on any
    // camera the caller had set up.
    SetUnitOrthoProjection(device, -1.0f, 100.0f);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrix(identity);
    const int cubeFace = int(int32_t(flags >> 32));
    SetBlitTarget(device, destination, depthSlice, flags, flags >> 32 == 0 ? -1 : cubeFace);

    float texelX = 0, texelY = 0;
    if (source != nullptr)
        source->GetTexelSize(&texelX, &texelY);
    // A negative texel height marks a source whose rows run the other way, and the quad is then
    // filled flipped. A null source keeps 0 and is not flipped.
    const bool flip = texelY < 0;
    float rect[4];
    GetSourceRect(source, rect);

    // The source and the scale-offsets go on top of the material's values for the draw only.
    ShaderPropertySheet sheet(kMemTempAlloc);
    sheet.ReserveProperties(8);
    sheet.ReserveValues(160);
    const float scaleOffset[4] = {scale.x, scale.y, offset.x, offset.y};
    if ((flags & kBlitSetSourceAsMainTex) != 0)
    {
        SetTexture(sheet, GetBlitNames().mainTex, source);
        sheet.SetTextureScaleAndOffset(GetBlitNames().mainTex, &scaleOffset[0], &scaleOffset[2]);
    }
    // The acquired data is a held reference: its properties are read first, and each successful
    // acquire is matched by one release.
    if (SharedMaterialData* materialData = material.AcquireSharedMaterialData())
    {
        SetBlitScaleOffsets(sheet, materialData->m_Properties, scaleOffset);
        materialData->Release();
    }

    DynamicVBOChunkHandle chunk;
    // For pass -1 and 3 passes the loop runs from 0 to 2; for pass 1 it runs once.
    const int first = pass == -1 ? 0 : pass;
    const int last = pass == -1 ? passCount - 1 : pass;
    for (int p = first; p <= last; ++p)
    {
        // The material's pass is applied first and the sheet set after it, so that the blit's
        // values win. A negative result skips this pass and goes on to the next.
        const int channels = material.ApplyPass(*parsed->GetSubShader(0).GetPass(p), passContext, shader, p);
        if (channels < 0)
            continue;
        // Leaves the loop and not the function, so the wireframe mode is still put back.
        if (!FillQuadChunk(device, flip, rect, chunk))
            break;
        device.SetShaderPropertiesCopied(sheet);
        DrawQuadChunk(device, uint32_t(channels), chunk);
    }
    device.SetWireframe(wireframe);
}
