/*
 * Checks what every animation playable owes the tree around it, mostly through the base class and
 * recording leaves. The tests cover passing evaluation, events and clip collection down through
 * inputs, climbing outputs to find the binding root, raising and clearing topology flags, and
 * binding a tree in its three modes. Most trees are wired by hand on the stack; the last test
 * creates playables through a graph instead. CapturePoses with a null source appears in several
 * places simply to clear topology flags.
 */
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Animation/Tests/AnimationPassTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace AnimationPassTesting;

TEST(AnimationPlayableContract, PlayableWithoutInputsDoesNothing)
{
    PassFixture f;
    // A plain base playable, whose input count is zero until something sets it.
    AnimationPlayable lonely;
    AnimationPassOutput& out = f.NewOutput();
    AnimationPassOutputHolder holder{&out, 0};
    lonely.EvaluateRootMotion(f.context, f.RootInput(), holder);
    lonely.EvaluatePose(f.context, f.RootInput(), holder);
    dynamic_array<AnimationEventRange> ranges(kMemAnimation);
    lonely.GatherAnimationEvents(ranges, 1.0f);
    EXPECT_TRUE(ranges.empty());
    EXPECT_FALSE(out.writtenMask->m_PositionValues[kArmPosition]);
    EXPECT_FALSE(out.motionWritten);
    // With no inputs there is nothing to find, so even a full weight of 1 gives false.
    EXPECT_FALSE(lonely.AnyInputFlagged(1.0f));
    EXPECT_FALSE(lonely.HasTopologyChanged());
    lonely.topologyChanged = true;
    EXPECT_TRUE(lonely.HasTopologyChanged());
    // A null source is accepted, and the topology flag is cleared all the same.
    lonely.CapturePoses(f.context, nullptr);
    EXPECT_FALSE(lonely.topologyChanged);
}

// The walk looks through playables of other kinds at the same input index.
TEST(AnimationPlayableContract, InputWalkLooksThroughOtherKinds)
{
    // In the first two rows the walk reaches the script playable and finds nothing at its input 0,
    // because the slot is empty or does not exist. Both must end quietly in null. In the third the
    // leaf is found through the script playable and evaluated once.
    struct Case
    {
        const char* name;
        bool leafBehindScript; // a leaf at the script playable's input 0
        int32_t scriptInputCount;
        bool visited;
    } cases[] = {
        {"script playable with an empty input", false, 1, false},
        {"script playable without that input", false, 0, false},
        {"script playable over an animation playable", true, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PassFixture f;
        AnimationPlayable root;
        Playable script(kPlayableKindGeneric);
        LeafPlayable leaf;
        Feed(root, 0, script);
        // The count is set before the leaf is fed, so Feed finds the slot already there in the
        // third row.
        script.SetInputCount(c.scriptInputCount);
        if (c.leafBehindScript)
            Feed(script, 0, leaf);
        AnimationPassOutputHolder holder{&f.NewOutput(), 0};
        root.EvaluatePose(f.context, f.RootInput(), holder);
        EXPECT_EQ(leaf.posePasses, c.visited ? 1 : 0);
        // Compares two truth values: the walk must return the leaf exactly in the rows that expect
        // a visit.
        EXPECT_EQ(root.WalkInput(0) == &leaf, c.visited);
        // The root has a single input, so index 1 is out of range and gives null.
        EXPECT_EQ(root.WalkInput(1), nullptr);
    }

    // Only the same index is followed: a leaf at the script playable's input 1 stays out of reach of 0.
    AnimationPlayable root;
    Playable script(kPlayableKindGeneric);
    LeafPlayable leaf;
    Feed(root, 0, script);
    // Feeding index 1 grows the script playable to two inputs and leaves its input 0 empty.
    Feed(script, 1, leaf);
    EXPECT_EQ(root.WalkInput(0), nullptr);
}

TEST(AnimationPlayableContract, EventsCarryTheProductOfWeights)
{
    AnimationMixerPlayable mixer;
    LeafPlayable a("a"), b("b"), silent("silent");
    Feed(mixer, 0, a, 0.5f);
    Feed(mixer, 1, b, 0.25f);
    Feed(mixer, 2, silent, 0.0f);
    dynamic_array<AnimationEventRange> ranges(kMemAnimation);
    // The incoming 0.5 multiplies each input's weight: 0.5 * 0.5 = 0.25, 0.25 * 0.5 = 0.125 and 0
    // * 0.5 = 0. The ranges arrive in input order.
    mixer.GatherAnimationEvents(ranges, 0.5f);
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0].source, &a);
    EXPECT_FLOAT_EQ(ranges[0].weight, 0.25f);
    EXPECT_FLOAT_EQ(ranges[1].weight, 0.125f);
    // The base hands every input its product, zero included; only the layer mixer skips layers.
    EXPECT_FLOAT_EQ(ranges[2].weight, 0.0f);

    dynamic_array<Playable*> clips(kMemAnimation);
    mixer.CollectClipPlayables(clips);
    // Clip collection takes no account of weight, so the silent leaf counts too.
    EXPECT_EQ(clips.size(), 3u);
}

TEST(AnimationPlayableContract, FindBindingRoot)
{
    EXPECT_EQ(FindBindingRoot(nullptr, kPlayableKindAnimation), nullptr);

    AnimationPlayable top, middle;
    LeafPlayable leaf;
    Feed(middle, 0, leaf);
    Feed(top, 0, middle);
    // The climb follows outputs from the leaf through middle and stops at top, which has nothing
    // above it.
    EXPECT_EQ(FindBindingRoot(&leaf, kPlayableKindAnimation), &top);
    // A playable with nothing above it is its own root.
    EXPECT_EQ(FindBindingRoot(&top, kPlayableKindAnimation), &top);

    // A playable of another kind above ends the climb below it.
    Playable script(kPlayableKindGeneric);
    Feed(script, 0, top);
    EXPECT_EQ(FindBindingRoot(&leaf, kPlayableKindAnimation), &top);
    // Starting from a playable of another kind gives null instead of searching below it.
    EXPECT_EQ(FindBindingRoot(&script, kPlayableKindAnimation), nullptr);

    AnimationPlayable split;
    // With two outputs there is no single way up, so no root is reported, even though neither
    // output is connected.
    split.SetOutputCount(2);
    EXPECT_EQ(FindBindingRoot(&split, kPlayableKindAnimation), nullptr);
    AnimationPlayable below;
    Feed(split, 0, below);
    // Meeting the split on the way up also gives null. This differs from the script playable
    // above, where the climb settles for the last animation playable it reached.
    EXPECT_EQ(FindBindingRoot(&below, kPlayableKindAnimation), nullptr);

    AnimationPlayable claimed;
    // The marker takes the place of a destination playable. An output claimed this way is in use
    // without a parent to climb to, and the result is null rather than the playable itself.
    ASSERT_EQ(Playable::Connect(&claimed, kOutputClaimedMarker, 0, 0), ConnectResult::kConnected);
    EXPECT_EQ(FindBindingRoot(&claimed, kPlayableKindAnimation), nullptr);
}

TEST(AnimationPlayableContract, ConnectingFlagsTheTopologyWhateverTheOutcome)
{
    AnimationPlayable playable;
    LeafPlayable leaf;
    // The playable has no inputs yet, so index 5 is refused, but the flag goes up anyway.
    EXPECT_FALSE(playable.ConnectInput(&leaf, 5));
    EXPECT_TRUE(playable.topologyChanged);
    playable.CapturePoses(AnimationBindingContext{}, nullptr);
    EXPECT_FALSE(playable.topologyChanged);
    // Index -1 is accepted although no input slot was made beforehand.
    EXPECT_TRUE(playable.ConnectInput(&leaf, -1));
    EXPECT_TRUE(playable.topologyChanged);

    // The flag of an input counts for the tree above it.
    AnimationPlayable top;
    Feed(top, 0, playable);
    // Clears the top's own flag, so the true result that follows must come from the input beneath
    // it.
    top.topologyChanged = false;
    EXPECT_TRUE(top.HasTopologyChanged());
    top.CapturePoses(AnimationBindingContext{}, nullptr);
    // HasTopologyChanged looks at the inputs too, so false here means that the capture cleared the
    // flag below as well as the top's.
    EXPECT_FALSE(top.HasTopologyChanged());
}

TEST(AnimationPlayableContract, BindIsIdempotentAndReleaseUnbinds)
{
    AnimationPlayable playable;
    AnimationBindingContext context;
    playable.Bind(context);
    EXPECT_TRUE(playable.isBound);
    // Binding again while already bound is allowed, and it settles a pending rebind request.
    playable.needsRebind = true;
    playable.Bind(context);
    EXPECT_TRUE(playable.isBound);
    EXPECT_FALSE(playable.needsRebind);
    playable.Release();
    EXPECT_FALSE(playable.isBound);
}

TEST(AnimationPlayableContract, FullRebindAndRefreshVisitWhatTheySay)
{
    // The rows differ in who is visited and whether an unbind comes first. Plain bind calls Bind
    // on all three leaves and never Unbind. Full rebind unbinds and binds each one in turn.
    // Refresh skips the leaf that is bound and up to date, and treats the stale and the unbound
    // leaf alike.
    struct Case
    {
        AnimationBindMode mode;
        std::vector<std::string> log;
    } cases[] = {
        {AnimationBindMode::kBind, {"bind fresh", "bind stale", "bind unbound"}},
        {AnimationBindMode::kFullRebind,
         {"unbind fresh", "bind fresh", "unbind stale", "bind stale", "unbind unbound", "bind unbound"}},
        {AnimationBindMode::kRefresh, {"unbind stale", "bind stale", "unbind unbound", "bind unbound"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        std::vector<std::string> log;
        AnimationPlayable root;
        LeafPlayable fresh("fresh", &log), stale("stale", &log), unbound("unbound", &log);
        Feed(root, 0, fresh);
        Feed(root, 1, stale);
        Feed(root, 2, unbound);
        AnimationBindingContext context;
        fresh.Bind(context);
        stale.Bind(context);
        // Now fresh is bound and current, stale is bound but asks for a rebind, and unbound was
        // never bound.
        stale.needsRebind = true;
        root.rootNeedsRebind = true;
        // Set on a leaf that refresh does not rebind, so the check below shows that this flag is
        // cleared over the whole tree and not just where a bind happens.
        fresh.rootNeedsRebind = true;
        // Drops the two bind entries made by the setup above.
        log.clear();
        BindAnimationTree(root, context, c.mode);
        EXPECT_EQ(log, c.log);
        // The root keeps no log, so its state is checked here together with the leaves'.
        for (AnimationPlayable* p :
             {&root, static_cast<AnimationPlayable*>(&fresh), static_cast<AnimationPlayable*>(&stale),
              static_cast<AnimationPlayable*>(&unbound)})
        {
            EXPECT_TRUE(p->isBound);
            EXPECT_FALSE(p->needsRebind);
            EXPECT_FALSE(p->rootNeedsRebind);
        }
    }
}

TEST(AnimationPlayableContract, CreationThroughTheGraph)
{
    PlayableGraph* graph = PlayableGraph::Create();
    AnimationClipPlayable* clip = graph->CreatePlayable<AnimationClipPlayable>();
    AnimationLayerMixerPlayable* layers = graph->CreatePlayable<AnimationLayerMixerPlayable>();
    AnimationOffsetPlayable* offset = graph->CreatePlayable<AnimationOffsetPlayable>();
    AnimationStateMachineMixerPlayable* states = graph->CreatePlayable<AnimationStateMachineMixerPlayable>();
    // The element type is spelled out because the four pointers have different types and a bare
    // braced list could not be deduced.
    for (Playable* p : std::initializer_list<Playable*>{clip, layers, offset, states})
    {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetKind(), kPlayableKindAnimation);
        // The address must be a multiple of 16.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        EXPECT_EQ(p->GetGraph(), graph);
    }
    EXPECT_EQ(clip->GetTag(), kAnimationClipPlayableTag);
    // The state-machine mixer reports the plain mixer's type name, so that name cannot tell the
    // two apart.
    EXPECT_STREQ(states->GetPlayableType().name, "AnimationMixerPlayable");
    EXPECT_NE(offset->GetFlags() & Playable::kFlagSetTimeOnInputs, 0u);
    // A new state-machine mixer starts in the normal layout, with the pose at input 2.
    EXPECT_EQ(states->GetPoseIndex(), 2);
    // Comes after the last use of the playables, which were created through this graph and are not
    // released one by one.
    PlayableGraph::Destroy(graph);
}
} // namespace
