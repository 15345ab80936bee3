/*
 * Builds small blend trees in memory, evaluates them and compares the weight each clip receives.
 * WeightFixture holds the tree, four float parameters and the resulting leaf list. A test shapes
 * the nodes first, then sets parameters, calls Evaluate and reads ClipWeights or the leaves. The
 * cases cover a lone leaf, 1-D, direct, directional and freeform blends and a nested tree, with
 * inputs on children, between them, outside their range and at the origin.
 */
#include "Runtime/Animation/Kinevra/BlendTree/BlendTreeWeights.h"
#include "Runtime/Animation/Kinevra/Clip/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinevra/Memory/ChainedAllocator.h"
#include "Runtime/Animation/Tests/KinevraControllerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kinevra;
using namespace kinevra_test;

namespace
{
// The IDs must stay consecutive and in the order of the fixture's value table, because Set turns
// an ID into an array index by subtracting kParamX.
constexpr uint32_t kParamX = 100;
constexpr uint32_t kParamY = 101;
constexpr uint32_t kParamA = 102;
constexpr uint32_t kParamB = 103;

// A tree under construction with its parameters, evaluated into records sized for it.
struct WeightFixture
{
    // Source of the records the fixture creates. It is declared first, so it is destroyed last and
    // outlives the members that point into its memory.
    memory::ChainedAllocator a{kMemAnimation};
    BlendTreeConstant tree;
    BlendTreeNodeConstant* nodes = nullptr;
    ValueArrayConstant values;
    ValueArray parameters;
    std::vector<const ClipMuscleConstant*> clips;
    BlendTreeLeafList* leaves = nullptr;

    explicit WeightFixture(uint32_t nodeCount)
    {
        // Creates the nodes and the tree's pointers to them together; the nodes themselves are
        // then reached through nodes[i].
        nodes = NewPointerArray(tree.m_NodeArray, tree.m_NodeCount, nodeCount, a);
        NewArray(values.m_ValueArray, values.m_Count,
                 {ValueConstant{kParamX, kFloatType, 0}, ValueConstant{kParamY, kFloatType, 1},
                  ValueConstant{kParamA, kFloatType, 2}, ValueConstant{kParamB, kFloatType, 3}},
                 a);
        NewArray(parameters.m_FloatValues, parameters.m_FloatCount, {0.0f, 0.0f, 0.0f, 0.0f}, a);
    }
    // Takes one of the four IDs above only: kParamB is 103 - 100 = index 3. There is no range
    // check.
    void Set(uint32_t id, float value) { parameters.m_FloatValues[id - kParamX] = value; }
    // The root blends leaves 1..n-1 on clips 0..n-2.
    BlendTreeNodeConstant& Root(uint32_t type)
    {
        nodes[0].m_BlendType = type;
        nodes[0].m_BlendEventID = kParamX;
        nodes[0].m_BlendEventYID = kParamY;
        nodes[0].m_ChildIndices.Set(NewRecords<uint32_t>(a, tree.m_NodeCount - 1));
        nodes[0].m_ChildCount = tree.m_NodeCount - 1;
        for (uint32_t i = 1; i < tree.m_NodeCount; ++i)
        {
            // Child slot, leaf node and clip are kept in step: slot 0 is node 1 with clip 0. An
            // index into ClipWeights is therefore also the child's index.
            nodes[0].m_ChildIndices[i - 1] = i;
            nodes[i].m_ClipID = i - 1;
            // A duration of 1 plays at speed 1 and leaves the clip's length as it is.
            nodes[i].m_Duration = 1;
        }
        return nodes[0];
    }
    // Has to come before FreeformTables, which reads the positions and the child count from the
    // returned record.
    Blend2dDataConstant& Positions(std::initializer_list<Vector2f> positions)
    {
        Blend2dDataConstant* data = NewRecords<Blend2dDataConstant>(a, 1);
        nodes[0].m_Blend2dData.Set(data);
        NewArray(data->m_ChildPositionArray, data->m_ChildCount, positions, a);
        return *data;
    }
    // The pair tables of freeform blends as the authoring side computes them: each child's neighbours
    // are all the others.
    void FreeformTables(Blend2dDataConstant& data, bool polar)
    {
        const uint32_t n = data.m_ChildCount;
        data.m_ChildMagnitudeArray.Set(NewRecords<float>(a, n));
        data.m_ChildMagnitudeCount = n;
        // A flat table in which the pair from child i to child j sits at i + j * n. The entries
        // with i equal to j are never filled in.
        data.m_ChildPairVectorArray.Set(NewRecords<Vector2f>(a, n * n));
        data.m_ChildPairVectorCount = n * n;
        data.m_ChildPairAvgMagInvArray.Set(NewRecords<float>(a, n * n));
        data.m_ChildPairAvgMagInvCount = n * n;
        data.m_ChildNeighborListArray.Set(NewRecords<MotionNeighborList>(a, n));
        data.m_ChildNeighborListCount = n;
        for (uint32_t i = 0; i < n; ++i)
        {
            const Vector2f& pi = data.m_ChildPositionArray[i];
            data.m_ChildMagnitudeArray[i] = std::sqrt(pi.x * pi.x + pi.y * pi.y);
            MotionNeighborList& list = data.m_ChildNeighborListArray[i];
            // Room for all children but the child itself, matching the skipped j == i below.
            list.m_NeighborArray.Set(NewRecords<uint32_t>(a, n - 1));
            for (uint32_t j = 0; j < n; ++j)
            {
                if (j == i)
                    continue;
                // Appends and counts in one step, so the list ends up holding n - 1 neighbours in
                // ascending order.
                list.m_NeighborArray[list.m_Count++] = j;
                const Vector2f& pj = data.m_ChildPositionArray[j];
                // Points from child i to child j, so the pair (j, i) holds the opposite vector.
                Vector2f v(pj.x - pi.x, pj.y - pi.y);
                if (polar)
                {
                    const float mi = data.m_ChildMagnitudeArray[i];
                    // Computed again rather than read from the magnitude array, whose entry for j
                    // is not filled yet when j is greater than i.
                    const float mj = std::sqrt(pj.x * pj.x + pj.y * pj.y);
                    // The signed angle from child i to child j, from their cross and dot products:
                    // (1, 0) to (0, 1) gives atan2(1, 0), a quarter turn. A child at the centre
                    // has no direction, so its angle is 0.
                    const float angle = (mi == 0 || mj == 0)
                                            ? 0.0f
                                            : std::atan2(pi.x * pj.y - pi.y * pj.x, pi.x * pj.x + pi.y * pj.y);
                    // Radial distances are measured in average magnitudes of the pair.
                    const float avg = (mi + mj) / 2;
                    // Two children at the centre would average 0, hence the guard. From the centre
                    // to (1, 0) the average is 0.5, the inverse 2 and the radial part (1 - 0) * 2
                    // = 2.
                    const float inverse = avg == 0 ? 0 : 1 / avg;
                    v = Vector2f(angle, (mj - mi) * inverse);
                    data.m_ChildPairAvgMagInvArray[i + j * n] = inverse;
                }
                else
                    data.m_ChildPairAvgMagInvArray[i + j * n] = 1 / (v.x * v.x + v.y * v.y);
                data.m_ChildPairVectorArray[i + j * n] = v;
            }
        }
    }
    void Evaluate()
    {
        BlendTreeInputs inputs;
        inputs.m_Values = &values;
        inputs.m_ValueArray = &parameters;
        // Each call gets a new leaf list and scratch, so a test may change parameters and evaluate
        // again without seeing old entries. No more leaves than nodes can occur, which makes the
        // node count a sufficient capacity.
        leaves = CreateBlendTreeLeafList(tree.m_NodeCount, a);
        BlendTreeScratch* scratch = CreateBlendTreeScratch(tree.m_NodeCount, a);
        // Tests that look at weights alone leave clips empty and pass a count of 0.
        EvaluateBlendTreeWeights(tree, inputs, *leaves, *scratch, clips.data(), static_cast<uint32_t>(clips.size()));
    }
    // Weight per clip, 0 for clips without an entry.
    std::vector<float> ClipWeights(uint32_t clipCount) const
    {
        std::vector<float> weights(clipCount, 0.0f);
        // Entries are packed at the front, so the first kNoClip ends the list unless it is full.
        // Weights are added up in case several leaves play the same clip, and clipCount must
        // exceed every clip ID in the list.
        for (uint32_t i = 0; i < leaves->m_Capacity && leaves->m_Leaves[i].m_ClipID != kNoClip; ++i)
            weights[leaves->m_Leaves[i].m_ClipID] += leaves->m_Leaves[i].m_Weight;
        return weights;
    }
};

void ExpectWeights(const std::vector<float>& actual, std::initializer_list<float> expected)
{
    // Comes before the loop, since differing sizes would let the index run past the end of actual.
    // A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_EQ(actual.size(), expected.size());
    size_t i = 0;
    for (float value : expected)
    {
        EXPECT_NEAR(actual[i], value, 1e-5f) << "child " << i;
        ++i;
    }
}
} // namespace

TEST(KinevraBlendTreeWeights, ARootLeafPlaysAloneForItsClipLength)
{
    WeightFixture f(1);
    // A tree of one node has no blending, so the leaf gets the full weight of 1.
    f.nodes[0].m_ClipID = 0;
    f.nodes[0].m_Duration = 2;
    f.nodes[0].m_CycleOffset = 0.25f;
    ClipMuscleConstant clip;
    clip.m_StartTime = 1;
    clip.m_StopTime = 4;
    f.clips = {&clip};
    f.Evaluate();
    const BlendTreeLeaf& leaf = f.leaves->m_Leaves[0];
    EXPECT_EQ(leaf.m_Weight, 1.0f);
    EXPECT_EQ(leaf.m_SpeedFactor, 0.5f);
    EXPECT_EQ(leaf.m_CycleOffset, 0.25f);
    // The clip runs from 1 to 4, a length of 3, and the duration of 2 stretches it to 6. The same
    // duration makes the speed factor 1 / 2.
    EXPECT_FLOAT_EQ(f.leaves->m_WeightedLength, 6.0f);
}

TEST(KinevraBlendTreeWeights, OneDimensionalThresholds)
{
    struct Case
    {
        float thresholdA, thresholdB, x, weightA, weightB;
    };
    // Inside the range the weights follow the distance: x = 0.25 gives 0.75 and 0.25. Outside it
    // the nearest end gets everything. With equal thresholds and x on them, both children get 1,
    // so the sum is 2 and must not be taken to be 1.
    const Case cases[] = {
        {0, 1, 0.25f, 0.75f, 0.25f},
        {0, 1, -3, 1, 0},
        {0, 1, 7, 0, 1},
        {0, 0, 0, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        WeightFixture f(3);
        BlendTreeNodeConstant& root = f.Root(kBlendSimple1D);
        root.m_Blend1dData.Set(NewRecords<Blend1dDataConstant>(f.a, 1));
        NewArray(root.m_Blend1dData->m_ChildThresholdArray, root.m_Blend1dData->m_ChildCount,
                 {c.thresholdA, c.thresholdB}, f.a);
        f.Set(kParamX, c.x);
        f.Evaluate();
        ExpectWeights(f.ClipWeights(2), {c.weightA, c.weightB});
    }
}

TEST(KinevraBlendTreeWeights, DirectWeightsAndTheWeightedLength)
{
    struct Case
    {
        float a, b;
        bool normalized;
        float weightA, weightB;
        float length;
    };
    // Clip lengths 1 and 3, durations 1: an unnormalised sum of 0.5 divides the weighted length by 0.5.
    const Case cases[] = {
        {0.25f, 0.25f, false, 0.25f, 0.25f, (0.25f + 0.75f) / 0.5f},
        {0.8f, 0.6f, true, 0.8f / 1.4f, 0.6f / 1.4f, (0.8f + 1.8f) / 1.4f},
        {2, -1, true, 2, 0, 2},
        {0, 0, false, 0, 0, 1},
    };
    ClipMuscleConstant one;
    ClipMuscleConstant three;
    // Only the stop time is set; the other clip keeps its defaults and has length 1.
    three.m_StopTime = 3;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.a);
        WeightFixture f(3);
        BlendTreeNodeConstant& root = f.Root(kBlendDirect);
        root.m_BlendDirectData.Set(NewRecords<BlendDirectDataConstant>(f.a, 1));
        NewArray<uint32_t>(root.m_BlendDirectData->m_ChildBlendEventIDArray, root.m_BlendDirectData->m_ChildCount,
                           {kParamA, kParamB}, f.a);
        // Set per row, because the flag decides whether 0.8 and 0.6 are divided by their sum of
        // 1.4.
        root.m_BlendDirectData->m_NormalizedBlendValues = c.normalized;
        f.Set(kParamA, c.a);
        f.Set(kParamB, c.b);
        f.clips = {&one, &three};
        f.Evaluate();
        ExpectWeights(f.ClipWeights(2), {c.weightA, c.weightB});
        EXPECT_NEAR(f.leaves->m_WeightedLength, c.length, 1e-5f);
    }
}

TEST(KinevraBlendTreeWeights, SimpleDirectional)
{
    struct Case
    {
        const char* what;
        bool centre;
        float x, y;
        std::initializer_list<float> weights;
    };
    // Weight that the neighbouring directions leave over goes to the centre child, or evenly to
    // all children if there is none. At (0.5, 0) child 0 earns 0.5; without a centre the other 0.5
    // is split into four parts of 0.125, and child 0 gets one of them too.
    const Case cases[] = {
        {"between two, no centre", false, 0.5f, 0.5f, {0.5f, 0.5f, 0, 0}},
        {"at the origin, no centre", false, 0, 0, {0.25f, 0.25f, 0.25f, 0.25f}},
        {"half way to one, no centre", false, 0.5f, 0, {0.5f + 0.125f, 0.125f, 0.125f, 0.125f}},
        {"half way to one, centre", true, 0.5f, 0, {0.5f, 0, 0, 0, 0.5f}},
        {"at the origin, centre", true, 0, 0, {0, 0, 0, 0, 1}},
        {"between opposite children only", false, 0, 1, {0.5f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // One node per expected weight, plus the root.
        WeightFixture f(static_cast<uint32_t>(c.weights.size()) + 1);
        f.Root(kBlendSimpleDirectional2D);
        // The number of expected weights selects the layout. The centre child, if present, comes
        // last, so its weight is the fifth.
        if (c.weights.size() == 2)
            f.Positions({Vector2f(1, 0), Vector2f(-1, 0)});
        else if (c.centre)
            f.Positions({Vector2f(1, 0), Vector2f(0, 1), Vector2f(-1, 0), Vector2f(0, -1), Vector2f(0, 0)});
        else
            f.Positions({Vector2f(1, 0), Vector2f(0, 1), Vector2f(-1, 0), Vector2f(0, -1)});
        f.Set(kParamX, c.x);
        f.Set(kParamY, c.y);
        f.Evaluate();
        ExpectWeights(f.ClipWeights(static_cast<uint32_t>(c.weights.size())), c.weights);
    }
}

TEST(KinevraBlendTreeWeights, FreeformSchemesFavourTheNearestChild)
{
    // Both schemes must meet the same expectations, though their pair tables differ.
    for (uint32_t type : {kBlendFreeformDirectional2D, kBlendFreeformCartesian2D})
    {
        SCOPED_TRACE(type);
        WeightFixture f(4);
        f.Root(type);
        Blend2dDataConstant& data = f.Positions({Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)});
        // The tables have to fit the blend type: angle and scaled radius for the directional
        // scheme, plain offsets for the Cartesian one.
        f.FreeformTables(data, type == kBlendFreeformDirectional2D);
        // On a child: that child alone.
        f.Set(kParamX, 1);
        f.Set(kParamY, 0);
        f.Evaluate();
        ExpectWeights(f.ClipWeights(3), {0, 1, 0});
        // Between the centre and one child: those two share, summing to 1.
        f.Set(kParamX, 0.5f);
        // Only x was changed, so y is still 0 and the input lies midway between the centre and (1,
        // 0).
        f.Evaluate();
        const std::vector<float> between = f.ClipWeights(3);
        EXPECT_NEAR(between[0] + between[1] + between[2], 1.0f, 1e-5f);
        EXPECT_NEAR(between[0], 0.5f, 1e-5f);
        EXPECT_NEAR(between[2], 0.0f, 1e-5f);
    }
}

TEST(KinevraBlendTreeWeights, CartesianWithEveryChildCutOffBlendsEvenly)
{
    // Pair vectors that point away from the input on both sides: each neighbour cuts the other off.
    WeightFixture f(3);
    // The input at x = -2 is offset by -2 from child 0 and by -3 from child 1. Both offsets run
    // along the vector (-1, 0) and past its length, which leaves neither child any weight, and the
    // even split is 1 / 2 each.
    f.Root(kBlendFreeformCartesian2D);
    Blend2dDataConstant& data = f.Positions({Vector2f(0, 0), Vector2f(1, 0)});
    f.FreeformTables(data, false);
    // With n = 2, index 0 + 1 * 2 is the pair from child 0 to child 1, which FreeformTables had
    // set to (1, 0). The pair the other way already points along -x.
    data.m_ChildPairVectorArray[0 + 1 * 2] = Vector2f(-1, 0);
    data.m_ChildPairVectorArray[1 + 0 * 2] = Vector2f(-1, 0);
    f.Set(kParamX, -2);
    f.Evaluate();
    ExpectWeights(f.ClipWeights(2), {0.5f, 0.5f});
}

TEST(KinevraBlendTreeWeights, LeavesWithoutWeightKeepTheirOrdinal)
{
    // Nested: root 1-D over (leaf clip 0, inner 1-D over clips 1 and 2).
    WeightFixture f(5);
    // Wired by hand, because Root makes every other node a direct child and cannot build a second
    // level. The blend type keeps its default, which the evaluation treats as 1-D.
    BlendTreeNodeConstant* n = f.nodes;
    n[0].m_BlendEventID = kParamX;
    NewArray<uint32_t>(n[0].m_ChildIndices, n[0].m_ChildCount, {1, 2}, f.a);
    n[0].m_Blend1dData.Set(NewRecords<Blend1dDataConstant>(f.a, 1));
    NewArray(n[0].m_Blend1dData->m_ChildThresholdArray, n[0].m_Blend1dData->m_ChildCount, {0.0f, 1.0f}, f.a);
    n[1].m_ClipID = 0;
    // The inner blend reads the other parameter, so its split can be set independently of the
    // root's.
    n[2].m_BlendEventID = kParamY;
    NewArray<uint32_t>(n[2].m_ChildIndices, n[2].m_ChildCount, {3, 4}, f.a);
    n[2].m_Blend1dData.Set(NewRecords<Blend1dDataConstant>(f.a, 1));
    NewArray(n[2].m_Blend1dData->m_ChildThresholdArray, n[2].m_Blend1dData->m_ChildCount, {0.0f, 1.0f}, f.a);
    n[3].m_ClipID = 1;
    n[4].m_ClipID = 2;
    // x = 1 sits on the root's second threshold, so the inner blend gets weight 1 and clip 0 gets
    // none. The inner weights 0.75 and 0.25 are multiplied by that 1.
    f.Set(kParamX, 1);
    f.Set(kParamY, 0.25f);
    f.Evaluate();
    // Clip 0 has weight 0: no entry, yet it is leaf 0. Durations 0 play at speed 1.
    const BlendTreeLeaf* leaves = f.leaves->m_Leaves;
    EXPECT_EQ(leaves[0].m_ClipID, 1u);
    // The ordinal counts leaves in tree order, including those without an entry, so it can differ
    // from the position in the list: entry 0 is leaf 1.
    EXPECT_EQ(leaves[0].m_LeafOrdinal, 1);
    EXPECT_FLOAT_EQ(leaves[0].m_Weight, 0.75f);
    EXPECT_EQ(leaves[0].m_SpeedFactor, 1.0f);
    EXPECT_EQ(leaves[1].m_ClipID, 2u);
    EXPECT_EQ(leaves[1].m_LeafOrdinal, 2);
    // Two of the three leaves have weight, so the third entry marks the end of the list.
    EXPECT_EQ(leaves[2].m_ClipID, kNoClip);
}
