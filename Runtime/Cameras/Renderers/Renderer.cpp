/*
 * Ties a renderer to its record in the scene's renderer list and keeps that record in step with
 * the game object. UpdateSceneRegistration chooses between AddToScene and RemoveFromScene;
 * m_SceneHandle is the record's index, with -1 for none. While registered, changes of layer,
 * culling scene, supported messages and LOD group are written straight into the record. Changes
 * that affect the bounds mark the renderer dirty, and UpdateTransformInfo recomputes its matrices
 * and world box. One hidden identity transform is shared as the fallback for batched renderers
 * whose root cannot be found.
 */
#include "Runtime/Cameras/Renderers/RendererTransfer.h"

#include "Runtime/Cameras/LOD/LODGroup.h"
#include "Runtime/Cameras/LOD/LODGroupRenderers.h"
#include "Runtime/Cameras/Renderers/RendererAnimationBindings.h"
#include "Runtime/Cameras/Renderers/RendererGroupRegistry.h"
#include "Runtime/Cameras/Renderers/RendererUpdateManager.h"
#include "Runtime/Cameras/Renderers/SceneRendererList.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <cmath>

PLIMO_REGISTER_CLASS(Renderer, 25, .isAbstract = true, .initializer = &Renderer::InitializeClass,
                     .postInitializer = &Renderer::PostInitializeClass, .cleanup = &Renderer::CleanupClass);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(Renderer)

namespace
{
// Hidden, and neither saved nor unloaded with the scenes.
const uint32_t kHideAndDontSave = 125;
// Both are set in PostInitializeClass and reset in CleanupClass. The ID is kept beside the pointer
// so that cleanup can find out whether the object still exists.
Transform* s_IdentityTransform = nullptr;
int32_t s_IdentityGameObjectID = 0;

// Null for a renderer without a record or without a game object, which lets the layer and culling
// scene callbacks use GetGameObject without a check of their own.
RendererCullNode* SceneNodeOf(const Renderer& renderer)
{
    if (renderer.GetSceneHandle() == -1 || !renderer.IsAttached())
        return nullptr;
    return &GetSceneRendererList().GetNodes()[renderer.GetSceneHandle()];
}

void OnRendererLayersChanged(Object* receiver, int, MessageData&)
{
    Renderer& renderer = *static_cast<Renderer*>(receiver);
    if (RendererCullNode* node = SceneNodeOf(renderer))
        node->layer = renderer.GetGameObject().GetLayer();
}

void OnRendererCullSceneChanged(Object* receiver, int, MessageData&)
{
    Renderer& renderer = *static_cast<Renderer*>(receiver);
    if (RendererCullNode* node = SceneNodeOf(renderer))
        node->sceneCullingMask = renderer.GetGameObject().GetSceneCullingMask();
}

// A hierarchy taken into a scene: its registered renderers are culled with that scene's cameras now.
void CopySceneCullingMasks(Transform& transform)
{
    if (transform.IsAttached())
    {
        GameObject& gameObject = transform.GetGameObject();
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            // All components are checked, since the walk does not stop at the first renderer it
            // finds.
            Component& component = gameObject.GetComponentAtIndex(i);
            if (component.Is<Renderer>())
                if (RendererCullNode* node = SceneNodeOf(static_cast<Renderer&>(component)))
                    node->sceneCullingMask = transform.GetSceneCullingMask();
        }
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CopySceneCullingMasks(transform.GetChild(i));
}

void SetHandlesWillRenderObject(RendererCullNode& node, uint32_t supportedMessages)
{
    // A negative index has no bit to test and counts as not handled. Otherwise the index picks the
    // bit: for index 5, mask 0x20 sets the flag and mask 0x10 clears it.
    const bool handles = kOnWillRenderObject.messageIndex >= 0 &&
                         (supportedMessages >> (kOnWillRenderObject.messageIndex % 32) & 1u) != 0;
    node.flags = (node.flags & ~RendererCullNode::kHandlesWillRenderObject) |
                 (handles ? RendererCullNode::kHandlesWillRenderObject : 0u);
}

void OnRootAttachedToScene(Transform* root)
{
    if (root != nullptr)
        CopySceneCullingMasks(*root);
}
} // namespace

void Renderer::InitializeClass()
{
    GetMessageHandler().RegisterClassCallback(GetClassTypeRecord(), kOnLayersChanged,
                                              &OnRendererLayersChanged);
    GetMessageHandler().RegisterClassCallback(GetClassTypeRecord(), kOnCullSceneChanged,
                                              &OnRendererCullSceneChanged);
    EngineCallbackHub::Get().rootAttachedToScene.Register(&OnRootAttachedToScene);
    RegisterRendererAnimationBindings();
}

void Renderer::PostInitializeClass()
{
    // A repeated call keeps the existing identity object instead of making a second one.
    if (s_IdentityTransform != nullptr)
        return;
    GameObject* gameObject = NewGameObjectWithHideFlags("InternalIdentityTransform", true, kHideAndDontSave,
                                                        "Transform", nullptr);
    s_IdentityGameObjectID = gameObject->GetInstanceID();
    s_IdentityTransform = gameObject->QueryComponent<Transform>();
}

void Renderer::CleanupClass()
{
    // Cleared before the object is destroyed, so that GetRenderTransform cannot hand out a
    // dangling pointer.
    s_IdentityTransform = nullptr;
    // Whatever the shutdown left of it goes with the class.
    if (Object* identity = Object::FindInstanceIDInMap(s_IdentityGameObjectID))
        DestroyGameObjectHierarchy(*static_cast<GameObject*>(identity));
    s_IdentityGameObjectID = 0;
    EngineCallbackHub::Get().rootAttachedToScene.Unregister(&OnRootAttachedToScene);
    UnregisterRendererAnimationBindings();
}

Transform* Renderer::GetIdentityTransform()
{
    return s_IdentityTransform;
}

Renderer::Renderer(MemLabelIdentifier label, ObjectCreationMode mode, RendererType type)
    : Component(label, mode), BaseRenderer(type), m_Materials(label)
{
    SetFlagField(kMotionVectorsShift, 2, 1);
    SetFlagField(kReflectionProbeShift, 2, 1);
    SetFlagField(kLightProbeShift, 2, 1);
}

Renderer::~Renderer()
{
    ReleaseCustomProperties();
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    // A range longer than the material list is cut to it: 5 sub-meshes with 3 materials become 3.
    if (m_StaticBatchInfo.subMeshCount > m_Materials.size())
        m_StaticBatchInfo.subMeshCount = uint16_t(m_Materials.size());
}

int Renderer::GetLayer() const
{
    return IsAttached() ? int(GetGameObject().GetLayer()) : 0;
}

int32_t Renderer::GetGameObjectInstanceID() const
{
    return IsAttached() ? GetGameObject().GetInstanceID() : 0;
}

int Renderer::GetSubsetIndex(int materialIndex) const
{
    const int first = m_StaticBatchInfo.firstSubMesh;
    const int count = m_StaticBatchInfo.subMeshCount;
    // Materials past the range reuse its last sub-mesh. With first 4 and count 3, materials 0 to 2
    // give 4 to 6, and material 5 gives 6 as well. A count of 0 means there is no range, so
    // nothing is clamped.
    if (count == 0 || materialIndex < count)
        return first + materialIndex;
    return first + count - 1;
}

void Renderer::SetSortingLayerAndOrder(int32_t layerID, int16_t layer, int16_t order)
{
    m_SortingLayerID = layerID;
    m_SortingLayer = layer;
    m_SortingOrder = order;
    SortingDataChanged();
}

void Renderer::SortingDataChanged()
{
    // The key is built from layer and order, so it has to be rebuilt after either changes, and
    // before the group registry is told.
    m_SortingKey = MakeSortingKey(m_SortingLayer, m_SortingOrder);
    if (GetSortingGroupIndex(0) != kNoSortingGroup)
        RendererGroupRegistryInstance().UpdateRendererGroup(*this);
}

void Renderer::RendererBecameVisible()
{
    BaseRenderer::RendererBecameVisible();
    // Event 0 goes out before the component message; RendererBecameInvisible mirrors this, with
    // the message first and event 1 last.
    Object::InvokeEvent(this, 0);
    if (IsAttached())
    {
        MessageData none;
        GetGameObject().SendMessageToComponents(kOnBecameVisible, none);
    }
}

void Renderer::RendererBecameInvisible()
{
    BaseRenderer::RendererBecameInvisible();
    if (IsAttached())
    {
        MessageData none;
        GetGameObject().SendMessageToComponents(kOnBecameInvisible, none);
    }
    Object::InvokeEvent(this, 1);
}

void Renderer::ClearStaticBatchRange()
{
    m_StaticBatchInfo = StaticBatchInfo();
    // The render transform depends on the batching state, so the matrix and box need recomputing
    // even though nothing moved.
    MarkBoundsDirty();
}

Transform* Renderer::GetRenderTransform() const
{
    if (!IsStaticallyBatched())
        return IsAttached() ? GetGameObject().QueryComponent<Transform>() : nullptr;
    // The bounds job reaches this through MeshRenderer::UpdateWorldBounds, hence the thread-safe
    // lookup. A root that is unset or not found falls through to the identity transform.
    if (m_StaticBatchRoot != 0)
        if (Transform* root = ObjectCast<Transform>(Object::FindInstanceIDInMapThreadSafe(m_StaticBatchRoot)))
            return root;
    return s_IdentityTransform;
}

void Renderer::MarkBoundsDirty()
{
    // Only members of the scene's renderer list have their bounds brought up to date by the frame.
    if (m_SceneHandle == -1)
        return;
    if (RendererUpdateManager* manager = GetRendererUpdateManager())
        manager->MarkTransformChanged(*this);
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled ? 1 : 0;
    UpdateSceneRegistration();
}

void Renderer::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    AfterPendingAdd();
}

void Renderer::AfterPendingAdd()
{
    UpdateSceneRegistration();
    SortingDataChanged();
    if (m_SceneHandle != -1)
    {
        // UpdateSceneRegistration leaves an existing record alone, so the shadow casting mode is
        // written again here. Bits 30 and 31 are cleared first; otherwise mode 1 over an old 2
        // would read as 3.
        uint32_t& flags = GetSceneRendererList().GetNodes()[m_SceneHandle].flags;
        flags = (flags & ~(3u << 30)) | uint32_t(GetShadowCastingMode()) << 30;
    }
}

void Renderer::Deactivate(int mode)
{
    // A handle of -1 can also mean an add that waits for the list walk to end. Cancelling it keeps
    // the list from adding a deactivated renderer later.
    if (m_SceneHandle != -1)
        RemoveFromScene();
    else
        GetSceneRendererList().CancelPendingAdd(*this);
    Super::Deactivate(mode);
}

void Renderer::OnWillDestroy()
{
    // The group must not go on listing a renderer that is being destroyed.
    if (m_LODGroup != nullptr)
        RemoveRendererFromLODGroup(*m_LODGroup, *this);
    // Destruction without deactivation (a lone DestroyAndFree) must not leave a dangling record.
    if (m_SceneHandle != -1)
        RemoveFromScene();
    else
        GetSceneRendererList().CancelPendingAdd(*this);
    Super::OnWillDestroy();
}

void Renderer::SupportedMessagesChanged(uint32_t mask)
{
    Super::SupportedMessagesChanged(mask);
    // Without a record nothing is stored; AddToScene reads the current mask when it creates one.
    if (RendererCullNode* node = SceneNodeOf(*this))
        SetHandlesWillRenderObject(*node, mask);
}

void Renderer::UpdateSceneRegistration()
{
    // Attachment is tested before the game object is read. Nothing happens when the wanted state
    // matches the handle, for instance when an enabled, active renderer already has handle 7.
    const bool wanted = m_Enabled != 0 && IsAttached() && GetGameObject().IsActiveInHierarchy();
    if (!wanted && m_SceneHandle != -1)
        RemoveFromScene();
    else if (wanted && m_SceneHandle == -1)
        AddToScene();
}

void Renderer::AddToScene()
{
    SceneRendererList& scene = GetSceneRendererList();
    m_SceneHandle = scene.Add(*this);
    // The scene is being walked: it adds the renderer once it is done.
    if (m_SceneHandle == -1)
        return;
    RendererCullNode& node = scene.GetNodes()[m_SceneHandle];
    GameObject& gameObject = GetGameObject();
    // The record is filled from the current state because the change callbacks skip unregistered
    // renderers, so earlier changes were not stored.
    node.layer = gameObject.GetLayer();
    node.sceneCullingMask = gameObject.GetSceneCullingMask();
    // Bits 6 and 7 of m_RendererFlags move to bits 30 and 31 of the node: 0x80 becomes 0x80000000.
    node.flags = (node.flags & ~(3u << 30)) | ((m_RendererFlags >> 6 & 3u) << 30);
    SetHandlesWillRenderObject(node, gameObject.GetSupportedMessages());
    // Needs m_SceneHandle to be set already, or SceneNodeOf finds no record to write.
    StoreLODData();
    // Never updated in the scene: the first bounds update takes its matrix as the previous one too.
    m_TransformInfo.frameStamp = -1;
    if (RendererUpdateManager* manager = GetRendererUpdateManager())
    {
        manager->WatchRenderer(*this);
        manager->WatchHierarchy(*this);
    }
    // Called last, with the record filled and the watches in place.
    OnAddedToScene();
}

void Renderer::SetLODGroup(LODGroup* group)
{
    m_LODGroup = group;
    // For an unregistered renderer just the pointer is kept, and AddToScene stores the LOD data
    // later.
    StoreLODData();
}

void Renderer::StoreLODData()
{
    RendererCullNode* node = SceneNodeOf(*this);
    if (node == nullptr)
        return;
    // Group 0 with mask 0 is what a renderer without a LOD group stores, which also overwrites the
    // values of a group it has left.
    uint32_t groupIndex = 0;
    uint8_t mask = 0;
    if (m_LODGroup != nullptr)
        GetRendererLODMask(m_LODGroup->GetDescription(), *this, groupIndex, mask);
    StoreRendererLODGroup(*node, groupIndex, mask);
}

void Renderer::RemoveFromScene()
{
    // The two unwatch calls sit on either side of the handle's reset: UnwatchRenderer runs while
    // the handle is valid, UnwatchHierarchy once it is -1.
    if (RendererUpdateManager* manager = GetRendererUpdateManager())
        manager->UnwatchRenderer(*this);
    // Still registered while told, so that the message sees its handle.
    if (IsVisibleInScene())
        RendererBecameInvisible();
    GetSceneRendererList().Remove(m_SceneHandle);
    // From here on SceneNodeOf and MarkBoundsDirty skip this renderer instead of using the index
    // of a removed record.
    m_SceneHandle = -1;
    if (RendererUpdateManager* manager = GetRendererUpdateManager())
        manager->UnwatchHierarchy(*this);
    OnRemovedFromScene();
}

const AABB& Renderer::GetUpdatedWorldAABB()
{
    // Updates this renderer on demand instead of waiting for the frame. Without a manager the last
    // computed box is returned.
    if (RendererUpdateManager* manager = GetRendererUpdateManager())
        manager->UpdateRendererBounds(*this, GetSceneRendererList().GetBounds());
    return m_TransformInfo.worldAABB;
}

const AABB& Renderer::GetUpdatedLocalAABB()
{
    // Called for its side effect on m_TransformInfo; the returned world box is not needed.
    GetUpdatedWorldAABB();
    return m_TransformInfo.localAABB;
}

const Matrix4x4f& Renderer::GetUpdatedWorldMatrix()
{
    GetUpdatedWorldAABB();
    return m_TransformInfo.worldMatrix;
}

void Renderer::UpdateTransformInfo(const Matrix4x4f& world, uint32_t transformType, int32_t frame)
{
    RendererTransformInfo& info = m_TransformInfo;
    // The previous matrix is the one from the last update in another frame. Updates with A and B
    // in frame 10 and C in frame 11 leave B as the previous matrix, since a second update within a
    // frame does not touch it. A stamp of -1 has no history, so both matrices start equal.
    if (info.frameStamp == -1)
        info.previousWorldMatrix = world;
    else if (info.frameStamp != frame)
        info.previousWorldMatrix = info.worldMatrix;
    info.frameStamp = frame;
    info.worldMatrix = world;
    info.transformType = transformType;
    // Reads the stored local box, so a new local box shows up here only after another update.
    info.worldAABB = TransformAABB(info.localAABB, world);
}

bool CalculateLocalRendererBounds(const GameObject& gameObject, AABB& out)
{
    const Renderer* renderer = gameObject.QueryComponent<Renderer>();
    // Without a renderer the reference binds to out just to be valid; the null transform then
    // leads to the early return.
    const AABB& local = renderer != nullptr ? renderer->GetLocalAABB() : out;
    const Transform* transform = renderer != nullptr ? renderer->GetRenderTransform() : nullptr;
    // All three extents must be zero for the box to count as empty, so a flat box with one zero
    // extent still gives bounds.
    if (transform == nullptr ||
        (local.m_Extent.x == 0.0f && local.m_Extent.y == 0.0f && local.m_Extent.z == 0.0f))
    {
        out = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return false;
    }
    Matrix4x4f toLocal = transform->GetWorldToLocalMatrix();
    // The box goes out through the renderer's world matrix and back through the transform's
    // inverse. When both belong to the same transform they cancel out, apart from rounding;
    // anything extra in the renderer's matrix stays in the result.
    toLocal *= renderer->GetTransformInfo().worldMatrix;
    out = TransformAABB(local, toLocal);
    return true;
}

Material* Renderer::GetMaterialPointer(int slot) const
{
    if (slot < 0 || slot >= GetMaterialCount())
        return nullptr;
    return ObjectCast<Material>(Object::IDToPointer(m_Materials[size_t(slot)]));
}

void Renderer::SetMaterialCount(int count)
{
    if (count < 0 || count == GetMaterialCount())
        return;
    // Added slots hold 0, and existing ones keep their materials.
    m_Materials.resize_initialized(size_t(count), 0);
    // A statically batched renderer draws one sub-mesh per material.
    if (m_StaticBatchInfo.subMeshCount > count)
        m_StaticBatchInfo.subMeshCount = uint16_t(count);
    MarkBoundsDirty();
}

void Renderer::SetMaterial(int32_t materialInstanceID, int slot)
{
    // A slot outside the list is ignored and the list does not grow, unlike in
    // GetInstantiatedMaterial.
    if (slot >= 0 && slot < GetMaterialCount())
        m_Materials[size_t(slot)] = materialInstanceID;
}

Material* Renderer::GetInstantiatedMaterial(int slot, int flags)
{
    if (slot < 0)
        return nullptr;
    // Asking for slot 3 of a renderer with 2 materials grows the list to 4 and leaves slot 2 at 0.
    if (slot >= GetMaterialCount())
        SetMaterialCount(slot + 1);
    Material* instance = Material::GetInstantiatedMaterial(GetMaterialPointer(slot), *this, flags);
    // The slot now names the instance, so the next call starts from it and not from the shared
    // material. A null result leaves the slot unchanged.
    if (instance != nullptr)
        m_Materials[size_t(slot)] = instance->GetInstanceID();
    return instance;
}
