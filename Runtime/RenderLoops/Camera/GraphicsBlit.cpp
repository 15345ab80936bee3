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
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"
#include "Runtime/Textures/Base/Texture.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
Material* s_BlitCopyDepthMaterial = nullptr;

void ForgetBlitMaterials(void*)
{
    s_BlitCopyDepthMaterial = nullptr;
    ForgetCopyBlitMaterials();
}
RegisterRuntimeInitializeAndCleanup s_BlitCleanup(nullptr, &ForgetBlitMaterials);

int32_t MainTexName()
{
    static const int32_t name = FastPropertyName::IDFromString("_MainTex");
    return name;
}
} // namespace

Material* GetBlitCopyDepthMaterial()
{
    if (s_BlitCopyDepthMaterial == nullptr)
        s_BlitCopyDepthMaterial = CreateHiddenBuiltinMaterial("Hidden/BlitCopyDepth", true);
    return s_BlitCopyDepthMaterial;
}

void SetBlitTarget(GfxDevice& device, RenderTexture* destination, int depthSlice, uint64_t flags, int cubeFace)
{
    RenderTexture* active = RenderTexture::GetActive();
    const bool antiAliasedActive = active != nullptr && active->GetDesc().antiAliasing > 1;
    const uint32_t loadStore = antiAliasedActive ? 2 : 0;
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
    ShaderLab::RuntimeShader* parsed = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    if (parsed == nullptr || parsed->GetSubShaderCount() == 0)
        return;
    const int passCount = parsed->GetSubShader(0).GetPassCount();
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
    SetUnitOrthoProjection(device, -1.0f, 100.0f);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrix(identity);
    const int cubeFace = int(int32_t(flags >> 32));
    SetBlitTarget(device, destination, depthSlice, flags, flags >> 32 == 0 ? -1 : cubeFace);

    float texelX = 0, texelY = 0;
    if (source != nullptr)
        source->GetTexelSize(&texelX, &texelY);
    const bool flip = texelY < 0;
    // The blit's source and scale-offset ride on the material for the draw and are put back after.
    const bool bindSource = (flags & kBlitSetSourceAsMainTex) != 0;
    Object* previous = bindSource ? material.GetTexture(MainTexName()) : nullptr;
    if (bindSource)
        material.SetTexture(MainTexName(), source);
    const float uv[4] = {offset.x, offset.y, scale.x, scale.y};
    DynamicVBOChunkHandle chunk;
    const int first = pass == -1 ? 0 : pass;
    const int last = pass == -1 ? passCount - 1 : pass;
    for (int p = first; p <= last; ++p)
    {
        const int channels = material.ApplyPass(*parsed->GetSubShader(0).GetPass(p), passContext, shader, p);
        if (channels < 0)
            continue;
        if (!FillQuadChunk(device, flip, uv, chunk))
            break;
        DrawQuadChunk(device, uint32_t(channels), chunk);
    }
    if (bindSource)
        material.SetTexture(MainTexName(), previous);
    device.SetWireframe(wireframe);
}
