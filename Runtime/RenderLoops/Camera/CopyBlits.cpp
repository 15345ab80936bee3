/*
 * Copies textures and the back buffer through hidden built-in shaders whose materials are made on
 * first use and cached here. BlitOrCopy picks the way: a null source is read back from the device,
 * and other sources are drawn with a material that suits their kind. CopyTargetIntoIntermediate
 * uses it to start a stack's intermediate texture from what its final target already shows. A
 * missing shader makes a copy do nothing, and the lookup is repeated on the next call.
 */
#include "Runtime/RenderLoops/Camera/CopyBlits.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/RenderLoops/Camera/CameraStacks.h"
#include "Runtime/RenderLoops/Camera/GraphicsBlit.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
Material* s_BlitCopyMaterial = nullptr;
Material* s_BlitCopyFromArrayMaterial = nullptr;
} // namespace

Shader* FindHiddenBuiltinShader(const char* shaderName)
{
    ScriptMapper* mapper = GetScriptMapperIfExists();
    return mapper != nullptr ? mapper->FindShader(core::string(shaderName, kMemTempAlloc)) : nullptr;
}

// Makes a new material on each successful call, so callers have to cache the result.
Material* CreateHiddenBuiltinMaterial(const char* shaderName, bool reportMissing)
{
    Shader* shader = FindHiddenBuiltinShader(shaderName);
    if (shader == nullptr)
    {
        if (reportMissing)
            LogReport(kLogModeError, 0, "Unable to use Blit. Shader is not yet initialized!");
        return nullptr;
    }
    return Material::CreateMaterial(shader, kHiddenBuiltinMaterialFlags);
}

void ForgetCopyBlitMaterials()
{
    // With the pointers null, the next copy looks the shaders up again and makes new materials.
    s_BlitCopyMaterial = nullptr;
    s_BlitCopyFromArrayMaterial = nullptr;
}

Material* GetBlitCopyMaterial(bool fromTextureArray)
{
    if (!fromTextureArray)
    {
        if (s_BlitCopyMaterial == nullptr)
            s_BlitCopyMaterial = CreateHiddenBuiltinMaterial("Hidden/BlitCopy", true);
        return s_BlitCopyMaterial;
    }
    if (s_BlitCopyFromArrayMaterial == nullptr)
    {
        // Missing shaders are not reported by the helper here, because this case logs its own
        // message below.
        s_BlitCopyFromArrayMaterial = CreateHiddenBuiltinMaterial("Hidden/VR/BlitCopyFromTexArray", false);
        if (s_BlitCopyFromArrayMaterial == nullptr)
            LogReport(kLogModeError, 0, "Unable to use Blit from Texture Array. Shader is not yet initialized!");
    }
    return s_BlitCopyFromArrayMaterial;
}

void BlitWithCopyMaterial(ShaderPassContext& passContext, Texture* source, RenderTexture* destination,
                          Material& material, int pass, uint64_t flags, int slice, const Vector2f& scale,
                          const Vector2f& offset)
{
    static const int32_t kMainTex = FastPropertyName::IDFromString("_MainTex");
    // A material without the property leaves the flags as the caller gave them.
    if ((flags & kBlitSetSourceAsMainTex) == 0 && material.HasProperty(kMainTex))
        flags |= kBlitSetSourceAsMainTex;
    BlitWithMaterial(passContext, source, destination, slice, material, pass, flags, scale, offset);
}

void BlitOrCopy(Texture* source, RenderTexture* destination)
{
    if (source == nullptr)
    {
        // The back buffer cannot be sampled: its pixels are grabbed into the destination.
        if (destination == nullptr || !destination->EnsureCreated())
            return;
        const RectInt viewport = CurrentGfxDevice().GetViewport();
        // The grab starts at the viewport's corner but takes the destination's size: a viewport at
        // (100, 50) and a 256x256 destination read x 100 to 355 and y 50 to 305.
        destination->GrabPixels(viewport.x, viewport.y, destination->GetDataWidth(), destination->GetDataHeight());
        return;
    }
    // A texture cannot be sampled reliably while it is being drawn into, and copying it onto
    // itself would change nothing.
    if (source == destination)
        return;
    // Depth is tested before the dimension, so a depth texture that is also an array gets the
    // depth material.
    Material* material = source->IsDepthRenderTexture()              ? GetBlitCopyDepthMaterial()
                         : source->GetDimension() == kTexDim2DArray ? GetBlitCopyMaterial(true)
                                                                     : GetBlitCopyMaterial(false);
    ShaderPassContext* passContext = GetDefaultPassContext();
    if (material == nullptr || passContext == nullptr)
        return;
    BlitWithCopyMaterial(*passContext, source, destination, *material, -1, kBlitForceBindDestination, 0,
                         Vector2f(1, 1), Vector2f(0, 0));
}

void CopyTargetIntoIntermediate(Camera& camera, CameraStackState& state)
{
    RenderTexture* intermediate = camera.GetCurrentTargetTexture();
    if (intermediate == nullptr)
        return;
    RenderTexture* final = state.GetFinalTarget();
    // A null source makes BlitOrCopy read whatever target is active, so the back buffer has to be
    // made active first.
    if (final == nullptr)
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    BlitOrCopy(final, intermediate);
}
