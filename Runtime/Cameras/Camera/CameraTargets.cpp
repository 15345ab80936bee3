/*
 * Answers render textures' questions about the current camera and detaches cameras from textures
 * that are going away. Sizes come from the current camera of the render list, while releases are
 * passed to all cameras, since more than one may use the same texture.
 */
#include "Runtime/Cameras/Camera/CameraTargets.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

bool GetCurrentCameraPixelSize(int* width, int* height)
{
    // On failure the outputs are left unwritten, so callers must check the result before reading
    // them.
    Camera* camera = GetCameraRenderList().GetCurrentCamera();
    if (camera == nullptr)
        return false;
    const RectInt rect = RoundRectToIntRect(camera->GetPixelRect());
    *width = rect.width;
    *height = rect.height;
    return true;
}

bool GetRenderingCameraPixelRect(RectInt* rect)
{
    Camera* camera = GetCameraRenderList().GetCurrentCamera();
    if (camera == nullptr || !camera->IsRendering())
        return false;
    *rect = RoundRectToIntRect(camera->GetPixelRect());
    return true;
}

void ReleaseCameraTargetTexture(RenderTexture* texture)
{
    // By index: a camera leaving its target may be re-sorted in the render list, never here.
    const dynamic_array<Camera*>& cameras = Camera::GetAllCameras();
    for (size_t i = 0; i < cameras.size(); ++i)
        cameras[i]->OnRenderTextureReleased(*texture);
    // The current target is handled separately because it can differ from the target texture
    // assigned to the camera. It is cleared after the loop, once the cameras have had their own
    // chance to let go.
    if (Camera* current = GetCameraRenderList().GetCurrentCamera())
    {
        if (current->GetCurrentTargetTexture() == texture)
            current->SetCurrentTargetTexture(nullptr);
    }
}

void ReleaseCameraTargetSurfaces(RenderTexture* texture)
{
    const dynamic_array<Camera*>& cameras = Camera::GetAllCameras();
    for (size_t i = 0; i < cameras.size(); ++i)
        cameras[i]->OnRenderTextureSurfacesReleased(*texture);
}
