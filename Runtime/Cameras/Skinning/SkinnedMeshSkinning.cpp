// The skin jobs of a skinned renderer: what is deformed, with which matrices, into which buffer.
#include "Runtime/Cameras/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Cameras/Skinning/SkinnedMeshRendererManager.h"
#include "Runtime/Cameras/Skinning/SkinningHooks.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Math/Kernels/MatrixKernels.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Skinning/SkinJob.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Serialization/Settings/PlayerSettings.h"

#include <cstring>

namespace
{
// Read without a lock, by RunBoneMatrixJob on a worker as well, so the hooks are to be set while
// no bone job is in flight.
SkinnedMeshHooks g_Hooks;

// The animator's event that its skeleton is gone or rebuilt; bound renderers let go of its bone indices.
const int32_t kAnimatorEventUnbind = 3;

// Registered by BindToAnimator with the renderer as user data. UnbindFromAnimator has to pass the
// same function and user data to take it off again.
void OnBoundAnimatorEvent(void* userData, Object*, int32_t eventKind)
{
    // A destroyed animator is let go of as well, so no renderer keeps a pointer to freed memory.
    if (eventKind == kAnimatorEventUnbind || eventKind == kObjectEventWillDestroy)
        static_cast<SkinnedMeshRenderer*>(userData)->UnbindFromAnimator();
}

// The GPU path needs a pose buffer on the renderer, support in the device and the player setting;
// without player settings the CPU skins.
bool UsesGPUSkinning(const SkinnedMeshRenderer& renderer)
{
    if (renderer.GetPoseBuffer() == nullptr || !GetGraphicsCaps().hasGPUSkinning)
        return false;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->gpuSkinning;
}

// The Transform names from below the animator down to the renderer, joined by "/".
uint32_t HashTransformPath(Transform& from, Transform& to)
{
    const Transform* chain[128];
    int depth = 0;
    for (Transform* t = &to; t != nullptr && t != &from && depth < 128; t = t->GetParent())
        chain[depth++] = t;
    uint32_t crc = CRC32Begin();
    // The chain was gathered from the renderer upwards, so it is walked backwards: for animator /
    // Body / Head with the renderer on Head, the chain holds Head, Body and the hash covers
    // "Body/Head". The animator's own name is left out.
    for (int i = depth - 1; i >= 0; --i)
    {
        const char* name = chain[i]->GetName();
        crc = CRC32Update(crc, name, std::strlen(name));
        if (i > 0)
            crc = CRC32Update(crc, "/", 1);
    }
    return CRC32End(crc);
}

// Each mesh with another layout is reported once.
void ReportUnskinnableLayout(const Mesh& mesh)
{
    const int32_t id = mesh.GetInstanceID();
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager();
    // The manager keeps the list of reported meshes; without one nothing remembers them and each
    // call logs.
    if (manager != nullptr && !manager->FirstReportOfMesh(id))
        return;
    LogReport(kLogModeError, id,
              "Mesh '%s' cannot be skinned: its first vertex stream must hold float positions, normals and "
              "tangents packed from its start",
              mesh.GetName());
}

// The request is the job's own: the module fills the palette, the mesh reference taken for it is
// dropped and the request freed.
void RunBoneMatrixJob(void* userData)
{
    BoneMatrixRequest* request = static_cast<BoneMatrixRequest*>(userData);
    // Not tested for null here, because PrepareSkinJob schedules this job only after it has found
    // the hook set.
    g_Hooks.boneMatrixJob(request);
    if (request->sharedMesh != nullptr)
        request->sharedMesh->Release();
    PLIMO_DELETE(request, kMemTempJobAlloc);
}
} // namespace

const SkinnedMeshHooks& GetSkinnedMeshHooks()
{
    return g_Hooks;
}

// Replaces the whole set, so a member left null in the argument switches that service off.
void SetSkinnedMeshHooks(const SkinnedMeshHooks& hooks)
{
    g_Hooks = hooks;
}

// Finds the animator and turns the mesh's bone name hashes into skeleton indices. An empty index
// array is the sign of an unusable binding, which PrepareSkinJob and CalculateBoneWorldMatrices
// test. When only the bone lookup fails, the animator stays bound with no indices, and the next
// PrepareSkinJob that needs them binds afresh.
bool SkinnedMeshRenderer::BindToAnimator()
{
    UnbindFromAnimator();
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || !IsAttached())
        return false;
    const MeshGeometry& geometry = mesh->GetGeometry();
    // Hashes and bind poses run in parallel, one of each per bone, so differing counts would pair
    // a bone with another bone's pose.
    if (mesh->GetBoneNameHashes().size() != geometry.bindPoses.size())
    {
        LogReport(kLogModeError, mesh->GetInstanceID(), "Bones do not match bindpose.");
        return false;
    }
    if (g_Hooks.findAnimator == nullptr || g_Hooks.resolveBoneIndices == nullptr)
        return false;
    Object* animator = g_Hooks.findAnimator(GetGameObject());
    if (animator == nullptr)
        return false;
    // UnbindFromAnimator returns early when no animator was bound and then has not waited. A bone
    // job reads the index array through a raw pointer, so it must be done before the array is
    // resized below.
    if (!m_BoneJobFence.IsEmpty())
        WaitForJobFence(m_BoneJobFence);
    // Index 0 stands when the renderer sits on the animator's own game object; otherwise the root
    // is looked up by hash.
    uint16_t rootIndex = 0;
    Component* animatorComponent = static_cast<Component*>(animator);
    if (&animatorComponent->GetGameObject() != &GetGameObject())
    {
        // The mesh's own hash comes first; 0 counts as none, and the path from the animator down
        // to the renderer is hashed instead.
        uint32_t hash = mesh->GetRootBoneNameHash();
        if (hash == 0)
        {
            Transform* from = animatorComponent->GetGameObject().QueryComponent<Transform>();
            Transform* to = GetGameObject().QueryComponent<Transform>();
            if (from == nullptr || to == nullptr)
                return false;
            hash = HashTransformPath(*from, *to);
        }
        if (hash == 0 || !g_Hooks.resolveBoneIndices(animator, &hash, 1, &rootIndex))
            return false;
    }
    m_AnimatorRootIndex = rootIndex;
    m_AnimatorBoneIndices.resize_uninitialized(mesh->GetBoneNameHashes().size());
    if (!g_Hooks.resolveBoneIndices(animator, mesh->GetBoneNameHashes().data(), int(m_AnimatorBoneIndices.size()),
                                    m_AnimatorBoneIndices.data()))
        m_AnimatorBoneIndices.clear();
    m_BoundAnimator = animator;
    // The callback lets the renderer drop its raw animator pointer when the animator is destroyed
    // or its skeleton goes away.
    Object::AddEventCallback(animator, &OnBoundAnimatorEvent, this);
    return !m_AnimatorBoneIndices.empty();
}

// Does nothing when no animator is bound, so it can be called at any time, as BindToAnimator does
// first.
void SkinnedMeshRenderer::UnbindFromAnimator()
{
    if (m_BoundAnimator == nullptr)
        return;
    Object::RemoveEventCallback(m_BoundAnimator, &OnBoundAnimatorEvent, this);
    // The bone job still uses the animator and the indices, so it has to finish before they are
    // let go.
    if (!m_BoneJobFence.IsEmpty())
        WaitForJobFence(m_BoneJobFence);
    m_AnimatorBoneIndices.clear();
    m_BoundAnimator = nullptr;
}

// Writes count world matrices from the renderer's own bones or, when it has none but the mesh has
// bind poses, from the bound animator. False means that no usable pose was found.
bool SkinnedMeshRenderer::CalculateBoneWorldMatrices(Matrix4x4f* out, int count)
{
    Mesh* mesh = m_CachedMesh;
    if (m_Bones.empty() && mesh != nullptr && !mesh->GetGeometry().bindPoses.empty())
    {
        if (m_BoundAnimator == nullptr || m_AnimatorBoneIndices.empty() || g_Hooks.boneMatrixJob == nullptr)
            return false;
        // Mode 1 runs directly on this thread and is over before the call returns, so the request
        // can live on the stack and takes no mesh reference.
        BoneMatrixRequest request = {m_BoundAnimator, m_AnimatorBoneIndices.data(), m_AnimatorRootIndex, count,
                                     nullptr, 1, out};
        g_Hooks.boneMatrixJob(&request);
        return true;
    }
    if (int(m_Bones.size()) < count)
        return false;
    // One living bone is enough for success: bones {null, A, null} give identity, A's matrix,
    // identity and true, while three nulls give false. A count of 0 gives false too.
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        Transform* bone = PPtr<Transform>(m_Bones[size_t(i)]);
        if (bone == nullptr)
        {
            out[i].SetIdentity();
            continue;
        }
        bone->GetLocalToWorldMatrix(out[i]);
        any = true;
    }
    return any;
}

// Each result is root * bone world * bind pose, which takes a vertex from the mesh's bind space
// into the space of the root matrix. The output array first holds the world matrices and is then
// overwritten in place.
bool SkinnedMeshRenderer::CalculateSkinMatrices(const Matrix4x4f& root, const Matrix4x4f* bindPoses, Matrix4x4f* out,
                                                int count)
{
    if (!CalculateBoneWorldMatrices(out, count))
        return false;
    for (int i = 0; i < count; ++i)
    {
        Matrix4x4f rootBone;
        MultiplyMatrices4x4(root, out[i], rootBone);
        // Without bind poses the result is just the bone's matrix relative to the root.
        if (bindPoses != nullptr)
            MultiplyMatrices4x4(rootBone, bindPoses[i], out[i]);
        else
            out[i] = rootBone;
    }
    return true;
}

// Keeps the current buffer when it still fits and creates another otherwise. The vertices only go
// to a newly created buffer; a reused one keeps its old contents until the job writes it.
bool SkinnedMeshRenderer::EnsureSkinnedVertexBuffer(uint32_t size, uint32_t stride, bool gpu, const void* vertices)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.stride = stride;
    desc.target = kGfxBufferTargetVertex;
    desc.usage = kGfxBufferUsageDynamic;
    // Written by the device's own skinning rather than mapped.
    desc.usageHint = gpu ? 1u : 0u;
    SkinnedVertexBuffer* holder = m_SkinnedVertexBuffer;
    // A count above 1 means somebody else still holds the buffer, so it must not be overwritten.
    // The description must match as well: 100 vertices of 40 bytes need 4000 bytes, and growing to
    // 120 vertices needs 4800 and thus a new buffer.
    if (holder != nullptr && holder->referenceCount.load(std::memory_order_acquire) == 1 &&
        holder->buffer->GetDesc() == desc)
        return true;
    ReleaseSkinnedVertexBuffer(holder);
    m_SkinnedVertexBuffer = CreateSkinnedVertexBuffer(desc, vertices);
    return m_SkinnedVertexBuffer != nullptr;
}

// Checks the mesh, picks the bone source, fills or schedules the palette, then sets up blend
// shapes and the output buffer. The caller owns the returned job; null means there is nothing to
// skin this time. Failures after the job's creation release it first.
SkinJob* SkinnedMeshRenderer::PrepareSkinJob(bool allowGPU, JobBatchSubmitter* batch)
{
    m_SkinPending = false;
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return nullptr;
    const MeshGeometry& geometry = mesh->GetGeometry();
    const VertexData& vertices = geometry.vertexData;
    if (vertices.GetVertexCount() == 0 || !vertices.HasChannel(kVertexChannelPosition))
        return nullptr;
    if (!IsSkinnableVertexLayout(vertices))
    {
        ReportUnskinnableLayout(*mesh);
        return nullptr;
    }
    const int32_t boneCount = int32_t(geometry.bindPoses.size());
    // The palette holds boneCount matrices, so a weight naming a bone at or past that count would
    // have no matrix.
    if (boneCount > 0 && !mesh->CheckBoneIndices(boneCount))
    {
        LogReport(kLogModeError, GetInstanceID(), "Bone weights do not match bones.");
        return nullptr;
    }
    bool fromAnimator = false;
    bool skins = false;
    if (boneCount > 0 && !geometry.skin.empty())
    {
        // The renderer's own bone list wins over an animator. If neither gives bones, the job is
        // still made, with no palette entries and blend shapes at most.
        if (!m_Bones.empty())
            skins = true;
        else
        {
            if (m_AnimatorBoneIndices.empty())
                BindToAnimator();
            skins = fromAnimator = !m_AnimatorBoneIndices.empty();
        }
    }
    const int32_t blendCount = GetActiveBlendShapeCount();
    // A renderer with active blend shapes, or one without bones, stays on the CPU path.
    const bool gpu = skins && blendCount == 0 && allowGPU && UsesGPUSkinning(*this);

    SkinJob* job = CreateSkinJob(skins ? boneCount : 0, blendCount, blendCount == 0);
    job->vertexCount = int32_t(vertices.GetVertexCount());
    job->useGPU = gpu ? 1 : 0;
    if (skins)
    {
        job->boneCount = boneCount;
        int bones = GetBonesPerVertex();
        job->bonesPerVertex = bones;
        job->influences = mesh->GetBoneWeights(bones);
        if (fromAnimator)
        {
            if (g_Hooks.boneMatrixJob == nullptr || g_Hooks.animatorFence == nullptr)
            {
                ReleaseSkinJob(job);
                return nullptr;
            }
            // Allocated rather than kept on the stack because the job runs after this method has
            // returned; RunBoneMatrixJob frees it.
            BoneMatrixRequest* request = PLIMO_NEW(BoneMatrixRequest, kMemTempJobAlloc);
            MeshGeometry* shared = mesh->AcquireSharedMeshData();
            *request = {m_BoundAnimator, m_AnimatorBoneIndices.data(), m_AnimatorRootIndex, boneCount, shared, 0,
                        job->palette};
            // The bone job waits for the animator's fence and then replaces it, so renderers
            // sharing an animator queue up: the second one's job waits for the first one's. Later
            // waits on the animator cover these jobs too.
            JobDoneFence* animatorFence = g_Hooks.animatorFence(m_BoundAnimator);
            if (batch != nullptr)
                batch->ScheduleJobDepends(&m_BoneJobFence, &RunBoneMatrixJob, request, *animatorFence);
            else
                ScheduleJobDepends(&m_BoneJobFence, &RunBoneMatrixJob, request, *animatorFence);
            // The palette is filled asynchronously, so whoever deforms with this job has to wait
            // for this fence first.
            job->boneJobFence = m_BoneJobFence;
            *animatorFence = m_BoneJobFence;
        }
        else
        {
            // The palette is relative to the root bone with its scale left out, so scale stays in
            // the result. Without a root bone the identity leaves the vertices in world space.
            Transform* root = GetActualRootBone();
            Matrix4x4f rootMatrix;
            if (root != nullptr)
                rootMatrix = root->GetWorldToLocalMatrixNoScale();
            else
                rootMatrix.SetIdentity();
            if (!CalculateSkinMatrices(rootMatrix, geometry.bindPoses.data(), job->palette, boneCount))
            {
                ReleaseSkinJob(job);
                return nullptr;
            }
        }
    }
    if (blendCount > 0)
    {
        // The weights are copied, so later changes on the renderer do not reach the job. The
        // shapes are only pointed to and must stay alive in the mesh until the job is done.
        std::memcpy(job->blendWeights, m_BlendShapeWeights.data(), sizeof(float) * size_t(blendCount));
        job->activeBlendShapeCount = blendCount;
        job->blendShapes = &mesh->GetBlendShapes();
    }
    const VertexStream& stream = vertices.GetStream(0);
    // Points into the mesh's own vertex data. The output uses the same stride, so the deformed
    // stream keeps the source's layout.
    job->source = vertices.GetData() + stream.offset;
    job->sourceStride = job->destinationStride = stream.stride;
    if (!EnsureSkinnedVertexBuffer(uint32_t(stream.stride) * vertices.GetVertexCount(), stream.stride, gpu, job->source))
    {
        ReleaseSkinJob(job);
        return nullptr;
    }
    if (gpu)
        job->gpuInfluences = mesh->GetSkinBuffer(job->bonesPerVertex);
    else
    {
        // The offsets are stored even when a channel is absent; the two flags tell whether they
        // may be used.
        job->hasNormals = vertices.HasChannel(kVertexChannelNormal) ? 1 : 0;
        job->hasTangents = vertices.HasChannel(kVertexChannelTangent) ? 1 : 0;
        job->normalOffset = vertices.GetChannel(kVertexChannelNormal).offset;
        job->tangentOffset = vertices.GetChannel(kVertexChannelTangent).offset;
    }
    return job;
}

// Builds only the palette and blend shape part, against a root matrix the caller chooses. No
// output buffer, vertex source or vertex count is set here, so the caller supplies those. Matrices
// are computed before returning, also for an animator's bones, so no bone job is scheduled.
SkinJob* SkinnedMeshRenderer::PrepareSkinJobWithRootMatrix(const Matrix4x4f& rootMatrix)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return nullptr;
    const MeshGeometry& geometry = mesh->GetGeometry();
    const int32_t boneCount = int32_t(geometry.bindPoses.size());
    const int32_t blendCount = GetActiveBlendShapeCount();
    bool skins = boneCount > 0 && !geometry.skin.empty();
    // If binding fails, the job carries on without bones and can still apply blend shapes.
    if (skins && m_Bones.empty() && m_AnimatorBoneIndices.empty())
        skins = BindToAnimator();
    SkinJob* job = CreateSkinJob(skins ? boneCount : 0, blendCount, blendCount == 0);
    if (skins)
    {
        job->boneCount = boneCount;
        job->bonesPerVertex = GetBonesPerVertex();
        job->influences = mesh->GetBoneWeights(job->bonesPerVertex);
        if (!CalculateSkinMatrices(rootMatrix, geometry.bindPoses.data(), job->palette, boneCount))
        {
            ReleaseSkinJob(job);
            return nullptr;
        }
    }
    if (blendCount > 0)
    {
        std::memcpy(job->blendWeights, m_BlendShapeWeights.data(), sizeof(float) * size_t(blendCount));
        job->activeBlendShapeCount = blendCount;
        job->blendShapes = &mesh->GetBlendShapes();
    }
    return job;
}
