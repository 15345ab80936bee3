#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/GameObjects/Component.h"
#include "Runtime/SceneGraph/Transform/SceneRootList.h"
#include "Runtime/SceneGraph/Transform/TransformHierarchy.h"

#include <cstdint>

struct MessageDef;
struct MessageData;

// Position, rotation, scale and place in the scene graph of a game object. The live local values sit
// in a node of the tree's TransformHierarchy; the m_Local* fields are the serialized copies, written
// into the node when the hierarchy is built or loaded and copied back by SyncSerializedTRS.
class RectTransform;

class Transform : public Component
{
    PLIMO_DECLARE_OBJECT_CLASS(Transform, Component)
public:
    typedef dynamic_array<Transform*> TransformComList;

    Transform(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Transform() override;

    static void InitializeClass();
    static void CleanupClass();
    // Moves from's place among its parent's children (or the scene roots) and its children to `to`.
    static void HandOverPlace(Transform& from, Transform& to);
    // A transform replacing another on its game object: `to` takes from's place, its children, its
    // local values and, rebuilt from the dissolved nodes when it is attached, the tree's storage.
    static void HandOverHierarchy(Transform& from, Transform& to);

    // Object and Component operations.
    void OnWillDestroy() override;
    void PostLoad(PostLoadMode mode) override;
    void ResetDefaults() override;
    uint32_t GetSupportedMessagesMask() const override;
    void SupportedMessagesChanged(uint32_t mask) override;
    virtual void ResetLayout() {}
    void CheckConsistency() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    // Defined in TransformTransfer.h.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Merges a surplus transform of the same game object into the kept one: the kept one takes the
    // surplus one's place under its parent (or among the scene roots) and its children.
    static void MergeInto(Transform& surplus, Transform& kept);
    // Breaks a loop in the parent chain above (or through) this transform; true when one was found.
    bool BreakParentCycle();

    // Hierarchy.
    Transform* GetParent() const { return m_Father; }
    Transform* GetRoot();
    int GetChildrenCount() const { return static_cast<int>(m_Children.size()); }
    Transform& GetChild(int index) const { return *m_Children[index]; }
    const TransformComList& GetChildren() const { return m_Children; }
    TransformComList::iterator FindChildEntry(Transform* child);
    TransformRef GetTransformAccess();
    TransformHierarchy* GetHierarchy() const { return m_Hierarchy; }
    uint32_t GetNodeIndex() const { return m_NodeIndex; }
    PlimoScene* GetScene();
    // Culling mask of the scene this transform's root belongs to; every layer when it has none.
    uint64_t GetSceneCullingMask();
    uint32_t GetTransformType();
    bool IsChildOf(const Transform& other) const;
    int GetDepth() const;
    int CountTransformsInTree() const;
    int32_t GetLastDescendantIndex() const;
    core::string CalculatePath(const Transform* stop) const;
    Transform* Find(const char* path, bool onlyActive);
    bool IsInSceneRootList() const { return m_SceneRootNode.next != nullptr; }

    // Hierarchy storage.
    static void RebuildTransformHierarchy(Transform& transform);
    Transform& EnsureTransformHierarchy();
    void DissolveTransformHierarchy();
    void SyncSerializedTRS();
    void GrowTransformHierarchy(uint32_t capacity);
    void EnsureHierarchyCapacity(uint32_t extraNodes);

    // Reparenting.
    bool SetParent(Transform* parent, bool worldPositionStays = true);
    void RemoveFromParent();
    // Leaves a parent whose tree is being destroyed, as a root with its own storage and its subtree.
    void DetachAsRoot();

    // Change notification.
    void SendTransformChanged(uint32_t flags);
    void SendTransformChangedToSubtree(uint32_t sourceFlags);
    // Sends what the quiet setters left pending in this subtree, each change with the extra system
    // bits (0x40: written by animation in the fixed step), and queues the hierarchy for its systems.
    void DispatchPendingChanges(uint32_t extraSystemBits);
    void SendMessageToSubtree(const MessageDef& message, MessageData& data);
    void SendParentChangedMessages(uint32_t flags);

    // Local values.
    Vector3f GetLocalPosition() const;
    Quaternionf GetLocalRotation() const;
    Vector3f GetLocalScale() const;
    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    void SetLocalEulerAngles(const Vector3f& degrees, int order);
    // The quiet (deferred) setters: the value and the change bits of the subtree's systems are stored
    // and the change left pending; nothing is queued or sent, so writers of distinct hierarchies may run
    // on several job threads at once. DispatchPendingChanges sends them.
    void SetLocalPositionWithoutNotification(const Vector3f& position);
    void SetLocalRotationWithoutNotification(const Quaternionf& rotation);
    void SetLocalScaleWithoutNotification(const Vector3f& scale);

    // World values.
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    Vector3f GetWorldScaleLossy() const;
    Matrix3x3f GetWorldScaleMatrix() const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    void GetLocalToWorldMatrix(Matrix4x4f& out) const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f TransformVector(const Vector3f& vector) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation);
    void MoveLocalPointTo(const Vector3f& target, const Vector3f& localPoint);

    // Serialized copies (the node holds the live values).
    const Vector3f& GetSerializedLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetSerializedLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetSerializedLocalScale() const { return m_LocalScale; }
    void SetSerializedTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
    {
        m_LocalPosition = position;
        m_LocalRotation = rotation;
        m_LocalScale = scale;
    }

    // Cloning: links a copied subtree's root directly; the nodes are spliced in by the caller.
    void AppendChildForClone(Transform* child) { m_Children.push_back(child); }
    // Sets only the parent link, as loading does before the repair runs.
    void SetParentLinkInternal(Transform* father) { m_Father = father; }

private:
    friend struct TransformHierarchy;
    friend struct SceneRootList;

    // The node, building the hierarchy first for a transform that was never loaded. Inline: every
    // getter starts here.
    TransformHierarchy& Node() const
    {
        if (m_Hierarchy == nullptr) [[unlikely]]
            BuildMissingHierarchy();
        return *m_Hierarchy;
    }
    void BuildMissingHierarchy() const;
    // The setters with and without notification; nothing happens when the value is unchanged.
    bool StorePositionAndRotation(const Vector3f& position, const Quaternionf& rotation, bool notify);
    void StoreLocalPosition(const Vector3f& position, bool notify);
    void StoreLocalRotation(const Quaternionf& rotation, bool notify);
    void StoreLocalScale(const Vector3f& scale, bool notify);
    // Notifies now, or leaves the pending flag for the next dispatch.
    void RecordChange(TransformHierarchy& h, bool notify, uint32_t notified, uint32_t pending);
    void NotifyChanged(uint32_t flags);
    void AddToChosenScene(PlimoScene* scene);

    // SetParent's steps.
    struct WorldPose
    {
        Vector3f position;
        Quaternionf rotation;
        Matrix3x3f scale;
        RectTransform* rect = nullptr;
        Vector3f rectPosition;
        float rectWidth = 0.0f;
        float rectHeight = 0.0f;
    };
    bool CanMoveUnder(Transform* newParent);
    WorldPose SaveWorldPose(bool worldPositionStays);
    void RestoreWorldPose(const WorldPose& pose);
    // Leaves the old parent's children for the new one's; the node the moved run follows, or -1.
    int32_t MoveChildEntry(Transform* oldParent, Transform* newParent);
    // Moves this subtree's nodes into the new parent's hierarchy (or one of its own); the change kind.
    uint32_t MoveNodeRun(Transform* oldParent, Transform* newParent, int32_t after);
    void AnnounceParentChange(Transform* oldParent, Transform* newParent, uint32_t kind);
    void UpdateSceneRoots(Transform* oldParent, Transform* newParent);

    TransformHierarchy* m_Hierarchy;
    uint32_t m_NodeIndex;
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    TransformComList m_Children;
    Transform* m_Father;
    TransformSceneRootLink m_SceneRootNode;
    PlimoScene* m_Scene;
};

// Resolves "/a/b" among roots only and "a/b" among all active game objects.
Transform* FindTransformByPath(const char* path);
