/*
 * Forwards camera properties, coordinate conversions and ray queries to the engine through
 * internal calls, and runs the static per-camera callbacks. An instance method passes its own
 * object pointer together with a signature string that selects the engine function; structs travel
 * by pointer, and object results come back as raw pointers that are wrapped in a Ref. Control also
 * runs the other way: the FireOn methods take a camera and invoke whatever delegate the matching
 * static field holds. The descriptions at the end register these members by name with the runtime,
 * so names, signature strings and function types have to stay in step.
 */
#include "Managed/PlimoEngine/Rendering/Camera.h"

#include "Managed/PlimoEngine/Core/NativeLayout.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector3.h"

using brenic::Array;
using brenic::Ref;
using PlimoEngine::Camera;
using PlimoEngine::CameraCallback;
using PlimoEngine::CameraClearFlags;
using PlimoEngine::GameObject;
using PlimoEngine::RenderTexture;
using PlimoEngine::Vector3;

// Shared by all cameras, not held per instance. Fire reads a field at the moment of the call, so a
// newly assigned delegate takes effect from the next FireOn call.
Ref<CameraCallback> Camera::onPreCull;
Ref<CameraCallback> Camera::onPreRender;
Ref<CameraCallback> Camera::onPostRender;

// Builds the signature by stringizing Name: CAMERA_GET(float, aspect) looks up
// "PlimoEngine.Camera::get_aspect()" and calls it as a float function. It uses this, so it works
// only in instance methods. The compiler can't check Type against the engine function.
#define CAMERA_GET(Type, Name)                                                                               \
    PLIMO_ICALL("PlimoEngine.Camera::get_" #Name "()", Type (*)(System::Object*))(this)
// ManagedType must be a string literal, because it is joined to its neighbours: cullingMask with
// "System.Int32" gives "PlimoEngine.Camera::set_cullingMask(System.Int32)". Type is the C++ side
// of the same parameter, and the two have to agree.
#define CAMERA_SET(Type, Name, ManagedType, value)                                                           \
    PLIMO_ICALL("PlimoEngine.Camera::set_" #Name "(" ManagedType ")", void (*)(System::Object*, Type))       \
    (this, value)

void CameraCallback::Invoke(Ref<Camera> cam)
{
    brenic::InvokeDelegate(this, cam);
}

// The plane and size accessors pass values through unchanged; no range or ordering check happens
// on this side.
float Camera::get_nearClipPlane()
{
    return CAMERA_GET(float, nearClipPlane);
}
void Camera::set_nearClipPlane(float value)
{
    CAMERA_SET(float, nearClipPlane, "System.Single", value);
}
float Camera::get_farClipPlane()
{
    return CAMERA_GET(float, farClipPlane);
}
void Camera::set_farClipPlane(float value)
{
    CAMERA_SET(float, farClipPlane, "System.Single", value);
}
float Camera::get_orthographicSize()
{
    return CAMERA_GET(float, orthographicSize);
}
void Camera::set_orthographicSize(float value)
{
    CAMERA_SET(float, orthographicSize, "System.Single", value);
}
void Camera::set_orthographic(bool value)
{
    CAMERA_SET(bool, orthographic, "System.Boolean", value);
}
float Camera::get_aspect()
{
    return CAMERA_GET(float, aspect);
}
int32_t Camera::get_cullingMask()
{
    return CAMERA_GET(int32_t, cullingMask);
}
// The mask crosses as a signed int, so a mask with all 32 bits set reads as -1.
void Camera::set_cullingMask(int32_t value)
{
    CAMERA_SET(int32_t, cullingMask, "System.Int32", value);
}
int32_t Camera::get_eventMask()
{
    return CAMERA_GET(int32_t, eventMask);
}

PlimoEngine::Rect Camera::get_pixelRect()
{
    Rect result;
    // The rectangle is returned through a pointer: AsNative presents result as the engine's Rectf,
    // and the call fills it in place. This relies on both types having the same layout.
    PLIMO_ICALL("PlimoEngine.Camera::INTERNAL_get_pixelRect(PlimoEngine.Rect&)",
                void (*)(System::Object*, Rectf*))
    (this, AsNative<Rectf>(result));
    return result;
}

Ref<RenderTexture> Camera::get_targetTexture()
{
    return Ref<RenderTexture>::FromObject(CAMERA_GET(System::Object*, targetTexture));
}

CameraClearFlags Camera::get_clearFlags()
{
    // The enum crosses as a plain int32_t and is cast back here, without checking that the number
    // is a named value.
    return CameraClearFlags(CAMERA_GET(int32_t, clearFlags));
}
void Camera::set_clearFlags(CameraClearFlags value)
{
    // The signature names the managed enum type while the function pointer takes int32_t.
    CAMERA_SET(int32_t, clearFlags, "PlimoEngine.CameraClearFlags", int32_t(value));
}

Vector3 Camera::WorldToScreenPoint(Vector3 position)
{
    Vector3 result;
    // An INTERNAL_CALL signature lists the camera as an explicit first parameter, unlike the
    // property signatures, which leave it out. position is a by-value copy, so the engine gets a
    // pointer to this local and never to the caller's vector.
    PLIMO_ICALL(
        "PlimoEngine.Camera::INTERNAL_CALL_WorldToScreenPoint(PlimoEngine.Camera,PlimoEngine.Vector3&,"
        "PlimoEngine.Vector3&)",
        void (*)(System::Object*, Vector3f*, Vector3f*))
    (this, AsNative<Vector3f>(position), AsNative<Vector3f>(result));
    return result;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 position)
{
    Vector3 result;
    PLIMO_ICALL(
        "PlimoEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint(PlimoEngine.Camera,PlimoEngine.Vector3&,"
        "PlimoEngine.Vector3&)",
        void (*)(System::Object*, Vector3f*, Vector3f*))
    (this, AsNative<Vector3f>(position), AsNative<Vector3f>(result));
    return result;
}

PlimoEngine::Ray Camera::ScreenPointToRay(Vector3 position)
{
    Ray result;
    // Inside a Camera member, plain Ray means the managed PlimoEngine::Ray, so the engine's type
    // has to be written ::Ray.
    PLIMO_ICALL("PlimoEngine.Camera::INTERNAL_CALL_ScreenPointToRay(PlimoEngine.Camera,PlimoEngine.Vector3&,"
                "PlimoEngine.Ray&)",
                void (*)(System::Object*, Vector3f*, ::Ray*))
    (this, AsNative<Vector3f>(position), AsNative<::Ray>(result));
    return result;
}

Ref<Camera> Camera::get_main()
{
    // Static, so there is no this to pass and CAMERA_GET can't be used.
    return Ref<Camera>::FromObject(PLIMO_ICALL("PlimoEngine.Camera::get_main()", System::Object * (*)())());
}

int32_t Camera::get_allCamerasCount()
{
    return PLIMO_ICALL("PlimoEngine.Camera::get_allCamerasCount()", int32_t(*)())();
}

int32_t Camera::GetAllCameras(Ref<Array<Ref<Camera>>> cameras)
{
    // Passes the caller's own array, not a copy, and returns the engine's number unchanged.
    return PLIMO_ICALL("PlimoEngine.Camera::GetAllCameras(PlimoEngine.Camera[])",
                       int32_t(*)(System::Array*))(cameras.Get());
}

namespace
{
// Skips a null callback, so firing an event nobody has set does nothing. The Ref is taken by
// value: if the callback reassigns the static field while it runs, the delegate being invoked
// stays the same.
void Fire(Ref<CameraCallback> callback, Ref<Camera> cam)
{
    if (callback)
        callback->Invoke(cam);
}
} // namespace

void Camera::FireOnPreCull(Ref<Camera> cam)
{
    Fire(onPreCull, cam);
}
void Camera::FireOnPreRender(Ref<Camera> cam)
{
    Fire(onPreRender, cam);
}
void Camera::FireOnPostRender(Ref<Camera> cam)
{
    Fire(onPostRender, cam);
}

Ref<GameObject> Camera::RaycastTry(Ray ray, float distance, int32_t layerMask)
{
    // The signature literal is split in the middle of "System.Single"; adjacent literals join with
    // nothing between them, so a stray space would change the name being looked up.
    return Ref<GameObject>::FromObject(
        PLIMO_ICALL("PlimoEngine.Camera::INTERNAL_CALL_RaycastTry(PlimoEngine.Camera,PlimoEngine.Ray&,System."
                    "Single,System.Int32)",
                    System::Object * (*)(System::Object*, ::Ray*, float, int32_t))(this, AsNative<::Ray>(ray),
                                                                                   distance, layerMask));
}

Ref<GameObject> Camera::RaycastTry2D(Ray ray, float distance, int32_t layerMask)
{
    // Same parameters and function type as RaycastTry; only the engine function differs.
    return Ref<GameObject>::FromObject(PLIMO_ICALL(
        "PlimoEngine.Camera::INTERNAL_CALL_RaycastTry2D(PlimoEngine.Camera,PlimoEngine.Ray&,System."
        "Single,System.Int32)",
        System::Object * (*)(System::Object*, ::Ray*, float, int32_t))(this, AsNative<::Ray>(ray), distance,
                                                                       layerMask));
}

PLIMO_DESCRIBE_ENUM(CameraClearFlags, kPlimoEngineImage, "PlimoEngine", "CameraClearFlags")
{
}

PLIMO_DESCRIBE(CameraCallback, kPlimoEngineImage, "PlimoEngine", "CameraCallback")
{
    // The C++ class sits directly in PlimoEngine, but the runtime sees it as a type nested in
    // Camera.
    d.NestedIn<Camera>();
    d.Method("Invoke", &CameraCallback::Invoke);
}

PLIMO_DESCRIBE(Camera, kPlimoEngineImage, "PlimoEngine", "Camera")
{
    // The string is the registered name and the pointer supplies the member. Renaming a C++ member
    // therefore does not change its registered name.
    d.StaticField("onPreCull", &Camera::onPreCull, brenic::kFieldPublic);
    d.StaticField("onPreRender", &Camera::onPreRender, brenic::kFieldPublic);
    d.StaticField("onPostRender", &Camera::onPostRender, brenic::kFieldPublic);
    d.Method("get_nearClipPlane", &Camera::get_nearClipPlane);
    d.Method("set_nearClipPlane", &Camera::set_nearClipPlane);
    d.Method("get_farClipPlane", &Camera::get_farClipPlane);
    d.Method("set_farClipPlane", &Camera::set_farClipPlane);
    d.Method("get_orthographicSize", &Camera::get_orthographicSize);
    d.Method("set_orthographicSize", &Camera::set_orthographicSize);
    // Only the setter exists for orthographic, while aspect, eventMask, pixelRect and
    // targetTexture have only getters.
    d.Method("set_orthographic", &Camera::set_orthographic);
    d.Method("get_aspect", &Camera::get_aspect);
    d.Method("get_cullingMask", &Camera::get_cullingMask);
    d.Method("set_cullingMask", &Camera::set_cullingMask);
    d.Method("get_eventMask", &Camera::get_eventMask);
    d.Method("get_pixelRect", &Camera::get_pixelRect);
    d.Method("get_targetTexture", &Camera::get_targetTexture);
    d.Method("get_clearFlags", &Camera::get_clearFlags);
    d.Method("set_clearFlags", &Camera::set_clearFlags);
    d.Method("WorldToScreenPoint", &Camera::WorldToScreenPoint);
    d.Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint);
    d.Method("ScreenPointToRay", &Camera::ScreenPointToRay);
    d.Method("get_main", &Camera::get_main);
    d.Method("get_allCamerasCount", &Camera::get_allCamerasCount);
    d.Method("GetAllCameras", &Camera::GetAllCameras);
    d.Method("FireOnPreCull", &Camera::FireOnPreCull);
    d.Method("FireOnPreRender", &Camera::FireOnPreRender);
    d.Method("FireOnPostRender", &Camera::FireOnPostRender);
    d.Method("RaycastTry", &Camera::RaycastTry);
    d.Method("RaycastTry2D", &Camera::RaycastTry2D);
}
