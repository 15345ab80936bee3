#include "Runtime/Animation/Avatar/AvatarRootSearch.h"
#include "Runtime/Animation/Playables/AnimatorOutputList.h"
#include "Runtime/Animation/Tests/PlayableTestSupport.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
uint32_t PathCrc(const char* path)
{
    return ComputeCRC32(path, std::strlen(path));
}

// A skeleton of root, Hips below it and Spine below Hips.
struct HipsSkeleton
{
    HipsSkeleton()
    {
        nodes[0].m_ParentId = -1;
        nodes[1].m_ParentId = 0;
        nodes[2].m_ParentId = 1;
        ids[0] = 0;
        ids[1] = PathCrc("Hips");
        ids[2] = PathCrc("Hips/Spine");
        skeleton.m_Count = 3;
        skeleton.m_Node = nodes;
        skeleton.m_ID = ids;
    }
    kinevra::Node nodes[3];
    uint32_t ids[3];
    kinevra::Skeleton skeleton;
};

class AvatarRootSearchTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (GameObject* go : roots)
            DestroyObjectImmediateChecked(go, true);
    }
    Transform* Make(const char* name, Transform* parent = nullptr)
    {
        GameObject* go = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        go->SetName(name);
        Transform* t = static_cast<Transform*>(AddComponent(*go, Transform::GetClassTypeRecord()));
        if (parent != nullptr)
            t->SetParent(parent, false);
        else
            roots.push_back(go);
        return t;
    }
    std::vector<GameObject*> roots;
    HipsSkeleton avatar;
};

TEST_F(AvatarRootSearchTest, ChildrenOfTheRootHashWithoutASlash)
{
    const uint32_t hips = ExtendPathHash(0xFFFFFFFFu, "Hips");
    EXPECT_EQ(~hips, PathCrc("Hips"));
    EXPECT_EQ(~ExtendPathHash(hips, "Spine"), PathCrc("Hips/Spine"));

    Transform* root = Make("R");
    Make("Spare", root);
    Transform* hipsChild = Make("Hips", root);
    uint32_t reg = 0;
    // Tried from position 1 round to 0: the match is found wherever the search starts.
    EXPECT_EQ(FindChildByPathHash(*root, 0xFFFFFFFFu, PathCrc("Hips"), reg, 0), hipsChild);
    EXPECT_EQ(FindChildByPathHash(*root, 0xFFFFFFFFu, PathCrc("Hips"), reg, 1), hipsChild);
    EXPECT_EQ(reg, hips);
    EXPECT_EQ(FindChildByPathHash(*root, 0xFFFFFFFFu, PathCrc("R/Hips"), reg, 0), nullptr);
}

TEST_F(AvatarRootSearchTest, TheSubtreeThatReproducesTheSkeletonWins)
{
    Transform* root = Make("R");
    Transform* hips = Make("Hips", root);
    Make("Spine", hips);
    Transform* spare = Make("Spare", root);
    EXPECT_EQ(CountHierarchyMatches(*root, avatar.skeleton, 0, 0xFFFFFFFFu), 2);
    EXPECT_EQ(CountHierarchyMatches(*spare, avatar.skeleton, 0, 0xFFFFFFFFu), 0);
    EXPECT_EQ(CountHierarchyMatches(*hips, avatar.skeleton, 0, 0xFFFFFFFFu), 0);
    EXPECT_EQ(FindAvatarRoot(avatar.skeleton, avatar.ids, *root, true), root);
    // By direct children only, R matches the identifier of Hips.
    EXPECT_EQ(CountDirectChildMatches(*root, avatar.ids, 3), 1);
    EXPECT_EQ(FindAvatarRoot(avatar.skeleton, avatar.ids, *root, false), root);
    // Nothing scores: null, and the caller keeps its own transform.
    Transform* bare = Make("Bare");
    Make("Other", bare);
    EXPECT_EQ(FindAvatarRoot(avatar.skeleton, avatar.ids, *bare, true), nullptr);
}

TEST_F(AvatarRootSearchTest, EqualScoresKeepTheFirstCandidateAndDeepMatchesAreReached)
{
    // R { A { Hips { Spine } }, B { Hips { Spine } } }: A and B both score 2; A comes first.
    Transform* root = Make("R");
    Transform* a = Make("A", root);
    Make("Spine", Make("Hips", a));
    Transform* b = Make("B", root);
    Make("Spine", Make("Hips", b));
    EXPECT_EQ(FindAvatarRoot(avatar.skeleton, avatar.ids, *root, true), a);

    // A match deep in a chain is still reached: the search stops only once the best score is at least
    // the number of candidates left, which here is right after the match.
    Transform* chain = Make("C");
    Transform* y = Make("Y", Make("X", chain));
    Make("Spine", Make("Hips", y));
    EXPECT_EQ(FindAvatarRoot(avatar.skeleton, avatar.ids, *chain, true), y);
}

TEST_F(AvatarRootSearchTest, TheSearchStopsWhenTheBestReachesTheCandidatesLeft)
{
    // A candidate matches at most one node per descendant while identifiers are distinct, so the stop
    // only shows when they repeat (siblings of one name): every repeat of a name scores once more.
    kinevra::Node nodes[6];
    uint32_t ids[6] = {
        0, PathCrc("Knee"), PathCrc("Knee"), PathCrc("Hips"), PathCrc("Hips"), PathCrc("Hips")};
    nodes[0].m_ParentId = -1;
    for (int i = 1; i < 6; ++i)
        nodes[i].m_ParentId = 0;
    kinevra::Skeleton repeated;
    repeated.m_Count = 6;
    repeated.m_Node = nodes;
    repeated.m_ID = ids;

    // Depth first: R, E, Knee, Z, Hips. After Knee the best (E's 2) is at least the two candidates
    // left, so Z, which would score 3, is never scored.
    Transform* root = Make("R");
    Transform* e = Make("E", root);
    Make("Knee", e);
    Transform* z = Make("Z", root);
    Make("Hips", z);
    for (const bool hierarchical : {true, false})
    {
        const auto score = [&](Transform& t)
        {
            return hierarchical ? CountHierarchyMatches(t, repeated, 0, 0xFFFFFFFFu)
                                : CountDirectChildMatches(t, ids, 6);
        };
        EXPECT_EQ(score(*e), 2) << hierarchical;
        EXPECT_EQ(score(*z), 3) << hierarchical;
        EXPECT_EQ(FindAvatarRoot(repeated, ids, *root, hierarchical), e) << hierarchical;
    }
}

using PlayableTesting::DirectorTest;
using PlayableTesting::RecordingOutput;
using PlayableTesting::RecordingPlayable;

class AnimatorOutputListTest : public DirectorTest
{
};

TEST_F(AnimatorOutputListTest, SourcesAreFoundThroughPassThroughChains)
{
    PlayableGraph* graph = MakeGraph();
    RecordingPlayable* first = Make(graph, "first");
    RecordingPlayable* second = Make(graph, "second");
    RecordingPlayable* animation = graph->CreatePlayable<RecordingPlayable>("clip", kPlayableKindAnimation);
    first->SetInputCount(2);
    second->SetInputCount(2);
    ASSERT_EQ(Playable::Connect(second, first, 0, 1), ConnectResult::kConnected);
    ASSERT_EQ(Playable::Connect(animation, second, 0, 1), ConnectResult::kConnected);
    m_LastOutput->SetSourcePlayable(first);
    m_LastOutput->SetSourceInputPort(1);

    AnimatorOutputBinding binding = MakeOutputBinding(*m_LastOutput);
    EXPECT_EQ(GetBindingOutput(binding), m_LastOutput);
    EXPECT_EQ(GetBindingSourcePlayable(binding), animation);
    const struct
    {
        int32_t port;
        Playable* expected;
    } ports[] = {{1, animation}, {0, nullptr}, {2, nullptr}, {-1, nullptr}};
    for (const auto& c : ports)
    {
        binding.sourceInputPort = c.port;
        EXPECT_EQ(GetBindingSourcePlayable(binding), c.expected) << c.port;
    }
    binding.source = kNullPlayableHandle;
    EXPECT_EQ(GetBindingSourcePlayable(binding), nullptr);
    binding.output.version += 1;
    EXPECT_EQ(GetBindingOutput(binding), nullptr);
}

TEST_F(AnimatorOutputListTest, ThePrimaryPlayableGoesFirst)
{
    PlayableGraph* graph = MakeGraph();
    RecordingPlayable* primary = Make(graph, "primary");
    RecordingPlayable* other = Make(graph, "other");
    RecordingPlayable* third = Make(graph, "third");
    EvaluationOutputList list(nullptr, 7, nullptr, primary->GetHandle(), 0.5f, other->GetHandle());
    EXPECT_EQ(list.counter, 2);
    EXPECT_TRUE(list.pending.empty());
    AddWeightedPlayable(list, *third, 0.25f);
    AddWeightedPlayable(list, *primary, 1.0f);
    ASSERT_EQ(list.playables.size(), 3u);
    EXPECT_EQ(list.playables[0].playable.node, primary->GetHandle().node);
    EXPECT_EQ(list.playables[0].weight, 1.0f);
    EXPECT_EQ(list.playables[1].playable.node, other->GetHandle().node);
    EXPECT_EQ(list.playables[1].weight, 0.5f);
    EXPECT_EQ(list.playables[2].playable.node, third->GetHandle().node);
}
} // namespace
