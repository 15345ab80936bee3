#include "Runtime/RenderLoops/Culling/CameraCulling.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <algorithm>
#include <cmath>

namespace
{
const uint64_t kEveryScene = 1ull << 63;
const int kNearCullingPlane = 4;

Vector3f CameraPosition(const Camera& camera)
{
    const Transform* transform =
        camera.IsAttached() ? camera.GetGameObject().QueryComponent<Transform>() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}
} // namespace

void PrepareCullingParameters(Camera& camera, CullingParameters& parameters)
{
    parameters.cullingMatrix = camera.GetCullingMatrix();
    const Vector3f position = CameraPosition(camera);
    parameters.cullingPosition = position;

    Vector4f planes[6];
    FrustumPlanesFromMatrix(parameters.cullingMatrix, planes);
    const float farClip = camera.GetFarClipPlane();
    float farBase;
    if (camera.IsWorldToCameraMatrixImplicit())
    {
        // Square to the view direction, so that distances along it are the same across the view.
        const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
        Vector3f forward(-cameraToWorld.Get(0, 2), -cameraToWorld.Get(1, 2), -cameraToWorld.Get(2, 2));
        const float length = Magnitude(forward);
        forward = length > 0.00001f ? forward * (1.0f / length) : Vector3f(0, 0, 0);
        const float along = Dot(forward, position);
        planes[kNearCullingPlane] =
            Vector4f(forward.x, forward.y, forward.z, -along - camera.GetNearClipPlane());
        farBase = along;
        planes[kFarCullingPlane] = Vector4f(-forward.x, -forward.y, -forward.z, farBase + farClip);
    }
    else
        farBase = planes[kFarCullingPlane].w - farClip;

    LODParameters lod;
    lod.orthographic = camera.GetOrthographic();
    lod.cameraPosition = position;
    lod.fieldOfView = camera.GetFieldOfView();
    lod.orthographicSize = camera.GetOrthographicSize();
    lod.cameraPixelHeight = int32_t(camera.GetPixelRect().height);
    PrepareCullingParametersFromLOD(parameters, lod, camera.GetCullingMask(), planes, 6);

    const float* distances = camera.GetLayerCullDistances();
    if (camera.GetLayerCullSpherical())
    {
        std::copy(distances, distances + 32, parameters.layerCullDistances);
        parameters.layerCullMode = kLayerCullSpherical;
    }
    else
    {
        // Planar: each layer's far plane offset; no distance for a layer means the far clip plane.
        for (int i = 0; i < 32; ++i)
            parameters.layerCullDistances[i] = farBase + (distances[i] == 0.0f ? farClip : distances[i]);
        parameters.layerCullMode = kLayerCullPlanar;
    }
}

void PrepareCullingParametersFromLOD(CullingParameters& parameters, const LODParameters& lod,
                                     uint32_t cullingMask, const Vector4f* planes, int planeCount)
{
    parameters.lodParameters = lod;
    const int count = std::clamp(planeCount, 0, kMaxPackedCullingPlanes);
    std::copy(planes, planes + count, parameters.cullingPlanes);
    parameters.cullingPlaneCount = count;
    parameters.cullingMask = cullingMask;
    parameters.sceneCullingMask = kEveryScene;
    parameters.layerCullMode = kLayerCullNone;
}
