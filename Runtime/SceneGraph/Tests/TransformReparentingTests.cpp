/*
 * Exercises SetParent, subtree removal and storage growth, and checks node storage, message order
 * and structural events together. The fixture registers one recorder per structural kind, and
 * Watch makes chosen nodes interested in these kinds and attaches message recorders. Two logs
 * result, one for messages and one for structure, and both are cleared at the end of Watch, so a
 * test builds its tree, watches it, then acts. Later tests drive the subtree copy functions on
 * hand-filled hierarchies and check path lookup by name.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/Tests/TestObjects.h"
#include "Runtime/SceneGraph/Tests/TransformTestSupport.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// The callbacks are plain functions without access to the fixture, so they write to this
// function-local static. It outlives each test, which is why Watch empties it.
std::vector<std::string>& StructureEvents()
{
    static std::vector<std::string> events;
    return events;
}
// Each kind gets its own instantiation and so its own function pointer, and the number becomes the
// line's prefix. Kind 4 on nodes A and A1 is logged as "4:A,A1".
template <int kKind>
void RecordStructure(const TransformRef* nodes, int32_t count)
{
    std::string line = std::to_string(kKind) + ":";
    for (int32_t i = 0; i < count; ++i)
        line += std::string(i == 0 ? "" : ",") + nodes[i].hierarchy->transforms[nodes[i].index]->GetName();
    StructureEvents().push_back(line);
}

class TransformReparenting : public TransformFixture
{
protected:
    TransformHierarchyChangeDispatch& structure = *TransformHierarchyChangeDispatch::Get();
    TransformHierarchyChangeDispatch::SystemHandle moved = -1, children = -1, reparented = -1, destroyed = -1;

    void SetUp() override
    {
        TransformFixture::SetUp();
        moved = structure.RegisterSystem(kHierarchyChangeStorageMoved, &RecordStructure<1>);
        children = structure.RegisterSystem(kHierarchyChangeChildren, &RecordStructure<2>);
        reparented = structure.RegisterSystem(kHierarchyChangeReparentedInPlace, &RecordStructure<4>);
        destroyed = structure.RegisterSystem(kHierarchyChangeWillDestroy, &RecordStructure<8>);
    }
    void TearDown() override
    {
        // The systems go before the base teardown, so nothing that happens there reaches the
        // recorders.
        for (auto* handle : {&moved, &children, &reparented, &destroyed})
            structure.UnregisterSystem(*handle);
        TransformFixture::TearDown();
    }
    // Every node hears every structural kind and every message.
    void Watch(std::initializer_list<Transform*> transforms)
    {
        // Interest is stored per node in the node's present hierarchy, so the tree must be
        // complete before this call. Nodes made afterwards are not watched unless passed in again.
        for (Transform* t : transforms)
        {
            for (auto handle : {moved, children, reparented, destroyed})
                TransformHierarchyChangeDispatch::SetSystemInterested(*t->GetHierarchy(), t->GetNodeIndex(),
                                                                      handle, true);
            AddRecorder(t);
        }
        TransformMessageLog().clear();
        StructureEvents().clear();
    }
};

TEST_F(TransformReparenting, WithinOneHierarchyTheRunIsRelinked)
{
    Transform* r = Make("R");
    Transform* a = Make("A", r);
    Transform* a1 = Make("A1", a);
    Transform* b = Make("B", r);
    Transform* b1 = Make("B1", b);
    Watch({r, a, a1, b, b1});
    TransformHierarchy* h = r->GetHierarchy();
    const uint32_t nodeOfA = a->GetNodeIndex();

    // With false the local values stay as they are. Inside one hierarchy the nodes keep their
    // indices and only the links change, and A lands behind B's existing child.
    ASSERT_TRUE(a->SetParent(b, false));
    EXPECT_EQ(r->GetHierarchy(), h);
    EXPECT_EQ(a->GetNodeIndex(), nodeOfA);
    EXPECT_EQ(Names({&b->GetChild(0), &b->GetChild(1)}), std::vector<std::string>({"B1", "A"}));
    ExpectHierarchyInvariants(r);
    // The moved subtree hears BeforeParent, then Changed, then Parent, parent before child, and
    // last the old and new parents hear Children. A gets 8B, and A1 gets 9B, which is 8B plus the
    // ancestor flag 10.
    EXPECT_EQ(TransformMessageLog(),
              std::vector<std::string>({"A:BeforeParent", "A1:BeforeParent", "A:Changed:8B", "A1:Changed:9B",
                                        "A:Parent", "A1:Parent", "R:Children", "B:Children"}));
    // Kind 4 lists the moved nodes, and no kind 1 appears because no storage moved. Kind 2 lists a
    // parent and its ancestors: first the old parent, then the new one.
    EXPECT_EQ(StructureEvents(), std::vector<std::string>({"4:A,A1", "2:R", "2:B,R"}));
}

TEST_F(TransformReparenting, IntoAnotherHierarchyTheRunIsMovedAndTheTargetGrows)
{
    Transform* r1 = Make("R1");
    Transform* a = Make("A", r1);
    Transform* a1 = Make("A1", a);
    Transform* r2 = Make("R2");
    Transform* b = Make("B", r2);
    Watch({r1, a, a1, r2, b});
    a->SetLocalPosition(Vector3f(1, 2, 3));
    TransformHierarchy* source = r1->GetHierarchy();
    TransformMessageLog().clear();

    ASSERT_TRUE(a->SetParent(b, false));
    EXPECT_EQ(r1->GetHierarchy(), source);
    EXPECT_EQ(a->GetHierarchy(), r2->GetHierarchy());
    EXPECT_GE(r2->GetHierarchy()->capacity, 4u);
    EXPECT_EQ(a->GetLocalPosition(), Vector3f(1, 2, 3));
    ExpectHierarchyInvariants(r1);
    ExpectHierarchyInvariants(r2);
    EXPECT_EQ(TransformMessageLog(),
              std::vector<std::string>({"A:BeforeParent", "A1:BeforeParent", "A:Changed:8B", "A1:Changed:9B",
                                        "A:Parent", "A1:Parent", "R1:Children", "B:Children"}));
    // The moved run reports kinds 1 and 4 at its new nodes, then both parents' chains hear kind 2.
    EXPECT_EQ(StructureEvents(), std::vector<std::string>({"1:A,A1", "4:A,A1", "2:R1", "2:B,R2"}));

    // A target too small for the arrival grows first: all its nodes moved.
    StructureEvents().clear();
    Transform* r3 = Make("R3");
    Watch({r3});
    ASSERT_TRUE(r3->SetParent(a1, false));
    m_Roots.erase(std::find(m_Roots.begin(), m_Roots.end(), r3));
    // Four nodes plus the arriving one make five, and the new capacity is twice that.
    EXPECT_EQ(r2->GetHierarchy()->capacity, 10u);
    // Growth reports the target's own nodes first, then R3 at its new place. There is no kind 2
    // line for an old parent, as R3 was a root.
    EXPECT_EQ(StructureEvents(), std::vector<std::string>({"1:R2,B,A,A1", "1:R3", "4:R3", "2:A1,A,B,R2"}));
    ExpectHierarchyInvariants(r2);

    // Freed slots are reused by the next arrival.
    Transform* c = Make("C");
    ASSERT_TRUE(c->SetParent(r1, false));
    ExpectHierarchyInvariants(r1);
    EXPECT_LT(c->GetNodeIndex(), source->capacity);
}

TEST_F(TransformReparenting, DetachingMakesANewRootInTheOldParentsScene)
{
    FakeScene other;
    Transform* r = Make("R");
    SceneRootList::Remove(*r);
    SceneRootList::Add(other.AsScene(), *r);
    Transform* a = Make("A", r);
    Transform* a1 = Make("A1", a);
    Watch({r, a, a1});

    ASSERT_TRUE(a->SetParent(nullptr, false));
    m_Roots.push_back(a);
    EXPECT_NE(a->GetHierarchy(), r->GetHierarchy());
    // The new hierarchy is sized for exactly A and A1, without spare slots.
    EXPECT_EQ(a->GetHierarchy()->capacity, 2u);
    ExpectHierarchyInvariants(r);
    ExpectHierarchyInvariants(a);
    // The new root takes the scene of the parent it left, not the active scene. That is why R was
    // moved to another scene above.
    EXPECT_EQ(a->GetScene(), other.AsScene());
    EXPECT_TRUE(a->IsInSceneRootList());
    EXPECT_EQ(TransformMessageLog(),
              std::vector<std::string>({"A:BeforeParent", "A1:BeforeParent", "A:Changed:8B", "A1:Changed:9B",
                                        "A:Parent", "A1:Parent", "R:Children"}));
    EXPECT_EQ(StructureEvents(), std::vector<std::string>({"1:A,A1", "4:A,A1", "2:R"}));
    // The stack scene's list still holds both roots, so they are taken out before it goes out of
    // scope.
    SceneRootList::Remove(*r);
    SceneRootList::Remove(*a);
}

TEST_F(TransformReparenting, ARootJoiningATreeLeavesItsSceneAndItsStorage)
{
    Transform* r = Make("R");
    Transform* b = Make("B", r);
    Transform* moving = Make("M");
    Transform* m1 = Make("M1", moving);
    Watch({r, b, moving, m1});
    ASSERT_TRUE(moving->IsInSceneRootList());

    ASSERT_TRUE(moving->SetParent(b, false));
    m_Roots.erase(std::find(m_Roots.begin(), m_Roots.end(), moving));
    EXPECT_FALSE(moving->IsInSceneRootList());
    EXPECT_EQ(moving->GetScene(), m_ActiveScene.AsScene());
    EXPECT_EQ(moving->GetHierarchy(), r->GetHierarchy());
    ExpectHierarchyInvariants(r);
    EXPECT_EQ(TransformMessageLog(),
              std::vector<std::string>({"M:BeforeParent", "M1:BeforeParent", "M:Changed:8B", "M1:Changed:9B",
                                        "M:Parent", "M1:Parent", "B:Children"}));
}

TEST_F(TransformReparenting, KeepingTheWorldPlacementAcrossScaledParents)
{
    Transform* p1 = Make("P1");
    Transform* p2 = Make("P2");
    Transform* t = Make("T", p1);
    // Both parents scale uniformly, so T's rotated, non-uniform scale stays free of shear and can
    // be kept exactly.
    p1->SetLocalTRS(Vector3f(1, 2, 3), Quaternionf(0, 0.3826834f, 0, 0.9238795f), Vector3f(2, 2, 2));
    p2->SetLocalTRS(Vector3f(-5, 0, 1), Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), Vector3f(0.5f, 0.5f, 0.5f));
    t->SetLocalTRS(Vector3f(0, 1, 0), Quaternionf(0, 0, 0.258819f, 0.9659258f), Vector3f(1, 3, 1));

    Vector3f position;
    Quaternionf rotation;
    t->GetPositionAndRotation(position, rotation);
    // Under P1 this is 2 * (1, 3, 1) = (2, 6, 2). To keep it under P2, whose scale is 0.5, the
    // local scale has to become (4, 12, 4).
    const Vector3f scale = t->GetWorldScaleLossy();

    // Covers a new parent, no parent and the way back. Each step starts from the previous result
    // but is compared with the first values, so errors may not pile up.
    for (Transform* target : {p2, static_cast<Transform*>(nullptr), p1})
    {
        ASSERT_TRUE(t->SetParent(target, true));
        if (target == nullptr)
            m_Roots.push_back(t);
        else if (std::find(m_Roots.begin(), m_Roots.end(), t) != m_Roots.end())
            m_Roots.erase(std::find(m_Roots.begin(), m_Roots.end(), t));
        const Vector3f now = t->GetPosition();
        EXPECT_NEAR(now.x, position.x, 1e-4f);
        EXPECT_NEAR(now.y, position.y, 1e-4f);
        EXPECT_NEAR(now.z, position.z, 1e-4f);
        EXPECT_NEAR(std::fabs(Dot(t->GetRotation(), rotation)), 1.0f, 1e-5f);
        const Vector3f lossy = t->GetWorldScaleLossy();
        EXPECT_NEAR(lossy.x, scale.x, 1e-4f);
        EXPECT_NEAR(lossy.y, scale.y, 1e-4f);
        EXPECT_NEAR(lossy.z, scale.z, 1e-4f);
    }
    // Without keeping, the local values stay and the world ones follow the new parent.
    const Vector3f local = t->GetLocalPosition();
    ASSERT_TRUE(t->SetParent(p2, false));
    EXPECT_EQ(t->GetLocalPosition(), local);
}

TEST_F(TransformReparenting, RefusedCases)
{
    Transform* r = Make("R");
    Transform* a = Make("A", r);
    Transform* a1 = Make("A1", a);
    Watch({r, a, a1});

    // Asking for the present parent succeeds without doing anything, whereas a descendant or the
    // transform itself is refused because it would form a cycle. None of the three sends a
    // message.
    EXPECT_TRUE(a->SetParent(r));
    EXPECT_FALSE(a->SetParent(a1));
    EXPECT_FALSE(a->SetParent(a));
    EXPECT_TRUE(TransformMessageLog().empty());

    // Once its game object is marked for destruction, a transform can neither move nor take
    // children.
    a1->GetGameObject().WillDestroyGameObject();
    EXPECT_FALSE(a1->SetParent(r));
    EXPECT_FALSE(r->SetParent(a1));
    EXPECT_EQ(a1->GetParent(), a);

    // Reparenting from inside a deactivation of the parent is refused with an error.
    LogCapture log;
    Transform* s = Make("S");
    Transform* s1 = Make("S1", s);
    RecordingComponent* recorder = NewObject<RecordingComponent>();
    s1->GetGameObject().AddComponentInternal(recorder);
    ActivateTree(s);
    // Static, so the lambda can use it without a capture. It starts as true, so the later check
    // also proves that the callback ran.
    static bool s_Result = true;
    recorder->onDeactivate = [](RecordingComponent& self)
    { s_Result = self.GetGameObject().QueryComponent<Transform>()->SetParent(nullptr); };
    // Deactivating S deactivates S1 as well, whose recorder then tries to detach S1 in the middle
    // of that pass.
    s->GetGameObject().Deactivate(0);
    EXPECT_FALSE(s_Result);
    EXPECT_EQ(s1->GetParent(), s);
    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message,
              "Cannot change GameObject hierarchy while activating or deactivating the parent.");
    EXPECT_EQ(entries[0].instanceID, s1->GetInstanceID());
    // Without this reset, a later deactivation would try the detachment again.
    recorder->onDeactivate = nullptr;
}

TEST_F(TransformReparenting, RemovingASubtreeBeforeDestructionFreesItsNodes)
{
    Transform* r = Make("R");
    Transform* a = Make("A", r);
    Transform* a1 = Make("A1", a);
    Transform* b = Make("B", r);
    Watch({r, a, a1, b});
    TransformHierarchy* h = r->GetHierarchy();

    DestroyTree(a);
    ExpectHierarchyInvariants(r);
    EXPECT_EQ(h->GetNodeCount(), 2u);
    EXPECT_EQ(Names({&r->GetChild(0)}), std::vector<std::string>({"B"}));
    EXPECT_EQ(TransformMessageLog(), std::vector<std::string>({"R:Children"}));
    // Kind 8 names the whole subtree before the parent hears of the loss. The destroyed transforms
    // receive no messages of their own.
    EXPECT_EQ(StructureEvents(), std::vector<std::string>({"8:A,A1", "2:R"}));

    // The freed slots serve the next child.
    Transform* c = Make("C", r);
    EXPECT_EQ(r->GetHierarchy(), h);
    ExpectHierarchyInvariants(r);
    (void)c;
}

TEST_F(TransformReparenting, GrowingKeepsValuesAndReportsMovedStorage)
{
    Transform* r = Make("R");
    Transform* a = Make("A", r);
    a->SetLocalPosition(Vector3f(4, 5, 6));
    Watch({r, a});
    r->EnsureHierarchyCapacity(10);
    // Two nodes in use plus ten requested make twelve, and the capacity becomes twice that.
    EXPECT_EQ(r->GetHierarchy()->capacity, 24u);
    EXPECT_EQ(a->GetLocalPosition(), Vector3f(4, 5, 6));
    EXPECT_EQ(StructureEvents(), std::vector<std::string>({"1:R,A"}));
    ExpectHierarchyInvariants(r);
    StructureEvents().clear();
    // With 24 slots and 2 nodes there is room for ten more, and 24 is already the capacity, so
    // neither call moves storage.
    r->EnsureHierarchyCapacity(10);
    r->GrowTransformHierarchy(24);
    EXPECT_TRUE(StructureEvents().empty());
}

TEST(TransformHierarchyCopies, ResetMasksForClonesKeepMasksForMoves)
{
    TransformHierarchy* source = TransformHierarchy::Create(2, kMemBaseObject);
    for (uint32_t i = 0; i < 2; ++i)
    {
        // The hierarchy is filled by hand, since there are no Transform objects behind it. Each
        // node gets its index as x, so a copied node can be recognised.
        source->localTRS[i] = TransformTRS{{float(i), 0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1, 0}};
        source->transformType[i] = 0;
        source->transforms[i] = nullptr;
        source->changedMask[i] = 0x4;
        source->interestMask[i] = 0x6;
        source->hierarchyChangeInterest[i] = 0x1;
        source->SetChangeReceiver(i, i == 1);
    }
    source->parentIndices[0] = -1;
    source->parentIndices[1] = 0;
    source->deepChildCount[0] = 2;
    source->deepChildCount[1] = 1;
    source->freeHead = -1;

    TransformHierarchy* kept = TransformHierarchy::Create(4, kMemBaseObject);
    TransformHierarchy::CopySubtreeToNew(*source, 0, *kept, 0x2, false);
    // The two copied nodes take slots 0 and 1, so the free list starts at slot 2.
    EXPECT_EQ(kept->freeHead, 2);
    EXPECT_EQ(kept->next[1], -1);
    // When masks are kept, the argument is added to the changed mask: 0x4 | 0x2 = 0x6. Interests
    // and the receiver bit come over from the source.
    EXPECT_EQ(kept->changedMask[1], 0x6u);
    EXPECT_EQ(kept->interestMask[1], 0x6u);
    EXPECT_EQ(kept->hierarchyChangeInterest[1], 0x1u);
    EXPECT_EQ(kept->combinedChangedMask, 0x6u);
    EXPECT_TRUE(kept->IsChangeReceiver(1));
    EXPECT_EQ(kept->localTRS[1].t.x, 1.0f);

    TransformHierarchy* reset = TransformHierarchy::Create(2, kMemBaseObject);
    TransformHierarchy::CopySubtreeToNew(*source, 0, *reset, 0x8, true);
    EXPECT_EQ(reset->freeHead, -1);
    // On reset the argument replaces both masks, so the source's 0x4 and 0x6 are gone. Structural
    // interest is dropped and the combined mask is 0.
    EXPECT_EQ(reset->changedMask[0], 0x8u);
    EXPECT_EQ(reset->interestMask[1], 0x8u);
    EXPECT_EQ(reset->hierarchyChangeInterest[1], 0u);
    EXPECT_EQ(reset->combinedChangedMask, 0u);

    int32_t first = -1, last = -1;
    // Takes slot 2, the head of the free list in kept, and returns the moved run through first and
    // last, which are equal for a single node. Slot 3 becomes the new head, so its previous link
    // has to be -1.
    TransformHierarchy::MoveSubtree(*source, 1, *kept, first, last, 0, false);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 2);
    EXPECT_EQ(kept->freeHead, 3);
    EXPECT_EQ(kept->previous[3], -1);
    EXPECT_EQ(kept->next[2], -1);
    for (TransformHierarchy* h : {source, kept, reset})
        TransformHierarchy::Destroy(h);
    TransformHierarchy::Destroy(nullptr);
}

class TransformPaths : public TransformFixture
{
protected:
    Transform* root = nullptr;
    Transform* a = nullptr;
    Transform* b = nullptr;
    Transform* hidden = nullptr;

    void SetUp() override
    {
        TransformFixture::SetUp();
        // root -> (a -> (b), ab, a -> (c), hidden -> (deep))
        root = Make("root");
        a = Make("a", root);
        b = Make("b", a);
        Make("ab", root);
        // A second child with the same name makes Find back up when the first "a" has no "c". The
        // sibling "ab" checks that names are matched whole and not by prefix.
        Transform* secondA = Make("a", root);
        Make("c", secondA);
        hidden = Make("hidden", root);
        Make("deep", hidden);
        ActivateTree(root);
        // Deactivated after the whole tree was activated, so hidden and deep are the inactive
        // part.
        hidden->GetGameObject().Deactivate(0);
    }
};

TEST_F(TransformPaths, FindWalksNamesFromATransform)
{
    struct Case
    {
        Transform* from;
        const char* path;
        bool onlyActive;
        const char* expected;
    };
    // An empty path returns the starting transform, ".." steps to the parent, and stepping above a
    // root finds nothing. A null expected name means no match.
    const Case cases[] = {
        {root, "a/b", false, "b"},
        {root, "a/c", false, "c"}, // the first "a" lacks c: the second is tried
        {root, "ab", false, "ab"},
        {root, "a/missing", false, nullptr},
        {root, "", false, "root"},
        {b, "..", false, "a"},
        {b, "../../ab", false, "ab"},
        {root, "..", false, nullptr},
        {root, "../a", false, nullptr},
        {root, "hidden", true, nullptr}, // only the first level honours activity
        {root, "hidden/deep", false, "deep"},
        {hidden, "deep", true, nullptr},
        {root, ".hidden", false, nullptr},
    };
    for (const Case& c : cases)
    {
        Transform* found = c.from->Find(c.path, c.onlyActive);
        if (c.expected == nullptr)
            EXPECT_EQ(found, nullptr) << c.path;
        else
        {
            ASSERT_NE(found, nullptr) << c.path;
            EXPECT_STREQ(found->GetName(), c.expected) << c.path;
        }
    }
}

TEST_F(TransformPaths, PathsFromTheActiveGameObjects)
{
    EXPECT_EQ(FindTransformByPath("/root/a/b"), b);
    // A leading slash makes Find start from the scene roots and ignore the transform it is called
    // on. Without a slash, FindTransformByPath can also begin below a root, as "a/b" shows, but
    // "/a" fails because a is no root.
    EXPECT_EQ(root->Find("/root/a/b", false), b);
    EXPECT_EQ(FindTransformByPath("a/b"), b);
    EXPECT_EQ(FindTransformByPath("root"), root);
    EXPECT_EQ(FindTransformByPath("/a"), nullptr);
    EXPECT_EQ(FindTransformByPath("/"), nullptr);
    EXPECT_EQ(FindTransformByPath(""), nullptr);
    EXPECT_EQ(FindTransformByPath("/root/hidden"), nullptr);
    EXPECT_EQ(FindTransformByPath("hidden"), nullptr);

    // With null the path includes the root's name, and with an ancestor it starts below that
    // ancestor. A transform that is not an ancestor, such as hidden, gives the full path again.
    EXPECT_EQ(b->CalculatePath(nullptr), core::string("root/a/b"));
    EXPECT_EQ(b->CalculatePath(root), core::string("a/b"));
    EXPECT_EQ(b->CalculatePath(b), core::string(""));
    EXPECT_EQ(b->CalculatePath(hidden), core::string("root/a/b"));
    EXPECT_TRUE(b->IsChildOf(*root));
    // A transform counts as a child of itself here.
    EXPECT_TRUE(b->IsChildOf(*b));
    EXPECT_FALSE(root->IsChildOf(*b));
    EXPECT_EQ(b->GetDepth(), 2);
    // Inactive nodes are included: root, a, b, ab, the second a, c, hidden and deep.
    EXPECT_EQ(root->CountTransformsInTree(), 8);
    EXPECT_EQ(b->GetRoot(), root);
}

TEST_F(TransformPaths, DeepPathsStopAtTheNestingLimit)
{
    Transform* top = Make("n");
    Transform* t = top;
    std::string path;
    // Leaves a path of 2001 names, one for each level below top.
    for (int i = 0; i < 2001; ++i)
    {
        t = Make("n", t);
        path += i == 0 ? "n" : "/n";
    }
    // Cutting the last two characters removes one "/n", so this path has 2000 names and still
    // resolves to the parent of the deepest node. The full path, one name longer, exceeds the
    // limit and returns null although the node exists.
    EXPECT_EQ(top->Find(path.substr(0, path.size() - 2).c_str(), false), t->GetParent());
    EXPECT_EQ(top->Find(path.c_str(), false), nullptr);
}
} // namespace
