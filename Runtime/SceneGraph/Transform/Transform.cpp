/*
 * Stores each transform's local position, rotation and scale in a node of a shared hierarchy block
 * and derives world values by walking the parent indices there. The father and child pointers
 * define the tree from which a block is numbered. The serialized fields are the source while a
 * transform has no block: a rebuild copies them into nodes, and dissolving copies the nodes back.
 * Local setters compare, write the node, flag the subtree, then send messages or mark the change
 * pending; world setters first convert into the parent's space.
 */
#include "Runtime/SceneGraph/Transform/Transform.h"

#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Transform/RectTransform.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"

#include <cmath>

PLIMO_REGISTER_CLASS(Transform, 4, .initializer = &Transform::InitializeClass,
                     .cleanup = &Transform::CleanupClass);

using namespace TransformMath;

namespace
{
// -1 means no system is registered; InitializeClass tests for it before shifting, because a shift
// by a negative count is undefined.
TransformChangeDispatch::SystemHandle s_TransformSystem = -1;

bool OnTransformChangedHandled(const GameObject* gameObject)
{
    if (gameObject == nullptr || (kOnTransformChanged.options & kFastMessage) == 0)
        return false;
    MessageData data;
    data.SetInt(0);
    return const_cast<GameObject*>(gameObject)->WillHandleMessage(kOnTransformChanged, data);
}

bool Differs(const Vector4f& stored, const Vector3f& v)
{
    // A NaN never compares equal, so it always counts as a change.
    return !(stored.x == v.x) || !(stored.y == v.y) || !(stored.z == v.z);
}
// The comparison is exact and per component, so q and -q count as different although they describe
// the same rotation.
bool Differs(const Quaternionf& a, const Quaternionf& b)
{
    return !(a.x == b.x) || !(a.y == b.y) || !(a.z == b.z) || !(a.w == b.w);
}

// Sign vectors of the six rotation orders for SetLocalEulerAngles.
struct EulerSigns
{
    // Entries run x, y, z, w. In SetLocalEulerAngles a multiplies the first product of each
    // component and b the second.
    float a[4];
    float b[4];
};
const EulerSigns kEulerSigns[6] = {
    {{1, 1, 1, 1}, {-1, 1, -1, 1}}, {{1, 1, 1, 1}, {1, 1, -1, -1}}, {{1, -1, 1, 1}, {-1, 1, 1, 1}},
    {{1, 1, 1, 1}, {-1, 1, 1, -1}}, {{1, -1, 1, 1}, {1, 1, -1, 1}}, {{1, -1, 1, 1}, {1, 1, 1, -1}},
};
} // namespace

void Transform::InitializeClass()
{
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
    {
        s_TransformSystem = dispatch->RegisterSystem(kTransformInterestPosition | kTransformInterestRotation |
                                                     kTransformInterestScale);
        dispatch->SetTransformSystemMask(s_TransformSystem != -1 ? 1u << s_TransformSystem : 0);
    }
}

void Transform::CleanupClass()
{
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
    {
        dispatch->UnregisterSystem(s_TransformSystem);
        // With the mask at zero, a later rebuild no longer gives new nodes the bit of the
        // unregistered system.
        dispatch->SetTransformSystemMask(0);
    }
    s_TransformSystem = -1;
}

void Transform::HandOverHierarchy(Transform& from, Transform& to)
{
    // Dissolving first puts the current node values into the fields and leaves no block whose node
    // still points at from. The next rebuild then numbers the tree with to in its place.
    from.DissolveTransformHierarchy();
    const Vector3f position = from.GetSerializedLocalPosition();
    to.SetSerializedTRS(position, from.GetSerializedLocalRotation(), from.GetSerializedLocalScale());
    // A rect transform derives its local x and y from its anchors: the old ones become its anchored
    // position, or attaching it would move the object.
    if (to.GetTypeRecord() == RectTransform::GetClassTypeRecord())
        static_cast<RectTransform&>(to).SetAnchoredPositionWithoutNotification(
            Vector2f(position.x, position.y));
    HandOverPlace(from, to);
}

uint64_t Transform::GetSceneCullingMask()
{
    const SceneRootAccess& scenes = GetSceneRootAccess();
    // Only the root is linked to a scene, so a child has to ask through it.
    PlimoScene* scene = GetRoot()->GetScene();
    // With no scene or no accessor all 64 bits are set, so the object matches any non-zero mask.
    return scene != nullptr && scenes.getSceneCullingMask != nullptr ? scenes.getSceneCullingMask(scene)
                                                                     : ~0ull;
}

// The node index has no meaning until a rebuild assigns one together with m_Hierarchy. The link's
// owner points back at this transform, which is how SceneRootList::Front gets from a link to a
// transform.
Transform::Transform(MemLabelIdentifier label, ObjectCreationMode mode)
    : Component(label, mode), m_Hierarchy(nullptr), m_NodeIndex(0xFFFFFFFFu), m_LocalRotation(0, 0, 0, 1),
      m_LocalPosition(0, 0, 0), m_LocalScale(1, 1, 1), m_Children(label),
      m_Father(nullptr), m_SceneRootNode{nullptr, nullptr, this}, m_Scene(nullptr)
{
}

Transform::~Transform() = default;

void Transform::HandOverPlace(Transform& from, Transform& to)
{
    to.m_Father = from.m_Father;
    if (from.m_Father != nullptr)
    {
        // Overwriting the father's entry in place keeps the sibling order; removing and appending
        // would move the object to the end.
        TransformComList::iterator entry = from.m_Father->FindChildEntry(&from);
        if (entry != from.m_Father->m_Children.end())
            *entry = &to;
    }
    // The children are copied and pointed at their new father before from's list is cleared, since
    // that list is the source.
    to.m_Children.assign(from.m_Children.begin(), from.m_Children.end());
    for (Transform* child : to.m_Children)
        child->m_Father = &to;
    from.m_Children.clear();
    from.m_Father = nullptr;
    if (from.IsInSceneRootList())
    {
        // Remove clears m_Scene, so the scene is read first. Add appends, so to becomes the last
        // root of the scene whatever position from had.
        PlimoScene* scene = from.m_Scene;
        SceneRootList::Remove(from);
        SceneRootList::Add(scene, to);
    }
}

void Transform::OnWillDestroy()
{
    if (m_Father == nullptr)
        SceneRootList::Remove(*this);
    // The transform at node 0 releases the block; one at any other node merely drops its pointer
    // to it.
    if (m_NodeIndex == 0 && m_Hierarchy != nullptr)
        TransformHierarchy::Destroy(m_Hierarchy);
    m_Hierarchy = nullptr;
}

// Only the fields are reset. An existing node keeps its values until PostLoad in mode 0 copies the
// fields over.
void Transform::ResetDefaults()
{
    m_LocalRotation = Quaternionf::Identity();
    m_LocalPosition = Vector3f(0, 0, 0);
    m_LocalScale = Vector3f(1, 1, 1);
}

void Transform::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    if (m_Hierarchy == nullptr)
        RebuildTransformHierarchy(*this);

    // A block built just above already took the fields, but one that existed earlier still holds
    // the values from before the load. Copying again covers both cases.
    if (mode == 0)
    {
        TransformHierarchy& h = *m_Hierarchy;
        TransformTRS& trs = h.localTRS[m_NodeIndex];
        trs.t = Vector4f(m_LocalPosition.x, m_LocalPosition.y, m_LocalPosition.z, 0.0f);
        trs.q = m_LocalRotation;
        trs.s = Vector4f(m_LocalScale.x, m_LocalScale.y, m_LocalScale.z, 0.0f);
        h.transformType[m_NodeIndex] = TransformHierarchy::ComputeTransformTypeFromScale(m_LocalScale);
        // A load may change all three parts at once, so the selection for scale changes is used,
        // as SetLocalTRS does when the scale differs.
        TransformHierarchy::FlagSubtree(h, m_NodeIndex, h.ScaleSelection());
        TransformHierarchy::SendChangeMessages(h, m_NodeIndex,
                                               kTransformLoaded | kTransformScaleChanged |
                                                   kTransformRotationChanged | kTransformPositionChanged);
        TransformChangeDispatch::QueueIfDispatching(h);
    }

    if (!IsInSceneRootList())
    {
        const SceneRootAccess& scenes = GetSceneRootAccess();
        // The loading scene is preferred, so that roots join the scene being loaded; the active
        // scene is only the fallback.
        PlimoScene* scene = scenes.getLoadingScene != nullptr ? scenes.getLoadingScene() : nullptr;
        if (scene == nullptr && scenes.getActiveScene != nullptr)
            scene = scenes.getActiveScene();
        AddToChosenScene(scene);
    }
}

void Transform::AddToChosenScene(PlimoScene* scene)
{
    // Children are not listed because they reach their scene through the root, and persistent
    // transforms are kept out of scene lists here.
    if (m_Father == nullptr && scene != nullptr && !IsPersistent())
        SceneRootList::Add(scene, *this);
}

uint32_t Transform::GetSupportedMessagesMask() const
{
    if (!OnTransformChangedHandled(GetGameObjectPtr()))
        return 0;
    return 1u << kOnTransformChanged.messageIndex;
}

void Transform::SupportedMessagesChanged(uint32_t mask)
{
    // Without a block there is nothing to update: the rebuild asks the game object itself for each
    // transform that had no node.
    if (m_Hierarchy == nullptr)
        return;
    const int index = kOnTransformChanged.messageIndex;
    // The index is checked against 0 to 31 before the shift, since shifting a 32-bit value further
    // is undefined. The result is cached per node, so sending need not ask the game object again.
    const bool receiver = index >= 0 && index < 32 && (kOnTransformChanged.options & kFastMessage) != 0 &&
                          (mask & (1u << index)) != 0;
    m_Hierarchy->SetChangeReceiver(m_NodeIndex, receiver);
}

Transform* Transform::GetRoot()
{
    Transform* root = this;
    while (root->m_Father != nullptr)
        root = root->m_Father;
    return root;
}

// Linear search in sibling order. The result is end() when child is absent, so callers must test
// it before dereferencing, as HandOverPlace does.
Transform::TransformComList::iterator Transform::FindChildEntry(Transform* child)
{
    for (TransformComList::iterator it = m_Children.begin(); it != m_Children.end(); ++it)
    {
        if (*it == child)
            return it;
    }
    return m_Children.end();
}

TransformRef Transform::GetTransformAccess()
{
    // The pair of block and node index goes stale as soon as the tree is rebuilt or dissolved, so
    // it must not be kept across either.
    return TransformRef{&Node(), m_NodeIndex};
}

PlimoScene* Transform::GetScene()
{
    // A listed root answers from its own field without a walk; any other transform takes the
    // root's field, which is null when that root belongs to no scene.
    if (IsInSceneRootList())
        return m_Scene;
    return GetRoot()->m_Scene;
}

uint32_t Transform::GetTransformType()
{
    return TransformHierarchy::ComputeTransformType(Node(), m_NodeIndex);
}

void Transform::BuildMissingHierarchy() const
{
    // The cast lets const getters build the block on demand: this changes where the values are
    // stored, not what they are.
    RebuildTransformHierarchy(*const_cast<Transform*>(this));
}

Transform& Transform::EnsureTransformHierarchy()
{
    if (m_Hierarchy == nullptr)
        RebuildTransformHierarchy(*this);
    return *this;
}

// Renumbers the whole tree, whichever member is passed in. Afterwards each transform in it points
// at the new block and its node index is its pre-order position.
void Transform::RebuildTransformHierarchy(Transform& transform)
{
    Transform* root = transform.GetRoot();
    // Taken before place() repoints the root. The old block must stay alive until its nodes have
    // been copied, so it is destroyed only after the walk.
    TransformHierarchy* previousRootHierarchy = root->m_Hierarchy;
    const uint32_t n = static_cast<uint32_t>(root->CountTransformsInTree());
    TransformHierarchy* h = TransformHierarchy::Create(n, root->GetMemoryLabel());
    // Nodes come with the masks they had: nothing is known complete.
    h->ForgetCompleteSelection();
    // Splits the block's list after the n nodes in use. With n = 3 the used list is 0, 1, 2, and
    // whatever followed node 2 becomes the head of the free list.
    h->freeHead = h->next[n - 1];
    h->next[n - 1] = -1;

    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    const uint32_t transformSystem = dispatch != nullptr ? dispatch->GetTransformSystemMask() : 0;

    // Pre-order numbering without recursion: deep chains must not exhaust the stack.
    struct Pending
    {
        Transform* transform;
        int32_t parentNode;
        // Index of the child to place when this entry is next on top; it lets the loop resume a
        // parent after a finished child.
        uint32_t nextChild;
        uint32_t node;
    };
    dynamic_array<Pending> stack(kMemTempAlloc);
    uint32_t position = 0;
    // Gives t the next index, fills its node from the old node or, failing that, from the
    // serialized fields, and pushes it so that its children follow.
    auto place = [&](Transform* t, int32_t parentNode)
    {
        const uint32_t p = position++;
        // The old block and index must be saved before the next lines overwrite them, because they
        // are the only way back to the old node.
        TransformHierarchy* oldHierarchy = t->m_Hierarchy;
        const uint32_t oldNode = t->m_NodeIndex;
        t->m_Hierarchy = h;
        t->m_NodeIndex = p;
        h->parentIndices[p] = parentNode;
        h->transforms[p] = t;
        h->pendingChangeFlags[p] = 0;
        if (oldHierarchy != nullptr)
        {
            h->localTRS[p] = oldHierarchy->localTRS[oldNode];
            h->transformType[p] = oldHierarchy->transformType[oldNode];
            h->SetChangeReceiver(p, oldHierarchy->IsChangeReceiver(oldNode));
            h->changedMask[p] = oldHierarchy->changedMask[oldNode];
            h->interestMask[p] = oldHierarchy->interestMask[oldNode];
            h->hierarchyChangeInterest[p] = oldHierarchy->hierarchyChangeInterest[oldNode];
            // Changes not yet collected stay visible to collection.
            h->combinedChangedMask |= h->changedMask[p];
        }
        else
        {
            h->localTRS[p].t =
                Vector4f(t->m_LocalPosition.x, t->m_LocalPosition.y, t->m_LocalPosition.z, 0.0f);
            h->localTRS[p].q = t->m_LocalRotation;
            h->localTRS[p].s = Vector4f(t->m_LocalScale.x, t->m_LocalScale.y, t->m_LocalScale.z, 0.0f);
            h->transformType[p] = TransformHierarchy::ComputeTransformTypeFromScale(t->m_LocalScale);
            h->SetChangeReceiver(p, OnTransformChangedHandled(t->GetGameObjectPtr()));
            h->changedMask[p] = transformSystem;
            h->interestMask[p] = transformSystem;
            h->hierarchyChangeInterest[p] = 0;
        }
        stack.push_back(Pending{t, parentNode, 0, p});
    };
    place(root, -1);
    while (!stack.empty())
    {
        // place() pushes onto this same stack and may move its storage, so top must not be used
        // after that call. Its arguments are read beforehand and the loop then starts afresh.
        Pending& top = stack.back();
        if (top.nextChild < top.transform->m_Children.size())
        {
            Transform* child = top.transform->m_Children[top.nextChild++];
            place(child, static_cast<int32_t>(top.node));
            continue;
        }
        // By now position is one past the last descendant, so the count includes the node itself.
        // For a root with two leaves, the leaves get 2 - 1 = 1 and 3 - 2 = 1, and the root gets 3
        // - 0 = 3.
        h->deepChildCount[top.node] = position - top.node;
        stack.pop_back();
    }

    // Pre-order numbering of a fresh block: the list is the index order.
    TransformHierarchy::Destroy(previousRootHierarchy);
    TransformChangeDispatch::QueueIfDispatching(*h);
    if (TransformHierarchyChangeDispatch* hierarchyDispatch = TransformHierarchyChangeDispatch::Get())
        hierarchyDispatch->DispatchSubtree(*h, 0, kHierarchyChangeStorageMoved);
}

// Works on the whole block, whichever member it is called on. Masks and interests are not saved,
// so a later rebuild gives these transforms fresh ones.
void Transform::DissolveTransformHierarchy()
{
    TransformHierarchy* h = m_Hierarchy;
    if (h == nullptr)
        return;
    for (int32_t n = 0; n != -1; n = h->next[n])
    {
        Transform* t = h->transforms[n];
        const TransformTRS& trs = h->localTRS[n];
        t->m_LocalPosition = trs.GetPosition();
        t->m_LocalRotation = trs.q;
        t->m_LocalScale = trs.GetScale();
        // Cleared before the block is destroyed so that none of these transforms keeps a dangling
        // pointer; a null here also makes the next rebuild read the fields.
        t->m_Hierarchy = nullptr;
    }
    TransformHierarchy::Destroy(h);
}

// Refreshes the fields of this one transform and keeps the block. Without a block the fields
// already hold the current values.
void Transform::SyncSerializedTRS()
{
    if (m_Hierarchy == nullptr)
        return;
    const TransformTRS& trs = m_Hierarchy->localTRS[m_NodeIndex];
    m_LocalPosition = trs.GetPosition();
    m_LocalRotation = trs.q;
    m_LocalScale = trs.GetScale();
}

// Change notification.

void Transform::NotifyChanged(uint32_t flags)
{
    // The block must already exist here, since the pointer is used unchecked; the setters have
    // gone through Node() before they call this.
    TransformHierarchy& h = *m_Hierarchy;
    TransformHierarchy::SendChangeMessages(h, m_NodeIndex, flags);
    // A handler may have moved this transform to other storage.
    TransformChangeDispatch::QueueIfDispatching(*m_Hierarchy);
}

void Transform::SendTransformChanged(uint32_t flags)
{
    NotifyChanged(flags);
}

void Transform::SendTransformChangedToSubtree(uint32_t sourceFlags)
{
    TransformHierarchy& h = Node();
    TransformChangeDispatch::QueueIfDispatching(h);
    // The block-wide flag spares the walk when no node has a quiet change waiting.
    if (!h.hasPendingFlags)
        return;
    // The count includes this node, and the subtree is contiguous in the next list, so following
    // next that many times visits exactly the subtree.
    const uint32_t count = h.deepChildCount[m_NodeIndex];
    int32_t n = static_cast<int32_t>(m_NodeIndex);
    uint32_t walked = 0;
    while (walked < count && n != -1)
    {
        const uint8_t pending = h.pendingChangeFlags[n];
        if (pending != 0)
        {
            // A pending node is reported together with its subtree, which the walk then jumps
            // over. Example: in a tree of 5 where node 1 is pending with size 3, after moves 1, 2,
            // 3, 4; walked goes from 1 to 4 and the walk continues at node 4.
            const uint32_t size = h.deepChildCount[n];
            int32_t after = n;
            for (uint32_t k = 0; k < size; ++k)
                after = h.next[after];
            // Only the masked bits of sourceFlags are passed on; they are combined with the change
            // flags recorded on the node.
            TransformHierarchy::SendChangeMessages(h, static_cast<uint32_t>(n),
                                                   (sourceFlags & 0x3C0u) | pending);
            walked += size;
            n = after;
        }
        else
        {
            ++walked;
            n = h.next[n];
        }
    }
}

void Transform::DispatchPendingChanges(uint32_t extraSystemBits)
{
    // The extra bits go through the same mask as sourceFlags, so bits outside it are dropped.
    SendTransformChangedToSubtree(extraSystemBits);
}

// Visits parents before children and hands the same data object to all of them, so what one
// handler writes there the next one sees. A transform without a game object is passed over, but
// its children are still reached.
void Transform::SendMessageToSubtree(const MessageDef& message, MessageData& data)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessageToComponents(message, data);
    // The size is read again on each pass because a handler may change the child list. The
    // recursion is as deep as the tree.
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->SendMessageToSubtree(message, data);
}

void Transform::SendParentChangedMessages(uint32_t flags)
{
    TransformHierarchy::SendChangeMessages(Node(), m_NodeIndex, flags);
    if ((flags & kTransformParentChanged) != 0)
    {
        // Activation is refreshed before the subtree is told, so handlers of the parent message
        // run after the new parent has taken effect on it.
        if (GameObject* gameObject = GetGameObjectPtr())
            gameObject->RefreshActivation();
        MessageData data;
        SendMessageToSubtree(kOnTransformParentChanged, data);
    }
}

// Local values.

Vector3f Transform::GetLocalPosition() const
{
    return Node().localTRS[m_NodeIndex].GetPosition();
}

Quaternionf Transform::GetLocalRotation() const
{
    return Node().localTRS[m_NodeIndex].q;
}

Vector3f Transform::GetLocalScale() const
{
    return Node().localTRS[m_NodeIndex].GetScale();
}

void Transform::SetLocalPosition(const Vector3f& position)
{
    StoreLocalPosition(position, true);
}

void Transform::SetLocalPositionWithoutNotification(const Vector3f& position)
{
    StoreLocalPosition(position, false);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    StoreLocalRotation(rotation, true);
}

void Transform::SetLocalRotationWithoutNotification(const Quaternionf& rotation)
{
    StoreLocalRotation(rotation, false);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    StoreLocalScale(scale, true);
}

void Transform::SetLocalScaleWithoutNotification(const Vector3f& scale)
{
    StoreLocalScale(scale, false);
}

void Transform::StoreLocalPosition(const Vector3f& position, bool notify)
{
    TransformHierarchy& h = Node();
    Vector4f& t = h.localTRS[m_NodeIndex].t;
    // Writing an equal value ends here, with no flags and no messages, so repeated sets cost
    // little.
    if (!Differs(t, position))
        return;
    // The fourth lane is not part of the position, so it is carried over unchanged.
    t = Vector4f(position.x, position.y, position.z, t.w);
    TransformHierarchy::FlagSubtree(h, m_NodeIndex, h.PositionSelection());
    RecordChange(h, notify, kTransformPositionChanged, kTransformPositionChanged);
}

void Transform::StoreLocalRotation(const Quaternionf& rotation, bool notify)
{
    TransformHierarchy& h = Node();
    // Normalized before the comparison, so that like is compared with like: setting (0, 0, 0, 2)
    // on an identity rotation becomes (0, 0, 0, 1) and counts as no change.
    const Quaternionf q = NormalizeSafe(rotation);
    Quaternionf& stored = h.localTRS[m_NodeIndex].q;
    if (!Differs(stored, q))
        return;
    stored = q;
    TransformHierarchy::FlagSubtree(h, m_NodeIndex, h.RotationSelection());
    RecordChange(h, notify, kTransformRotationChanged, kTransformRotationChanged);
}

void Transform::StoreLocalScale(const Vector3f& scale, bool notify)
{
    TransformHierarchy& h = Node();
    Vector4f& s = h.localTRS[m_NodeIndex].s;
    if (!Differs(s, scale))
        return;
    s = Vector4f(scale.x, scale.y, scale.z, s.w);
    // The type is derived from the scale and stored beside it, so any code that writes a node's
    // scale must recompute it too.
    h.transformType[m_NodeIndex] = TransformHierarchy::ComputeTransformTypeFromScale(scale);
    TransformHierarchy::FlagSubtree(h, m_NodeIndex, h.ScaleSelection());
    // A scale moves and turns what hangs below; the quiet setter records only the scale.
    RecordChange(h, notify, kTransformScaleChanged | kTransformRotationChanged | kTransformPositionChanged,
                 kTransformScaleChanged);
}

// A quiet change is not lost: its bits stay on the node until SendTransformChangedToSubtree
// reports them. The pending flags are stored in one byte, so only bits 0 to 7 can be kept.
void Transform::RecordChange(TransformHierarchy& h, bool notify, uint32_t notified, uint32_t pending)
{
    if (notify)
        NotifyChanged(notified);
    else
        h.MarkPending(m_NodeIndex, static_cast<uint8_t>(pending));
}

// Writes all three parts with one flagging pass and one notification, where three separate setters
// could cause three of each.
void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    TransformHierarchy& h = Node();
    TransformTRS& trs = h.localTRS[m_NodeIndex];
    const Quaternionf q = NormalizeSafe(rotation);
    // All comparisons are made before the first write, since trs refers to the live node.
    const bool positionChanged = Differs(trs.t, position);
    const bool rotationChanged = Differs(trs.q, q);
    const bool scaleChanged = Differs(trs.s, scale);
    if (!positionChanged && !rotationChanged && !scaleChanged)
        return;
    trs.t = Vector4f(position.x, position.y, position.z, trs.t.w);
    trs.q = q;
    trs.s = Vector4f(scale.x, scale.y, scale.z, trs.s.w);
    if (scaleChanged)
    {
        h.transformType[m_NodeIndex] = TransformHierarchy::ComputeTransformTypeFromScale(scale);
        TransformHierarchy::FlagSubtree(h, m_NodeIndex, h.ScaleSelection());
    }
    else
    {
        // One selection serves the whole call: scale goes before rotation, and rotation before
        // position.
        TransformHierarchy::FlagSubtree(h, m_NodeIndex,
                                        rotationChanged ? h.RotationSelection() : h.PositionSelection());
    }
    // Without a scale change, rotation and position are reported together even if only one of them
    // differs, so receivers must not take a flag as proof of a new value.
    NotifyChanged(scaleChanged
                      ? (kTransformScaleChanged | kTransformRotationChanged | kTransformPositionChanged)
                      : (kTransformRotationChanged | kTransformPositionChanged));
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees, int order)
{
    // An unknown order falls back to the default, which also keeps the index into the six sign
    // rows in range.
    if (order < 0 || order >= kRotationOrderCount)
        order = kDefaultRotationOrder;
    // Degrees to radians, halved because a quaternion holds the sine and cosine of half the angle.
    const float kHalfRadians = 0.017453292f * 0.5f;
    const float hx = degrees.x * kHalfRadians, hy = degrees.y * kHalfRadians, hz = degrees.z * kHalfRadians;
    const float sx = std::sin(hx), sy = std::sin(hy), sz = std::sin(hz);
    const float cx = std::cos(hx), cy = std::cos(hy), cz = std::cos(hz);
    const EulerSigns& signs = kEulerSigns[order];
    // The signs that vary between orders belong to products of at least two sines, so a turn about
    // one axis is the same in all six. For (0, 0, 90), sz and cz are 0.7071 and q is (0, 0,
    // 0.7071, 0.7071).
    const Quaternionf q(signs.a[0] * sx * cy * cz + signs.b[0] * cx * sy * sz,
                        signs.a[1] * sx * cy * sz + signs.b[1] * cx * sy * cz,
                        signs.a[2] * cx * cy * sz + signs.b[2] * sx * sy * cz,
                        signs.a[3] * cx * cy * cz + signs.b[3] * sx * sy * sz);
    SetLocalRotation(q);
}

// World values.

Vector3f Transform::GetPosition() const
{
    return TransformHierarchy::GetWorldPosition(Node(), m_NodeIndex);
}

Quaternionf Transform::GetRotation() const
{
    return TransformHierarchy::GetWorldRotation(Node(), m_NodeIndex);
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    TransformHierarchy::GetWorldPositionAndRotation(Node(), m_NodeIndex, position, rotation);
}

Vector3f Transform::GetWorldScaleLossy() const
{
    const TransformHierarchy& h = Node();
    // Without a parent the local scale is the world scale, so no matrix is needed.
    if (h.parentIndices[m_NodeIndex] == -1)
        return h.localTRS[m_NodeIndex].GetScale();
    const Matrix3x3f w = TransformHierarchy::GetWorldScaleMatrix(h, m_NodeIndex);
    // Only the diagonal is kept. A rotated child below a non-uniform scale also has off-diagonal
    // shear, which three numbers cannot express.
    return Vector3f(w.Get(0, 0), w.Get(1, 1), w.Get(2, 2));
}

Matrix3x3f Transform::GetWorldScaleMatrix() const
{
    return TransformHierarchy::GetWorldScaleMatrix(Node(), m_NodeIndex);
}

void Transform::GetLocalToWorldMatrix(Matrix4x4f& out) const
{
    const TransformHierarchy& h = Node();
    const TransformTRS& own = h.localTRS[m_NodeIndex];
    out.SetTRS(own.GetPosition(), own.q, own.GetScale());
    for (int32_t a = h.parentIndices[m_NodeIndex]; a != -1; a = h.parentIndices[a])
    {
        Matrix4x4f parent;
        parent.SetTRS(h.localTRS[a].GetPosition(), h.localTRS[a].q, h.localTRS[a].GetScale());
        // Each ancestor is multiplied on the left, so the node's own transform acts first and the
        // root's last. The result is written over an operand, which the function must allow.
        MultiplyAffineMatrices4x4(parent, out, out);
    }
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f m;
    GetLocalToWorldMatrix(m);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    const Matrix3x4f m = TransformHierarchy::CalculateWorldToLocalMatrix(Node(), m_NodeIndex);
    Matrix4x4f result;
    for (int c = 0; c < 4; ++c)
    {
        for (int row = 0; row < 3; ++row)
            result.Get(row, c) = m.Get(row, c);
        // The 3x4 result lacks the bottom row, so the affine row 0, 0, 0, 1 is filled in.
        result.Get(3, c) = c == 3 ? 1.0f : 0.0f;
    }
    return result;
}

// Leaves scale out of the axes but not out of the position: under an unrotated root at the origin
// with scale 2, a child at local x = 3 still gets a translation of 6.
Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Vector3f p;
    Quaternionf q;
    GetPositionAndRotation(p, q);
    Matrix4x4f m;
    m.SetTR(p, q);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Vector3f p;
    Quaternionf q;
    GetPositionAndRotation(p, q);
    Matrix4x4f m;
    // Inverts the scale-free matrix above, so the result differs from GetWorldToLocalMatrix
    // wherever a scale is not 1.
    m.SetTRInverse(p, q);
    return m;
}

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    const TransformHierarchy& h = Node();
    Vector3f v = point;
    // Each level scales, rotates, then translates, from this node up to the root. Unrotated, with
    // position x = 1 and scale 2, a point at x = 3 goes to 7; a parent at x = 10 with scale 1
    // makes it 17.
    for (int32_t a = static_cast<int32_t>(m_NodeIndex); a != -1; a = h.parentIndices[a])
        v = h.localTRS[a].GetPosition() + Rotate(h.localTRS[a].q, Scale(h.localTRS[a].s, v));
    return v;
}

Vector3f Transform::TransformVector(const Vector3f& vector) const
{
    const TransformHierarchy& h = Node();
    Vector3f v = vector;
    // The same walk without translation: a vector has no place, but its length still follows the
    // scales.
    for (int32_t a = static_cast<int32_t>(m_NodeIndex); a != -1; a = h.parentIndices[a])
        v = Rotate(h.localTRS[a].q, Scale(h.localTRS[a].s, v));
    return v;
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    const TransformHierarchy& h = Node();
    // The node's own scale is left out entirely, even its sign. From each ancestor only the signs
    // count, so a mirrored parent flips the direction without stretching it.
    Vector3f v = Rotate(h.localTRS[m_NodeIndex].q, direction);
    for (int32_t a = h.parentIndices[m_NodeIndex]; a != -1; a = h.parentIndices[a])
    {
        const Vector4f& s = h.localTRS[a].s;
        v = Rotate(h.localTRS[a].q, Vector3f(v.x * SignOf(s.x), v.y * SignOf(s.y), v.z * SignOf(s.z)));
    }
    return v;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    // The conversion works in place, so it needs a copy of the const argument.
    Vector3f p = point;
    TransformHierarchy::InverseTransformPosition(Node(), m_NodeIndex, p);
    return p;
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    return TransformHierarchy::InverseTransformDirection(Node(), m_NodeIndex, direction, false);
}

void Transform::SetPosition(const Vector3f& position)
{
    TransformHierarchy& h = Node();
    Vector3f p = position;
    const int32_t parent = h.parentIndices[m_NodeIndex];
    // The point is converted into the parent's space, not this node's own. With an unrotated
    // parent at x = 10 and scale 2, world x = 16 becomes local x = 3. Without a parent, world and
    // local are the same.
    if (m_NodeIndex != 0 && parent != -1)
        TransformHierarchy::InverseTransformPosition(h, static_cast<uint32_t>(parent), p);
    SetLocalPosition(p);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    TransformHierarchy& h = Node();
    Quaternionf q = rotation;
    const int32_t parent = h.parentIndices[m_NodeIndex];
    if (m_NodeIndex != 0 && parent != -1)
        TransformHierarchy::InverseTransformRotation(h, static_cast<uint32_t>(parent), q);
    // Normalization, the test for a change and the notification are left to the local setter.
    SetLocalRotation(q);
}

// Converts and stores both parts in one step; the result is false when the node already held these
// values and nothing was written.
bool Transform::StorePositionAndRotation(const Vector3f& position, const Quaternionf& rotation, bool notify)
{
    TransformHierarchy& h = Node();
    Vector3f p = position;
    Quaternionf q = rotation;
    const int32_t parent = h.parentIndices[m_NodeIndex];
    if (m_NodeIndex != 0 && parent != -1)
        TransformHierarchy::InverseTransformPositionAndRotation(h, static_cast<uint32_t>(parent), p, q);
    // Normalized after the conversion, so that the comparison sees exactly what would be stored.
    q = NormalizeSafe(q);
    TransformTRS& trs = h.localTRS[m_NodeIndex];
    const bool positionChanged = Differs(trs.t, p);
    const bool rotationChanged = Differs(trs.q, q);
    if (!positionChanged && !rotationChanged)
        return false;
    trs.t = Vector4f(p.x, p.y, p.z, trs.t.w);
    trs.q = q;
    TransformHierarchy::FlagSubtree(h, m_NodeIndex,
                                    rotationChanged ? h.RotationSelection() : h.PositionSelection());
    if (notify)
        NotifyChanged(kTransformPositionChanged | kTransformRotationChanged);
    return true;
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    StorePositionAndRotation(position, rotation, true);
}

void Transform::SetPositionAndRotationWithoutNotification(const Vector3f& position,
                                                          const Quaternionf& rotation)
{
    StorePositionAndRotation(position, rotation, false);
}

void Transform::MoveLocalPointTo(const Vector3f& target, const Vector3f& localPoint)
{
    // Moves the object by the gap between the target and where the point is now; rotation and
    // scale stay. With the object at 5, the point at 7 and the target at 10, the new position is
    // 10 - 7 + 5 = 8, which puts the point at 10.
    SetPosition(target - TransformPoint(localPoint) + GetPosition());
}
