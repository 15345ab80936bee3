/*
 * Checks state playback on a real Animator, stepped either directly or through the per-frame
 * registration functions. The fixture gives it a controller with two states joined by one
 * triggered transition, and the tests read the outcome back through Current. Time moves only when
 * a test steps it, so each expected time follows from the frame times passed in.
 */
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorStates.h"
#include "Runtime/Animation/Animator/StringToHash.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/SceneGraph/Testing/ObjectModelTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>

// An animator that plays its own controller: a trigger takes a transition into a state, whose normalised
// time grows by the frame time over its length, and which gives way to the default state at its end.

namespace
{
// Registered during static initialisation, before the tests run; googletest takes ownership and
// deletes it.
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);

// Returns a reference, but the caller owns the object and must release it with
// Object::DestroyAndFree.
template <typename T>
T& NewObject()
{
    return *static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
}

struct StateRecord
{
    int32_t shortName;
    int32_t path;
    // Normalised: a fraction of the length, not seconds.
    float time;
    float length;
};

StateRecord Current(const Animator& animator)
{
    AnimatorStateInfo info;
    animator.GetAnimatorStateInfo(0, true, info);
    StateRecord record;
    record.shortName = info.words[0];
    record.path = info.words[1];
    // The float's bits are stored in a word, so they are copied; an assignment would convert the
    // integer's value instead.
    std::memcpy(&record.time, &info.words[3], sizeof record.time);
    std::memcpy(&record.length, &info.words[4], sizeof record.length);
    return record;
}

class AnimatorStateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        controller.AddParameter({core::string("Fire"), kAnimatorParameterTrigger, 0, 0, false});
        controller.AddParameter({core::string("Speed"), kAnimatorParameterFloat, 0, 0, false});
        controller.AddState({core::string("Idle"), 1.0f});
        controller.AddState({core::string("Fire"), 0.5f});
        // States are numbered in the order added, so this leads from Idle (0) to Fire (1). The
        // trigger and the target state share a name and therefore a hash.
        controller.AddTransition({0, 1, core::string("Fire")});
        animator.SetRuntimeAnimatorController(&controller);
    }
    void TearDown() override
    {
        // The animator goes first, while the controller it plays still exists.
        Object::DestroyAndFree(&animator);
        Object::DestroyAndFree(&controller);
    }

    AnimatorController& controller = NewObject<AnimatorController>();
    Animator& animator = NewObject<Animator>();
};

TEST_F(AnimatorStateTest, ATriggerEntersItsStateWhichPlaysItsLengthAndReturnsToTheDefault)
{
    EXPECT_EQ(Current(animator).shortName, StringToHash("Idle"));
    EXPECT_EQ(Current(animator).path, StringToHash("Base Layer.Idle"));
    EXPECT_EQ(animator.SetTrigger(StringToHash("Fire")), kParameterSucceeded);
    // This step is used up by the transition: Fire is entered at time 0, not at 0.1 / 0.5.
    animator.StepStates(0.1f);
    EXPECT_EQ(Current(animator).shortName, StringToHash("Fire"));
    EXPECT_EQ(Current(animator).time, 0.0f);
    EXPECT_EQ(Current(animator).length, 0.5f);
    animator.StepStates(0.1f);
    // 0.1 / 0.5 = 0.2; the next step adds 0.3 / 0.5 = 0.6 and gives 0.8.
    EXPECT_FLOAT_EQ(Current(animator).time, 0.2f);
    animator.StepStates(0.3f);
    EXPECT_FLOAT_EQ(Current(animator).time, 0.8f);
    // 0.8 + 0.1 / 0.5 reaches 1, the end of the state.
    animator.StepStates(0.1f);
    EXPECT_EQ(Current(animator).shortName, StringToHash("Idle")) << "back at the end of the state";
    EXPECT_EQ(Current(animator).time, 0.0f);
    // The default state keeps its time; the trigger was consumed.
    animator.StepStates(0.25f);
    // A trigger still set would have led into Fire again on this step.
    EXPECT_EQ(Current(animator).shortName, StringToHash("Idle"));
    EXPECT_FLOAT_EQ(Current(animator).time, 0.25f);
}

TEST_F(AnimatorStateTest, OnlyTheControllersTriggersAreAccepted)
{
    EXPECT_EQ(animator.SetTrigger(StringToHash("Jump")), kParameterDoesNotExist);
    EXPECT_EQ(animator.SetTrigger(StringToHash("Speed")), kParameterTypeMismatch);
    animator.StepStates(0.1f);
    // Neither refused call may leave anything behind that starts a transition.
    EXPECT_EQ(Current(animator).shortName, StringToHash("Idle"));

    // Without a controller there is nothing to play.
    animator.SetRuntimeAnimatorController(nullptr);
    // The name was valid a moment ago, so the missing controller is what decides the answer.
    EXPECT_EQ(animator.SetTrigger(StringToHash("Fire")), Animator::kAnimatorNotInitialized);
    EXPECT_EQ(Current(animator).shortName, 0);
}

TEST_F(AnimatorStateTest, EnabledAnimatorsAreSteppedEachFrame)
{
    RegisterAnimatorStates(animator);
    RegisterAnimatorStates(animator);
    animator.SetTrigger(StringToHash("Fire"));
    UpdateAnimatorStates(0.1f);
    UpdateAnimatorStates(0.1f);
    // The first update enters Fire and the second plays 0.1 / 0.5. Stepping twice a frame would
    // have given 0.6.
    EXPECT_FLOAT_EQ(Current(animator).time, 0.2f) << "stepped once a frame, however often registered";
    // One removal is enough after two registrations, as the unchanged time below shows.
    UnregisterAnimatorStates(animator);
    UpdateAnimatorStates(0.1f);
    EXPECT_FLOAT_EQ(Current(animator).time, 0.2f);
}
} // namespace
