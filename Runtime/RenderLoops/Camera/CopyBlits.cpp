#include "Runtime/RenderLoops/Camera/CopyBlits.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/RenderLoops/Camera/CameraStacks.h"
#include "Runtime/RenderLoops/Camera/GraphicsBlit.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
Material* s_BlitCopyMaterial = nullptr;
} // namespace

Material* CreateHiddenBuiltinMaterial(const char* shaderName, bool reportMissing)
{
    ScriptMapper* mapper = GetScriptMapperIfExists();
    Shader* shader = mapper != nullptr ? mapper->FindShader(core::string(shaderName, kMemTempAlloc)) : nullptr;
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
    s_BlitCopyMaterial = nullptr;
}

Material* GetBlitCopyMaterial()
{
    if (s_BlitCopyMaterial == nullptr)
        s_BlitCopyMaterial = CreateHiddenBuiltinMaterial("Hidden/BlitCopy", false);
    return s_BlitCopyMaterial;
}

void BlitOrCopy(Texture* source, RenderTexture* destination)
{
    if (source == nullptr)
    {
        // The back buffer cannot be sampled: its pixels are grabbed into the destination.
        if (destination == nullptr || !destination->EnsureCreated())
            return;
        const RectInt viewport = CurrentGfxDevice().GetViewport();
        destination->GrabPixels(viewport.x, viewport.y, destination->GetDataWidth(), destination->GetDataHeight());
        return;
    }
    Material* material = GetBlitCopyMaterial();
    ShaderPassContext* passContext = GetDefaultPassContext();
    if (material == nullptr || passContext == nullptr)
        return;
    BlitWithMaterial(*passContext, source, destination, 0, *material, 0,
                     kBlitForceBindDestination | kBlitSetSourceAsMainTex, Vector2f(1, 1), Vector2f(0, 0));
}

void CopyTargetIntoIntermediate(Camera& camera, CameraStackState& state)
{
    RenderTexture* intermediate = camera.GetCurrentTargetTexture();
    if (intermediate == nullptr)
        return;
    RenderTexture* final = state.GetFinalTarget();
    if (final == nullptr)
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    BlitOrCopy(final, intermediate);
}
