/*
 * Carries the managed Camera's properties and calls to the native camera. The instance bindings
 * turn the managed object into a Camera first, which raises for a null or destroyed one, and then
 * read, write or convert through it; structs come back through out pointers, engine objects as
 * wrappers. The static calls need no instance and ask the scene or the shared camera list, where
 * count and fill must agree on the same two sub-lists. The mouse cast joins the camera's masks
 * with the raycast interface and gives null whenever nothing can be hit.
 */
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Modules/IRaycast.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/SceneGraph/GameObjects/GameObjectQueries.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

#include <cmath>

// PlimoEngine.Camera: settings, the pixel rectangle, point and ray conversion, the main camera, the
// camera list and the ray cast that picks the object under the mouse.

namespace
{
// The reference is for the running call only. Since a null or destroyed camera raises here, the
// code after it can use the result untested.
Camera& CameraOf(ScriptingObjectPtr self)
{
    return Scripting::RequireInstance<Camera>(self);
}

// Counts both lists, the same two that Camera_GetAllCameras walks. If one of them changes here and
// not there, the size check no longer protects the fill.
int32_t CountCameras()
{
    const CameraRenderList& list = GetCameraRenderList();
    return int32_t(list.GetOnscreenCameras().size() + list.GetOffscreenCameras().size());
}

// The camera lists hold instance IDs, so each one is looked up and cast to Camera before it gets a
// wrapper.
ScriptingObjectPtr CameraWrapper(int32_t instanceID)
{
    return Scripting::GetOrCreateScriptingWrapper(ObjectCast<Camera>(Object::IDToPointer(instanceID)));
}

// A cast shorter than this is skipped, which covers zero and negative distances too.
const float kMinimumCastDistance = 1.1920929e-07f;
// A direction has to be longer than this before it is divided by its length; an exactly equal
// length is still refused.
const float kMinimumDirectionLength = 1e-5f;
// Layer 2 never takes mouse events.
const uint32_t kIgnoreRaycastLayerBit = 1u << 2;
} // namespace

namespace PlimoBindings
{
float Camera_get_nearClipPlane(ScriptingObjectPtr self)
{
    return CameraOf(self).GetNearClipPlane();
}
// Makes Register_Camera_get_nearClipPlane, which adds the key
// "PlimoEngine.Camera::get_nearClipPlane". The second argument must be spelled as the managed
// method is.
PLIMO_REGISTER_BINDING(Camera, get_nearClipPlane, Camera_get_nearClipPlane)

void Camera_set_nearClipPlane(ScriptingObjectPtr self, float value)
{
    // The value goes to the camera unchanged; this layer does not compare it with the far plane.
    CameraOf(self).SetNearClipPlane(value);
}
PLIMO_REGISTER_BINDING(Camera, set_nearClipPlane, Camera_set_nearClipPlane)

float Camera_get_farClipPlane(ScriptingObjectPtr self)
{
    return CameraOf(self).GetFarClipPlane();
}
PLIMO_REGISTER_BINDING(Camera, get_farClipPlane, Camera_get_farClipPlane)

void Camera_set_farClipPlane(ScriptingObjectPtr self, float value)
{
    CameraOf(self).SetFarClipPlane(value);
}
PLIMO_REGISTER_BINDING(Camera, set_farClipPlane, Camera_set_farClipPlane)

float Camera_get_orthographicSize(ScriptingObjectPtr self)
{
    return CameraOf(self).GetOrthographicSize();
}
PLIMO_REGISTER_BINDING(Camera, get_orthographicSize, Camera_get_orthographicSize)

void Camera_set_orthographicSize(ScriptingObjectPtr self, float value)
{
    CameraOf(self).SetOrthographicSize(value);
}
PLIMO_REGISTER_BINDING(Camera, set_orthographicSize, Camera_set_orthographicSize)

void Camera_set_orthographic(ScriptingObjectPtr self, bool value)
{
    CameraOf(self).SetOrthographic(value);
}
PLIMO_REGISTER_BINDING(Camera, set_orthographic, Camera_set_orthographic)

float Camera_get_aspect(ScriptingObjectPtr self)
{
    return CameraOf(self).GetAspect();
}
PLIMO_REGISTER_BINDING(Camera, get_aspect, Camera_get_aspect)

int32_t Camera_get_cullingMask(ScriptingObjectPtr self)
{
    // Managed code sees the mask as a signed int with the same bits: with all 32 layers set it
    // reads -1.
    return int32_t(CameraOf(self).GetCullingMask());
}
PLIMO_REGISTER_BINDING(Camera, get_cullingMask, Camera_get_cullingMask)

void Camera_set_cullingMask(ScriptingObjectPtr self, int32_t mask)
{
    // The cast back is defined modulo 2^32, so -1 becomes 0xFFFFFFFF and no layer bit is lost on
    // the round trip.
    CameraOf(self).SetCullingMask(uint32_t(mask));
}
PLIMO_REGISTER_BINDING(Camera, set_cullingMask, Camera_set_cullingMask)

int32_t Camera_get_eventMask(ScriptingObjectPtr self)
{
    return int32_t(CameraOf(self).GetEventMask());
}
PLIMO_REGISTER_BINDING(Camera, get_eventMask, Camera_get_eventMask)

int32_t Camera_get_clearFlags(ScriptingObjectPtr self)
{
    return int32_t(CameraOf(self).GetClearFlags());
}
PLIMO_REGISTER_BINDING(Camera, get_clearFlags, Camera_get_clearFlags)

void Camera_set_clearFlags(ScriptingObjectPtr self, int32_t flags)
{
    CameraOf(self).SetClearFlags(uint32_t(flags));
}
PLIMO_REGISTER_BINDING(Camera, set_clearFlags, Camera_set_clearFlags)

void Camera_INTERNAL_get_pixelRect(ScriptingObjectPtr self, Rectf* rect)
{
    *rect = CameraOf(self).GetPixelRect();
}
PLIMO_REGISTER_BINDING(Camera, INTERNAL_get_pixelRect, Camera_INTERNAL_get_pixelRect)

ScriptingObjectPtr Camera_get_targetTexture(ScriptingObjectPtr self)
{
    return Scripting::GetOrCreateScriptingWrapper(CameraOf(self).GetTargetTexture());
}
PLIMO_REGISTER_BINDING(Camera, get_targetTexture, Camera_get_targetTexture)

void Camera_INTERNAL_CALL_WorldToScreenPoint(ScriptingObjectPtr self, Vector3f* position, Vector3f* result)
{
    *result = CameraOf(self).WorldToScreenPoint(*position);
}
PLIMO_REGISTER_BINDING(Camera, INTERNAL_CALL_WorldToScreenPoint, Camera_INTERNAL_CALL_WorldToScreenPoint)

void Camera_INTERNAL_CALL_ScreenToWorldPoint(ScriptingObjectPtr self, Vector3f* position, Vector3f* result)
{
    *result = CameraOf(self).ScreenToWorldPoint(*position);
}
PLIMO_REGISTER_BINDING(Camera, INTERNAL_CALL_ScreenToWorldPoint, Camera_INTERNAL_CALL_ScreenToWorldPoint)

void Camera_INTERNAL_CALL_ScreenPointToRay(ScriptingObjectPtr self, Vector3f* position, Ray* result)
{
    *result = CameraOf(self).ScreenPointToRay(Vector2f(position->x, position->y));
}
// The function above takes x and y only: a position of (100, 50, 7) is converted as (100, 50), and
// z has no effect on the ray.
PLIMO_REGISTER_BINDING(Camera, INTERNAL_CALL_ScreenPointToRay, Camera_INTERNAL_CALL_ScreenPointToRay)

ScriptingObjectPtr Camera_get_main()
{
    // Searched for on each call; no result is cached here, so script code that asks often pays for
    // the search each time.
    return Scripting::GetOrCreateScriptingWrapper(FirstEnabledMainCamera());
}
PLIMO_REGISTER_BINDING(Camera, get_main, Camera_get_main)

int32_t Camera_get_allCamerasCount()
{
    return CountCameras();
}
PLIMO_REGISTER_BINDING(Camera, get_allCamerasCount, Camera_get_allCamerasCount)

int32_t Camera_GetAllCameras(ScriptingArrayPtr cameras)
{
    // Must come before the length is read, since that needs an array.
    Scripting::CheckArgumentNotNull(cameras);
    // The check stands before the first write, so a short array is refused without being partly
    // filled. With 2 onscreen and 1 offscreen cameras, length 2 raises, while length 5 gets
    // elements 0 to 2 and the call returns 3; the remaining elements keep what they held.
    if (GetScriptingArrayLength(cameras) < CountCameras())
        Scripting::RaiseArgumentException(
            "Passed in array to fill with cameras is to small to hold the number of cameras. Use "
            "Camera.allCamerasCount to get the needed size.");
    const CameraRenderList& list = GetCameraRenderList();
    // One index runs through both loops, so offscreen cameras follow straight after the onscreen
    // ones.
    int32_t index = 0;
    for (int32_t id : list.GetOnscreenCameras())
        ScriptingArraySetElement(cameras, index++, CameraWrapper(id));
    for (int32_t id : list.GetOffscreenCameras())
        ScriptingArraySetElement(cameras, index++, CameraWrapper(id));
    return index;
}
PLIMO_REGISTER_BINDING(Camera, GetAllCameras, Camera_GetAllCameras)

// The mouse-event cast: the camera's culling and event masks decide, not the mask the caller passes.
ScriptingObjectPtr Camera_INTERNAL_CALL_RaycastTry(ScriptingObjectPtr self, Ray* ray, float distance,
                                                   int32_t /*layerMask*/)
{
    // Resolved before the early exits, so a null or destroyed camera raises even when the distance
    // is too short or no raycast interface is present.
    Camera& camera = CameraOf(self);
    IRaycast* raycast = GetIRaycast();
    // GetIRaycast can give null; the caller then sees the same result as for a ray that hits
    // nothing.
    if (distance < kMinimumCastDistance || raycast == nullptr)
        return nullptr;
    const Vector3f& direction = ray->direction;
    const float length =
        std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // Written as a negated "greater than" so that a NaN length is refused as well; a plain "less
    // or equal" would let it through to the division.
    if (!(length > kMinimumDirectionLength))
        return nullptr;
    // The ray is made unit length so that distance measures along it whatever the caller's
    // direction was: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
    const Ray unit = {ray->origin, direction / length};
    // A layer must be in both masks. Culling 0b0111 and event 0b1110 share 0b0110; taking out bit
    // 2 leaves 0b0010, so only layer 1 can be hit.
    const uint32_t mask = camera.GetCullingMask() & camera.GetEventMask() & ~kIgnoreRaycastLayerBit;
    IRaycast::Hit hit = {};
    // Triggers are not hit by the camera's ray.
    if (!raycast->RaycastClosest(unit, distance, mask, 1, hit))
        return nullptr;
    return Scripting::GetOrCreateScriptingWrapper(raycast->GetHitGameObject(hit));
}
PLIMO_REGISTER_BINDING(Camera, INTERNAL_CALL_RaycastTry, Camera_INTERNAL_CALL_RaycastTry)

// No 2-D physics runs in this build.
ScriptingObjectPtr Camera_INTERNAL_CALL_RaycastTry2D(ScriptingObjectPtr self, Ray*, float, int32_t)
{
    // The result is dropped on purpose: the call is there to raise for a null or destroyed camera,
    // as the 3-D cast does.
    CameraOf(self);
    return nullptr;
}
PLIMO_REGISTER_BINDING(Camera, INTERNAL_CALL_RaycastTry2D, Camera_INTERNAL_CALL_RaycastTry2D)
} // namespace PlimoBindings
