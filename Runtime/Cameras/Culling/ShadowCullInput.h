#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstdint>

class Shader;
struct CullingParameters;

// What shadow-caster culling needs of one camera culling, filled once per culling from the camera. It
// sits below the render loops that fill it because the caster tests of culling read it.
struct ShadowCullInput
{
    Matrix4x4f cameraToWorld;
    Matrix4x4f clipToWorld;
    Matrix4x4f shadowWorldToClip;
    Matrix4x4f worldToClip;
    Matrix4x4f eyeWorldToClip[2];
    Matrix4x4f shadowRangeProjection;
    Matrix4x4f cachedWorldToClip;
    uint32_t cullingMask = 0;
    Vector3f cameraPosition = Vector3f(0, 0, 0);
    Vector3f viewDirection = Vector3f(0, 0, 0);
    float pixelWidth = 0;
    float pixelHeight = 0;
    bool stereo = false;
    bool orthographic = false;
    float orthographicSize = 0;
    float pixelHeightForLod = 0;
    float farPlaneBase = 0;
    Vector4f cameraPlanes[6];
    // The camera's planes with the far plane at the shadow distance.
    Vector4f shadowDistancePlanes[6];
    Vector3f fadeSphereCentre = Vector3f(0, 0, 0);
    float fadeSphereRadius = 1e15f;
    float fadeSphereRadiusSq = 1e30f;
    bool useFadeSphere = false;
    float shadowDistance = 0;
    float projectionNear = 0;
    float projectionFar = 0;
    float nearClip = 0;
    float farClip = 0;
    float fieldOfView = 0;
    float aspect = 0;
    float distanceOverFar = 0;
    // 0 for no limit.
    float layerShadowCullDistances[32] = {};
    bool sphericalLayerCulling = false;
    Shader* replacementShader = nullptr;
    int32_t replacementTag = 0;
    const CullingParameters* cullingParameters = nullptr;
};
