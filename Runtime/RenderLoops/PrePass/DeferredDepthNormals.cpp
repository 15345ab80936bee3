/*
 * Builds one texture holding the camera's depth and normals by running a hidden combining shader
 * as a full blit, then publishes it under two global property names. The material is cached
 * between calls in file-wide state that runtime cleanup resets. The result is a pool temporary
 * that is handed to the caller unreleased, and it is left as the active render target, so a caller
 * that goes on drawing must bind its own target again.
 */
#include "Runtime/RenderLoops/PrePass/DeferredDepthNormals.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/RenderLoops/Camera/CameraRendering.h"
#include "Runtime/RenderLoops/Camera/CopyBlits.h"
#include "Runtime/RenderLoops/Camera/GraphicsBlit.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

namespace
{
// Pointer and ID belong together: the pointer is used only while the ID still resolves to it, so a
// destroyed material is detected without touching its memory.
Material* s_CombineMaterial = nullptr;
int32_t s_CombineMaterialID = 0;

void ForgetCombineMaterial(void*)
{
    s_CombineMaterial = nullptr;
    s_CombineMaterialID = 0;
}
RegisterRuntimeInitializeAndCleanup s_DepthNormalsCleanup(nullptr, &ForgetCombineMaterial);
} // namespace

RenderTexture* RenderDeferredDepthNormals()
{
    // A material destroyed with its shader is made again.
    if (s_CombineMaterial == nullptr || Object::IDToPointer(s_CombineMaterialID) != s_CombineMaterial)
    {
        s_CombineMaterial = CreateHiddenBuiltinMaterial("Hidden/Internal-CombineDepthNormals", false);
        s_CombineMaterialID = s_CombineMaterial != nullptr ? s_CombineMaterial->GetInstanceID() : 0;
    }
    ShaderPassContext* passContext = GetDefaultPassContext();
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    // Checked before a texture is taken from the pool, so this exit has nothing to release.
    if (s_CombineMaterial == nullptr || passContext == nullptr || pool == nullptr)
        return nullptr;
    Camera* camera = GetCameraRenderList().GetCurrentCamera();
    const RenderTexture* target = camera != nullptr ? camera->GetCurrentTargetTexture() : nullptr;
    // A 1280 by 720 target gives a texture of that size; without a target -1 goes to the pool for
    // both sides.
    const int width = target != nullptr ? target->GetDesc().width : -1;
    const int height = target != nullptr ? target->GetDesc().height : -1;
    RenderTexture* texture = pool->GetTempBuffer(width, height, 0, 0, 0, 1, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetFilterMode(kTexFilterNearest);
    texture->SetName("Camera DepthNormals");
    texture->Create();
    RenderTexture::SetActive(texture, 0, -1, 0, 0);
    CurrentGfxDevice().Clear(kGfxClearColor, ColorRGBA(0.5f, 0.5f, 1.0f, 1.0f), 1.0f, 0);
    BlitWithMaterial(*passContext, nullptr, texture, 0, *s_CombineMaterial, 0, 0, Vector2f(1, 1),
                     Vector2f(0, 0));
    static FastPropertyName names[2];
    // Both names are set up together on the first call, so testing the first one covers the
    // second.
    if (names[0].index < 0)
    {
        names[0].Init("_CameraDepthNormalsTexture");
        names[1].Init("_LastCameraDepthNormalsTexture");
    }
    for (const FastPropertyName& name : names)
        texture->BindAsTextureProperty(name, passContext->properties);
    return texture;
}
