#include "Runtime/Cameras/Camera/CameraTargets.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

bool GetCurrentCameraPixelSize(int* width, int* height)
{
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
    dynamic_array<Object*> cameras(kMemTempAlloc);
    Object::FindObjectsOfType(Camera::GetClassTypeRecord(), cameras);
    for (Object* object : cameras)
    {
        Camera* camera = static_cast<Camera*>(object);
        if (camera->GetTargetTexture() != texture)
            continue;
        if (camera->IsActiveAndEnabled())
            LogReport(kLogModeError, camera->GetInstanceID(), "Releasing render texture that is set as Camera.targetTexture!");
        camera->SetTargetTexture(nullptr);
    }
    if (Camera* current = GetCameraRenderList().GetCurrentCamera())
    {
        if (current->GetCurrentTargetTexture() == texture)
            current->SetCurrentTargetTexture(nullptr);
    }
}
