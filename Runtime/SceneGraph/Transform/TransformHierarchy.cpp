/*
 * Keeps a tree of transforms in a single block and moves runs of nodes between such trees. Slots
 * are linked through next and previous into a used list in depth-first order or into the free list
 * at freeHead, so a subtree is deepChildCount consecutive links from its top node, itself
 * included. The copy routines fill slots but leave parent indices, back pointers and the
 * ancestors' counts to later calls such as UpdateBackPointers and AddToDeepCounts. Changes travel
 * two ways: FlagSubtree sets mask bits for systems that collect later, while DeliverChangeMessages
 * sends messages to receivers at once.
 */
#include "Runtime/SceneGraph/Transform/TransformHierarchy.h"

#include "Runtime/Core/Memory/CombinedAllocation.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"

#include <cmath>
#include <cstddef>

// Lays out the header and its twelve arrays as one block, then threads all slots onto the free
// list in index order. Capacity must be at least 1, because the last link is written at capacity -
// 1. Most per-node values stay uninitialised until a node is copied into the slot.
TransformHierarchy* TransformHierarchy::Create(uint32_t capacity, MemLabelIdentifier label)
{
    const size_t n = capacity;
    TransformHierarchy* h = nullptr;
    CombinedAllocation<13> layout;
    const int header = layout.Add(&h, 1, 8);
    // World values walk the parent indices and the TRS from the header: they come first, so that a
    // small tree's walk reads lines next to the header.
    layout.AddChild<int32_t>(header, offsetof(TransformHierarchy, parentIndices), n);
    layout.AddChild<TransformTRS>(header, offsetof(TransformHierarchy, localTRS), n, 16);
    layout.AddChild<Transform*>(header, offsetof(TransformHierarchy, transforms), n, 8);
    layout.AddChild<uint32_t>(header, offsetof(TransformHierarchy, deepChildCount), n);
    layout.AddChild<uint32_t>(header, offsetof(TransformHierarchy, changeReceiverBits), (n + 31) / 32);
    layout.AddChild<uint32_t>(header, offsetof(TransformHierarchy, changedMask), n);
    layout.AddChild<uint32_t>(header, offsetof(TransformHierarchy, interestMask), n);
    layout.AddChild<uint32_t>(header, offsetof(TransformHierarchy, hierarchyChangeInterest), n);
    layout.AddChild<uint32_t>(header, offsetof(TransformHierarchy, transformType), n);
    layout.AddChild<int32_t>(header, offsetof(TransformHierarchy, next), n);
    layout.AddChild<int32_t>(header, offsetof(TransformHierarchy, previous), n);
    layout.AddChild<uint8_t>(header, offsetof(TransformHierarchy, pendingChangeFlags), n);
    layout.Commit(label);

    h->capacity = capacity;
    // With capacity 4 the links run 0, 1, 2, 3 and end in -1. CopySubtreeToNew depends on this
    // index order.
    for (uint32_t i = 0; i < capacity; ++i)
    {
        h->next[i] = static_cast<int32_t>(i) + 1;
        h->previous[i] = static_cast<int32_t>(i) - 1;
    }
    h->next[capacity - 1] = -1;
    h->freeHead = 0;
    // Receiver bits are set and cleared one at a time: start from a clean word.
    for (size_t i = 0; i < (n + 31) / 32; ++i)
        h->changeReceiverBits[i] = 0;
    h->receiverCount = 0;
    h->hasPendingFlags = false;
    h->queuePosition = -1;
    h->combinedChangedMask = 0;
    h->completeSelection = 0;
    h->memoryLabel = label;
    // The masks are cached per hierarchy so that a setter can select the interested systems
    // without asking the dispatch.
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
        dispatch->CopyInterestMasks(*h);
    else
        h->positionInterest = h->rotationInterest = h->scaleInterest = 0;
    return h;
}

void TransformHierarchy::Destroy(TransformHierarchy* hierarchy)
{
    if (hierarchy == nullptr)
        return;
    // The dispatch queue holds raw pointers, so a queued hierarchy has to leave it before its
    // memory goes. The Transform objects that the nodes point to are not freed here.
    if (hierarchy->queuePosition >= 0)
    {
        if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
            dispatch->RemoveFromQueue(hierarchy);
    }
    FreeWithLabel(hierarchy, hierarchy->memoryLabel);
}

// Tests run from the most to the least special case: (-1, 1, 1) gives 6, (-1, -1, 1) gives 2
// because two mirrored axes cancel but the values differ, (2, 2, 2) gives 1 and (1, 1, 1) gives 0.
uint32_t TransformHierarchy::ComputeTransformTypeFromScale(const Vector3f& s)
{
    const float kEpsilon = 0.0001f;
    // Sign bits are compared instead of values, so -0.0 counts as negative, in line with
    // TransformMath::SignOf.
    const bool oddNegative =
        ((__builtin_signbit(s.x) != 0) ^ (__builtin_signbit(s.y) != 0) ^ (__builtin_signbit(s.z) != 0)) != 0;
    if (oddNegative)
        return kOddNegativeScaleTransform | kNonUniformScaleTransform;
    // All three pairs are tested, since two differences within the tolerance can add up to a third
    // one beyond it.
    if (std::fabs(s.x - s.y) > kEpsilon || std::fabs(s.y - s.z) > kEpsilon || std::fabs(s.z - s.x) > kEpsilon)
        return kNonUniformScaleTransform;
    if (std::fabs(s.x - 1.0f) > kEpsilon || std::fabs(s.y - 1.0f) > kEpsilon ||
        std::fabs(s.z - 1.0f) > kEpsilon)
        return kUniformScaleTransform;
    return kNoScaleTransform;
}

uint32_t TransformHierarchy::ComputeTransformType(const TransformHierarchy& hierarchy, uint32_t node)
{
    uint32_t type = hierarchy.transformType[node];
    for (int32_t a = hierarchy.parentIndices[node]; a != -1; a = hierarchy.parentIndices[a])
    {
        const uint32_t t = hierarchy.transformType[a];
        // The scale bits accumulate, but the mirror bit toggles: a mirrored node under a mirrored
        // ancestor, 6 and 6, merges to 2.
        type = ((type | t) & 3u) | ((type ^ t) & 4u);
    }
    // Uniform and non-uniform scales along the chain merge to 3; non-uniform wins, leaving 2.
    if ((type & kNonUniformScaleTransform) != 0)
        type &= ~kUniformScaleTransform;
    return type;
}

namespace
{
// Copies what both mask policies share. The parent index is left out because it names a slot of
// the source tree, and next and previous belong to the destination's own lists.
void CopyNodeValues(const TransformHierarchy& source, uint32_t i, TransformHierarchy& destination, uint32_t j)
{
    destination.localTRS[j] = source.localTRS[i];
    destination.transformType[j] = source.transformType[i];
    destination.deepChildCount[j] = source.deepChildCount[i];
    destination.transforms[j] = source.transforms[i];
    // The setter compares with the slot's old bit to keep receiverCount right, which is why Create
    // and UnlinkRunToFreeList leave unused slots with a cleared bit.
    destination.SetChangeReceiver(j, source.IsChangeReceiver(i));
    destination.pendingChangeFlags[j] = 0;
}
} // namespace

// Keeps the node's interests and its uncollected changes, and adds the bits of value that the node
// is interested in: value 0b011 with interest 0b110 adds 0b010.
void TransformHierarchy::CopyNode(const TransformHierarchy& source, uint32_t i,
                                  TransformHierarchy& destination, uint32_t j, uint32_t value)
{
    CopyNodeValues(source, i, destination, j);
    // The arriving node may lack bits that the rest of the tree holds, and FlagSubtree would
    // otherwise return early and never set them.
    destination.ForgetCompleteSelection();
    destination.changedMask[j] = source.changedMask[i] | (value & source.interestMask[i]);
    destination.interestMask[j] = source.interestMask[i];
    destination.combinedChangedMask |= destination.changedMask[j];
    destination.hierarchyChangeInterest[j] = source.hierarchyChangeInterest[i];
}

// Drops the source's interests and changes: value becomes both masks, so the systems it names are
// interested and see the node as changed. Interests in hierarchy events start empty.
void TransformHierarchy::CopyNodeResetMasks(const TransformHierarchy& source, uint32_t i,
                                            TransformHierarchy& destination, uint32_t j, uint32_t value)
{
    CopyNodeValues(source, i, destination, j);
    destination.ForgetCompleteSelection();
    destination.changedMask[j] = value;
    destination.interestMask[j] = value;
    destination.hierarchyChangeInterest[j] = 0;
}

// Fills slots 0 to e - 1 of a hierarchy straight from Create, so that list order and index order
// agree. The capacity must be at least the subtree's node count.
void TransformHierarchy::CopySubtreeToNew(const TransformHierarchy& source, uint32_t node,
                                          TransformHierarchy& fresh, uint32_t value, bool resetMasks)
{
    const uint32_t e = source.deepChildCount[node];
    // Splits the free list after the slots about to be used: with 3 nodes and capacity 8, slot 2
    // ends the used list and slot 3 becomes the free head. The head is read before the link is
    // cut.
    fresh.freeHead = fresh.next[e - 1];
    fresh.next[e - 1] = -1;
    if (fresh.freeHead != -1)
        fresh.previous[fresh.freeHead] = -1;
    int32_t n = static_cast<int32_t>(node);
    for (uint32_t j = 0; j < e; ++j, n = source.next[n])
    {
        if (resetMasks)
            CopyNodeResetMasks(source, static_cast<uint32_t>(n), fresh, j, value);
        else
            CopyNode(source, static_cast<uint32_t>(n), fresh, j, value);
    }
}

// Takes slots from the destination's free list, which must hold at least as many as the subtree
// has nodes; nothing here checks that. The new run is returned detached in first and last, ready
// for LinkAfter, and the source tree is left as it was.
void TransformHierarchy::MoveSubtree(const TransformHierarchy& source, uint32_t node,
                                     TransformHierarchy& destination, int32_t& first, int32_t& last,
                                     uint32_t value, bool resetMasks)
{
    const uint32_t e = source.deepChildCount[node];
    first = destination.freeHead;
    int32_t slot = first;
    int32_t n = static_cast<int32_t>(node);
    for (uint32_t k = 0; k < e; ++k, n = source.next[n])
    {
        if (resetMasks)
            CopyNodeResetMasks(source, static_cast<uint32_t>(n), destination, static_cast<uint32_t>(slot),
                               value);
        else
            CopyNode(source, static_cast<uint32_t>(n), destination, static_cast<uint32_t>(slot), value);
        last = slot;
        slot = destination.next[slot];
    }
    // With a free list of 5, 2, 7 and two nodes to place, first is 5, last is 2 and 7 becomes the
    // head. The run is cut off only now, because the loop followed the same links to find its
    // slots.
    destination.freeHead = slot;
    if (slot != -1)
        destination.previous[slot] = -1;
    destination.next[last] = -1;
}

// Repairs the Transform side after a move. Pre-order matters: a father inside the run gets its new
// m_NodeIndex before its children read it. For the top node, m_Father must already refer to a
// transform of this hierarchy.
void TransformHierarchy::UpdateBackPointers(TransformHierarchy& hierarchy, uint32_t node)
{
    const uint32_t count = hierarchy.deepChildCount[node];
    int32_t n = static_cast<int32_t>(node);
    for (uint32_t k = 0; k < count; ++k, n = hierarchy.next[n])
    {
        Transform* transform = hierarchy.transforms[n];
        transform->m_Hierarchy = &hierarchy;
        transform->m_NodeIndex = static_cast<uint32_t>(n);
        // A run starting at slot 0 is the whole tree, so its top gets no parent whatever m_Father
        // holds.
        if (k == 0 && n == 0)
            hierarchy.parentIndices[n] = -1;
        else
            hierarchy.parentIndices[n] =
                transform->m_Father != nullptr ? static_cast<int32_t>(transform->m_Father->m_NodeIndex) : -1;
    }
}

// Splices a detached run into the used list. To keep subtrees contiguous, after must be the node
// that the run follows in pre-order, for instance the last node of a preceding sibling's subtree.
void TransformHierarchy::LinkAfter(TransformHierarchy& hierarchy, int32_t after, int32_t first, int32_t last)
{
    const int32_t following = hierarchy.next[after];
    hierarchy.next[last] = following;
    if (following != -1)
        hierarchy.previous[following] = last;
    hierarchy.next[after] = first;
    hierarchy.previous[first] = after;
}

// Adjusts node and its ancestors after a subtree of |delta| nodes joins or leaves below node. A
// node of -1 does nothing, which covers a subtree without a parent.
void TransformHierarchy::AddToDeepCounts(TransformHierarchy& hierarchy, int32_t node, int32_t delta)
{
    for (int32_t n = node; n != -1; n = hierarchy.parentIndices[n])
        hierarchy.deepChildCount[n] =
            static_cast<uint32_t>(static_cast<int32_t>(hierarchy.deepChildCount[n]) + delta);
}

void TransformHierarchy::UnlinkRunToFreeList(TransformHierarchy& hierarchy, int32_t d, int32_t z)
{
    // Both neighbours are read before the links change. Freeing 1 to 2 from 0, 1, 2, 3 with free
    // head 5 leaves 0, 3 in use and 1, 2, 5 free; the run keeps its inner links. Ancestors' counts
    // are not touched.
    const int32_t before = hierarchy.previous[d];
    const int32_t after = hierarchy.next[z];
    if (before != -1)
        hierarchy.next[before] = after;
    if (after != -1)
        hierarchy.previous[after] = before;
    // Freed slots receive nothing, so the receiver count stays a count of live receivers.
    for (int32_t n = d;; n = hierarchy.next[n])
    {
        hierarchy.SetChangeReceiver(static_cast<uint32_t>(n), false);
        if (n == z)
            break;
    }
    hierarchy.previous[d] = -1;
    hierarchy.next[z] = hierarchy.freeHead;
    if (hierarchy.freeHead != -1)
        hierarchy.previous[hierarchy.freeHead] = z;
    hierarchy.freeHead = d;
}

// Rebuilds the pointers of cloned transforms. The clones and their parent indices must already be
// in the hierarchy; sources is indexed by new node, map by source node. The walk goes to the end
// of the list, not by count, so the clones must be its tail.
void TransformHierarchy::FixUpClonedTransforms(TransformHierarchy& hierarchy, Transform* const* sources,
                                               const int32_t* map, uint32_t firstNode)
{
    for (int32_t n = static_cast<int32_t>(firstNode); n != -1; n = hierarchy.next[n])
    {
        Transform* transform = hierarchy.transforms[n];
        transform->m_Hierarchy = &hierarchy;
        transform->m_NodeIndex = static_cast<uint32_t>(n);
        const int32_t parent = hierarchy.parentIndices[n];
        transform->m_Father = parent != -1 ? hierarchy.transforms[parent] : nullptr;
        const Transform* source = sources[n];
        const size_t childCount = source->m_Children.size();
        transform->m_Children.resize_uninitialized(childCount);
        // Each source child is translated through its old index to the clone's slot, which keeps
        // the sibling order.
        for (size_t k = 0; k < childCount; ++k)
            transform->m_Children[k] = hierarchy.transforms[map[source->m_Children[k]->m_NodeIndex]];
    }
}

// Marks changes for later collection; it does not queue the hierarchy or send messages.
void TransformHierarchy::FlagSubtree(TransformHierarchy& hierarchy, uint32_t node, uint32_t selection)
{
    // A set of a parent flags its children, whose own sets then follow: once the whole tree holds the
    // bits, the children need no visit.
    if ((selection & ~hierarchy.completeSelection) == 0)
        return;
    const uint32_t count = hierarchy.deepChildCount[node];
    uint32_t combined = 0;
    int32_t n = static_cast<int32_t>(node);
    for (uint32_t k = 0; k < count; ++k, n = hierarchy.next[n])
    {
        const uint32_t bits = selection & hierarchy.interestMask[n];
        hierarchy.changedMask[n] |= bits;
        combined |= bits;
    }
    hierarchy.combinedChangedMask |= combined;
    // The full selection is recorded, not the combined bits: a bit that no node is interested in
    // needs no further visit either, until ForgetCompleteSelection removes it.
    if (count == hierarchy.GetNodeCount())
        hierarchy.completeSelection |= selection;
}

namespace
{
// One message to send, with its flags fixed before the first handler runs.
struct ChangeMessageRecord
{
    Transform* transform;
    int flags;
};
constexpr uint32_t kStackRecordCount = 124;
} // namespace

// Works in three passes: merge pending flags down the subtree, record receivers while clearing
// those flags, then send. The local copy of hasPendingFlags is needed because the first pass may
// clear the member while the second still has to read the array.
void TransformHierarchy::DeliverChangeMessages(TransformHierarchy& hierarchy, uint32_t node, uint32_t flags)
{
    const bool pendingAnywhere = hierarchy.hasPendingFlags;
    uint8_t* pending = hierarchy.pendingChangeFlags;
    const int32_t* next = hierarchy.next;
    const uint32_t count = hierarchy.deepChildCount[node];
    const uint8_t ownFlags = static_cast<uint8_t>(flags & kTransformStoredFlagsMask);

    // Descendants take their parent's flags, plus "through an ancestor" unless they had their own.
    // With nothing pending every descendant ends up with the same value, so the pass is skipped.
    if (pendingAnywhere)
    {
        // Parents come before children in the list, so a parent's value is final when a child
        // reads it. For flags 0x02, a child with nothing pending gets 0x13, a child with 0x08 gets
        // 0x0B, and an unflagged child of that one gets 0x1B.
        pending[node] |= ownFlags;
        int32_t n = next[node];
        for (uint32_t k = 1; k < count; ++k, n = next[n])
        {
            const uint8_t own = pending[n];
            uint8_t value = static_cast<uint8_t>(own | pending[hierarchy.parentIndices[n]] |
                                                 kTransformPositionChanged | kTransformChangedThroughAncestor);
            if (own != 0)
                value &= static_cast<uint8_t>(~kTransformChangedThroughAncestor);
            pending[n] = value;
        }
        // A pass from a root leaves nothing pending in the whole tree.
        if (hierarchy.parentIndices[node] == -1)
            hierarchy.hasPendingFlags = false;
    }
    const uint8_t descendantFlags =
        static_cast<uint8_t>(ownFlags | kTransformPositionChanged | kTransformChangedThroughAncestor);

    // Receivers are recorded first: their handlers may change transforms again.
    ChangeMessageRecord stackRecords[kStackRecordCount];
    ChangeMessageRecord* records = stackRecords;
    uint32_t recordCount = 0;
    int32_t n = static_cast<int32_t>(node);
    for (uint32_t k = 0; k < count; ++k, n = next[n])
    {
        if (hierarchy.IsChangeReceiver(static_cast<uint32_t>(n)))
        {
            // The 125th receiver moves the records to the heap. The block is sized for the whole
            // subtree, so it never has to grow again.
            if (recordCount == kStackRecordCount && records == stackRecords)
            {
                records = static_cast<ChangeMessageRecord*>(AllocateWithLabel(
                    count * sizeof(ChangeMessageRecord), alignof(ChangeMessageRecord), kMemTempAlloc));
                for (uint32_t r = 0; r < recordCount; ++r)
                    records[r] = stackRecords[r];
            }
            const uint8_t value = pendingAnywhere ? pending[n] : (k == 0 ? ownFlags : descendantFlags);
            // The caller's full flags are merged back in, since bits above 0x20 were masked out of
            // the stored value.
            records[recordCount++] = ChangeMessageRecord{hierarchy.transforms[n], static_cast<int>(flags | value)};
        }
        // Cleared before any handler runs, so flags that a handler leaves pending are kept for the
        // next pass.
        if (pendingAnywhere)
            pending[n] = 0;
    }

    for (uint32_t r = 0; r < recordCount; ++r)
    {
        GameObject* gameObject = records[r].transform->GetGameObjectPtr();
        if (gameObject == nullptr)
            continue;
        MessageData data;
        data.SetInt(records[r].flags);
        gameObject->SendMessageToComponents(kOnTransformChanged, data);
    }
    if (records != stackRecords)
        FreeWithLabel(records, kMemTempAlloc);
}
