/*
 * Moves transforms between parents and looks them up by name path, keeping two pictures of the
 * tree in step: the m_Father and m_Children links on the objects, and the node runs inside
 * TransformHierarchy blocks. SetParent drives the full sequence: check, notify, save the pose,
 * move the child entry, move the nodes, restore the pose, announce, then fix the scene's root
 * list. Object links change before node links, so the later steps take the old parent as an
 * argument instead of reading m_Father. The node code relies on a subtree being one unbroken run
 * along the next links, in the order of m_Children.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"
#include "Runtime/SceneGraph/Transform/RectTransform.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"

#include <cstring>

namespace
{
constexpr uint32_t kActivationInProgress =
    kActivatingCheck | kActivatingComponents | kDeactivatingCheck | kDeactivatingComponents;

// Null counts as not being destroyed, so a null parent, meaning the root level, passes the check.
bool IsBeingDestroyed(const Transform* t)
{
    return t != nullptr && t->GetGameObjectPtr() != nullptr && t->GetGameObjectPtr()->IsDestroying();
}

bool IsBeingActivated(const Transform* t)
{
    return t != nullptr && t->GetGameObjectPtr() != nullptr &&
           (t->GetGameObjectPtr()->GetActivationState() & kActivationInProgress) != 0;
}

// Does nothing when no dispatcher exists, so callers need not test for one.
void DispatchSubtree(TransformHierarchy& hierarchy, uint32_t node, uint32_t kind)
{
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
        dispatch->DispatchSubtree(hierarchy, node, kind);
}

void DispatchAncestors(TransformHierarchy& hierarchy, int32_t node, uint32_t kind)
{
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
        dispatch->DispatchAncestors(hierarchy, node, kind);
}

void SendToGameObject(Transform* t, const MessageDef& message)
{
    if (t != nullptr && t->GetGameObjectPtr() != nullptr)
    {
        MessageData data;
        t->GetGameObjectPtr()->SendMessageToComponents(message, data);
    }
}

// Removes the first entry equal to child, keeping the order of the others.
void EraseChildEntry(Transform::TransformComList& children, Transform* child)
{
    for (size_t i = 0; i < children.size(); ++i)
    {
        if (children[i] == child)
        {
            children.erase(children.begin() + i);
            return;
        }
    }
}

// Number of Find calls now on the stack, shared by all transforms.
int s_FindNesting = 0;

// Ties the count to scope, so each early return in Find also lowers it again.
struct FindNestingScope
{
    FindNestingScope() { ++s_FindNesting; }
    ~FindNestingScope() { --s_FindNesting; }
};
} // namespace

// A null newParent makes this transform a root. Returns false if the move is refused, and true
// without any message if the parent is already the requested one.
bool Transform::SetParent(Transform* newParent, bool worldPositionStays)
{
    Transform* oldParent = m_Father;
    if (newParent == oldParent)
        return true;
    if (!CanMoveUnder(newParent))
        return false;

    // The message goes out while the old links are still whole, so receivers see the tree as it
    // was. Storage is ensured only afterwards, for both sides, because the steps below read
    // m_Hierarchy directly.
    MessageData noData;
    SendMessageToSubtree(kOnBeforeTransformParentChanged, noData);
    EnsureTransformHierarchy();
    if (newParent != nullptr)
        newParent->EnsureTransformHierarchy();

    // World values depend on the current ancestors, so they must be read before any link changes.
    const WorldPose pose = SaveWorldPose(worldPositionStays);
    const int32_t after = MoveChildEntry(oldParent, newParent);
    const uint32_t kind = MoveNodeRun(oldParent, newParent, after);
    // Read m_Hierarchy only now: MoveNodeRun may have put the nodes into a different block and
    // destroyed the old one.
    TransformHierarchy& moved = *m_Hierarchy;
    TransformHierarchy::FlagSubtree(moved, m_NodeIndex, moved.ScaleSelection());
    if (worldPositionStays)
        RestoreWorldPose(pose);
    TransformChangeDispatch::QueueIfDispatching(moved);
    AnnounceParentChange(oldParent, newParent, kind);
    UpdateSceneRoots(oldParent, newParent);
    return true;
}

// Runs before anything is changed, so a refusal leaves the tree untouched. Only the refusal during
// activation is logged.
bool Transform::CanMoveUnder(Transform* newParent)
{
    if (IsBeingDestroyed(this) || IsBeingDestroyed(newParent))
        return false;
    if (IsBeingActivated(m_Father) || IsBeingActivated(newParent))
    {
        LogReport(kLogModeError, GetInstanceID(),
                  "Cannot change GameObject hierarchy while activating or deactivating the parent.");
        return false;
    }
    // Never under itself or its own descendants.
    for (Transform* t = newParent; t != nullptr; t = t->m_Father)
    {
        // In a chain A > B > C, moving A under C walks C, B, A and stops here; allowing it would
        // close a loop that no walk to the root could leave. A null newParent skips the loop.
        if (t == this)
            return false;
    }
    return true;
}

Transform::WorldPose Transform::SaveWorldPose(bool worldPositionStays)
{
    WorldPose pose;
    if (worldPositionStays)
    {
        GetPositionAndRotation(pose.position, pose.rotation);
        // Kept as a matrix because rotated parents with uneven scale can add shear, which three
        // scale factors can't express.
        pose.scale = GetWorldScaleMatrix();
    }
    // A rect transform also keeps its rectangle's world position and size.
    if (GetTypeRecord() == RectTransform::GetClassTypeRecord())
    {
        // The test is for the exact class, which makes the downcast valid. A non-null rect later
        // tells RestoreWorldPose that there is a rectangle to put back.
        pose.rect = static_cast<RectTransform*>(this);
        pose.rect->GetWorldPositionAndSize(pose.rectPosition, pose.rectWidth, pose.rectHeight);
    }
    return pose;
}

// Must run after the node move, when m_Hierarchy and m_NodeIndex already name the new place. The
// rectangle comes second, on top of the restored position, rotation and scale.
void Transform::RestoreWorldPose(const WorldPose& pose)
{
    TransformHierarchy::SetWorldTRSPreservingScale(*m_Hierarchy, m_NodeIndex, pose.position, pose.rotation,
                                                   pose.scale);
    if (pose.rect != nullptr)
        pose.rect->RestoreWorldPositionAndSize(pose.rectPosition, pose.rectWidth, pose.rectHeight, true);
}

// Updates the object links and returns the node after which the moved run must be linked, or -1 if
// there is no new parent.
int32_t Transform::MoveChildEntry(Transform* oldParent, Transform* newParent)
{
    // Erase before asking for the last descendant below. In P > Q > X, moving X under P must yield
    // Q; with X still listed under Q, the answer would be X itself and the run would be linked
    // after its own node.
    if (oldParent != nullptr)
        EraseChildEntry(oldParent->m_Children, this);
    int32_t after = -1;
    if (newParent != nullptr)
    {
        const bool sameHierarchy = oldParent != nullptr && oldParent->m_Hierarchy == newParent->m_Hierarchy;
        // A move within one block adds no nodes, so only a move between blocks needs a capacity
        // check.
        if (!sameHierarchy)
        {
            // deepChildCount includes the node itself. A run of 5 entering a block with 12 nodes
            // needs 17; with capacity 16 the block is replaced by one of 34, which leaves room for
            // later moves.
            const uint32_t needed =
                m_Hierarchy->deepChildCount[m_NodeIndex] + newParent->m_Hierarchy->GetNodeCount();
            if (needed > newParent->m_Hierarchy->capacity)
                newParent->GrowTransformHierarchy(needed * 2);
        }
        // Ask after the growth, which moves the nodes to another block, and before push_back,
        // which would make this transform the last descendant.
        after = newParent->GetLastDescendantIndex();
        newParent->m_Children.push_back(this);
    }
    m_Father = newParent;
    return after;
}

// Moves the run of e nodes from d to z to its new place and returns the kind of change to
// dispatch. There are four cases: same block, other block, becoming a root, and a root gaining a
// parent.
uint32_t Transform::MoveNodeRun(Transform* oldParent, Transform* newParent, int32_t after)
{
    TransformHierarchy* h = m_Hierarchy;
    const int32_t d = static_cast<int32_t>(m_NodeIndex);
    const int32_t e = static_cast<int32_t>(h->deepChildCount[d]);
    // The run includes d, so its end is e - 1 steps along next: two steps for e = 3, none for a
    // leaf, where z equals d.
    int32_t z = d;
    for (int32_t k = 1; k < e; ++k)
        z = h->next[z];
    if (oldParent != nullptr && newParent != nullptr && oldParent->m_Hierarchy == newParent->m_Hierarchy)
    {
        // Unlink without freeing: the run stays in this block.
        const int32_t before = h->previous[d];
        const int32_t following = h->next[z];
        // The moved node has a parent earlier in the same list, so before is a real node. Only
        // following can be -1, when the run ends the list.
        h->next[before] = following;
        if (following != -1)
            h->previous[following] = before;
        h->previous[d] = -1;
        h->next[z] = -1;
        // Whatever a common ancestor loses here it gets back when e is added at the new parent.
        TransformHierarchy::AddToDeepCounts(*h, static_cast<int32_t>(oldParent->m_NodeIndex), -e);
        TransformHierarchy::LinkAfter(*h, after, d, z);
        TransformHierarchy::AddToDeepCounts(*h, static_cast<int32_t>(newParent->m_NodeIndex), e);
        TransformHierarchy::UpdateBackPointers(*h, static_cast<uint32_t>(d));
        return kHierarchyChangeReparentedInPlace;
    }
    else if (oldParent != nullptr && newParent != nullptr)
    {
        TransformHierarchy* n = newParent->m_Hierarchy;
        int32_t first, last;
        TransformHierarchy::MoveSubtree(*h, static_cast<uint32_t>(d), *n, first, last, 0, false);
        const int32_t oldParentNode = static_cast<int32_t>(oldParent->m_NodeIndex);
        // The source nodes go to the free list only after MoveSubtree has read them.
        TransformHierarchy::UnlinkRunToFreeList(*h, d, z);
        TransformHierarchy::AddToDeepCounts(*h, oldParentNode, -e);
        TransformHierarchy::LinkAfter(*n, after, first, last);
        TransformHierarchy::AddToDeepCounts(*n, static_cast<int32_t>(newParent->m_NodeIndex), e);
        TransformHierarchy::UpdateBackPointers(*n, static_cast<uint32_t>(first));
        return kHierarchyChangeReparentedToOther;
    }
    else if (oldParent != nullptr)
    {
        // The new root gets a block with exactly e places, and its subtree starts there at node 0.
        // A later child from another block will therefore trigger growth.
        TransformHierarchy* n = TransformHierarchy::Create(static_cast<uint32_t>(e), GetMemoryLabel());
        TransformHierarchy::CopySubtreeToNew(*h, static_cast<uint32_t>(d), *n, 0, false);
        TransformHierarchy::UnlinkRunToFreeList(*h, d, z);
        TransformHierarchy::AddToDeepCounts(*h, static_cast<int32_t>(oldParent->m_NodeIndex), -e);
        TransformHierarchy::UpdateBackPointers(*n, 0);
        return kHierarchyChangeReparentedToOther;
    }
    else
    {
        // With no old parent this transform is a root, so its run is the whole block, starting at
        // node 0. Both parents can't be null here, since SetParent returns early when they are
        // equal.
        TransformHierarchy* n = newParent->m_Hierarchy;
        int32_t first, last;
        TransformHierarchy::MoveSubtree(*h, 0, *n, first, last, 0, false);
        TransformHierarchy::LinkAfter(*n, after, first, last);
        TransformHierarchy::AddToDeepCounts(*n, static_cast<int32_t>(newParent->m_NodeIndex), e);
        TransformHierarchy::UpdateBackPointers(*n, static_cast<uint32_t>(first));
        // The whole block goes at once, so no unlinking or count update is needed in it. The back
        // pointers must already lead to n.
        TransformHierarchy::Destroy(h);
        return kHierarchyChangeReparentedToOther;
    }
}

void Transform::AnnounceParentChange(Transform* oldParent, Transform* newParent, uint32_t kind)
{
    TransformHierarchy& moved = *m_Hierarchy;
    DispatchSubtree(moved, m_NodeIndex, kind);
    if (oldParent != nullptr)
        DispatchAncestors(*oldParent->m_Hierarchy, static_cast<int32_t>(oldParent->m_NodeIndex),
                          kHierarchyChangeChildren);
    if (newParent != nullptr)
        DispatchAncestors(*newParent->m_Hierarchy, static_cast<int32_t>(newParent->m_NodeIndex),
                          kHierarchyChangeChildren);

    // All of position, rotation and scale are reported as changed, even when the world pose was
    // kept.
    SendParentChangedMessages(kTransformParentChanged | kTransformScaleChanged | kTransformRotationChanged |
                              kTransformPositionChanged);
    SendToGameObject(oldParent, kOnTransformChildrenChanged);
    SendToGameObject(newParent, kOnTransformChildrenChanged);
}

// Keeps the rule that only transforms without a parent are in a scene's root list. A move from one
// parent to another changes nothing here.
void Transform::UpdateSceneRoots(Transform* oldParent, Transform* newParent)
{
    if (oldParent == nullptr)
    {
        SceneRootList::Remove(*this);
    }
    else if (newParent == nullptr)
    {
        // A new root stays in its old parent's scene; the active scene is only a fallback, and its
        // callback may be unset.
        PlimoScene* scene = oldParent->GetScene();
        if (scene == nullptr && GetSceneRootAccess().getActiveScene != nullptr)
            scene = GetSceneRootAccess().getActiveScene();
        AddToChosenScene(scene);
    }
}

void Transform::RemoveFromParent()
{
    // Sent while the nodes are still linked, and for roots too, which leave just below.
    if (m_Hierarchy != nullptr)
        DispatchSubtree(*m_Hierarchy, m_NodeIndex, kHierarchyChangeWillDestroy);
    Transform* parent = m_Father;
    if (parent == nullptr)
        return;
    // Shortcut for the last child: removing children from back to front then needs no search or
    // shifting.
    if (!parent->m_Children.empty() && parent->m_Children.back() == this)
        parent->m_Children.pop_back();
    else
        EraseChildEntry(parent->m_Children, this);
    if (m_Hierarchy != nullptr)
    {
        TransformHierarchy& h = *m_Hierarchy;
        // Take the count before the run goes to the free list; it is needed afterwards to correct
        // the parent's counts.
        const int32_t e = static_cast<int32_t>(h.deepChildCount[m_NodeIndex]);
        TransformHierarchy::UnlinkRunToFreeList(h, static_cast<int32_t>(m_NodeIndex),
                                                GetLastDescendantIndex());
        TransformHierarchy::AddToDeepCounts(h, static_cast<int32_t>(parent->m_NodeIndex), -e);
        DispatchAncestors(h, static_cast<int32_t>(parent->m_NodeIndex), kHierarchyChangeChildren);
    }
    SendToGameObject(parent, kOnTransformChildrenChanged);
}

// Replaces the block of the whole tree, whichever transform is asked. Block pointers and node
// indices read earlier must be fetched again. Does nothing if the capacity already matches.
void Transform::GrowTransformHierarchy(uint32_t capacity)
{
    TransformHierarchy* h = Node().capacity == capacity ? nullptr : m_Hierarchy;
    if (h == nullptr)
        return;
    Transform* root = h->transforms[0];
    TransformHierarchy* n = TransformHierarchy::Create(capacity, root->GetMemoryLabel());
    TransformHierarchy::CopySubtreeToNew(*h, 0, *n, 0, false);
    // Point the transforms at the new block before the old one is destroyed.
    TransformHierarchy::UpdateBackPointers(*n, 0);
    TransformHierarchy::Destroy(h);
    TransformChangeDispatch::QueueIfDispatching(*n);
    DispatchSubtree(*n, 0, kHierarchyChangeStorageMoved);
}

void Transform::EnsureHierarchyCapacity(uint32_t extraNodes)
{
    TransformHierarchy& h = Node();
    const uint32_t needed = extraNodes + h.GetNodeCount();
    if (h.capacity < needed)
        GrowTransformHierarchy(needed * 2);
}

// Follows the last child down to a leaf, which is the end of this subtree's run as long as
// m_Children and the node list have the same order. A leaf returns its own index.
int32_t Transform::GetLastDescendantIndex() const
{
    const Transform* t = this;
    while (!t->m_Children.empty())
        t = t->m_Children.back();
    return static_cast<int32_t>(t->m_NodeIndex);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const
{
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
    {
        if (t == &other)
            return true;
    }
    return false;
}

int Transform::GetDepth() const
{
    int depth = 0;
    for (const Transform* t = m_Father; t != nullptr; t = t->m_Father)
        ++depth;
    return depth;
}

// The count includes this transform, so a leaf gives 1.
int Transform::CountTransformsInTree() const
{
    // Iterative: deep chains must not exhaust the stack.
    int count = 0;
    dynamic_array<const Transform*> pending(kMemTempAlloc);
    pending.push_back(this);
    while (!pending.empty())
    {
        const Transform* t = pending.back();
        pending.pop_back();
        ++count;
        for (const Transform* child : t->m_Children)
            pending.push_back(child);
    }
    return count;
}

// Names run from below stop down to this transform. For Root > Arm > Hand, Hand gives "Arm/Hand"
// with stop at Root and "Root/Arm/Hand" with null. A stop that isn't an ancestor is ignored, and
// stop equal to this gives an empty path.
core::string Transform::CalculatePath(const Transform* stop) const
{
    core::string path(kMemString);
    path.reserve(512);
    if (this == stop)
        return path;
    bool stopIsAncestor = false;
    for (const Transform* t = m_Father; t != nullptr; t = t->m_Father)
    {
        if (t == stop)
        {
            stopIsAncestor = true;
            break;
        }
    }
    const Transform* end = stopIsAncestor ? stop : nullptr;
    dynamic_array<const Transform*> chain(kMemTempAlloc);
    for (const Transform* t = this; t != end; t = t->m_Father)
        chain.push_back(t);
    // The chain was gathered from this transform upwards, so it is read backwards; i is 0 for the
    // last name, which gets no slash.
    for (size_t i = chain.size(); i-- > 0;)
    {
        path.append(chain[i]->GetName());
        if (i != 0)
            path.append("/");
    }
    return path;
}

Transform* Transform::Find(const char* path, bool onlyActive)
{
    FindNestingScope scope;
    // The count includes this call, so 2000 nested calls may search and the next one gives up.
    if (s_FindNesting > 2000)
        return nullptr;
    // Also ends the recursion: for "Arm/" the child Arm is asked for an empty rest and returns
    // itself.
    if (path == nullptr || path[0] == '\0')
        return this;
    if (path[0] == '/')
        return FindTransformByPath(path);

    const char* slash = std::strchr(path, '/');
    const size_t length = slash != nullptr ? static_cast<size_t>(slash - path) : std::strlen(path);
    if (length == 2 && path[0] == '.' && path[1] == '.')
    {
        if (slash == nullptr)
            return m_Father;
        return m_Father != nullptr ? m_Father->Find(slash + 1, false) : nullptr;
    }

    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i];
        // The active test covers only the direct children, because the recursive calls pass false.
        if (onlyActive)
        {
            GameObject* gameObject = child->GetGameObjectPtr();
            if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
                continue;
        }
        const char* name = child->GetName();
        // Comparing lengths first keeps "Arm" from matching "Armor"; the path segment isn't
        // null-terminated, hence memcmp.
        if (std::strlen(name) != length || std::memcmp(name, path, length) != 0)
            continue;
        if (slash == nullptr)
            return child;
        // Siblings may share a name. If the first "Arm" has no "Hand", the loop goes on to the
        // next "Arm".
        if (Transform* found = child->Find(slash + 1, false))
            return found;
    }
    return nullptr;
}

Transform* FindTransformByPath(const char* path)
{
    if (path == nullptr)
        return nullptr;
    // A leading slash accepts only transforms without a parent; otherwise the first name may match
    // at any depth.
    bool rootsOnly = false;
    if (path[0] == '/')
    {
        rootsOnly = true;
        ++path;
    }
    if (path[0] == '\0')
        return nullptr;
    const char* slash = std::strchr(path, '/');
    const size_t length = slash != nullptr ? static_cast<size_t>(slash - path) : std::strlen(path);
    const char* rest = slash != nullptr ? slash + 1 : "";

    for (int list = 0; list < 2; ++list)
    {
        const GameObjectListNode* head = GameObject::GetActiveList(list);
        if (head == nullptr)
            continue;
        // The list is circular and head only marks its ends, so its owner is not read.
        for (const GameObjectListNode* node = head->next; node != head; node = node->next)
        {
            GameObject* gameObject = node->owner;
            const char* name = gameObject->GetName();
            if (std::strlen(name) != length || std::memcmp(name, path, length) != 0)
                continue;
            Transform* transform = gameObject->QueryComponent<Transform>();
            if (transform == nullptr || (rootsOnly && transform->GetParent() != nullptr))
                continue;
            if (Transform* found = transform->Find(rest, true))
                return found;
        }
    }
    return nullptr;
}

// Unlike SetParent(nullptr), this makes no checks, sends no component messages and doesn't
// preserve the world pose.
void Transform::DetachAsRoot()
{
    Transform* parent = m_Father;
    if (parent == nullptr)
        return;
    EraseChildEntry(parent->m_Children, this);
    m_Father = nullptr;
    if (m_Hierarchy != nullptr)
    {
        // The parent's storage goes with its tree: the subtree moves to a block of its own.
        TransformHierarchy* h = m_Hierarchy;
        const int32_t d = static_cast<int32_t>(m_NodeIndex);
        const int32_t e = static_cast<int32_t>(h->deepChildCount[d]);
        // An index into the old block, so it must be read before UpdateBackPointers gives the
        // transforms their places in n.
        const int32_t z = GetLastDescendantIndex();
        TransformHierarchy* n = TransformHierarchy::Create(static_cast<uint32_t>(e), GetMemoryLabel());
        TransformHierarchy::CopySubtreeToNew(*h, static_cast<uint32_t>(d), *n, 0, false);
        TransformHierarchy::UnlinkRunToFreeList(*h, d, z);
        TransformHierarchy::AddToDeepCounts(*h, static_cast<int32_t>(parent->m_NodeIndex), -e);
        TransformHierarchy::UpdateBackPointers(*n, 0);
        TransformChangeDispatch::QueueIfDispatching(*n);
        DispatchSubtree(*n, 0, kHierarchyChangeReparentedToOther);
        DispatchAncestors(*h, static_cast<int32_t>(parent->m_NodeIndex), kHierarchyChangeChildren);
    }
    PlimoScene* scene = parent->GetScene();
    if (scene == nullptr && GetSceneRootAccess().getActiveScene != nullptr)
        scene = GetSceneRootAccess().getActiveScene();
    AddToChosenScene(scene);
}
