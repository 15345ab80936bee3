// A command buffer on the sample's main camera, replayed by the player's forward loop on Mesa: a second,
// smaller crate quad drawn after the opaque geometry with the material the player loaded. And the motion
// vectors of that camera when it asks for them, with the motion shader the player's settings name.
#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerOnMesaDevice.h"
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/CommandBuffers/CommandBufferEventLists.h"
#include "Runtime/Cameras/Renderers/MeshFilter.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/RenderLoops/Camera/CameraRenderListRendering.h"
#include "Runtime/RenderLoops/Camera/CameraStacks.h"
#include "Runtime/RenderLoops/CommandBuffers/CommandBufferExecution.h"
#include "Runtime/RenderLoops/Loops/MotionVectorRenderLoop.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/RenderLoops/Culling/CameraCulling.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Loops/RenderPathDispatch.h"
#include "Runtime/RenderLoops/Tests/CommandBufferRecorder.h"
#include "Runtime/RenderLoops/Tests/MotionVectorPicture.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class PlayerCommandBufferOnMesa : public PlayerOnMesaDevice
{
protected:
    std::vector<uint8_t> RenderSampleCamera(Camera& camera)
    {
        CullResults results;
        Cull(camera, results);
        EXPECT_TRUE(results.cullingDone);
        // The loops leave the camera's own viewport set, as its image-filter stage binds it; a camera
        // render sets it before the loops, here it is the fixture's target each time.
        CurrentGfxDevice().SetViewport(RectInt{0, 0, kSize, kSize});
        ClearTarget(0, 0, 0.25f, 1);
        Camera::DefaultPerformRenderFunction::Get()(&camera, GetRenderingPath(camera), &results);
        // As camera rendering does after the render.
        ReleaseCommandBufferTemporaries(camera.GetCommandBuffers());
        std::vector<uint8_t> frame = ReadTarget();
        FlipRows(frame.data(), kSize, kSize);
        return frame;
    }
};

template <class T>
T* FindSampleComponent(const char* gameObjectName)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindInstanceIDsOfType(T::GetClassTypeRecord(), ids);
    for (int32_t id : ids)
    {
        T* object = static_cast<T*>(Object::IDToPointer(id));
        if (object->IsAttached() && std::string(object->GetGameObject().GetName()) == gameObjectName)
            return object;
    }
    return nullptr;
}

// The shared assets' own material: the terrain's tree billboards make copies of their tree's material
// under its name, without its texture.
Material* FindSampleMaterial(const char* name)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindInstanceIDsOfType(Material::GetClassTypeRecord(), ids);
    for (int32_t id : ids)
    {
        Material* material = static_cast<Material*>(Object::IDToPointer(id));
        if (material->IsPersistent() && std::string(material->GetName()) == name)
            return material;
    }
    return nullptr;
}
} // namespace

// The buffer's quad is the level's own mesh with the unlit planks at half size, moved up and right of the level's
// quad, which is drawn as in the sample frame (PlayerSceneOnMesa).
TEST_F(PlayerCommandBufferOnMesa, ABufferAfterTheOpaqueGeometryDrawsTheCrateAgain)
{
    if (RunCaseInOwnProcess())
        return;
    StartPlayerWithGraphics(PLIMO_SAMPLE_BUNDLE);
    PlayerLoadFirstScene(false);
    Camera* camera = FindSampleComponent<Camera>("Main Camera");
    MeshRenderer* quad = FindSampleComponent<MeshRenderer>("Quad");
    MeshFilter* filter = FindSampleComponent<MeshFilter>("Quad");
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(quad, nullptr);
    ASSERT_NE(filter, nullptr);
    // The unlit planks: a lit material drawn outside the loop would light with whatever the last node left.
    Material* material = FindSampleMaterial("Crate Planks");
    ASSERT_NE(material, nullptr);

    Matrix4x4f placed = quad->GetGameObject().QueryComponent<Transform>()->GetLocalToWorldMatrix();
    Matrix4x4f shrink;
    shrink.SetIdentity();
    shrink.m_Data[0] = shrink.m_Data[5] = 0.5f;
    shrink.m_Data[12] = 0.6f;
    shrink.m_Data[13] = 0.6f;
    shrink.m_Data[14] = -0.1f;
    Matrix4x4f world = placed;
    world *= shrink;
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemRenderer, "Second Crate");
    // A quad of the test's own: the level's mesh keeps no vertices once uploaded.
    Mesh* mesh = Mesh::CreateFromCode();
    const Vector3f positions[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
    const float uvs[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    ASSERT_TRUE(mesh->SetPositions(positions, 4));
    const Vector3f normals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    mesh->SetNormals(normals, 4);
    mesh->SetTexCoords(0, uvs, 2, 4);
    ASSERT_TRUE(mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, true));
    CommandBufferRecorder(*buffer).DrawMesh(world, mesh->GetInstanceID(), material->GetInstanceID(), 0, -1);
    camera->GetCommandBuffers().Add(kCameraEventPostForwardOpaque, *buffer, -1);
    buffer->Release();

    const std::vector<uint8_t> drawn = RenderSampleCamera(*camera);
    EXPECT_TRUE(MatchesGoldenImage("PlayerCommandBufferCrate", drawn.data(), kSize, kSize));
    // A second render in the same frame replays the buffer and draws the same frame.
    EXPECT_EQ(RenderSampleCamera(*camera), drawn);
    Object::DestroyAndFree(mesh);
    PlayerShutdown();
}

// The sample camera asking for depth and motion vectors, moved right between two frames while the
// sample's quad rises: the background, not in the depth texture (its shader casts no shadows), slides
// left as the far plane does; the quad, drawn again with its previous matrix, shows its own rise too.
TEST_F(PlayerCommandBufferOnMesa, TheSampleCameraAndQuadMovingFillTheMotionVectors)
{
    if (RunCaseInOwnProcess())
        return;
    StartPlayerWithGraphics(PLIMO_SAMPLE_BUNDLE);
    PlayerLoadFirstScene(false);
    Camera* camera = FindSampleComponent<Camera>("Main Camera");
    MeshRenderer* quad = FindSampleComponent<MeshRenderer>("Quad");
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(quad, nullptr);
    ASSERT_TRUE(MotionVectorsSupported()) << "the graphics settings name the default resources' motion shader";
    camera->SetDepthTextureMode(Camera::kDepthTexDepth | Camera::kDepthTexMotionVectors);
    Transform* cameraTransform = camera->GetGameObject().QueryComponent<Transform>();
    Transform* quadTransform = quad->GetGameObject().QueryComponent<Transform>();
    std::vector<uint8_t> motion;
    for (int step = 0; step < 2; ++step)
    {
        if (step == 1)
        {
            cameraTransform->SetPosition(cameraTransform->GetPosition() + Vector3f(0.2f, 0, 0));
            quadTransform->SetPosition(quadTransform->GetPosition() + Vector3f(0, 0.3f, 0));
        }
        // As the first slot of a frame does when a camera asks for motion vectors, then the render step.
        CameraRenderListFrameStart(GetCameraRenderList());
        PreRenderUpdate();
        // As the render list does around each camera.
        CameraRenderScope scope(*camera);
        RenderSampleCamera(*camera);
        RenderTexture* target = scope.GetState().builtinTargets[15];
        ASSERT_NE(target, nullptr) << "step " << step;
        motion = MotionVectorPicture(*device, *target, kSize);
    }
    const uint8_t* corner = motion.data();
    EXPECT_LT(corner[0], 128) << "the background slides left";
    EXPECT_EQ(corner[1], 128) << "and not up or down";
    EXPECT_TRUE(MatchesGoldenImage("PlayerMotionVectorsCameraAndQuad", motion.data(), kSize, kSize));
    PlayerShutdown();
}
