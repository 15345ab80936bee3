#pragma once

#include <cstddef>
#include <cstdint>

class Object;

// Returns 1 when the entry's cleanup may release the user data, kDelayedCallAgainNextFrame to be listed
// again as it stands (see there), anything else to keep the user data.
typedef int (*DelayedCallback)(Object* object, void* userData);
// A call that does not repeat answers this to run again, with its user data and cleanup, in the per-frame
// passes from the next frame on, due at the frame time its pass began with. The pass lists the call's own
// record again: a coroutine resuming every frame allocates nothing and searches nothing.
constexpr int kDelayedCallAgainNextFrame = 2;
typedef void (*DelayedCallCleanup)(void* userData);

struct DelayedCallEntry
{
    double dueTime;
    int32_t earliestFrame;
    float repeatRate;
    void* userData;
    DelayedCallback callback;
    DelayedCallCleanup cleanup;
    int32_t instanceID;
    uint32_t mode;
    // The pass counter when it was listed: a pass skips what was listed since it began.
    uint32_t stamp;
    bool repeating;
    // The object last found under instanceID and the map's removal count read before finding it: while
    // the count is unchanged the pass takes it instead of looking the ID up. Null when not known.
    Object* foundObject;
    uint64_t foundAtRemovals;
};

struct DelayedCallNode;

struct DelayedCallLink
{
    DelayedCallNode* next;
    DelayedCallNode* prev;
};

// One heap block per entry: the entry, then one link per level it is listed on.
struct DelayedCallNode
{
    DelayedCallEntry entry;
    uint32_t height;

    DelayedCallLink* Links() { return reinterpret_cast<DelayedCallLink*>(this + 1); }
};
static_assert(sizeof(DelayedCallNode) % alignof(DelayedCallLink) == 0, "links follow the node unpadded");

// Delayed calls in due-time order, equal due times in the order they were listed. A skip list rather
// than a balanced tree: nearly every call is due no earlier than the last one listed (a coroutine
// resuming next frame, a repeat), and it and the pass that takes calls from the front then cost a few
// pointer writes instead of a rebalancing; a call due earlier searches down the levels, logarithmic on
// average. Nodes stay where they are while listed, so a pass may hold one across callbacks.
class DelayedCallList
{
public:
    DelayedCallList();
    ~DelayedCallList();
    DelayedCallList(const DelayedCallList&) = delete;
    DelayedCallList& operator=(const DelayedCallList&) = delete;

    // The nodes stay the list's to change: a walk over a const list only reads them.
    DelayedCallNode* Begin() const { return Head()->Links()[0].next; }
    DelayedCallNode* End() const { return Head(); }
    static DelayedCallNode* Next(const DelayedCallNode* node)
    {
        return const_cast<DelayedCallNode*>(node)->Links()[0].next;
    }
    bool IsEmpty() const { return Begin() == End(); }
    size_t GetCount() const { return m_Count; }

    // An unlisted node whose entry the caller fills before listing it with Relink.
    DelayedCallNode* TakeNode()
    {
        DelayedCallNode* node = m_Spare;
        if (node == nullptr) [[unlikely]]
            return NewNode();
        m_Spare = nullptr;
        return node;
    }
    // Lists an unlisted node after every node due at or before it; true when that puts it last.
    bool Relink(DelayedCallNode* node)
    {
        DelayedCallNode* last = Head()->Links()[0].prev;
        if (last != Head() && last->entry.dueTime > node->entry.dueTime)
        {
            LinkBefore(node);
            return false;
        }
        LinkLast(node);
        return true;
    }
    // Takes the node out of the list, leaving it allocated.
    void Unlink(DelayedCallNode* node)
    {
        // Level 0 outside the loop: three nodes in four have no other.
        DelayedCallLink* links = node->Links();
        links[0].prev->Links()[0].next = links[0].next;
        links[0].next->Links()[0].prev = links[0].prev;
        for (uint32_t level = 1; level < node->height; ++level)
        {
            links[level].prev->Links()[level].next = links[level].next;
            links[level].next->Links()[level].prev = links[level].prev;
        }
        --m_Count;
    }
    // Takes the node out and frees it; a freed node is kept for the next TakeNode when none is kept yet,
    // so a call that runs and lists its next step allocates nothing.
    void Erase(DelayedCallNode* node)
    {
        Unlink(node);
        Free(node);
    }

    // Frees a node that Unlink took out (kept for the next TakeNode, as Erase does).
    void FreeUnlinked(DelayedCallNode* node) { Free(node); }

    // Takes every node out: the returned chain runs through the level-0 links up to the sentinel and stays
    // valid, untouched by later changes to the list, until FreeDetached.
    DelayedCallNode* DetachAll();
    void FreeDetached(DelayedCallNode* first);

private:
    static constexpr uint32_t kMaxHeight = 16;

    DelayedCallNode* Head() const
    {
        return reinterpret_cast<DelayedCallNode*>(const_cast<unsigned char*>(m_HeadStorage));
    }
    uint32_t NextHeight();
    DelayedCallNode* NewNode();
    void ResetHead();
    // Counts a node about to be linked. The list's height was raised to the node's when the node was
    // made, and never falls: a node taken out and listed again (a call re-listing its own record each
    // frame) finds it already high enough.
    void NoteLinked() { ++m_Count; }
    // Puts the node between two neighbours at one level.
    static void SpliceAt(DelayedCallNode* node, uint32_t level, DelayedCallNode* before,
                         DelayedCallNode* after)
    {
        DelayedCallLink& link = node->Links()[level];
        link.prev = before;
        link.next = after;
        before->Links()[level].next = node;
        after->Links()[level].prev = node;
    }
    void LinkLast(DelayedCallNode* node)
    {
        DelayedCallNode* head = Head();
        const uint32_t height = node->height;
        NoteLinked();
        // Level 0 outside the loop, as in Unlink.
        SpliceAt(node, 0, head->Links()[0].prev, head);
        for (uint32_t level = 1; level < height; ++level)
            SpliceAt(node, level, head->Links()[level].prev, head);
    }
    // Where the last node is due later than the node.
    void LinkBefore(DelayedCallNode* node);
    void Free(DelayedCallNode* node)
    {
        if (m_Spare == nullptr)
            m_Spare = node;
        else
            FreeNode(node);
    }
    static void FreeNode(DelayedCallNode* node);

    alignas(DelayedCallNode) unsigned char m_HeadStorage[sizeof(DelayedCallNode) +
                                                         kMaxHeight * sizeof(DelayedCallLink)];
    size_t m_Count;
    // At least the height of every node made so far: searches start at the highest level that may hold
    // nodes, and pass empty ones above it in one step each.
    uint32_t m_Height;
    uint32_t m_RandomState;
    DelayedCallNode* m_Spare;
};
