/*
 * Runs EvaluateAnimatorOutputs over small playable graphs and checks how weights, stale handles,
 * preparation and binding masks shape the final result. Each test builds an OutputsFixture, lists
 * weight and handle pairs, and picks the pose or the root motion steps. Pose steps can be wrapped
 * so that their blends are noted in one static list, which the fixture's constructor empties. A
 * test therefore builds its fixture before evaluating and reads the list before building the next
 * fixture.
 */
#include "Runtime/Animation/Playables/AnimatorOutputEvaluation.h"
#include "Runtime/Animation/Tests/AnimationPassTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace AnimationPassTesting;

// The target is kept only as an address to compare with the result's output; the tests never read
// through it.
struct BlendCall
{
    float weight;
    const AnimationPassOutput* target;
};
std::vector<BlendCall>& BlendCalls()
{
    // Static because the noting blend captures nothing and has to reach the list without a pointer
    // to the test.
    static std::vector<BlendCall> calls;
    return calls;
}

// The pose steps with their blend noted.
AnimatorPassSteps NotingPoseSteps()
{
    AnimatorPassSteps steps = GetPosePassSteps();
    // The replacement lambda has no captures, so the wrapped blend needs static storage too. It is
    // set on the first call and reused by later ones.
    static AnimatorPassSteps::Blend inner = steps.blend;
    steps.blend = [](AnimatorEvaluationResult& result, const AnimatorEvaluationConstant& constant,
                     AnimatorEvaluationState& state, AnimationPassOutput& target, float weight)
    {
        // Noted before forwarding, so the order of the list is the order of the calls, and the
        // real blend still produces values to check.
        BlendCalls().push_back({weight, &target});
        inner(result, constant, state, target, weight);
    };
    return steps;
}

struct OutputsFixture : PassFixture
{
    AnimatorEvaluationConstant constant;
    AnimatorEvaluationState state;
    AnimatorEvaluationResult result;

    OutputsFixture()
    {
        constant.context = &context;
        constant.rootPositionIndex = kRootPosition;
        constant.rootRotationIndex = kRootRotation;
        constant.rootScaleIndex = kRootScale;
        constant.hasRootTransform = true;
        constant.hasRootMotion = true;
        state.input = RootInput();
        result.output = &NewOutput();
        // The list outlives a test, so calls noted by an earlier fixture would otherwise be
        // counted here.
        BlendCalls().clear();
    }
    void Evaluate(std::initializer_list<AnimatorOutputEntry> entries, const AnimatorPassSteps& steps)
    {
        // The entry pointer leads into the caller's braced list, which lives only until the end of
        // the calling statement.
        EvaluateAnimatorOutputs(constant, entries.begin(), entries.size(), state, result, steps);
    }
};

TEST(AnimatorOutputEvaluation, FullWeightSingleOutputWritesTheResultDirectly)
{
    OutputsFixture f;
    LeafPlayable leaf;
    f.Evaluate({{1.0f, leaf.GetHandle()}}, NotingPoseSteps());
    // No blend noted means a lone output at weight 1 was not sent through a separate target first.
    EXPECT_TRUE(BlendCalls().empty());
    EXPECT_EQ(f.result.output->values->m_PositionValues[kArmPosition].x, 2);
    EXPECT_EQ(leaf.posePasses, 1);
}

TEST(AnimatorOutputEvaluation, WeightedOutputsBlendInListOrder)
{
    // Each entry moves the value so far towards its own by its weight. With {1.0, 0.5} the arm
    // goes 1 to 2, then 2 + 0.5 * (6 - 2) = 4. With {0.5, 1.0} it goes to 1.5, then all the way to
    // 6.
    struct Case
    {
        std::initializer_list<float> weights;
        float arm; // the leaves write 2 and 6 over a default of 1
    } cases[] = {
        {{0.5f}, 1.5f},
        {{1.0f, 0.5f}, 4.0f},
        {{0.5f, 1.0f}, 6.0f},
    };
    for (const Case& c : cases)
    {
        OutputsFixture f;
        LeafPlayable a, b;
        b.arm = float3(6, 6, 6);
        std::vector<AnimatorOutputEntry> entries;
        LeafPlayable* leaves[] = {&a, &b};
        size_t i = 0;
        // Takes as many leaves as there are weights, so the one-weight case leaves b out of the
        // graph.
        for (float w : c.weights)
            entries.push_back({w, leaves[i++]->GetHandle()});
        EvaluateAnimatorOutputs(f.constant, entries.data(), entries.size(), f.state, f.result,
                                NotingPoseSteps());
        // One blend per entry, even for the leading 1.0 of the second case: the direct write is
        // expected only when the output stands alone.
        ASSERT_EQ(BlendCalls().size(), c.weights.size());
        i = 0;
        for (float w : c.weights)
        {
            EXPECT_EQ(BlendCalls()[i].weight, w);
            // Each leaf is evaluated into some other output and blended from there, so a later
            // entry can't overwrite what earlier ones left in the result.
            EXPECT_NE(BlendCalls()[i].target, f.result.output);
            ++i;
        }
        EXPECT_NEAR(f.result.output->values->m_PositionValues[kArmPosition].x, c.arm, 1e-5f);
    }
}

TEST(AnimatorOutputEvaluation, StaleHandlesAreSkipped)
{
    OutputsFixture f;
    LeafPlayable gone, kept;
    // The handle has to be taken before the release, so that it names a playable that has since
    // given it up.
    const PlayableHandle stale = gone.GetHandle();
    gone.ReleaseHandle();
    f.Evaluate({{0.5f, stale}, {1.0f, kept.GetHandle()}}, NotingPoseSteps());
    EXPECT_EQ(gone.posePasses, 0);
    EXPECT_EQ(kept.posePasses, 1);
    // The surviving entry has full weight but is still blended, since the list was passed with two
    // entries.
    EXPECT_EQ(BlendCalls().size(), 1u);
}

TEST(AnimatorOutputEvaluation, PreparationWalksOnlyWhatAsks)
{
    struct Case
    {
        const char* name;
        bool mixerBound;
        bool prepareAgain;
        bool scriptBetween;
        // How often preparation should bind the leaf: 0 when a bound mixer stops the walk, 1 when
        // the walk gets through.
        int leafBinds;
    } cases[] = {
        {"unprepared tree", false, false, false, 1},
        {"prepared mixer keeps its inputs unvisited", true, false, false, 0},
        {"prepare-again visits the inputs", true, true, false, 1},
        {"script playables are looked through", false, false, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OutputsFixture f;
        AnimationMixerPlayable mixer;
        Playable script(kPlayableKindGeneric);
        LeafPlayable leaf;
        if (c.scriptBetween)
        {
            Feed(mixer, 0, script);
            Feed(script, 0, leaf);
        }
        else
            Feed(mixer, 0, leaf);
        if (c.mixerBound)
            mixer.Bind(f.context);
        mixer.prepareAgain = c.prepareAgain;
        f.Evaluate({{1.0f, mixer.GetHandle()}}, GetPosePassSteps());
        EXPECT_EQ(leaf.firstBinds, c.leafBinds);
        // Whatever the mixer started as, it ends bound and with its request cleared, so one
        // request is spent by one evaluation.
        EXPECT_TRUE(mixer.isBound);
        EXPECT_FALSE(mixer.prepareAgain);
        // The pose pass reaches the leaf in every case, including the one where preparation left
        // it unvisited.
        EXPECT_EQ(leaf.posePasses, 1);
    }
}

// Unwritten values the pass binds take their defaults; values it does not bind are left alone.
TEST(AnimatorOutputEvaluation, StepSetsFillDefaultsUnderThePassMask)
{
    // In the last row the float and the arm are bound, yet 99, 77 and 0 all stay: for the root
    // pass the binding mask alone is not enough to fill a default.
    struct Case
    {
        const char* name;
        bool rootPass;
        bool rootTransform;
        bool firstBound;
        float first; // 99 before, 10 the default
        float rootX; // 77 before, 0 the default
        float armX;  // 0 before, 1 the default, 2 from the pose pass's leaf
    } cases[] = {
        {"pose pass", false, true, true, 10, 0, 2},
        {"pose pass, float not bound", false, true, false, 99, 0, 2},
        {"root pass", true, true, true, 10, 0, 1},
        {"root pass without root transform or extra value", true, false, true, 99, 77, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OutputsFixture f;
        f.constant.hasRootTransform = c.rootTransform;
        ValueArrayMask* binding = CreateValueArrayMask(*f.constant.context->valueConstant, f.allocator);
        SetValueArrayMask(*binding, true);
        // Clears or keeps one bit after the whole mask was set; the other way round the bit would
        // be lost.
        binding->m_FloatValues[kFirstFloat] = c.firstBound;
        f.state.bindingMask = binding;
        LeafPlayable leaf;
        // The leaf stays silent on the root and the float, so a changed value there can only be a
        // default. It writes the arm in the pose cases alone.
        leaf.writeRoot = false;
        leaf.writeFirst = false;
        leaf.writeArm = !c.rootPass;
        AnimationPassOutput& out = *f.result.output;
        // Starting values that differ from the defaults 10 and 0, so that a filled value and an
        // untouched one can be told apart.
        out.values->m_FloatValues[kFirstFloat] = 99;
        out.values->m_PositionValues[kRootPosition] = float3(77, 0, 0);
        f.Evaluate({{1.0f, leaf.GetHandle()}}, c.rootPass ? GetRootMotionPassSteps() : GetPosePassSteps());
        EXPECT_EQ(out.values->m_FloatValues[kFirstFloat], c.first);
        EXPECT_EQ(out.values->m_PositionValues[kRootPosition].x, c.rootX);
        EXPECT_EQ(out.values->m_PositionValues[kArmPosition].x, c.armX);
        if (c.rootPass)
            EXPECT_TRUE(out.motionWritten);
        // The mask came from the fixture's allocator and goes back to it while the fixture still
        // exists.
        DestroyValueArrayMask(binding, f.allocator);
    }
}

TEST(AnimatorOutputEvaluation, RootMotionOfWeightedOutputsBlends)
{
    OutputsFixture f;
    LeafPlayable a, b;
    a.velocity = float4(2, 0, 0, 0);
    b.velocity = float4(0, 2, 0, 0);
    // The first entry sets the velocity and the second takes a quarter of the way: x is 2 + 0.25 *
    // (0 - 2) = 1.5 and y is 0 + 0.25 * 2 = 0.5.
    f.Evaluate({{1.0f, a.GetHandle()}, {0.25f, b.GetHandle()}}, GetRootMotionPassSteps());
    EXPECT_NEAR(f.result.output->motion->velocity.x, 1.5f, 1e-6f);
    EXPECT_NEAR(f.result.output->motion->velocity.y, 0.5f, 1e-6f);
    // The root position is blended from the default: 0 + 0.25 * 4 after the first output's copy is cleared.
    EXPECT_NEAR(f.result.output->values->m_PositionValues[kRootPosition].x, 1.0f, 1e-6f);
}
} // namespace
