/*
 * Draws a mesh deformed by bones and keeps the matrix and box that culling and rendering use for
 * it. Loading and the setters store instance IDs and flags; most of them then ask the shared
 * manager to refresh its record of the renderer. UpdateCachedMesh resolves the mesh, links into
 * its user list and marks the box dirty, and UpdateTransformInfo later recomputes that box from
 * the bones. The manager lives from InitializeClass to CleanupClass, so code that reaches it
 * checks for null and mostly also that the renderer is in the scene.
 */
#include "Runtime/Cameras/Renderers/SkinnedMeshRenderer.h"

#include "Runtime/Cameras/Renderers/RendererTransfer.h"
#include "Runtime/Cameras/Skinning/BlendshapePropertyBinding.h"
#include "Runtime/Cameras/Skinning/SkinnedMeshRendererManager.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Cameras/Skinning/SkinningHooks.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Skinning/BlendShapeApplication.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Transform/TransformHierarchy.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <algorithm>
#include <cmath>
#include <limits>

PLIMO_REGISTER_CLASS(SkinnedMeshRenderer, 137, .initializer = &SkinnedMeshRenderer::InitializeClass,
                     .cleanup = &SkinnedMeshRenderer::CleanupClass);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(SkinnedMeshRenderer)

namespace
{
SkinnedMeshRendererManager* g_Manager = nullptr;
BlendshapePropertyBinding* g_BlendShapeBinding = nullptr;

void OnSkinnedMeshModified(Object* receiver, int, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->OnMeshModified();
}

void OnSkinnedMeshDeleted(Object* receiver, int, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->OnMeshDeleted();
}


// The union of each bone's box under its matrix; false when no bone has a box.
bool UnionOfBoneBounds(const dynamic_array<MinMaxAABB>& bounds, const Matrix4x4f* matrices, int count, AABB& out)
{
    bool any = false;
    Vector3f low(0, 0, 0), high(0, 0, 0);
    for (int i = 0; i < count; ++i)
    {
        if (bounds[size_t(i)].IsEmpty())
            continue;
        const AABB box = TransformAABB(AABB(bounds[size_t(i)].GetCenter(), bounds[size_t(i)].GetExtent()),
                                       matrices[i]);
        const Vector3f boxLow = box.m_Center - box.m_Extent;
        const Vector3f boxHigh = box.m_Center + box.m_Extent;
        // The first box replaces the zero start values; merging with them would always stretch the
        // result to the origin.
        if (!any)
        {
            low = boxLow;
            high = boxHigh;
            any = true;
            continue;
        }
        for (int k = 0; k < 3; ++k)
        {
            low[k] = std::min(low[k], boxLow[k]);
            high[k] = std::max(high[k], boxHigh[k]);
        }
    }
    // Corners back to centre and half size: low (-1, 0, 0) and high (3, 2, 2) give centre (1, 1,
    // 1) and extent (2, 1, 1).
    if (any)
        out = AABB((low + high) * 0.5f, (high - low) * 0.5f);
    return any;
}

// Matrices on the stack for the usual skeletons, from the temporary allocator past that.
class MatrixScratch
{
public:
    // Up to 31 matrices use m_Stack and 32 or more are allocated. The pointer from Get is good
    // only while this object lives.
    explicit MatrixScratch(int count)
        : m_Heap(count > kStackMatrices
                     ? static_cast<Matrix4x4f*>(AllocateWithLabel(sizeof(Matrix4x4f) * size_t(count), 16, kMemTempAlloc))
                     : nullptr)
    {
    }
    ~MatrixScratch() { FreeWithLabel(m_Heap, kMemTempAlloc); }
    Matrix4x4f* Get() { return m_Heap != nullptr ? m_Heap : m_Stack; }

private:
    static constexpr int kStackMatrices = 31;
    Matrix4x4f m_Stack[kStackMatrices];
    Matrix4x4f* m_Heap;
};
} // namespace

// The caller owns the one reference the holder starts with. Null when the device creates no
// buffer, in which case no holder is allocated.
SkinnedVertexBuffer* CreateSkinnedVertexBuffer(const GfxBufferDesc& desc, const void* initialData)
{
    GfxBuffer* buffer = CurrentGfxDevice().CreateBuffer(desc, initialData);
    if (buffer == nullptr)
        return nullptr;
    SkinnedVertexBuffer* holder = PLIMO_NEW(SkinnedVertexBuffer, kMemGeometry);
    holder->label = kMemGeometry;
    holder->referenceCount.store(1, std::memory_order_relaxed);
    holder->buffer = buffer;
    return holder;
}

// Relaxed order is enough, because the caller must already hold a reference that keeps the holder
// alive.
void RetainSkinnedVertexBuffer(SkinnedVertexBuffer* holder)
{
    if (holder != nullptr)
        holder->referenceCount.fetch_add(1, std::memory_order_relaxed);
}

void ReleaseSkinnedVertexBuffer(SkinnedVertexBuffer* holder)
{
    // fetch_sub returns the count before the decrement, so only the thread that sees 1 goes on to
    // destroy. The acquire-release order makes the other owners' earlier writes visible before the
    // deletion.
    if (holder == nullptr || holder->referenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // During shutdown the device can be gone already; then only the holder is freed.
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->DeleteBuffer(holder->buffer);
    PLIMO_DELETE(holder, holder->label);
}

SkinnedMeshRendererManager* GetSkinnedMeshRendererManager()
{
    return g_Manager;
}

SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabelIdentifier label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererSkinnedMesh), m_Bones(kMemDynamicArray), m_AnimatorBoneIndices(kMemDynamicArray),
      m_BlendShapeWeights(label), m_MeshLink(this)
{
}

// Waits so that the members stay alive until the work behind the fence has finished.
SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    if (!m_BoneJobFence.IsEmpty())
        WaitForJobFence(m_BoneJobFence);
}

void SkinnedMeshRenderer::InitializeClass()
{
    // A process may start the engine more than once without the class clean-up in between.
    if (g_Manager == nullptr)
        g_Manager = PLIMO_NEW(SkinnedMeshRendererManager, kMemDefault)();
    MessageDispatchTable& table = GetMessageHandler();
    table.RegisterClassCallback(GetClassTypeRecord(), kOnDidModifyMesh, &OnSkinnedMeshModified);
    table.RegisterClassCallback(GetClassTypeRecord(), kOnDidModifyMeshDelete, &OnSkinnedMeshDeleted,
                                Mesh::GetClassTypeRecord());
    // Lets data stored under the old name m_LodMesh load into the m_Mesh field that Transfer
    // reads.
    RegisterFieldNameConversion("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    RegisterFieldNameConversion("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
    RegisterSkinnedRendererBoundsUpdate();
    IAnimationBindingRegistry* animation = GetIAnimation() != nullptr ? GetAnimationBindingRegistry() : nullptr;
    // Registered into whichever registry is installed now: a restarted engine has a fresh one.
    if (animation != nullptr)
    {
        // The binding object is kept across engine starts, while its registration is repeated each
        // time.
        if (g_BlendShapeBinding == nullptr)
            g_BlendShapeBinding = PLIMO_NEW(BlendshapePropertyBinding, kMemAnimation);
        animation->RegisterBinding(GetClassTypeRecord(), kBlendShapeCustomBindingType, g_BlendShapeBinding);
    }
}

// Nulling the pointers makes later calls on surviving renderers skip the manager, and lets the
// next InitializeClass create both objects again.
void SkinnedMeshRenderer::CleanupClass()
{
    PLIMO_DELETE(g_BlendShapeBinding, kMemAnimation);
    g_BlendShapeBinding = nullptr;
    PLIMO_DELETE(g_Manager, kMemDefault);
    g_Manager = nullptr;
}

// The order of the fields and the Align calls form the serialized layout, so changing either
// breaks data already stored. Members hold plain instance IDs, so each reference passes through a
// temporary PPtr and is copied back only when the transfer stores references.
template <class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    using namespace renderer_transfer;
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Quality, "m_Quality");
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen");
    transfer.Transfer(m_SkinnedMotionVectors, "m_SkinnedMotionVectors");
    transfer.Align();
    PPtr<Mesh> mesh(m_Mesh);
    transfer.Transfer(mesh, "m_Mesh");
    if (scenegraph_transfer::StoresReferences(transfer))
        m_Mesh = mesh.GetInstanceID();

    dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
    bones.resize_uninitialized(m_Bones.size());
    for (size_t i = 0; i < m_Bones.size(); ++i)
        bones[i] = PPtr<Transform>(m_Bones[i]);
    transfer.Transfer(bones, "m_Bones");
    if (scenegraph_transfer::StoresReferences(transfer))
    {
        // Reading can change the number of bones, so the size comes from the transferred array,
        // not from the old one.
        m_Bones.resize_uninitialized(bones.size());
        for (size_t i = 0; i < bones.size(); ++i)
            m_Bones[i] = bones[i].GetInstanceID();
    }
    transfer.Align();
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Align();
    PPtr<Transform> root(m_RootBone);
    transfer.Transfer(root, "m_RootBone");
    if (scenegraph_transfer::StoresReferences(transfer))
        m_RootBone = root.GetInstanceID();
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB");
    transfer.Align();
}

// Also runs on a renderer already in the scene, which is refreshed in place; otherwise an active,
// enabled one is added. The mesh is resolved first, so that the manager works with the current
// m_CachedMesh.
void SkinnedMeshRenderer::PostLoad(PostLoadMode mode)
{
    if (m_PoseBuffer == nullptr && IsGfxDevice())
        m_PoseBuffer = CurrentGfxDevice().CreateGPUSkinPoseBuffer();
    Super::PostLoad(mode);
    UpdateCachedMesh();
    if (g_Manager != nullptr && IsInScene())
        g_Manager->RefreshState(*this);
    else if (IsAttached() && GetGameObject().IsActiveInHierarchy() && GetEnabled())
        AddToScene();
    // The kept vertices belong to the state before the load and would give wrong motion vectors
    // against the new one.
    ReleaseSkinnedVertexBuffer(m_PreviousSkinnedVertexBuffer);
    m_PreviousSkinnedVertexBuffer = nullptr;
}

// Teardown runs from the users of the data to the data: a pending write is completed before the
// renderer leaves the manager, and the buffers are released after that. A handle of 0 means no
// write is pending.
void SkinnedMeshRenderer::OnWillDestroy()
{
    if (g_Manager != nullptr)
    {
        if (m_AsyncSkinHandle != 0)
            g_Manager->CompletePendingWrite(m_AsyncSkinHandle);
        if (IsInScene())
            g_Manager->RemoveRenderer(*this);
    }
    m_AsyncSkinHandle = 0;
    UnbindFromAnimator();
    SingleObjectLink::Detach(m_MeshLink);
    if (m_PoseBuffer != nullptr && IsGfxDevice())
        CurrentGfxDevice().DeleteGPUSkinPoseBuffer(m_PoseBuffer);
    m_PoseBuffer = nullptr;
    ReleaseSkinnedVertexBuffer(m_SkinnedVertexBuffer);
    ReleaseSkinnedVertexBuffer(m_PreviousSkinnedVertexBuffer);
    // Both references were given up above; cleared pointers keep them from being released a second
    // time.
    m_SkinnedVertexBuffer = m_PreviousSkinnedVertexBuffer = nullptr;
    Super::OnWillDestroy();
}

void SkinnedMeshRenderer::ResetDefaults()
{
    Super::ResetDefaults();
    // Zero is not a bone count: it makes GetBonesPerVertex ask for the global quality setting.
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_SkinnedMotionVectors = true;
    m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    if (g_Manager != nullptr && IsInScene())
        g_Manager->RefreshState(*this);
}

void SkinnedMeshRenderer::Deactivate(int mode)
{
    RemoveFromScene();
    Super::Deactivate(mode);
}

void SkinnedMeshRenderer::AddToScene()
{
    if (g_Manager != nullptr && !IsInScene())
        g_Manager->AddRenderer(*this);
}

void SkinnedMeshRenderer::RemoveFromScene()
{
    // Comes before the removal, because SetSkinnedWhileVisible reports to the manager only while
    // the renderer is in the scene.
    if (m_Visible)
        BecameInvisible();
    UnbindFromAnimator();
    if (g_Manager != nullptr && IsInScene())
        g_Manager->RemoveRenderer(*this);
}

// Sends the game object message itself, whereas RendererBecameVisible, called from the scene
// list's culling walk, leaves that part to the base class. Both end in SetSkinnedWhileVisible.
void SkinnedMeshRenderer::BecameVisible()
{
    if (IsAttached())
    {
        MessageData none;
        SendMessageToGameObject(kOnBecameVisible, none);
    }
    SetSkinnedWhileVisible(true);
}

void SkinnedMeshRenderer::BecameInvisible()
{
    if (IsAttached())
    {
        MessageData none;
        SendMessageToGameObject(kOnBecameInvisible, none);
    }
    SetSkinnedWhileVisible(false);
}

void SkinnedMeshRenderer::RendererBecameVisible()
{
    Super::RendererBecameVisible();
    SetSkinnedWhileVisible(true);
}

void SkinnedMeshRenderer::RendererBecameInvisible()
{
    Super::RendererBecameInvisible();
    SetSkinnedWhileVisible(false);
}

void SkinnedMeshRenderer::SetSkinnedWhileVisible(bool visible)
{
    m_Visible = visible;
    // A renderer coming into view needs fresh vertices. Going out of view leaves the request
    // standing.
    if (visible)
        m_SkinPending = true;
    if (g_Manager != nullptr && IsInScene())
        g_Manager->SetVisible(*this, visible);
}

Mesh* SkinnedMeshRenderer::GetMesh() const
{
    return PPtr<Mesh>(m_Mesh);
}

void SkinnedMeshRenderer::SetMesh(int32_t meshInstanceID)
{
    m_Mesh = meshInstanceID;
    UpdateCachedMesh();
}

// The link can sit in one mesh's user list at a time, so it leaves the old mesh before joining the
// new one. Through that list the mesh's modified and deleted messages reach this renderer.
void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = GetMesh();
    if (mesh != m_CachedMesh)
    {
        m_CachedMesh = mesh;
        m_DirtyAABB = true;
        MarkBoundsDirty();
        if (m_MeshLink.IsAttached())
            SingleObjectLink::Detach(m_MeshLink);
        if (mesh != nullptr)
            SingleObjectLink::Attach(mesh->GetUsers(), m_MeshLink);
    }
    // Done even for an unchanged mesh pointer, since the same mesh may have gained or lost blend
    // shapes, and an animator binding made for the old channels must not survive.
    m_BlendShapeChannelCount = mesh != nullptr ? uint32_t(mesh->GetBlendShapes().channels.size()) : 0;
    UnbindFromAnimator();
}

// The pointer is dropped before the manager refreshes, so the refresh cannot reach the dying mesh
// through it. The instance ID in m_Mesh stays.
void SkinnedMeshRenderer::OnMeshDeleted()
{
    m_CachedMesh = nullptr;
    m_BlendShapeChannelCount = 0;
    if (g_Manager != nullptr && IsInScene())
        g_Manager->RefreshState(*this);
}

void SkinnedMeshRenderer::OnMeshModified()
{
    if (g_Manager != nullptr && IsInScene())
        g_Manager->RefreshState(*this);
}

void SkinnedMeshRenderer::SetBones(const int32_t* instanceIDs, size_t count)
{
    m_Bones.assign(instanceIDs, instanceIDs + count);
    if (g_Manager != nullptr && IsInScene())
        g_Manager->RefreshState(*this);
}

void SkinnedMeshRenderer::SetRootBone(int32_t instanceID)
{
    m_RootBone = instanceID;
    if (g_Manager != nullptr && IsInScene())
        g_Manager->RefreshState(*this);
}

void SkinnedMeshRenderer::SetQuality(int32_t quality)
{
    m_Quality = quality;
    if (g_Manager != nullptr && IsInScene())
        g_Manager->RefreshState(*this);
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool value)
{
    m_UpdateWhenOffscreen = value;
    if (g_Manager != nullptr && IsInScene())
        g_Manager->RefreshState(*this);
}

// Falls back to the renderer's own transform when no root is set, when its object no longer exists
// or when the ID names something other than a Transform. Callers still test the result for null.
Transform* SkinnedMeshRenderer::GetActualRootBone() const
{
    if (m_RootBone != 0)
        if (Transform* root = ObjectCast<Transform>(Object::IDToPointer(m_RootBone)))
            return root;
    return GetRenderTransform();
}

// The stored weights can be fewer than the mesh's channels, as they grow on first use, or more
// after a mesh change. With 2 weights and 5 channels, index 3 reads 0.
float SkinnedMeshRenderer::GetBlendShapeWeight(uint32_t index) const
{
    return index < std::min<uint32_t>(uint32_t(m_BlendShapeWeights.size()), m_BlendShapeChannelCount)
               ? m_BlendShapeWeights[index]
               : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(uint32_t index, float value)
{
    if (index >= m_BlendShapeChannelCount)
    {
        LogReport(kLogModeError, 0, "Array index (%d) is out of bounds (size=%d)", int(index),
                  int(m_BlendShapeChannelCount));
        return;
    }
    // Grows straight to the channel count, which the check above proved larger than index. With 5
    // channels and no weights, setting index 2 makes five entries, the other four zero.
    if (m_BlendShapeWeights.size() < size_t(index) + 1)
        m_BlendShapeWeights.resize_initialized(m_BlendShapeChannelCount, 0.0f);
    m_BlendShapeWeights[index] = value;
}

// One past the last weight above the threshold, not the number of such weights: {0, 40, 0} gives
// 2, so the leading zero is still counted.
int32_t SkinnedMeshRenderer::GetActiveBlendShapeCount() const
{
    const int32_t limit = int32_t(std::min<size_t>(m_BlendShapeWeights.size(), m_BlendShapeChannelCount));
    for (int32_t i = limit - 1; i >= 0; --i)
        if (m_BlendShapeWeights[size_t(i)] > kBlendShapeEpsilon)
            return i + 1;
    return 0;
}

// An explicit quality wins; otherwise the hook decides, and without a hook four bones are used.
int SkinnedMeshRenderer::GetBonesPerVertex() const
{
    if (m_Quality != 0)
        return m_Quality;
    const SkinnedMeshHooks& hooks = GetSkinnedMeshHooks();
    return hooks.qualityBlendWeights != nullptr ? hooks.qualityBlendWeights() : 4;
}

// A missing mesh counts as skinned. UpdateTransformInfo relies on this: where it is false,
// m_CachedMesh is not null.
bool SkinnedMeshRenderer::IsSkinned() const
{
    return m_CachedMesh == nullptr || !m_CachedMesh->GetGeometry().skin.empty();
}

// The latest vertices become the previous ones and the older buffer takes the current place. Each
// pointer carries its reference along, so no count changes.
void SkinnedMeshRenderer::StorePreviousFrameData()
{
    if (m_SkinnedMotionVectors)
        std::swap(m_SkinnedVertexBuffer, m_PreviousSkinnedVertexBuffer);
}

bool SkinnedMeshRenderer::CalculateWorldBoundsFromBones(AABB& world)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return false;
    const int count = int(mesh->GetGeometry().bindPoses.size());
    const dynamic_array<MinMaxAABB>& bounds = mesh->GetBoneBounds();
    // Boxes and bind poses are matched by index, so differing counts make the result unusable.
    if (count == 0 || int(bounds.size()) != count)
        return false;
    MatrixScratch matrices(count);
    if (!CalculateBoneWorldMatrices(matrices.Get(), count))
        return false;
    return UnionOfBoneBounds(bounds, matrices.Get(), count, world);
}

bool SkinnedMeshRenderer::CalculateRootLocalBounds(AABB& out)
{
    Mesh* mesh = m_CachedMesh;
    Transform* root = GetActualRootBone();
    if (mesh == nullptr || root == nullptr)
        return false;
    const int count = int(mesh->GetGeometry().bindPoses.size());
    const dynamic_array<MinMaxAABB>& bounds = mesh->GetBoneBounds();
    if (count == 0 || int(bounds.size()) != count)
        return false;
    MatrixScratch matrices(count);
    if (!CalculateBoneWorldMatrices(matrices.Get(), count))
        return false;
    // Boxes are brought into root space bone by bone, which fits tighter than turning one merged
    // world box.
    const Matrix4x4f toRoot = root->GetWorldToLocalMatrix();
    for (int i = 0; i < count; ++i)
    {
        // Multiplying onto a copy of toRoot gives toRoot * bone, so the bone matrix applies first.
        // With an unrotated, unscaled root at x = 10, a bone at x = 12 ends up at x = 2.
        Matrix4x4f relative = toRoot;
        relative *= matrices.Get()[i];
        matrices.Get()[i] = relative;
    }
    return UnionOfBoneBounds(bounds, matrices.Get(), count, out);
}

// Picks the matrix first and then a box in that matrix's space, from the live bones or from the
// stored m_AABB. The box is set before the base class receives the matrix. Without a root the
// previous values stay.
void SkinnedMeshRenderer::UpdateTransformInfo(int32_t frame)
{
    Transform* root = GetActualRootBone();
    if (root == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    root->GetPositionAndRotation(position, rotation);
    const uint32_t rootType = root->GetTransformType();
    const bool skinned = IsSkinned();
    const bool scaled = (rootType & (kUniformScaleTransform | kNonUniformScaleTransform)) != 0;
    Matrix4x4f world;
    uint32_t type;
    // Skinned meshes are drawn without the root's scale, so of its type only the mirroring flag is
    // kept. An unskinned mesh under a scaled root needs the full matrix.
    if (skinned || !scaled)
    {
        world.SetTR(position, rotation);
        type = rootType & kOddNegativeScaleTransform;
    }
    else
    {
        world = root->GetLocalToWorldMatrix();
        type = rootType;
    }
    // A weighted blend of several bone matrices is in general no pure rotation, even when none of
    // them scales, so the type must not promise one.
    if (GetBonesPerVertex() != 1)
        type |= kNonUniformScaleTransform;

    // Follows the pose on every update and leaves m_AABB alone. If the bones give no box, the
    // stored one below is used.
    if (m_UpdateWhenOffscreen && skinned)
    {
        AABB worldBounds;
        if (CalculateWorldBoundsFromBones(worldBounds))
        {
            Matrix4x4f toRoot;
            // Undoes only the translation and rotation, matching world: a box centred at (5, 1, 0)
            // under an unrotated root at (5, 0, 0) gets the local centre (0, 1, 0).
            toRoot.SetTRInverse(position, rotation);
            SetLocalAABB(TransformAABB(worldBounds, toRoot));
            Renderer::UpdateTransformInfo(world, type, frame);
            return;
        }
    }
    // Computed once and then reused until the mesh changes. When the bones give no box, a zero box
    // stands in and the flag stays set, so the next update tries again.
    if (m_DirtyAABB)
    {
        if (skinned)
        {
            AABB local;
            if (CalculateRootLocalBounds(local))
            {
                m_AABB = local;
                m_DirtyAABB = false;
                if (g_Manager != nullptr)
                    g_Manager->RefreshRecordBounds(*this);
            }
            else
                m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        }
        else
        {
            m_AABB = m_CachedMesh->GetBounds();
            m_DirtyAABB = false;
            if (g_Manager != nullptr)
                g_Manager->RefreshRecordBounds(*this);
        }
    }
    AABB local = m_AABB;
    if (!skinned && scaled)
    {
        // The world matrix kept the scale: the box is in the root's full local space already.
        SetLocalAABB(local);
        Renderer::UpdateTransformInfo(world, type, frame);
        return;
    }
    if (skinned && scaled)
    {
        // Bounds stored in the scaled root space, drawn with its translation and rotation only.
        Matrix4x4f toRoot;
        // Cancelling translation and rotation leaves the scale: under a parentless root scaled by
        // 2, an extent of (1, 1, 1) becomes (2, 2, 2).
        toRoot.SetTRInverse(position, rotation);
        toRoot *= root->GetLocalToWorldMatrix();
        local = TransformAABB(local, toRoot);
    }
    SetLocalAABB(local);
    Renderer::UpdateTransformInfo(world, type, frame);
}
