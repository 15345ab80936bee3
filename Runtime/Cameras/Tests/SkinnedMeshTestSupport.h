#pragma once

#include "Runtime/Cameras/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/Testing/DrawRecordingDevice.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A recording device that can be told to skin on the GPU: it keeps pose uploads and GPU skinning calls,
// and drops the job reference each upload was given.
class SkinningRecordingDevice final : public DrawRecordingDevice
{
public:
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const SkinMeshInfo& info) override;
    void SkinOnGPU(const VertexStreamSource& source, const SkinMeshInfo& info, GPUSkinPoseBuffer* pose,
                   GfxBuffer* destination, bool lastThisFrame) override;

    bool makePoseBuffers = false;
    int poseBuffers = 0;
    int poseUploads = 0;
    // One entry per GPU skinning call: whether it was flagged as the frame's last.
    std::vector<bool> gpuSkins;
};

// A strip of eight vertices along x (position and normal), the first four on bone 0 at the root, the
// last four on bone 1 two units along x; two single-frame blend-shape channels. The renderer sits on the
// root game object, whose Transform is the bones' parent.
class SkinnedMeshFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    GameObject* NewGameObject(const char* name, Transform* parent = nullptr);
    SkinnedMeshRenderer* MakeRenderer(GameObject* on = nullptr);
    // The renderer's skinned buffer after its pending write completed, as floats.
    std::vector<float> SkinnedFloats(SkinnedMeshRenderer& renderer);

    static constexpr int kVertexCount = 8;
    SkinningRecordingDevice* device = nullptr;
    Mesh* mesh = nullptr;
    GameObject* root = nullptr;
    Transform* rootTransform = nullptr;
    Transform* bones[2] = {};
    std::vector<GameObject*> gameObjects;
};
