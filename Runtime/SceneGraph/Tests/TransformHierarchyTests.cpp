/*
 * Pins how a tree of transforms is laid out in the arrays of a TransformHierarchy and how that
 * storage follows loading, destruction and replacement. Tests build small trees through the
 * fixture, act on the Transform objects, then read the arrays directly by node index. The scale
 * tests fix the type bits for one node and for a node merged with its ancestors. The message tests
 * use recorder components and a shared log, which is cleared between preparation and the step
 * being checked.
 */
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Tests/TransformTestSupport.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace
{
using TransformHierarchyStorage = TransformFixture;

TEST_F(TransformHierarchyStorage, SingleTransformGetsItsOwnHierarchyOfOne)
{
    Transform* t = Make("single");
    TransformHierarchy* h = t->GetHierarchy();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->capacity, 1u);
    EXPECT_EQ(t->GetNodeIndex(), 0u);
    EXPECT_EQ(h->parentIndices[0], -1);
    // The count includes the node itself, so a lone node has 1 and not 0. In the index arrays -1
    // stands for none: no parent above, no free slot below.
    EXPECT_EQ(h->deepChildCount[0], 1u);
    EXPECT_EQ(h->freeHead, -1);
    EXPECT_EQ(h->transforms[0], t);
    EXPECT_EQ(h->memoryLabel, t->GetMemoryLabel());
    const TransformRef ref = t->GetTransformAccess();
    EXPECT_EQ(ref.hierarchy, h);
    EXPECT_EQ(ref.index, 0u);
    // Array alignment the getters rely on.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(h->localTRS) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(h->transforms) % 8, 0u);
}

TEST_F(TransformHierarchyStorage, RebuildNumbersTheTreeInPreOrderAndKeepsLiveValues)
{
    // Build A -> (B -> (C), D) on plain components, then let one rebuild number it.
    Transform* a = Make("A");
    Transform* b = Make("B", a);
    Transform* c = Make("C", b);
    Transform* d = Make("D", a);
    b->SetLocalPosition(Vector3f(1, 2, 3));
    c->SetLocalScale(Vector3f(2, 2, 2));

    // Called on C, a node deep in the tree, yet the whole tree is renumbered with A at index 0.
    // The hierarchy pointer is fetched after this call, so the checks read the storage the rebuild
    // left in place.
    Transform::RebuildTransformHierarchy(*c);
    TransformHierarchy* h = a->GetHierarchy();
    EXPECT_EQ(h->capacity, 4u);
    EXPECT_EQ(a->GetNodeIndex(), 0u);
    EXPECT_EQ(b->GetNodeIndex(), 1u);
    EXPECT_EQ(c->GetNodeIndex(), 2u);
    EXPECT_EQ(d->GetNodeIndex(), 3u);
    // Pre-order puts each subtree in one run: A covers 4 nodes, B covers 2 (itself and C), C and D
    // cover 1. D comes right after C, but its parent index is 0.
    const uint32_t expectedCounts[] = {4, 2, 1, 1};
    const int32_t expectedParents[] = {-1, 0, 1, 0};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(h->deepChildCount[i], expectedCounts[i]) << i;
        EXPECT_EQ(h->parentIndices[i], expectedParents[i]) << i;
        EXPECT_EQ(h->next[i], i == 3 ? -1 : i + 1);
    }
    // Values came from the old nodes, not from the untouched serialized copies.
    EXPECT_EQ(b->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(b->GetSerializedLocalPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(h->transformType[2], static_cast<uint32_t>(kUniformScaleTransform));
    ExpectHierarchyInvariants(a);
}

TEST(TransformType, ClassifiesTheNodeScale)
{
    struct Case
    {
        Vector3f scale;
        uint32_t type;
    };
    // Type 0 is unit scale, 1 uniform, 2 non-uniform, and 4 is added when an odd number of axes is
    // negative. (-1, -1, 1) has two negative axes and gives 2, while (-2, -2, -2) has three and
    // gives 2 + 4 = 6 although its axes are equal. Small deviations are tolerated: 1.00005 still
    // counts as 1. The sign of a negative zero counts, so (-0, 1, 1) gives 6 while (0, 0, 0) is
    // uniform.
    const Case cases[] = {
        {{1, 1, 1}, 0},
        {{2, 2, 2}, 1},
        {{1, 2, 1}, 2},
        {{-1, 1, 1}, 6},
        {{-1, -1, 1}, 2},
        {{-2, -2, -2}, 6},
        {{0, 0, 0}, 1},
        {{1.00005f, 1, 1}, 0},
        {{2, 2, 2.0001f}, 1},
        {{-0.0f, 1, 1}, 6},
        {{-0.0f, -0.0f, -0.0f}, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransformHierarchy::ComputeTransformTypeFromScale(c.scale), c.type)
            << c.scale.x << " " << c.scale.y << " " << c.scale.z;
}

// GetTransformType merges a node's own type with those of its ancestors, so a change at the root
// shows in the leaf without touching it. The mirror bit toggles per mirrored level: leaf alone
// gives 6, leaf and root together give 2, and the root by itself still gives 6.
TEST_F(TransformHierarchyStorage, CombinedTransformTypeMergesAncestors)
{
    Transform* root = Make("root");
    Transform* middle = Make("middle", root);
    Transform* leaf = Make("leaf", middle);
    EXPECT_EQ(leaf->GetTransformType(), 0u);
    root->SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_EQ(leaf->GetTransformType(), 1u);
    middle->SetLocalScale(Vector3f(1, 3, 1));
    // Non-uniform wins over uniform.
    EXPECT_EQ(leaf->GetTransformType(), 2u);
    leaf->SetLocalScale(Vector3f(-1, 1, 1));
    EXPECT_EQ(leaf->GetTransformType(), 6u);
    // Two odd-negative levels cancel their mirror bit.
    root->SetLocalScale(Vector3f(1, 1, -1));
    EXPECT_EQ(leaf->GetTransformType(), 2u);
    EXPECT_EQ(root->GetTransformType(), 6u);
}

TEST_F(TransformHierarchyStorage, PostLoadModeZeroLoadsSerializedValuesOtherModesOnlyBuild)
{
    Transform* root = Make("root");
    Transform* child = Make("child", root);
    AddRecorder(child);
    TransformMessageLog().clear();

    // Writes the serialized copy and leaves the live value alone. The activation mode below must
    // not pick it up, while the default mode must.
    root->SetSerializedTRS(Vector3f(5, 0, 0), Quaternionf::Identity(), Vector3f(1, 1, 1));
    root->PostLoad(kPostLoadOnActivation);
    EXPECT_EQ(root->GetLocalPosition(), Vector3f(0, 0, 0));
    EXPECT_TRUE(TransformMessageLog().empty());

    // The child's message 11B contains 10, the flag a descendant gets for an ancestor's change,
    // and B as for a scale change. The remaining 100 does not occur with the plain setters tested
    // here.
    root->PostLoad(kPostLoadDefault);
    EXPECT_EQ(root->GetLocalPosition(), Vector3f(5, 0, 0));
    EXPECT_EQ(child->GetPosition(), Vector3f(5, 0, 0));
    // The child hears of its parent's load through its ancestor.
    EXPECT_EQ(TransformMessageLog(), std::vector<std::string>({"child:Changed:11B"}));

    // ResetDefaults touches only the serialized copies.
    root->ResetDefaults();
    EXPECT_EQ(root->GetLocalPosition(), Vector3f(5, 0, 0));
    EXPECT_EQ(root->GetSerializedLocalPosition(), Vector3f(0, 0, 0));
    root->SyncSerializedTRS();
    EXPECT_EQ(root->GetSerializedLocalPosition(), Vector3f(5, 0, 0));
}

TEST_F(TransformHierarchyStorage, RootsJoinTheLoadingSceneElseTheActiveOneUnlessPersistent)
{
    Transform* active = Make("active");
    EXPECT_TRUE(active->IsInSceneRootList());
    EXPECT_EQ(active->GetScene(), m_ActiveScene.AsScene());

    // This scene lives on the stack, so the root listed in it is destroyed and m_LoadingScene is
    // reset before the test goes on.
    FakeScene loading;
    m_LoadingScene = &loading;
    Transform* loaded = Make("loaded");
    EXPECT_EQ(loaded->GetScene(), loading.AsScene());
    EXPECT_EQ(loading.roots.Front(), loaded);
    Transform* child = Make("child", loaded);
    EXPECT_FALSE(child->IsInSceneRootList());
    EXPECT_EQ(child->GetScene(), loading.AsScene());
    DestroyTree(loaded);
    EXPECT_TRUE(loading.roots.IsEmpty());
    m_LoadingScene = nullptr;

    GameObject* gameObject = MakeGameObject("persistent");
    Transform* persistent = gameObject->QueryComponent<Transform>();
    m_Roots.push_back(persistent);
    // Taken off the list first, so that the later check shows PostLoad did not add the persistent
    // root again.
    SceneRootList::Remove(*persistent);
    persistent->SetIsPersistent(true);
    persistent->PostLoad(kPostLoadDefault);
    EXPECT_FALSE(persistent->IsInSceneRootList());
    EXPECT_EQ(persistent->GetScene(), nullptr);
    persistent->SetIsPersistent(false);
}

TEST_F(TransformHierarchyStorage, DestroyingTheRootFreesAQueuedHierarchyOnlyOnce)
{
    TransformChangeDispatch& dispatch = *TransformChangeDispatch::Get();
    TransformChangeDispatch::SystemHandle system = dispatch.RegisterSystem(kTransformInterestPosition);
    Transform* root = Make("root");
    Transform* child = Make("child", root);
    // Interest in position has to be set before the move below, since that move is what puts the
    // hierarchy in the queue and gives it a queuePosition of 0 or more.
    dispatch.SetSystemInterested(*root->GetHierarchy(), root->GetNodeIndex(), system, true);
    root->SetLocalPosition(Vector3f(1, 0, 0));
    TransformHierarchy* h = root->GetHierarchy();
    ASSERT_GE(h->queuePosition, 0);
    const size_t queued = dispatch.GetQueueSize();

    // A child leaves the hierarchy alone; the root takes it out of the queue (ASan sees any stale use).
    Transform* other = Make("other");
    DestroyTree(child);
    EXPECT_EQ(root->GetHierarchy(), h);
    EXPECT_EQ(dispatch.GetQueueSize(), queued);
    DestroyTree(root);
    EXPECT_EQ(dispatch.GetQueueSize(), queued - 1);
    // Taking an entry out must leave the others with a queuePosition equal to their slot, or a
    // later removal would hit the wrong entry.
    for (size_t i = 0; i < dispatch.GetQueueSize(); ++i)
        EXPECT_EQ(dispatch.GetQueuedHierarchy(i)->queuePosition, static_cast<int32_t>(i));
    EXPECT_NE(other->GetHierarchy(), nullptr);
    dispatch.UnregisterSystem(system);
}

TEST_F(TransformHierarchyStorage, ReplacingTheTransformKeepsPlaceChildrenAndValues)
{
    Transform* root = Make("root");
    Transform* middle = Make("middle", root);
    Transform* leaf = Make("leaf", middle);
    Transform* sibling = Make("sibling", root);
    middle->SetLocalPosition(Vector3f(1, 2, 3));
    leaf->SetLocalPosition(Vector3f(0, 1, 0));

    // Created on its own, without a game object. ReplaceTransform then gives it middle's place
    // before sibling, its child and its local values, so leaf still ends at (1, 2, 3) + (0, 1, 0)
    // = (1, 3, 3).
    Transform* replacement = static_cast<Transform*>(
        Object::CreateObjectOfType(Transform::GetClassTypeRecord(), 0, kMemBaseObject));
    middle->GetGameObject().ReplaceTransform(replacement);
    EXPECT_EQ(&root->GetChild(0), replacement);
    EXPECT_EQ(&root->GetChild(1), sibling);
    EXPECT_EQ(leaf->GetParent(), replacement);
    EXPECT_EQ(replacement->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(leaf->GetPosition(), Vector3f(1, 3, 3));
    ExpectHierarchyInvariants(root);
}

TEST_F(TransformHierarchyStorage, SupportedMessagesFollowTheReceivers)
{
    Transform* root = Make("root");
    Transform* child = Make("child", root);
    TransformHierarchy* h = root->GetHierarchy();
    EXPECT_FALSE(h->IsChangeReceiver(child->GetNodeIndex()));
    EXPECT_EQ(child->GetSupportedMessagesMask(), 0u);
    AddRecorder(child);
    EXPECT_TRUE(h->IsChangeReceiver(child->GetNodeIndex()));
    EXPECT_EQ(child->GetSupportedMessagesMask(), 1u << kOnTransformChanged.messageIndex);
    EXPECT_FALSE(h->IsChangeReceiver(root->GetNodeIndex()));
    // The receiver bit follows the mask passed in, even though the recorder component is still
    // attached to the child.
    child->SupportedMessagesChanged(0);
    EXPECT_FALSE(h->IsChangeReceiver(child->GetNodeIndex()));
}
// Change messages skip trees without receivers or pending flags; these cases pin what receivers get
// once they appear, move or go, and what flags a quiet change leaves for the next message.
TEST_F(TransformHierarchyStorage, ChangeMessagesCarryPendingFlagsAndFollowTheReceivers)
{
    struct Tree
    {
        Transform* root;
        Transform* a;
        Transform* leaf;
        Transform* b;
    };
    // The prepare step runs before the log is cleared and act after it, so expected lists just the
    // messages act causes. Both get a fresh tree: root with children a and b, and leaf below a.
    struct Case
    {
        const char* name;
        std::function<void(const Tree&)> prepare;
        std::function<void(const Tree&)> act;
        std::vector<std::string> expected;
    };
    const Quaternionf turned(0, 0, 0.6f, 0.8f);
    const Case cases[] = {
        {"a receiver added after a quiet change in a tree without receivers",
         [this, turned](const Tree& t)
         {
             // The quiet change leaves flag 2 behind although nobody is listening yet. When the
             // root moves, leaf reports 2 + 1 = 3, without the ancestor flag 10 that a node with
             // nothing pending gets.
             t.leaf->SetLocalRotationWithoutNotification(turned);
             AddRecorder(t.leaf);
         },
         [](const Tree& t) { t.root->SetLocalPosition(Vector3f(1, 0, 0)); },
         {"leaf:Changed:3"}},
        {"a pass from the root leaves nothing pending",
         [this, turned](const Tree& t)
         {
             t.leaf->SetLocalRotationWithoutNotification(turned);
             AddRecorder(t.leaf);
             // This first move delivers the pending rotation, so the second one in act reports the
             // plain 11: 10 for the ancestor plus 1 for position.
             t.root->SetLocalPosition(Vector3f(1, 0, 0));
         },
         [](const Tree& t) { t.root->SetLocalPosition(Vector3f(2, 0, 0)); },
         {"leaf:Changed:11"}},
        {"a pass below the root keeps a sibling's pending flags",
         [this, turned](const Tree& t)
         {
             t.b->SetLocalRotationWithoutNotification(turned);
             AddRecorder(t.b);
             AddRecorder(t.leaf);
             // A pass starting at a does not visit b, so b keeps its rotation flag until the root
             // moves and then reports 3. The leaf was served here and reports 11.
             t.a->SetLocalPosition(Vector3f(1, 0, 0));
         },
         [](const Tree& t) { t.root->SetLocalPosition(Vector3f(1, 0, 0)); },
         {"leaf:Changed:11", "b:Changed:3"}},
        {"without pending flags the node and its descendants get their own",
         [this](const Tree& t)
         {
             AddRecorder(t.root);
             AddRecorder(t.leaf);
         },
         [](const Tree& t) { t.root->SetLocalScale(Vector3f(2, 2, 2)); },
         {"root:Changed:B", "leaf:Changed:1B"}},
        {"a receiver moved under another root hears that root",
         [this](const Tree& t)
         {
             AddRecorder(t.leaf);
             t.leaf->SetParent(Make("other"), false);
         },
         [](const Tree& t)
         {
             // The old root no longer has a receiver below it and stays silent, so the single
             // message must come from the new parent.
             t.root->SetLocalPosition(Vector3f(1, 0, 0));
             t.leaf->GetParent()->SetLocalPosition(Vector3f(1, 0, 0));
         },
         {"leaf:Changed:11"}},
        {"a receiver after the last one was destroyed",
         [this](const Tree& t)
         {
             AddRecorder(t.leaf);
             // Destroying the last receiver must not leave the tree marked as having none for
             // good: b, added next, still hears the root. Its 13 is 10 + 2 + 1, because an
             // ancestor's rotation can also move it.
             DestroyTree(t.leaf);
             AddRecorder(t.b);
         },
         [turned](const Tree& t) { t.root->SetLocalRotation(turned); },
         {"b:Changed:13"}},
    };
    for (const Case& c : cases)
    {
        Tree tree;
        tree.root = Make("root");
        tree.a = Make("a", tree.root);
        tree.leaf = Make("leaf", tree.a);
        tree.b = Make("b", tree.root);
        c.prepare(tree);
        TransformMessageLog().clear();
        c.act(tree);
        EXPECT_EQ(TransformMessageLog(), c.expected) << c.name;
        ExpectHierarchyInvariants(tree.root);
        DestroyTree(tree.root);
    }
}

} // namespace
