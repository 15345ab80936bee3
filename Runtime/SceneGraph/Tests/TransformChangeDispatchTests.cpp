/*
 * Tests how transform changes reach registered systems as bits in per-node masks, how changed
 * hierarchies wait in a queue until those bits are collected, and how change messages and
 * hierarchy events are delivered. A typical case registers systems, marks the nodes they are
 * interested in, writes to transforms and then collects. Collecting clears the system's bits, so a
 * second collection sees only later changes. The dispatcher is shared between cases, so the
 * fixture unregisters its systems after each one. The last two tests repeat collection with the
 * job system running, over many hierarchies.
 */
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/SceneGraph/Tests/TransformTestSupport.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace
{
// Names a node by its hierarchy and its index there. Being a set, it makes comparisons independent
// of delivery order.
typedef std::set<std::pair<TransformHierarchy*, uint32_t>> NodeSet;

// Systems registered for one case and unregistered after it.
class TransformChangeDispatchTest : public TransformFixture
{
protected:
    TransformChangeDispatch& dispatch = *TransformChangeDispatch::Get();
    std::vector<TransformChangeDispatch::SystemHandle> systems;

    void TearDown() override
    {
        // By reference, because unregistering writes -1 back into the handle. An entry that a test
        // has already unregistered is -1 by now, which UnregisterSystem accepts.
        for (auto& handle : systems)
            dispatch.UnregisterSystem(handle);
        TransformFixture::TearDown();
    }
    // Stores the handle even when registration fails with -1, and returns a copy. A test that
    // unregisters early must go through the entry in `systems`, or TearDown would release the same
    // bit a second time.
    TransformChangeDispatch::SystemHandle Register(uint32_t kinds)
    {
        systems.push_back(dispatch.RegisterSystem(kinds));
        return systems.back();
    }
    void Interest(Transform* t, TransformChangeDispatch::SystemHandle system)
    {
        dispatch.SetSystemInterested(*t->GetHierarchy(), t->GetNodeIndex(), system, true);
    }
    // Peeks at the pending bit without clearing it, unlike Collect. A system handle is the bit's
    // index, so handle 5 tests mask 0x20.
    static bool Changed(Transform* t, TransformChangeDispatch::SystemHandle system)
    {
        return (t->GetHierarchy()->changedMask[t->GetNodeIndex()] & (1u << system)) != 0;
    }
    // Takes the system's pending changes and leaves none behind, so tests also call it just to
    // start from a clean state. A node delivered twice fails here, since the set would otherwise
    // hide the duplicate.
    NodeSet Collect(TransformChangeDispatch::SystemHandle system)
    {
        dynamic_array<TransformRef> changed(kMemTempAlloc);
        const uint32_t count = dispatch.GetAndClearChanged(system, changed);
        EXPECT_EQ(count, changed.size());
        NodeSet nodes;
        for (const TransformRef& ref : changed)
            EXPECT_TRUE(nodes.insert({ref.hierarchy, ref.index}).second) << "delivered twice";
        return nodes;
    }
    // Each hierarchy stores its own place in the queue. Removing one from the middle must update
    // whichever hierarchy takes its slot, and a stale position shows up here.
    void ExpectQueueConsistent()
    {
        for (size_t i = 0; i < dispatch.GetQueueSize(); ++i)
            EXPECT_EQ(dispatch.GetQueuedHierarchy(i)->queuePosition, static_cast<int32_t>(i));
    }
};

TEST_F(TransformChangeDispatchTest, RegistrationTakesTheLowestFreeBitUpToThirtyTwo)
{
    LogCapture log;
    const uint32_t transformSystem = dispatch.GetTransformSystemMask();
    ASSERT_NE(transformSystem, 0u);
    int expected = 0;
    for (;;)
    {
        // Skips bits held by the transform system, which was registered before the test. If it
        // held only bit 0, the handles would run from 1 to 31 and `expected` would still end at
        // 32.
        while (expected < 32 && ((transformSystem >> expected) & 1u) != 0)
            ++expected;
        const auto handle = Register(kTransformInterestPosition);
        if (handle == -1)
            break;
        EXPECT_EQ(handle, expected);
        ++expected;
    }
    EXPECT_EQ(expected, 32);
    EXPECT_EQ(log.Count("Only up to 32 systems are supported in TransformChangeDispatch"), 1);
    // Drops the -1 that Register stored for the failed attempt.
    systems.pop_back();

    // A reference into `systems`, so the -1 lands in the entry TearDown will visit. It must not be
    // used after the next Register, whose push_back may reallocate the vector.
    auto& five = *std::find(systems.begin(), systems.end(), 5);
    dispatch.UnregisterSystem(five);
    EXPECT_EQ(five, -1);
    // With the other bits still taken, 5 is the lowest free one, and the new registration's kinds
    // replace the old ones.
    EXPECT_EQ(Register(kTransformInterestScale), 5);
    EXPECT_NE(dispatch.GetInterestedSystems(kTransformInterestScale) & (1u << 5), 0u);
    EXPECT_EQ(dispatch.GetInterestedSystems(kTransformInterestGroup), 0u);
    TransformChangeDispatch::SystemHandle none = -1;
    dispatch.UnregisterSystem(none);
    EXPECT_EQ(none, -1);
}

TEST_F(TransformChangeDispatchTest, ChangesFlagTheSystemsOfTheirKindOnTheWholeSubtree)
{
    const auto position = Register(kTransformInterestPosition);
    const auto rotation = Register(kTransformInterestRotation);
    // One handle may listen for several kinds; it then shows up in the interested mask of each.
    const auto scale = Register(kTransformInterestScale | kTransformInterestGroup);
    EXPECT_NE(dispatch.GetInterestedSystems(kTransformInterestGroup) & (1u << scale), 0u);

    Transform* root = Make("root");
    Transform* node = Make("node", root);
    Transform* child = Make("child", node);
    Transform* sibling = Make("sibling", root);
    for (Transform* t : {root, node, child, sibling})
        for (auto system : {position, rotation, scale})
            Interest(t, system);

    struct Case
    {
        const char* name;
        void (*change)(Transform*);
        bool position, rotation, scale;
    };
    // A rotation also counts as a position change, and a scale as all three, for the written node
    // as well as its child. Writing both position and rotation reports only position when the
    // rotation passed in is the current one.
    const Case cases[] = {
        {"local position", [](Transform* t) { t->SetLocalPosition(Vector3f(1, 0, 0)); }, true, false, false},
        {"world position", [](Transform* t) { t->SetPosition(Vector3f(2, 0, 0)); }, true, false, false},
        {"local rotation", [](Transform* t) { t->SetLocalRotation(Quaternionf(0, 1, 0, 1)); }, true, true,
         false},
        {"euler", [](Transform* t) { t->SetLocalEulerAngles(Vector3f(10, 0, 0), 0); }, true, true, false},
        {"local scale", [](Transform* t) { t->SetLocalScale(Vector3f(3, 3, 3)); }, true, true, true},
        {"position only of both",
         [](Transform* t) { t->SetPositionAndRotation(Vector3f(7, 0, 0), t->GetRotation()); }, true, false,
         false},
    };
    for (const Case& c : cases)
    {
        // Removes bits left by the previous case, so that the checks below see this change alone.
        for (auto system : {position, rotation, scale})
            Collect(system);
        c.change(node);
        for (Transform* t : {node, child})
        {
            EXPECT_EQ(Changed(t, position), c.position) << c.name << " " << t->GetName();
            EXPECT_EQ(Changed(t, rotation), c.rotation) << c.name << " " << t->GetName();
            EXPECT_EQ(Changed(t, scale), c.scale) << c.name << " " << t->GetName();
        }
        // A change spreads downwards only: neither the parent nor a sibling of the written node
        // may be flagged.
        for (Transform* t : {root, sibling})
            for (auto system : {position, rotation, scale})
                EXPECT_FALSE(Changed(t, system)) << c.name << " " << t->GetName();
    }

    // Clearing interest clears a pending change.
    node->SetLocalPosition(Vector3f(9, 9, 9));
    dispatch.SetSystemInterested(*node->GetHierarchy(), node->GetNodeIndex(), position, false);
    EXPECT_FALSE(Changed(node, position));
    EXPECT_FALSE(
        TransformChangeDispatch::IsSystemInterested(*node->GetHierarchy(), node->GetNodeIndex(), position));
    // Only the node whose interest was dropped loses its bit; the child was flagged by the same
    // write and keeps its own.
    EXPECT_TRUE(Changed(child, position));
}

// Once a root's change has flagged the whole tree, its nodes' own changes add nothing; whatever takes
// bits away or brings interests in makes them flag again.
TEST_F(TransformChangeDispatchTest, AWholeTreeFlaggedOnceFlagsAgainAfterWhatUndoesIt)
{
    const auto position = Register(kTransformInterestPosition);
    // Registered for the same kind but interested in no node yet, so it collects nothing until the
    // last case.
    const auto other = Register(kTransformInterestPosition);
    Transform* root = Make("root");
    Transform* node = Make("node", root);
    Transform* child = Make("child", node);
    for (Transform* t : {root, node, child})
        Interest(t, position);
    Collect(position);
    Collect(other);
    const auto at = [](Transform* t) { return std::make_pair(t->GetHierarchy(), t->GetNodeIndex()); };
    float step = 0.0f;
    // Each call writes a new x value, so every move is a real change.
    const auto move = [&step](Transform* t) { t->SetLocalPosition(Vector3f(step += 1.0f, 0, 0)); };

    move(root);
    move(node);
    move(child);
    // The root's move has flagged all three nodes, and the two later moves leave the result the
    // same.
    EXPECT_EQ(Collect(position), (NodeSet{at(root), at(node), at(child)}));

    enum Undo
    {
        kCollected,
        kInterestDroppedAndTakenAgain,
        kOtherSystemsInterestTaken,
    };
    struct Case
    {
        const char* name;
        Undo undo;
        NodeSet position, other;
    };
    // Traced for each case: collecting clears all three bits, so the node's move flags only node
    // and child. Dropping interest clears the child's bit alone, and the node's move must bring it
    // back beside the other two. Taking the other system's interest leaves the first system's
    // three bits pending, while the node's move flags the child for the other system. That case
    // must stay last, because the interest it adds is not removed and would put the child into
    // `other` for any case after it.
    const Case cases[] = {
        {"collected", kCollected, {at(node), at(child)}, {}},
        {"interest dropped and taken again", kInterestDroppedAndTakenAgain, {at(root), at(node), at(child)}, {}},
        {"another system's interest taken", kOtherSystemsInterestTaken, {at(root), at(node), at(child)},
         {at(child)}},
    };
    for (const Case& c : cases)
    {
        move(root);
        switch (c.undo)
        {
        case kCollected:
            Collect(position);
            break;
        case kInterestDroppedAndTakenAgain:
            dispatch.SetSystemInterested(*child->GetHierarchy(), child->GetNodeIndex(), position, false);
            Interest(child, position);
            break;
        case kOtherSystemsInterestTaken:
            Interest(child, other);
            break;
        }
        move(node);
        EXPECT_EQ(Collect(position), c.position) << c.name;
        EXPECT_EQ(Collect(other), c.other) << c.name;
    }
}

TEST_F(TransformChangeDispatchTest, OnlyOtherSystemsQueueAndCollectionKeepsWhatOthersStillNeed)
{
    Transform* lonely = Make("lonely");
    lonely->SetLocalPosition(Vector3f(1, 0, 0));
    // The transform system alone never queues.
    EXPECT_EQ(lonely->GetHierarchy()->queuePosition, -1);
    // The change is recorded in the hierarchy's combined mask even though the hierarchy is not
    // queued.
    EXPECT_NE(lonely->GetHierarchy()->combinedChangedMask & dispatch.GetTransformSystemMask(), 0u);

    const auto first = Register(kTransformInterestPosition);
    const auto second = Register(kTransformInterestPosition);
    Transform* root = Make("root");
    Transform* child = Make("child", root);
    Interest(root, first);
    Interest(child, first);
    // The second system watches the child only, so one write to the root leaves two bits for the
    // first system and one for the second.
    Interest(child, second);
    root->SetLocalPosition(Vector3f(0, 1, 0));
    TransformHierarchy* h = root->GetHierarchy();
    ASSERT_GE(h->queuePosition, 0);

    const NodeSet expected = {{h, root->GetNodeIndex()}, {h, child->GetNodeIndex()}};
    EXPECT_EQ(Collect(first), expected);
    EXPECT_TRUE(Collect(first).empty());
    // The second system still has the child: the hierarchy stays queued at a valid position.
    EXPECT_GE(h->queuePosition, 0);
    ExpectQueueConsistent();
    EXPECT_EQ(Collect(second), NodeSet({{h, child->GetNodeIndex()}}));
    // With the last queued system served, the hierarchy leaves the queue and its combined mask is
    // expected to be wholly zero, the transform system's bit included.
    EXPECT_EQ(h->queuePosition, -1);
    EXPECT_EQ(h->combinedChangedMask, 0u);
    EXPECT_FALSE(dispatch.GetAndClearAnyChanged(second));

    child->SetLocalPosition(Vector3f(0, 0, 1));
    // Answers yes or no without listing nodes, but consumes the change all the same, as the next
    // check shows.
    EXPECT_TRUE(dispatch.GetAndClearAnyChanged(second));
    EXPECT_FALSE(Changed(child, second));
}

TEST_F(TransformChangeDispatchTest, FortyChangedNodesArriveAsBatchesOfThirtyTwoAndEight)
{
    const auto system = Register(kTransformInterestPosition);
    Transform* root = Make("root");
    Interest(root, system);
    // With the root, 39 leaves make 40 nodes, split as 32 + 8.
    for (int i = 0; i < 39; ++i)
        Interest(Make("leaf", root), system);
    root->SetLocalPosition(Vector3f(1, 1, 1));

    struct Batches
    {
        std::vector<uint32_t> sizes;
        std::vector<uint32_t> nodes;
    } batches;
    // The callback captures nothing and gets its state through the user pointer. The results are
    // read right after the call, so the test relies on the jobs having finished by then. No lock
    // is needed here, as a single job fills the vectors.
    dispatch.GetAndClearChangedAsBatchedJobs(
        system,
        [](void* user, int32_t, const TransformRef* batch, uint32_t count)
        {
            Batches& b = *static_cast<Batches*>(user);
            b.sizes.push_back(count);
            for (uint32_t i = 0; i < count; ++i)
                b.nodes.push_back(batch[i].index);
        },
        &batches);
    EXPECT_EQ(batches.sizes, std::vector<uint32_t>({32, 8}));
    // One hierarchy, one job: list order.
    for (uint32_t i = 0; i < batches.nodes.size(); ++i)
        EXPECT_EQ(batches.nodes[i], i);
}

TEST_F(TransformChangeDispatchTest, ChangeMessagesCarryOwnAndInheritedFlags)
{
    Transform* parent = Make("parent");
    Transform* child = Make("child", parent);
    Transform* grandchild = Make("grandchild", child);
    AddRecorder(parent);
    AddRecorder(child);
    AddRecorder(grandchild);
    TransformMessageLog().clear();

    parent->SetLocalPosition(Vector3f(1, 0, 0));
    // Flags are logged in hexadecimal. The parent's own move is 1; below it, 11 is that same 1
    // with 10 added for a change that came through an ancestor.
    EXPECT_EQ(TransformMessageLog(),
              std::vector<std::string>({"parent:Changed:1", "child:Changed:11", "grandchild:Changed:11"}));

    // Written first without notification: the child's own flag wins over "through an ancestor".
    TransformMessageLog().clear();
    child->SetLocalPositionWithoutNotification(Vector3f(0, 1, 0));
    EXPECT_TRUE(TransformMessageLog().empty());
    parent->SetLocalRotation(Quaternionf(0, 0, 1, 1));
    // The child's 3 is its pending position 1 plus the rotation 2, without the 10. The grandchild
    // wrote nothing itself, so it gets 1, 2 and 10, which make 13.
    EXPECT_EQ(TransformMessageLog(),
              std::vector<std::string>({"parent:Changed:2", "child:Changed:3", "grandchild:Changed:13"}));

    // Pending flags delivered later, per written subtree.
    TransformMessageLog().clear();
    grandchild->SetLocalScaleWithoutNotification(Vector3f(2, 2, 2));
    child->SetLocalRotationWithoutNotification(Quaternionf(1, 0, 0, 1));
    parent->SendTransformChangedToSubtree(kTransformChangedByAnimation);
    // The parent has nothing pending and gets no message. The child's 42 is its rotation 2 plus 40
    // for animation. The grandchild's 4B is 40, its own scale 8, and the 2 and 1 caused by the
    // child's rotation; its own write again keeps out the 10.
    EXPECT_EQ(TransformMessageLog(), std::vector<std::string>({"child:Changed:42", "grandchild:Changed:4B"}));

    TransformMessageLog().clear();
    // The earlier send consumed the pending flags, so a further one has nothing to deliver.
    parent->SendTransformChangedToSubtree(0);
    EXPECT_TRUE(TransformMessageLog().empty());
    child->SendTransformChanged(kTransformParentChanged);
    // The sender gets just the flag passed in. The grandchild's 91 is that 80 plus a position
    // change 1 through an ancestor 10.
    EXPECT_EQ(TransformMessageLog(), std::vector<std::string>({"child:Changed:80", "grandchild:Changed:91"}));
}

TEST_F(TransformChangeDispatchTest, LargeSubtreesRecordReceiversBeyondTheStackBuffer)
{
    Transform* root = Make("root");
    for (int i = 0; i < 130; ++i)
        AddRecorder(Make("leaf", root));
    TransformMessageLog().clear();
    root->SetLocalPosition(Vector3f(1, 0, 0));
    // The root has no recorder, so the count is the 130 leaves alone.
    ASSERT_EQ(TransformMessageLog().size(), 130u);
    EXPECT_EQ(TransformMessageLog().back(), "leaf:Changed:11");
}

struct HierarchyEvent
{
    // The number fixed in the callback's template argument, not the handle the dispatcher gave
    // out.
    int system;
    std::vector<std::string> names;
};
// The callbacks are plain functions with no user pointer, so they share this list. It outlives a
// test and must be cleared before events are counted.
std::vector<HierarchyEvent>& HierarchyEvents()
{
    static std::vector<HierarchyEvent> events;
    return events;
}
// The callback is not told which system it runs for, so each registration uses its own
// instantiation to tell the events apart. One call makes one event, however many nodes it carries.
template <int kSystem>
void RecordHierarchyEvent(const TransformRef* nodes, int32_t count)
{
    HierarchyEvent event{kSystem, {}};
    for (int32_t i = 0; i < count; ++i)
        event.names.push_back(nodes[i].hierarchy->transforms[nodes[i].index]->GetName());
    HierarchyEvents().push_back(event);
}

TEST_F(TransformChangeDispatchTest, HierarchyChangeSystemsHearTheirKindsForTheirNodes)
{
    LogCapture log;
    TransformHierarchyChangeDispatch& hierarchyDispatch = *TransformHierarchyChangeDispatch::Get();
    std::vector<TransformHierarchyChangeDispatch::SystemHandle> handles;
    for (;;)
    {
        const auto handle =
            hierarchyDispatch.RegisterSystem(kHierarchyChangeChildren, &RecordHierarchyEvent<0>);
        if (handle == -1)
            break;
        handles.push_back(handle);
    }
    EXPECT_EQ(log.Count("TransformHierarchyChangeDispatch only supports up to 31 systems"), 1);
    // An upper bound rather than an exact count, as systems registered elsewhere may hold slots
    // already.
    EXPECT_LE(handles.size(), 31u);
    // These handles are not in `systems`, so TearDown does not release them. The slots must also
    // be free again for the two registrations below.
    for (auto& handle : handles)
        hierarchyDispatch.UnregisterSystem(handle);

    auto children = hierarchyDispatch.RegisterSystem(kHierarchyChangeChildren, &RecordHierarchyEvent<1>);
    auto destroy = hierarchyDispatch.RegisterSystem(kHierarchyChangeWillDestroy, &RecordHierarchyEvent<2>);
    Transform* root = Make("root");
    Transform* a = Make("a", root);
    Transform* b = Make("b", a);
    for (Transform* t : {root, a, b})
        for (auto handle : {children, destroy})
            TransformHierarchyChangeDispatch::SetSystemInterested(*t->GetHierarchy(), t->GetNodeIndex(),
                                                                  handle, true);
    // Leaves a gap in the middle of the chain: `a` still listens for destruction but no longer for
    // child changes.
    TransformHierarchyChangeDispatch::SetSystemInterested(*a->GetHierarchy(), a->GetNodeIndex(), children,
                                                          false);
    HierarchyEvents().clear();

    // The four calls give three events. From the root there is only the root; from `b` the walk
    // goes up, skips `a` and ends at the root; index -1 names no node and sends nothing; the
    // subtree of `a` reaches only the destroy system, parent before child.
    hierarchyDispatch.DispatchAncestors(*root->GetHierarchy(), 0, kHierarchyChangeChildren);
    hierarchyDispatch.DispatchAncestors(*b->GetHierarchy(), static_cast<int32_t>(b->GetNodeIndex()),
                                        kHierarchyChangeChildren);
    hierarchyDispatch.DispatchAncestors(*b->GetHierarchy(), -1, kHierarchyChangeChildren);
    hierarchyDispatch.DispatchSubtree(*root->GetHierarchy(), a->GetNodeIndex(), kHierarchyChangeWillDestroy);
    ASSERT_EQ(HierarchyEvents().size(), 3u);
    EXPECT_EQ(HierarchyEvents()[0].names, std::vector<std::string>({"root"}));
    EXPECT_EQ(HierarchyEvents()[1].names, std::vector<std::string>({"b", "root"}));
    EXPECT_EQ(HierarchyEvents()[2].system, 2);
    EXPECT_EQ(HierarchyEvents()[2].names, std::vector<std::string>({"a", "b"}));
    hierarchyDispatch.UnregisterSystem(children);
    hierarchyDispatch.UnregisterSystem(destroy);
    EXPECT_EQ(children, -1);
}

// Collection on the job workers: many hierarchies, two systems with different interests.
class TransformChangeCollectionJobs : public TransformChangeDispatchTest
{
protected:
    // One job queue serves the whole suite, so it exists before the first test's fixture and
    // outlives the last one.
    static void SetUpTestSuite() { CreateJobSystemQueue(); }
    static void TearDownTestSuite() { DestroyJobSystemQueue(); }
};

TEST_F(TransformChangeCollectionJobs, EverySystemGetsAllAndOnlyItsChangedNodes)
{
    const auto all = Register(kTransformInterestPosition);
    const auto some = Register(kTransformInterestRotation);
    const auto idle = Register(kTransformInterestScale);
    std::vector<Transform*> transforms;
    for (int tree = 0; tree < 120; ++tree)
    {
        Transform* root = Make("root");
        transforms.push_back(root);
        // Trees get 0 to 6 children, and every fifth one 40 more leaves, which takes it past 32
        // nodes.
        for (int i = 0; i < tree % 7; ++i)
            transforms.push_back(Make("child", root));
        if (tree % 5 == 0)
            for (int i = 0; i < 40; ++i)
                transforms.push_back(Make("leaf", root));
    }
    for (size_t i = 0; i < transforms.size(); ++i)
    {
        Interest(transforms[i], all);
        // The interests overlap unevenly: a node may be watched by one, two or three systems, so
        // bits of different systems must not be mixed up.
        if (i % 3 == 0)
            Interest(transforms[i], some);
        if (i % 11 == 0)
            Interest(transforms[i], idle);
    }

    for (int frame = 0; frame < 3; ++frame)
    {
        NodeSet expectedAll, expectedSome;
        for (size_t i = 0; i < transforms.size(); ++i)
        {
            // Picks a different quarter of the transforms each frame: 0, 4, 8 in frame 0, then 3,
            // 7, 11 in frame 1.
            if ((i + frame) % 4 != 0)
                continue;
            Transform* t = transforms[i];
            t->SetLocalRotation(Quaternionf(0, 0, 0.1f * static_cast<float>(frame + 1), 1));
            TransformHierarchy* h = t->GetHierarchy();
            int32_t n = static_cast<int32_t>(t->GetNodeIndex());
            // Walks the written node's subtree along the `next` links. The count includes the node
            // itself, so a leaf gives one step. A child under a rotated root may be added twice,
            // which the set absorbs.
            for (uint32_t k = 0; k < h->deepChildCount[t->GetNodeIndex()]; ++k, n = h->next[n])
            {
                expectedAll.insert({h, static_cast<uint32_t>(n)});
                if ((h->interestMask[n] & (1u << some)) != 0)
                    expectedSome.insert({h, static_cast<uint32_t>(n)});
            }
        }
        // Rotation counts as a position change too, so this system expects every visited node.
        // Collecting it first leaves hierarchies queued where `some` still has bits, and the
        // second collection must then empty the queue.
        EXPECT_EQ(Collect(all), expectedAll) << "frame " << frame;
        ExpectQueueConsistent();
        EXPECT_EQ(Collect(some), expectedSome) << "frame " << frame;
        ExpectQueueConsistent();
        // This system listens for scale only, which a rotation does not flag.
        EXPECT_TRUE(Collect(idle).empty());
        EXPECT_EQ(dispatch.GetQueueSize(), 0u);
        for (Transform* t : transforms)
            EXPECT_EQ(t->GetHierarchy()->queuePosition, -1);
    }
}

TEST_F(TransformChangeCollectionJobs, BatchesFromSeveralWorkersAreCompleteAndBounded)
{
    const auto system = Register(kTransformInterestPosition);
    const auto keeper = Register(kTransformInterestPosition);
    std::vector<Transform*> roots;
    for (int tree = 0; tree < 64; ++tree)
    {
        Transform* root = Make("root");
        roots.push_back(root);
        Interest(root, system);
        // The keeper watches the roots alone and is not collected until the end, so its bits stay
        // pending through the batched jobs.
        Interest(root, keeper);
        for (int i = 0; i < 20; ++i)
            Interest(Make("leaf", root), system);
        root->SetLocalPosition(Vector3f(1, 0, 0));
    }

    struct Seen
    {
        // Callbacks may run on several workers at once, so the lock covers both the map and the
        // flag.
        Mutex mutex;
        std::map<TransformHierarchy*, std::vector<uint32_t>> nodes;
        bool bounded = true;
    } seen;
    dispatch.GetAndClearChangedAsBatchedJobs(
        system,
        [](void* user, int32_t, const TransformRef* batch, uint32_t count)
        {
            Seen& s = *static_cast<Seen*>(user);
            Mutex::AutoLock lock(s.mutex);
            // Batch sizes are folded into one flag, which the test checks after the call.
            s.bounded = s.bounded && count >= 1 && count <= 32;
            for (uint32_t i = 0; i < count; ++i)
                s.nodes[batch[i].hierarchy].push_back(batch[i].index);
        },
        &seen);
    EXPECT_TRUE(seen.bounded);
    // Must come before the lookups below, because operator[] would add an empty entry for a
    // missing hierarchy.
    ASSERT_EQ(seen.nodes.size(), roots.size());
    for (Transform* root : roots)
    {
        // One job walks a hierarchy, so its nodes arrive in list order.
        std::vector<uint32_t> expected(21);
        for (uint32_t i = 0; i < 21; ++i)
            expected[i] = i;
        EXPECT_EQ(seen.nodes[root->GetHierarchy()], expected);
        // The keeper's bit keeps every hierarchy queued.
        EXPECT_GE(root->GetHierarchy()->queuePosition, 0);
    }
    EXPECT_EQ(dispatch.GetQueueSize(), roots.size());
    ExpectQueueConsistent();
    // One root per tree gives 64 nodes, and taking those last bits empties the queue.
    EXPECT_EQ(Collect(keeper).size(), roots.size());
    EXPECT_EQ(dispatch.GetQueueSize(), 0u);
}
} // namespace
