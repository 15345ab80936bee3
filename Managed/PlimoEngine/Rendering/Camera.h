#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Managed/PlimoEngine/Math/Geometry.h"
#include "Managed/PlimoEngine/Math/Ray.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/Describe.h" // PLIMO_DECLARE_ENUM

#include <cstdint>

// Cameras: projection settings, conversions between world, screen and ray coordinates, the camera list,
// and the three callback lists the engine raises around every camera it culls and renders.

namespace PlimoEngine
{
class Camera;

// Passed through to the engine unchanged.
enum class CameraClearFlags : int32_t
{
    Skybox = 1,
    SolidColor = 2,
    Depth = 3,
    Nothing = 4,
};

class CameraCallback : public System::MulticastDelegate
{
    PLIMO_CLASS(CameraCallback, System::MulticastDelegate)
public:
    void Invoke(brenic::Ref<Camera> cam);
};

class Camera : public Behaviour
{
    PLIMO_CLASS(Camera, Behaviour)
public:
    float get_nearClipPlane();
    void set_nearClipPlane(float value);
    float get_farClipPlane();
    void set_farClipPlane(float value);
    float get_orthographicSize();
    void set_orthographicSize(float value);
    void set_orthographic(bool value);
    float get_aspect();
    int32_t get_cullingMask();
    void set_cullingMask(int32_t value);
    int32_t get_eventMask();
    Rect get_pixelRect();
    // Null when the camera renders to the screen.
    brenic::Ref<RenderTexture> get_targetTexture();
    CameraClearFlags get_clearFlags();
    void set_clearFlags(CameraClearFlags value);

    // x and y in pixels, z the distance in front of the camera.
    Vector3 WorldToScreenPoint(Vector3 position);
    Vector3 ScreenToWorldPoint(Vector3 position);
    // z is not read.
    Ray ScreenPointToRay(Vector3 position);

    static brenic::Ref<Camera> get_main();
    static int32_t get_allCamerasCount();
    // Fills the caller's array from index 0; ArgumentException when it is too short.
    static int32_t GetAllCameras(brenic::Ref<brenic::Array<brenic::Ref<Camera>>> cameras);

    // Called by the engine for every camera; each list only when set.
    static void FireOnPreCull(brenic::Ref<Camera> cam);
    static void FireOnPreRender(brenic::Ref<Camera> cam);
    static void FireOnPostRender(brenic::Ref<Camera> cam);

    static brenic::Ref<CameraCallback> onPreCull;
    static brenic::Ref<CameraCallback> onPreRender;
    static brenic::Ref<CameraCallback> onPostRender;

    // The mouse-event dispatcher's casts: the object under the ray, or null.
    brenic::Ref<GameObject> RaycastTry(Ray ray, float distance, int32_t layerMask);
    brenic::Ref<GameObject> RaycastTry2D(Ray ray, float distance, int32_t layerMask);
};
} // namespace PlimoEngine
PLIMO_DECLARE_ENUM(PlimoEngine::CameraClearFlags)
