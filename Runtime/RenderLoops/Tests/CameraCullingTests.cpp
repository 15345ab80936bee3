#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Culling/CullingJobs.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/RenderLoops/Culling/CameraCulling.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

// What a camera hands its culling: planes, level-of-detail view, masks and the layer cull distances.
namespace
{
// A camera at (1, 2, 3) looking along +z, clipping at 1 and 100, drawing into a 1000 x 500 buffer.
class CameraCullingParameters : public testing::Test
{
protected:
    void SetUp() override
    {
        host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        transform = static_cast<Transform*>(AddComponent(*host, Transform::GetClassTypeRecord()));
        transform->SetPosition(Vector3f(1, 2, 3));
        camera = static_cast<Camera*>(AddComponent(*host, Camera::GetClassTypeRecord()));
        host->Activate();
        surface.width = 1000;
        surface.height = 500;
        RenderSurfaceBase* color = &surface;
        camera->SetTargetBuffers(nullptr, 1, &color, nullptr, nullptr);
        camera->SetNearClipPlane(1);
        camera->SetFarClipPlane(100);
        camera->SetFieldOfView(60);
    }
    void TearDown() override
    {
        DestroyObjectImmediateChecked(host, true);
        GetCameraRenderList().ClearCameras();
    }

    static bool Inside(const CullingParameters& parameters, const Vector3f& point)
    {
        const AABB box(point, Vector3f(0, 0, 0));
        return IntersectAABBPlaneBounds(box, parameters.cullingPlanes, parameters.cullingPlaneCount);
    }
    static bool WithinLayerDistance(const CullingParameters& parameters, uint32_t layer,
                                    const Vector3f& point)
    {
        RendererCullNode node;
        node.layer = layer;
        return IsNodeWithinLayerCullDistance(node, AABB(point, Vector3f(0, 0, 0)), parameters);
    }

    GameObject* host = nullptr;
    Transform* transform = nullptr;
    Camera* camera = nullptr;
    RenderSurfaceBase surface = {};
};
} // namespace

TEST_F(CameraCullingParameters, TheViewVolumeRunsFromTheNearToTheFarPlaneAlongTheView)
{
    camera->SetCullingMask(0x0F0F);
    CullingParameters parameters;
    PrepareCullingParameters(*camera, parameters);
    ASSERT_EQ(parameters.cullingPlaneCount, 6);
    EXPECT_EQ(parameters.cullingMask, 0x0F0Fu);
    EXPECT_EQ(parameters.sceneCullingMask, 1ull << 63);
    EXPECT_EQ(parameters.cullingPosition, Vector3f(1, 2, 3));
    // Near and far square to the view: (0, 0, 1) at 4 and (0, 0, -1) at 103.
    EXPECT_NEAR(parameters.cullingPlanes[4].z, 1.0f, 1e-6f);
    EXPECT_NEAR(parameters.cullingPlanes[4].w, -4.0f, 1e-5f);
    EXPECT_NEAR(parameters.cullingPlanes[5].z, -1.0f, 1e-6f);
    EXPECT_NEAR(parameters.cullingPlanes[5].w, 103.0f, 1e-4f);
    EXPECT_TRUE(Inside(parameters, Vector3f(1, 2, 50)));
    EXPECT_FALSE(Inside(parameters, Vector3f(1, 2, 3.5f)));
    EXPECT_FALSE(Inside(parameters, Vector3f(1, 2, 104)));
    // 60 degrees high: at 50 along the view the volume reaches tan(30) x 47 above the camera.
    EXPECT_TRUE(Inside(parameters, Vector3f(1, 2 + 27, 50)));
    EXPECT_FALSE(Inside(parameters, Vector3f(1, 2 + 28, 50)));

    EXPECT_FALSE(parameters.lodParameters.orthographic);
    EXPECT_EQ(parameters.lodParameters.cameraPosition, Vector3f(1, 2, 3));
    EXPECT_EQ(parameters.lodParameters.fieldOfView, 60.0f);
    EXPECT_EQ(parameters.lodParameters.cameraPixelHeight, 500);
}

TEST_F(CameraCullingParameters, LayerDistancesArePlanesAlongTheViewOrSpheresAroundTheCamera)
{
    float distances[32] = {};
    distances[4] = 20;
    camera->SetLayerCullDistances(distances);
    CullingParameters planar;
    PrepareCullingParameters(*camera, planar);
    EXPECT_EQ(planar.layerCullMode, kLayerCullPlanar);
    // Layer 4 ends 20 along the view; a layer without a distance at the far clip plane.
    EXPECT_TRUE(WithinLayerDistance(planar, 4, Vector3f(1, 2, 22.5f)));
    EXPECT_FALSE(WithinLayerDistance(planar, 4, Vector3f(1, 2, 23.5f)));
    EXPECT_TRUE(WithinLayerDistance(planar, 0, Vector3f(1, 2, 102.5f)));
    EXPECT_FALSE(WithinLayerDistance(planar, 0, Vector3f(1, 2, 103.5f)));

    camera->SetLayerCullSpherical(true);
    CullingParameters spherical;
    PrepareCullingParameters(*camera, spherical);
    EXPECT_EQ(spherical.layerCullMode, kLayerCullSpherical);
    EXPECT_EQ(spherical.layerCullDistances[4], 20.0f);
    EXPECT_EQ(spherical.layerCullDistances[0], 0.0f);
    EXPECT_FALSE(WithinLayerDistance(spherical, 4, Vector3f(1, 2 + 21, 3)));
    EXPECT_TRUE(WithinLayerDistance(spherical, 0, Vector3f(1, 2, 5000)));
}

TEST_F(CameraCullingParameters, AViewMatrixSetByHandKeepsTheMatrixPlanes)
{
    // Looking along +z from z = -7, whatever the transform says.
    Matrix4x4f view;
    view.SetIdentity();
    view.Get(2, 2) = -1;
    view.Get(2, 3) = -7;
    camera->SetWorldToCameraMatrix(view);
    CullingParameters parameters;
    PrepareCullingParameters(*camera, parameters);
    EXPECT_TRUE(Inside(parameters, Vector3f(0, 0, 50)));
    EXPECT_FALSE(Inside(parameters, Vector3f(0, 0, 94)));
    // The planar distance of a layer without its own is the far plane itself.
    EXPECT_NEAR(parameters.layerCullDistances[0], parameters.cullingPlanes[5].w, 1e-3f);

    camera->SetOrthographic(true);
    camera->SetOrthographicSize(4);
    const Vector4f planes[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    CullingParameters fromLight;
    fromLight.layerCullMode = kLayerCullSpherical;
    LODParameters lod;
    lod.orthographic = true;
    lod.orthographicSize = 4;
    PrepareCullingParametersFromLOD(fromLight, lod, 0x3, planes, 3);
    EXPECT_EQ(fromLight.cullingPlaneCount, 3);
    EXPECT_EQ(fromLight.cullingPlanes[2], planes[2]);
    EXPECT_EQ(fromLight.cullingMask, 0x3u);
    EXPECT_EQ(fromLight.sceneCullingMask, 1ull << 63);
    EXPECT_EQ(fromLight.layerCullMode, kLayerCullNone);
    EXPECT_TRUE(fromLight.lodParameters.orthographic);
}
