/*
 * Keeps two-way links, each stored as two halves that hold each other's index: two list entries,
 * or an entry and a SingleObjectLink. Removal moves the last entry into the gap, so the moved
 * entry's partner must learn its new index. Link and Attach add both halves, Clear and Detach undo
 * both, and SendMessageToAll reaches the owners on the far side.
 */
#include "Runtime/SceneGraph/Messages/ObjectLinkList.h"

#include "Runtime/SceneGraph/Messages/MessageData.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"

namespace
{
// Both peer kinds begin with their owner pointer.
Object* PeerOwner(const ObjectLinkEntry& entry)
{
    return *static_cast<Object* const*>(entry.peer);
}
} // namespace

void ObjectLinkList::Link(ObjectLinkList& a, ObjectLinkList& b)
{
    // Linking a list to itself would make both halves of one link the same entry pair; the indices
    // below are taken before either append so they hold for that case as well.
    const int32_t indexInA = static_cast<int32_t>(a.entries.size());
    // For a self-link on a list of 3, the halves land at 3 and 4 and name each other, hence the
    // extra 1.
    const int32_t indexInB = static_cast<int32_t>(b.entries.size()) + (&a == &b ? 1 : 0);
    a.entries.push_back({&b, indexInB});
    b.entries.push_back({&a, indexInA});
}

// Drops only this list's half; Clear and Detach see to the other. An index out of range is
// ignored.
void ObjectLinkList::RemoveAt(ObjectLinkList& list, int index)
{
    const int last = static_cast<int>(list.entries.size()) - 1;
    if (index < 0 || index > last)
        return;
    if (index != last)
    {
        // With entries 0 to 4, removing 1 puts entry 4 in slot 1 and writes 1 into its partner,
        // whose stored 4 would otherwise point past the end.
        const ObjectLinkEntry moved = list.entries[last];
        list.entries[index] = moved;
        if (moved.reverseIndex >= 0)
            static_cast<ObjectLinkList*>(moved.peer)->entries[moved.reverseIndex].reverseIndex = index;
        else
            static_cast<SingleObjectLink*>(moved.peer)->index = index;
    }
    list.entries.pop_back();
}

void ObjectLinkList::Clear(ObjectLinkList& list)
{
    // From the back: a peer's removal may move entries of this list only when both sides are this list.
    while (!list.entries.empty())
    {
        // Copied and popped before the peer is touched, because RemoveAt on the peer may rewrite
        // reverse indices in this list.
        const ObjectLinkEntry entry = list.entries.back();
        list.entries.pop_back();
        if (entry.reverseIndex >= 0)
        {
            ObjectLinkList& peer = *static_cast<ObjectLinkList*>(entry.peer);
            if (static_cast<size_t>(entry.reverseIndex) < peer.entries.size())
                RemoveAt(peer, entry.reverseIndex);
        }
        else
        {
            SingleObjectLink& link = *static_cast<SingleObjectLink*>(entry.peer);
            link.list = nullptr;
            link.index = -1;
        }
    }
    list.entries.clear_dealloc();
}

void ObjectLinkList::Reserve(ObjectLinkList& list, size_t count)
{
    list.entries.reserve(count);
}

void ObjectLinkList::SendMessageToAll(ObjectLinkList& list, const MessageDef& message)
{
    class ThroughMessageTable final : public ObjectLinkReceiver
    {
    public:
        void Receive(Object* owner, const MessageDef& sent) override
        {
            MessageData data;
            GetMessageHandler().SendMessageToObject(owner, sent, data);
        }
    };
    ThroughMessageTable table;
    SendMessageToAll(list, message, table);
}

void ObjectLinkList::SendMessageToAll(ObjectLinkList& list, const MessageDef& message,
                                      ObjectLinkReceiver& receiver)
{
    size_t count = list.entries.size();
    while (count > 0)
    {
        receiver.Receive(PeerOwner(list.entries[count - 1]), message);
        const size_t current = list.entries.size();
        // If a handler cuts 5 entries to 2 while index 4 is visited, the walk goes on at index 1.
        count = current < count - 1 ? current : count - 1;
    }
}

void SingleObjectLink::Attach(ObjectLinkList& list, SingleObjectLink& link)
{
    Detach(link);
    link.list = &list;
    link.index = static_cast<int32_t>(list.entries.size());
    list.entries.push_back({&link, -1});
}

void SingleObjectLink::Detach(SingleObjectLink& link)
{
    if (link.list == nullptr)
        return;
    ObjectLinkList::RemoveAt(*link.list, link.index);
    link.list = nullptr;
    link.index = -1;
}
