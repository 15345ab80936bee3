/*
 * Copies one camera's matrices, distances and planes into a ShadowCullInput. FillShadowCullInput
 * reads the view and the ranges first, then settles which matrix the caster volumes use, then
 * takes the planes from that matrix, so these steps must keep their order. IsOrdinaryPerspective
 * tests the camera's own matrix by its corners, and PlainProjection supplies the substitute when
 * the test fails. On return clipToWorld is the inverse of shadowWorldToClip, while worldToClip
 * stays the camera's own matrix.
 */
#include "Runtime/RenderLoops/Shadows/ShadowCullInputSetup.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/Cameras/Culling/CullingParameters.h"
#include "Runtime/Cameras/Culling/ShadowCullInput.h"

#include <algorithm>
#include <cmath>

namespace
{
Vector3f ClipToWorldPoint(const Matrix4x4f& clipToWorld, float x, float y, float z)
{
    const float w = clipToWorld.Get(3, 0) * x + clipToWorld.Get(3, 1) * y + clipToWorld.Get(3, 2) * z +
                    clipToWorld.Get(3, 3);
    // With w this close to zero there is no finite point to divide out. The origin comes back
    // instead, which a caller cannot tell from a real corner there.
    if (std::fabs(w) <= 1e-7f)
        return Vector3f(0, 0, 0);
    const Vector3f p = clipToWorld.MultiplyPoint3(Vector3f(x, y, z));
    return p * (1.0f / w);
}

// Whether the four side edges of the view volume meet at the camera, as an ordinary perspective's do.
bool IsOrdinaryPerspective(const Matrix4x4f& clipToWorld, const Vector3f& position, float near, float far)
{
    // Moving a near corner away from the camera by far / near must land on the far corner. With
    // near 0.3 and far 30 the ratio is 100, so a corner 0.3 ahead should reach 30 ahead.
    const float ratio = far / near;
    for (float x : {-1.0f, 1.0f})
        for (float y : {-1.0f, 1.0f})
        {
            const Vector3f nearCorner = ClipToWorldPoint(clipToWorld, x, y, -1.0f);
            const Vector3f farCorner = ClipToWorldPoint(clipToWorld, x, y, 1.0f);
            const Vector3f expected = position + (nearCorner - position) * ratio;
            const Vector3f edge = farCorner - nearCorner;
            // Both sides are squared lengths, so 0.01 allows a miss of a tenth of the edge: an
            // edge 50 long may be off by 5.
            if (SqrMagnitude(farCorner - expected) > 0.01f * SqrMagnitude(edge))
                return false;
        }
    return true;
}

Matrix4x4f PlainProjection(const Camera& camera, float near, float far)
{
    Matrix4x4f projection;
    if (camera.GetOrthographic())
    {
        const float size = camera.GetOrthographicSize();
        // Size is half the height, so size 5 with aspect 1.6 spans -8 to 8 across and -5 to 5 up.
        const float width = size * camera.GetAspect();
        projection.SetOrtho(-width, width, -size, size, near, far);
    }
    else
        projection.SetPerspective(camera.GetFieldOfView(), camera.GetAspect(), near, far);
    return projection;
}
} // namespace

void FillShadowCullInput(const Camera& camera, Shader* replacementShader, int32_t replacementTag,
                         const CullingParameters& parameters, bool stereo, int32_t projectionMode,
                         ShadowCullInput& input, float shadowDistance)
{
    input.cameraToWorld = camera.GetCameraToWorldMatrix();
    const Vector3f axis = input.cameraToWorld.GetAxisZ();
    const float axisLength = Magnitude(axis);
    // The camera looks down its negative z axis, hence the minus sign. An axis of almost no length
    // gives a zero direction rather than a division by zero.
    input.viewDirection = axisLength > 0.00001f ? axis * (-1.0f / axisLength) : Vector3f(0, 0, 0);
    input.cameraPosition = camera.GetPosition();
    input.cachedWorldToClip = camera.GetViewProjectionMatrix();
    input.cullingMask = camera.GetCullingMask();
    input.stereo = stereo;
    input.orthographic = camera.GetOrthographic();
    input.orthographicSize = camera.GetOrthographicSize();
    const Rectf pixels = camera.GetPixelRect();
    input.pixelHeightForLod = float(int32_t(pixels.height));
    input.pixelWidth = pixels.width;
    input.pixelHeight = pixels.height;
    input.shadowDistance = shadowDistance;
    input.projectionNear = camera.GetProjectionNear();
    input.projectionFar = camera.GetProjectionFar();
    input.nearClip = camera.GetNearClipPlane();
    input.farClip = camera.GetFarClipPlane();
    input.fieldOfView = camera.GetFieldOfView();
    input.aspect = camera.GetAspect();
    input.distanceOverFar = shadowDistance / input.projectionFar;

    // A hand-set or oblique projection is replaced by the plain one of the camera's clip planes, so the
    // caster volumes are built from an ordinary view volume.
    input.worldToClip = camera.GetViewProjectionMatrix();
    InvertMatrix4x4Full(input.worldToClip, input.clipToWorld);
    input.shadowWorldToClip = input.worldToClip;
    if (!IsOrdinaryPerspective(input.clipToWorld, input.cameraPosition, input.projectionNear,
                               input.projectionFar))
    {
        input.shadowWorldToClip = PlainProjection(camera, input.nearClip, input.farClip);
        input.shadowWorldToClip *= camera.GetWorldToCameraMatrix();
        // The first inverse served the corner test; it has to be redone to match the substituted
        // matrix.
        InvertMatrix4x4Full(input.shadowWorldToClip, input.clipToWorld);
    }
    // Cameras render no stereo views here: both eyes see the camera's own view.
    input.eyeWorldToClip[0] = input.worldToClip;
    input.eyeWorldToClip[1] = input.worldToClip;
    input.shadowRangeProjection = PlainProjection(camera, input.projectionNear, input.projectionFar);

    FrustumPlanesFromMatrix(input.shadowWorldToClip, input.shadowDistancePlanes);
    const Vector3f& view = input.viewDirection;
    const float along = Dot(view, input.cameraPosition);
    // Planes face inward, so a point is inside when its dot product plus w is not negative. With
    // the camera at 10 along the view and a near plane of 0.3, w is -10.3, and a point at 12 gives
    // 1.7. The far plane's w is farPlaneBase plus the wanted distance.
    input.shadowDistancePlanes[kNearCullingPlane] = Vector4f(view.x, view.y, view.z, -along - input.nearClip);
    input.farPlaneBase = along;
    input.shadowDistancePlanes[kFarCullingPlane] =
        Vector4f(-view.x, -view.y, -view.z, along + shadowDistance);
    std::copy(input.shadowDistancePlanes, input.shadowDistancePlanes + 6, input.cameraPlanes);
    input.cameraPlanes[kFarCullingPlane].w = along + input.farClip;

    if (projectionMode == 1)
    {
        // The sphere's far end stays at the shadow distance for any share. A field of view of 60
        // gives a share of 0.267, so at distance 150 the centre moves 40 forward and the radius is
        // 110.
        const float share =
            input.orthographic ? 0.4f : std::max(0.0f, 1.0f - input.fieldOfView / 180.0f) * 0.4f;
        const Vector3f unitAxis = axisLength > 0.00001f ? axis * (1.0f / axisLength) : Vector3f(0, 0, 0);
        input.fadeSphereCentre = input.cameraPosition - unitAxis * (share * shadowDistance);
        input.fadeSphereRadius = (1.0f - share) * shadowDistance;
        input.useFadeSphere = true;
    }
    else
    {
        input.fadeSphereCentre = Vector3f(0, 0, 0);
        // Large enough to hold any scene, yet its square, 1e30, still fits a float.
        input.fadeSphereRadius = 1e15f;
        input.useFadeSphere = false;
    }
    input.fadeSphereRadiusSq = input.fadeSphereRadius * input.fadeSphereRadius;

    const float* distances = camera.GetLayerCullDistances();
    std::copy(distances, distances + 32, input.layerShadowCullDistances);
    input.sphericalLayerCulling = camera.GetLayerCullSpherical();
    input.replacementShader = replacementShader;
    input.replacementTag = replacementTag;
    // Only the address is kept, so the parameters must outlive every use of it through the input.
    input.cullingParameters = &parameters;
}
