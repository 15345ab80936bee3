/*
 * Checks that two-way links between object lists stay consistent while entries are added, moved
 * and removed. Each entry stores its peer and, for list-to-list links, its position in the peer's
 * list; a removal fills the gap with the last entry, so the moved entry's peer must learn the new
 * position. RemoveAt drops one side only, while Clear and destruction drop both. The last test
 * broadcasts over a list that the receiver shrinks during the walk.
 */
#include "Runtime/SceneGraph/Messages/ObjectLinkList.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Owners are only identities here; the broadcast goes through a recording sender.
Object* Owner(int id)
{
    // Gives distinct, 16-byte aligned values, such as 0x10 for id 1. They may be compared but
    // never dereferenced.
    return reinterpret_cast<Object*>(static_cast<uintptr_t>(id) * 16);
}

// Every entry's other side points back at it.
void ExpectConsistent(const ObjectLinkList& list)
{
    for (int i = 0; i < list.GetCount(); ++i)
    {
        const ObjectLinkEntry& entry = list.entries[i];
        // The sign of reverseIndex tells what the untyped peer pointer refers to: zero or more
        // means another list, negative means a single link. Casting without this test would read
        // the wrong type.
        if (entry.reverseIndex >= 0)
        {
            const ObjectLinkList& peer = *static_cast<const ObjectLinkList*>(entry.peer);
            // A failed ASSERT leaves only this helper, which is enough to avoid reading past the
            // end of the peer's entries.
            ASSERT_LT(entry.reverseIndex, peer.GetCount());
            EXPECT_EQ(peer.entries[entry.reverseIndex].peer, &list);
            EXPECT_EQ(peer.entries[entry.reverseIndex].reverseIndex, i);
        }
        else
        {
            const SingleObjectLink& link = *static_cast<const SingleObjectLink*>(entry.peer);
            EXPECT_EQ(link.list, &list);
            EXPECT_EQ(link.index, i);
        }
    }
}

TEST(ObjectLinkList, ClearingOnePeerLeavesTheOtherLinksFindable)
{
    ObjectLinkList a(Owner(1)), b(Owner(2)), c(Owner(3));
    ObjectLinkList::Link(a, b);
    ObjectLinkList::Link(a, c);
    // Here a holds b at 0 and c at 1. Clearing b moves c's entry to 0, so c's stored position must
    // change from 1 to 0.
    ObjectLinkList::Clear(b);
    ASSERT_EQ(a.GetCount(), 1);
    EXPECT_EQ(a.entries[0].peer, &c);
    EXPECT_EQ(c.entries[a.entries[0].reverseIndex].peer, &a);
    EXPECT_EQ(b.GetCount(), 0);
    // Clear gives the storage back as well, not just the entries.
    EXPECT_EQ(b.entries.capacity(), 0u);
    ExpectConsistent(a);
    ExpectConsistent(c);
}

TEST(ObjectLinkList, RemovingMovesTheLastEntryAndFixesItsPeer)
{
    ObjectLinkList hub(Owner(1)), x(Owner(2)), y(Owner(3));
    SingleObjectLink single(Owner(4));
    ObjectLinkList::Link(hub, x);
    SingleObjectLink::Attach(hub, single);
    ObjectLinkList::Link(hub, y);

    ObjectLinkList::RemoveAt(hub, 2); // the last: no fix-up
    EXPECT_EQ(hub.GetCount(), 2);
    EXPECT_EQ(y.GetCount(), 1); // the other side is the caller's to drop
    // After the one-sided removal y still names slot 2 of hub, which is gone. Emptying the entries
    // directly drops that stale side without reaching back into hub.
    y.entries.clear();

    ObjectLinkList::Link(hub, y);
    ObjectLinkList::RemoveAt(hub, 0); // the first of three: y's entry moves into place
    ASSERT_EQ(hub.GetCount(), 2);
    EXPECT_EQ(hub.entries[0].peer, &y);
    EXPECT_EQ(y.entries[0].reverseIndex, 0);
    EXPECT_EQ(single.index, 1);
    // The stale entry in x names slot 0, which now belongs to y, so it has to go before x is
    // destroyed and unlinks its entries.
    x.entries.clear();
    ExpectConsistent(hub);
    ExpectConsistent(y);

    // Before this call hub holds y at 0 and single at 1.
    ObjectLinkList::RemoveAt(hub, 0); // moves the single link
    EXPECT_EQ(single.index, 0);
    ExpectConsistent(hub);
    y.entries.clear();
}

TEST(ObjectLinkList, AttachingAnAttachedSingleLinkMovesIt)
{
    ObjectLinkList first(Owner(1)), second(Owner(2));
    SingleObjectLink link(Owner(3));
    SingleObjectLink other(Owner(4));
    SingleObjectLink::Attach(first, link);
    SingleObjectLink::Attach(first, other);
    // Attaching detaches from the first list beforehand; other then moves there from 1 to 0.
    SingleObjectLink::Attach(second, link);
    EXPECT_EQ(first.GetCount(), 1);
    EXPECT_EQ(second.GetCount(), 1);
    EXPECT_EQ(link.list, &second);
    EXPECT_EQ(link.index, 0);
    EXPECT_EQ(other.index, 0);
    ExpectConsistent(first);
    ExpectConsistent(second);

    ObjectLinkList::Clear(second);
    EXPECT_FALSE(link.IsAttached());
    EXPECT_EQ(link.index, -1);
    SingleObjectLink::Detach(other);
    EXPECT_EQ(first.GetCount(), 0);
}

TEST(ObjectLinkList, DestructionUnlinksBothSidesAndSelfLinksClearCleanly)
{
    ObjectLinkList survivor(Owner(1));
    SingleObjectLink single(Owner(2));
    {
        ObjectLinkList temporary(Owner(3));
        ObjectLinkList::Link(survivor, temporary);
        // Both ends of this link live in the same list, so clearing must cope with an array that
        // shrinks from either end of the link.
        ObjectLinkList::Link(temporary, temporary);
        SingleObjectLink::Attach(temporary, single);
        // Links refer to lists and positions, not to entry addresses, so moving the entries to
        // larger storage breaks none of them.
        ObjectLinkList::Reserve(temporary, 16);
        EXPECT_GE(temporary.entries.capacity(), 16u);
    }
    EXPECT_EQ(survivor.GetCount(), 0);
    EXPECT_FALSE(single.IsAttached());
}

struct Broadcast
{
    static inline std::vector<Object*> received;
    static inline ObjectLinkList* unlinkFrom = nullptr;
};

TEST(ObjectLinkList, BroadcastWalksBackwardsAndSurvivesRemovalsByHandlers)
{
    ObjectLinkList source(Owner(1));
    std::vector<ObjectLinkList*> users;
    for (int i = 0; i < 5; ++i)
    {
        // Allocated one by one because peers keep the address of each list, which must not move
        // when the vector grows.
        users.push_back(new ObjectLinkList(Owner(10 + i)));
        ObjectLinkList::Link(source, *users.back());
    }
    Broadcast::received.clear();
    Broadcast::unlinkFrom = &source;
    // Each receiver drops its own link and the first entry too.
    struct UnlinkingReceiver final : ObjectLinkReceiver
    {
        void Receive(Object* receiver, const MessageDef&) override
        {
            Broadcast::received.push_back(receiver);
            ObjectLinkList& list = *Broadcast::unlinkFrom;
            // Searching from the back means that an entry moved into slot i by RemoveAt has
            // already been looked at.
            for (int i = list.GetCount() - 1; i >= 0; --i)
            {
                ObjectLinkList& peer = *static_cast<ObjectLinkList*>(list.entries[i].peer);
                if (peer.owner == receiver)
                {
                    // The peer's side goes first because its position is read from the entry that
                    // the next call removes.
                    ObjectLinkList::RemoveAt(peer, list.entries[i].reverseIndex);
                    ObjectLinkList::RemoveAt(list, i);
                }
            }
            // On the first call the owners are 10 to 14: dropping 14 and then 10 leaves 13, 11,
            // 12. The list is now shorter than the walk's next position, so the sender must check
            // its bounds again.
            if (list.GetCount() > 0)
            {
                ObjectLinkList& peer = *static_cast<ObjectLinkList*>(list.entries[0].peer);
                ObjectLinkList::RemoveAt(peer, list.entries[0].reverseIndex);
                ObjectLinkList::RemoveAt(list, 0);
            }
        }
    } receiver;
    // The message is opaque to the core; the sender never looks at it here.
    alignas(16) static char storage[64];
    const MessageDef& message = *reinterpret_cast<const MessageDef*>(storage);
    ObjectLinkList::SendMessageToAll(source, message, receiver);

    // Visited from the back, never twice, never past the end.
    ASSERT_FALSE(Broadcast::received.empty());
    EXPECT_EQ(Broadcast::received[0], Owner(14));
    // Sorting a copy brings duplicates side by side. The number of receivers is not checked, as
    // links removed early are not visited.
    std::vector<Object*> sorted = Broadcast::received;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_EQ(source.GetCount(), 0);
    for (ObjectLinkList* user : users)
        delete user;
}
} // namespace
