/*
 * Keeps one shared screen record and reconciles what the platform reports with what was requested.
 * UpdateScreenSize stores a report, corrects an orientation that contradicts its shape, turns the
 * requested size to match and derives the current size; SetScreenSize writes the current size
 * directly and refreshes cameras.
 */
#include "Runtime/PlayerLoop/Screen/ScreenState.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"

#include <utility>

namespace
{
ScreenState s_State = {};

bool IsPortrait(int32_t orientation)
{
    return orientation == 1 || orientation == 2;
}

bool IsLandscape(int32_t orientation)
{
    return orientation == 3 || orientation == 4;
}

Camera* FindCamera(int32_t id)
{
    // An id of 0, a missing object or another type gives null, which the caller skips.
    Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
    return object != nullptr && object->Is<Camera>() ? static_cast<Camera*>(object) : nullptr;
}
} // namespace

ScreenState& GetScreenState()
{
    return s_State;
}

void ResetScreenState()
{
    s_State = ScreenState{};
}

void ApplyScreenAspectFix(int32_t orientation)
{
    ScreenState& s = s_State;
    if (s.requestedWidth < 1 || s.requestedHeight < 1)
        return;
    // A requested 1280x720 in orientation 1 becomes 720x1280. Square sizes are never swapped.
    if ((IsPortrait(orientation) && s.requestedHeight < s.requestedWidth) ||
        (IsLandscape(orientation) && s.requestedWidth < s.requestedHeight))
        std::swap(s.requestedWidth, s.requestedHeight);
}

int32_t UpdateScreenSize(int32_t width, int32_t height, int32_t orientation)
{
    ScreenState& s = s_State;
    s.actualWidth = width;
    s.actualHeight = height;
    s.currentOrientation = orientation;
    if (orientation == 0)
        return 0;
    // At 1136x640, 1 becomes 3 and 2 becomes 4; at 640x1136, 3 becomes 2 and 4 becomes 1.
    if (height < width && IsPortrait(orientation))
        orientation = orientation == 1 ? 3 : 4;
    else if (width < height && IsLandscape(orientation))
        orientation = orientation == 3 ? 2 : 1;
    s.currentOrientation = orientation;
    ApplyScreenAspectFix(orientation);
    // Must follow the aspect fix, which may have swapped the requested sides.
    s.currentWidth = s.requestedWidth > 0 ? s.requestedWidth : width;
    s.currentHeight = s.requestedHeight > 0 ? s.requestedHeight : height;
    return orientation;
}

void SetScreenSize(int32_t width, int32_t height)
{
    s_State.currentWidth = width;
    s_State.currentHeight = height;
    // A camera keeps the aspect of the target it last saw: one that follows the screen takes the new shape.
    const CameraRenderList& list = GetCameraRenderList();
    for (const dynamic_array<int32_t>* cameras : {&list.GetOnscreenCameras(), &list.GetOffscreenCameras()})
        for (int32_t id : *cameras)
            if (Camera* camera = FindCamera(id); camera != nullptr && camera->IsAspectImplicit())
                camera->ResetAspect();
}

int32_t GetRequestedScreenOrientation()
{
    return s_State.orientationRequestPending == 1 ? s_State.requestedOrientation : s_State.currentOrientation;
}
