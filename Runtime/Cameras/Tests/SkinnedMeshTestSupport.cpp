/*
 * Builds a small skinned strip on a recording device and reads skinned vertices back as floats.
 * SetUp registers a factory whose device reaches the fixture through s_Device, then fills the
 * mesh, and last creates the root and bone transforms. MakeRenderer depends on that mesh and those
 * bones, so it can run only after SetUp. TearDown undoes the global device, factory, API and
 * capability settings so that they don't reach the next test.
 */
#include "Runtime/Cameras/Tests/SkinnedMeshTestSupport.h"

#include "Runtime/Cameras/Skinning/SkinnedMeshRendererManager.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"

#include <cstring>

namespace
{
// The factory lambda captures nothing, so it passes the concrete device to SetUp through this
// pointer.
SkinningRecordingDevice* s_Device = nullptr;
// Just the addresses of these slots matter: they serve as opaque pose buffer handles, and the ints
// are not read or written here.
int s_PoseStorage[8];
} // namespace

GPUSkinPoseBuffer* SkinningRecordingDevice::CreateGPUSkinPoseBuffer()
{
    if (!makePoseBuffers)
        return nullptr;
    // The counter keeps growing while the slot wraps: the ninth buffer gets slot 8 % 8 = 0, the
    // same handle as the first. A test that compares handles must stay within eight.
    return reinterpret_cast<GPUSkinPoseBuffer*>(&s_PoseStorage[poseBuffers++ % 8]);
}

void SkinningRecordingDevice::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer*)
{
}

void SkinningRecordingDevice::UpdateSkinPoseBuffer(GPUSkinPoseBuffer*, const SkinMeshInfo& info)
{
    ++poseUploads;
    info.release(info.owner);
}

void SkinningRecordingDevice::SkinOnGPU(const VertexStreamSource&, const SkinMeshInfo&, GPUSkinPoseBuffer*,
                                        GfxBuffer*, bool lastThisFrame)
{
    gpuSkins.push_back(lastThisFrame);
}

void SkinnedMeshFixture::SetUpTestSuite()
{
    // The queue is process-wide and outlives the suite, so a later suite finds it and skips
    // creation.
    if (GetJobQueue() == nullptr)
        CreateJobSystemQueue();
}

void SkinnedMeshFixture::SetUp()
{
    ASSERT_NE(GetSkinnedMeshRendererManager(), nullptr);
    SetGfxDeviceFactory(
        [](int) -> GfxDevice*
        {
            s_Device = PLIMO_NEW(SkinningRecordingDevice, kMemGfxDevice)();
            return s_Device;
        });
    SetSelectedRenderingAPI(3);
    ASSERT_NE(nullptr, CreateGfxDevice(0));
    device = s_Device;

    mesh = Mesh::CreateFromCode();
    mesh->ReshapeVerticesDefault(kVertexCount, (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal));
    MeshGeometry& geometry = mesh->GetWritableGeometry();
    // Position and normal are three floats each, so a vertex is six floats or 24 bytes. Stepping v
    // by 6 relies on the two channels lying interleaved without padding.
    float* v = reinterpret_cast<float*>(geometry.vertexData.GetData());
    for (int i = 0; i < kVertexCount; ++i, v += 6)
    {
        const float vertex[6] = {0.5f * float(i), 0.5f * float(i % 2), 0, 0, 0, 1};
        std::memcpy(v, vertex, sizeof(vertex));
    }
    geometry.subMeshes.resize_initialized(1, SubMesh());
    std::vector<uint16_t> indices;
    // Six overlapping triangles, 0-1-2 up to 5-6-7, give 18 indices. The index buffer is stored as
    // bytes (36 here), while indexCount counts indices.
    for (uint16_t i = 0; i + 2 < kVertexCount; ++i)
        for (uint16_t k : {i, uint16_t(i + 1), uint16_t(i + 2)})
            indices.push_back(k);
    geometry.indexBuffer.assign(reinterpret_cast<const uint8_t*>(indices.data()),
                                reinterpret_cast<const uint8_t*>(indices.data() + indices.size()));
    geometry.subMeshes[0].indexCount = uint32_t(indices.size());
    geometry.subMeshes[0].vertexCount = kVertexCount;
    Matrix4x4f bind;
    bind.SetIdentity();
    geometry.bindPoses.push_back(bind);
    // This cancels bone 1's rest position of (2, 0, 0). Vertex 4 at x = 2 becomes 0 in bone space
    // and returns to 2 at rest, so moving the bone by some offset moves its vertices by exactly
    // that offset.
    bind.SetTranslate(Vector3f(-2, 0, 0));
    geometry.bindPoses.push_back(bind);
    for (int i = 0; i < kVertexCount; ++i)
        geometry.skin.push_back(BoneWeights4{{1, 0, 0, 0}, {i < 4 ? 0 : 1, 0, 0, 0}});
    mesh->ClearSkinCaches();
    // Made from code, the mesh was uploaded empty: the writes above reach the device only when marked.
    mesh->MarkChanged((1u << kVertexChannelPosition) | (1u << kVertexChannelNormal), true);
    mesh->RecalculateBounds();

    BlendShapeData& shapes = mesh->GetBlendShapes();
    // Channel c moves vertex c by 1 + c in z at its full weight of 100, so weight 50 on channel 0
    // lifts vertex 0 by 0.5. firstVertex is taken before the push, giving 0 and then 1.
    for (int c = 0; c < 2; ++c)
    {
        BlendShapeVertex moved;
        moved.vertex = Vector3f(0, 0, 1.0f + float(c));
        moved.index = uint32_t(c);
        MeshBlendShape shape;
        shape.firstVertex = uint32_t(shapes.vertices.size());
        shape.vertexCount = 1;
        shapes.vertices.push_back(moved);
        shapes.shapes.push_back(shape);
        MeshBlendShapeChannel channel;
        channel.frameIndex = c;
        channel.frameCount = 1;
        shapes.channels.push_back(channel);
        shapes.fullWeights.push_back(100.0f);
    }

    root = NewGameObject("root");
    rootTransform = root->QueryComponent<Transform>();
    bones[0] = NewGameObject("bone0", rootTransform)->QueryComponent<Transform>();
    bones[1] = NewGameObject("bone1", rootTransform)->QueryComponent<Transform>();
    bones[1]->SetLocalPosition(Vector3f(2, 0, 0));
}

void SkinnedMeshFixture::TearDown()
{
    // Objects and mesh go while the device still exists, because the skinned buffers belong to it.
    for (auto it = gameObjects.rbegin(); it != gameObjects.rend(); ++it)
        DestroyObjectImmediateChecked(*it, true);
    gameObjects.clear();
    // A fatal assertion in SetUp can return before the mesh exists, and GoogleTest still runs
    // TearDown.
    if (mesh != nullptr)
        Object::DestroyAndFree(mesh);
    GetGraphicsCaps().hasGPUSkinning = false;
    DestroyGfxDevice();
    s_Device = nullptr;
    SetGfxDeviceFactory(nullptr);
    SetSelectedRenderingAPI(0);
}

// Only objects without a parent are listed for TearDown; listing a child as well would destroy it
// twice.
GameObject* SkinnedMeshFixture::NewGameObject(const char* name, Transform* parent)
{
    GameObject* go = static_cast<GameObject*>(Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    go->SetName(name);
    Transform* t = static_cast<Transform*>(AddComponent(*go, Transform::GetClassTypeRecord()));
    if (parent != nullptr)
        t->SetParent(parent, false);
    // Children go with their root.
    if (parent == nullptr)
        gameObjects.push_back(go);
    return go;
}

SkinnedMeshRenderer* SkinnedMeshFixture::MakeRenderer(GameObject* on)
{
    GameObject& host = on != nullptr ? *on : *root;
    SkinnedMeshRenderer* renderer =
        static_cast<SkinnedMeshRenderer*>(AddComponent(host, SkinnedMeshRenderer::GetClassTypeRecord()));
    renderer->SetMesh(mesh->GetInstanceID());
    // The order must match bindPoses and the indices in the skin weights: index 1 means bones[1]
    // and the second bind pose.
    const int32_t ids[] = {bones[0]->GetInstanceID(), bones[1]->GetInstanceID()};
    renderer->SetBones(ids, 2);
    renderer->AddToScene();
    return renderer;
}

std::vector<float> SkinnedMeshFixture::SkinnedFloats(SkinnedMeshRenderer& renderer)
{
    // Zero means no write is pending. Clearing the handle afterwards keeps the same write from
    // being completed twice.
    if (renderer.GetPendingWriteHandle() != 0)
    {
        GetSkinnedMeshRendererManager()->CompletePendingWrite(renderer.GetPendingWriteHandle());
        renderer.SetPendingWriteHandle(0);
    }
    SkinnedVertexBuffer* holder = renderer.GetSkinnedVertexBuffer();
    // A renderer that has not been skinned yields an empty vector, which a size comparison then
    // catches.
    if (holder == nullptr)
        return {};
    const auto* buffer = static_cast<DrawRecordingDevice::Buffer*>(holder->buffer);
    std::vector<float> out(buffer->bytes.size() / 4);
    std::memcpy(out.data(), buffer->bytes.data(), out.size() * 4);
    return out;
}
