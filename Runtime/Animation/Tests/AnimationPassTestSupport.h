/*
 * Supplies the binding context, pass outputs and recording leaf playables that the pass tests
 * share. The fixture lays out a small value set with recognisable defaults and owns every output
 * made through it. Leaves write fixed numbers into whichever output the holder points to, so a
 * test can work out a blend by hand. A typical test sets the context flags, feeds leaves into the
 * playable under test, makes an output, wraps it in a holder and runs a pass.
 */
#pragma once

#include "Runtime/Animation/Kinevra/Human/HumanPoseOps.h"
#include "Runtime/Animation/Kinevra/Values/ValueArrayOps.h"
#include "Runtime/Animation/Playables/AnimationPlayables.h"
#include "Runtime/Animation/Tests/KinevraValueTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Hand-built binding contexts and leaf playables that write known values, for the pass contract.
namespace AnimationPassTesting
{
using namespace kinevra;

// Value layout: the root's position, rotation and scale, a second position (the arm), two floats and an int.
enum : uint32_t
{
    // Indices count separately within each value type, which is why several names share 0: the
    // root's position, rotation and scale, and the first float, live in different arrays. The arm
    // is the second position, hence 1.
    kRootPosition = 0,
    kRootRotation = 0,
    kRootScale = 0,
    kArmPosition = 1,
    kFirstFloat = 0,
    kSecondFloat = 1,
};
constexpr uint32_t kRootPathHash = 1000;
constexpr uint32_t kArmPathHash = 1003;

struct PassFixture
{
    // Must stay the first member. The initializers below run in declaration order, and both the
    // constant and the default values are allocated from it.
    kinevra_test::CountingAllocator allocator;
    ValueArrayConstant* constant = kinevra_test::MakeValueConstant(
        {kPositionType, kQuaternionType, kScaleType, kPositionType, kFloatType, kFloatType, kInt32Type},
        allocator);
    ValueArray* defaults = CreateValueArray(*constant, allocator);
    AnimationBindingContext context;
    // Owned by the fixture and released in its destructor.
    std::vector<AnimationPassOutput*> outputs;

    PassFixture()
    {
        // The three root values share one path, as a transform's do.
        constant->m_ValueArray[1].m_ID = kRootPathHash;
        constant->m_ValueArray[2].m_ID = kRootPathHash;
        // The defaults differ from what a leaf writes by default (arm 1 against 2, first float 10
        // against 30), so the default's share shows up in a blended number.
        defaults->m_PositionValues[kRootPosition] = float3(0, 0, 0);
        defaults->m_PositionValues[kArmPosition] = float3(1, 1, 1);
        defaults->m_QuaternionValues[kRootRotation] = float4(0, 0, 0, 1);
        defaults->m_ScaleValues[kRootScale] = float3(1, 1, 1);
        defaults->m_FloatValues[kFirstFloat] = 10;
        defaults->m_FloatValues[kSecondFloat] = 20;
        context.valueConstant = constant;
        context.valueSetConstant = constant;
        context.defaultValues = defaults;
        context.rootPositionIndex = kRootPosition;
        context.rootRotationIndex = kRootRotation;
        context.rootScaleIndex = kRootScale;
        // The human flag is not set here. Tests that need a human pose set context.isHuman before
        // calling NewOutput.
        context.hasTransforms = true;
        context.hasRootMotion = true;
    }
    ~PassFixture()
    {
        // The destructor body runs before the members are destroyed, so the allocator is still
        // alive here.
        for (AnimationPassOutput* output : outputs)
            DestroyAnimationPoseOutput(output, allocator);
    }
    // The returned reference stays valid when more outputs are made, because the vector holds
    // pointers and the outputs themselves do not move.
    AnimationPassOutput& NewOutput()
    {
        outputs.push_back(CreateAnimationPassOutput(context, allocator));
        return *outputs.back();
    }
    // Serves both passes despite its name. It returns a fresh copy, so a test can change a field
    // such as additive without affecting other evaluations.
    AnimationPassInput RootInput() const
    {
        AnimationPassInput input;
        input.hasGenericValues = true;
        return input;
    }
};

// Writes what it was given into the output of either pass: the arm position, the first float, the root
// position, its motion record's velocity and root transform, and one muscle.
class LeafPlayable : public AnimationPlayable
{
public:
    // Neither argument is copied: the name is kept as a pointer and the log belongs to the test,
    // so both must outlive the leaf.
    explicit LeafPlayable(const char* name = "leaf", std::vector<std::string>* log = nullptr)
        : m_Name(name), m_Log(log)
    {
    }
    void EvaluateRootMotion(const AnimationBindingContext& context, const AnimationPassInput& input,
                            AnimationPassOutputHolder& holder) override
    {
        ++rootPasses;
        Write(context, input, holder);
    }
    void EvaluatePose(const AnimationBindingContext& context, const AnimationPassInput& input,
                      AnimationPassOutputHolder& holder) override
    {
        ++posePasses;
        Write(context, input, holder);
    }
    void Bind(const AnimationBindingContext& context) override
    {
        if (m_Log != nullptr)
            m_Log->push_back(std::string("bind ") + m_Name);
        ++binds;
        // Has to be read before the base Bind runs, because that call sets isBound.
        if (!isBound)
            ++firstBinds;
        AnimationPlayable::Bind(context);
    }
    void Unbind() override
    {
        if (m_Log != nullptr)
            m_Log->push_back(std::string("unbind ") + m_Name);
        AnimationPlayable::Unbind();
    }
    // Reports itself once with the weight exactly as received, so a test can read the product of
    // weights built up on the way down.
    void GatherAnimationEvents(dynamic_array<AnimationEventRange>& ranges, float weight) override
    {
        AnimationEventRange range;
        range.source = this;
        range.weight = weight;
        ranges.push_back(range);
    }
    void CollectClipPlayables(dynamic_array<Playable*>& playables) override { playables.push_back(this); }

    float3 arm{2, 2, 2};
    float3 root{4, 0, 0};
    float4 rotation{0, 0, 0, 1};
    float first = 30;
    float muscle = 0.5f;
    float4 velocity{1, 0, 0, 0};
    // These switches govern the value array and its mask. The motion record and human pose are
    // written regardless of them.
    bool writeArm = true;
    bool writeRoot = true;
    bool writeFirst = true;
    uint8_t footIK = 0;
    // A copy of the input from the latest pass, for checking what a parent handed down.
    AnimationPassInput lastInput;
    int rootPasses = 0;
    int posePasses = 0;
    int binds = 0;
    // Binds that found the playable unbound.
    int firstBinds = 0;

private:
    // Writes the same data in both passes, the arm and the root alike. Any split between the
    // root-motion and pose passes seen in a result therefore comes from the playable above, not
    // from the leaf.
    void Write(const AnimationBindingContext& context, const AnimationPassInput& input,
               AnimationPassOutputHolder& holder)
    {
        lastInput = input;
        AnimationPassOutput& out = *holder.output;
        if (writeArm)
        {
            out.values->m_PositionValues[kArmPosition] = arm;
            out.writtenMask->m_PositionValues[kArmPosition] = true;
        }
        if (writeRoot)
        {
            out.values->m_PositionValues[kRootPosition] = root;
            out.writtenMask->m_PositionValues[kRootPosition] = true;
            out.values->m_QuaternionValues[kRootRotation] = rotation;
            out.writtenMask->m_QuaternionValues[kRootRotation] = true;
        }
        if (writeFirst)
        {
            out.values->m_FloatValues[kFirstFloat] = first;
            out.writtenMask->m_FloatValues[kFirstFloat] = true;
        }
        // The record takes root and rotation even when writeRoot is off.
        if (out.motion != nullptr)
        {
            out.motion->velocity = velocity;
            out.motion->motionX1.t = root;
            out.motion->motionX1.q = rotation;
            out.motion->gravityWeight = 1;
            out.motionWritten = true;
        }
        if (context.isHuman && out.humanPose != nullptr)
        {
            out.humanPose->m_DoFArray[0] = muscle;
            // Writing the first and last muscles as well as a hand value shows whether a blend or
            // copy covers the whole pose and not just its start.
            out.humanPose->m_DoFArray[kHumanDoFCount - 1] = muscle;
            out.humanPose->m_LeftHandPose.m_DoFArray[0] = muscle;
            if (out.humanPoseBase != nullptr)
                out.humanPoseBase->m_DoFArray[0] = muscle;
            out.humanWritten = true;
        }
        // Assigned rather than combined, so a leaf with footIK 0 wipes a request already in the
        // holder. Merging the requests of several inputs is the parent's job.
        holder.footIK = footIK;
    }

    const char* m_Name;
    std::vector<std::string>* m_Log;
};

// Input index of destination fed by source's output port 0.
inline void Feed(Playable& destination, int32_t index, Playable& source, float weight = 1.0f)
{
    // Only grows the input count, so feeding a low index later leaves the higher inputs connected.
    if (index >= destination.GetInputCount())
        destination.SetInputCount(index + 1);
    // A failed assertion returns from this helper alone: the test goes on, with the weight below
    // left unset.
    ASSERT_EQ(Playable::Connect(&source, &destination, 0, index), ConnectResult::kConnected);
    destination.SetInputWeight(index, weight);
}
} // namespace AnimationPassTesting
