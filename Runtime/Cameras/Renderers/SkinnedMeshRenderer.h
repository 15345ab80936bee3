#pragma once

#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/SceneGraph/Messages/ObjectLinkList.h"

#include <atomic>
#include <cstdint>

class GfxBuffer;
class GPUSkinPoseBuffer;
class JobBatchSubmitter;
class Mesh;
class Object;
class Transform;
struct GfxBufferDesc;
struct SkinJob;

// A device vertex buffer shared by the renderer, its render nodes and a pending write; the last release
// deletes it.
struct SkinnedVertexBuffer
{
    MemLabelIdentifier label;
    std::atomic<int32_t> referenceCount;
    GfxBuffer* buffer;
};
// Starts with the given bytes (desc.size of them): devices give mapped writes only to buffers with storage.
SkinnedVertexBuffer* CreateSkinnedVertexBuffer(const GfxBufferDesc& desc, const void* initialData);
void RetainSkinnedVertexBuffer(SkinnedVertexBuffer* holder);
void ReleaseSkinnedVertexBuffer(SkinnedVertexBuffer* holder);

// Draws a mesh deformed by bone Transforms (or an animator's skeleton) and weighted blend shapes. The
// deformed vertices go to a vertex buffer of its own, written once a frame by the skinning pass.
class SkinnedMeshRenderer : public Renderer
{
    PLIMO_DECLARE_OBJECT_CLASS(SkinnedMeshRenderer, Renderer)
public:
    SkinnedMeshRenderer(MemLabelIdentifier label, ObjectCreationMode mode);
    ~SkinnedMeshRenderer() override;
    static void InitializeClass();
    static void CleanupClass();

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void PostLoad(PostLoadMode mode) override;
    void OnWillDestroy() override;
    void ResetDefaults() override;
    void Deactivate(int mode) override;

    // Scene membership and visibility, as culling reports them.
    void AddToScene();
    void RemoveFromScene();
    bool IsInScene() const { return m_ManagerIndex >= 0; }
    void BecameVisible();
    void BecameInvisible();
    // Culling's reports: the renderer's own messages and events, and the skinning of the frames it is seen.
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;

    Mesh* GetMesh() const;
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    int32_t GetMeshInstanceID() const { return m_Mesh; }
    void SetMesh(int32_t meshInstanceID);
    void UpdateCachedMesh();

    const dynamic_array<int32_t>& GetBones() const { return m_Bones; }
    void SetBones(const int32_t* instanceIDs, size_t count);
    int32_t GetRootBoneInstanceID() const { return m_RootBone; }
    void SetRootBone(int32_t instanceID);
    // The root bone when it is in memory, else the render Transform.
    Transform* GetActualRootBone() const;

    float GetBlendShapeWeight(uint32_t index) const;
    void SetBlendShapeWeight(uint32_t index, float value);
    uint32_t GetBlendShapeChannelCount() const { return m_BlendShapeChannelCount; }
    const dynamic_array<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }
    // 1 + the last channel whose weight passes the threshold; 0 when none does.
    int32_t GetActiveBlendShapeCount() const;

    int32_t GetQuality() const { return m_Quality; }
    void SetQuality(int32_t quality);
    // m_Quality, or the quality level's blend weights for 0.
    int GetBonesPerVertex() const;
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool value);
    bool GetSkinnedMotionVectors() const { return m_SkinnedMotionVectors; }
    void SetSkinnedMotionVectors(bool value) { m_SkinnedMotionVectors = value; }
    const AABB& GetStoredAABB() const { return m_AABB; }
    bool IsAABBDirty() const { return m_DirtyAABB; }
    // No cached mesh, or a mesh with bone weights.
    bool IsSkinned() const;

    // Animator binding for meshes whose bones come from an optimised skeleton.
    bool BindToAnimator();
    void UnbindFromAnimator();
    Object* GetBoundAnimator() const { return m_BoundAnimator; }
    const dynamic_array<uint16_t>& GetAnimatorBoneIndices() const { return m_AnimatorBoneIndices; }
    JobDoneFence& GetBoneJobFence() { return m_BoneJobFence; }

    // Main-thread world matrix, transform type and bounds for the frame.
    void UpdateTransformInfo(int32_t frame);
    bool CalculateRootLocalBounds(AABB& out);
    // The previous frame's matrix and, with motion vectors, the previous skinned vertices.
    void StorePreviousFrameData();

    // Skinning.
    SkinJob* PrepareSkinJob(bool allowGPU, JobBatchSubmitter* batch);
    SkinJob* PrepareSkinJobWithRootMatrix(const Matrix4x4f& rootMatrix);
    bool SkinImmediately();
    // palette[i] = root x bone world matrix x bind pose; false when the bones cannot be found.
    bool CalculateSkinMatrices(const Matrix4x4f& root, const Matrix4x4f* bindPoses, Matrix4x4f* out, int count);
    bool CalculateBoneWorldMatrices(Matrix4x4f* out, int count);
    bool IsSkinPending() const { return m_SkinPending; }

    SkinnedVertexBuffer* GetSkinnedVertexBuffer() const { return m_SkinnedVertexBuffer; }
    SkinnedVertexBuffer* GetPreviousSkinnedVertexBuffer() const { return m_PreviousSkinnedVertexBuffer; }
    GPUSkinPoseBuffer* GetPoseBuffer() const { return m_PoseBuffer; }
    uint32_t GetPendingWriteHandle() const { return m_AsyncSkinHandle; }
    void SetPendingWriteHandle(uint32_t handle) { m_AsyncSkinHandle = handle; }
    int32_t GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int32_t index) { m_ManagerIndex = index; }

    // Mesh messages.
    void OnMeshDeleted();
    void OnMeshModified();

private:
    // Whether the manager skins it every drawn frame.
    void SetSkinnedWhileVisible(bool visible);
    // Fits the skinned buffer to the mesh's skinned stream, a new one holding the unskinned vertices; false
    // when the device gives none.
    bool EnsureSkinnedVertexBuffer(uint32_t size, uint32_t stride, bool gpu, const void* vertices);
    // Step of UpdateTransformInfo: the bones' exact world bounds.
    bool CalculateWorldBoundsFromBones(AABB& world);

    JobDoneFence m_BoneJobFence;
    uint32_t m_AsyncSkinHandle = 0;
    int32_t m_Mesh = 0;
    Mesh* m_CachedMesh = nullptr;
    dynamic_array<int32_t> m_Bones;
    int32_t m_RootBone = 0;
    dynamic_array<uint16_t> m_AnimatorBoneIndices;
    uint16_t m_AnimatorRootIndex = 0;
    Object* m_BoundAnimator = nullptr;
    uint32_t m_BlendShapeChannelCount = 0;
    dynamic_array<float> m_BlendShapeWeights;
    AABB m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    int32_t m_Quality = 0;
    bool m_UpdateWhenOffscreen = false;
    bool m_SkinnedMotionVectors = true;
    bool m_DirtyAABB = true;
    bool m_SkinPending = false;
    bool m_Visible = false;
    SkinnedVertexBuffer* m_SkinnedVertexBuffer = nullptr;
    SkinnedVertexBuffer* m_PreviousSkinnedVertexBuffer = nullptr;
    GPUSkinPoseBuffer* m_PoseBuffer = nullptr;
    int32_t m_ManagerIndex = -1;
    SingleObjectLink m_MeshLink;
};
