/*
 * Exercises a single legacy animation state by hand, without the component that normally drives
 * it. A test builds a clip, ties a state to it with Init, enables it, then calls UpdateTime with
 * absolute timestamps. The state turns the time elapsed since its last timestamp into a new time,
 * wraps that into the clip's range and reports the events it crossed to the sink. Flags carry the
 * event search and fade progress from one update to the next, so the order of updates within a
 * test matters.
 */
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
// The keys at 0 and at length are what give the clip its range, so a length of 1.5 makes GetRange
// return 0 to 1.5. Events are named E0, E1 and so on by their place in eventTimes, which lets a
// test read the firing order from the names. The caller must destroy the clip.
AnimationClip* NewLegacyStateClip(float length, std::vector<float> eventTimes = {})
{
    AnimationClip* clip = static_cast<AnimationClip*>(
        Object::CreateObjectOfType(AnimationClip::GetClassTypeRecord(), 0, kMemBaseObject));
    clip->SetName("Clip");
    Vector3Curve curve;
    curve.curve.AddKey(Keyframe<Vector3f>(0, Vector3f(0, 0, 0)));
    curve.curve.AddKey(Keyframe<Vector3f>(length, Vector3f(1, 0, 0)));
    clip->m_PositionCurves.push_back(curve);
    for (size_t i = 0; i < eventTimes.size(); ++i)
    {
        AnimationEvent event;
        event.time = eventTimes[i];
        event.functionName = ("E" + std::to_string(i)).c_str();
        clip->m_Events.push_back(event);
    }
    return clip;
}

// Notes which events a state fires, and can act on the state from inside the callback.
struct EventRecorder : AnimationStateEventSink
{
    std::vector<std::string> fired;
    std::function<void(AnimationState&)> onFire;
    void FireStateEvent(const AnimationEvent& event, AnimationState& state) override
    {
        // The name is noted before the callback runs, so an event that changes the state still
        // appears in the list.
        fired.push_back(event.functionName.c_str());
        if (onFire)
            onFire(state);
    }
};

// Owns the clips made through Clip(). States are locals of the test bodies, so they are gone
// before TearDown destroys the clips they were tied to.
struct LegacyStateTest : ::testing::Test
{
    void TearDown() override
    {
        for (AnimationClip* clip : clips)
            Object::DestroyAndFree(clip);
    }
    AnimationClip* Clip(float length, std::vector<float> eventTimes = {})
    {
        clips.push_back(NewLegacyStateClip(length, std::move(eventTimes)));
        return clips.back();
    }
    std::vector<AnimationClip*> clips;
};
} // namespace

TEST(LegacyWrapTime, WrapsByModeOverRangeZeroToTwo)
{
    struct Case
    {
        int32_t mode;
        double t;
        float expected;
    };
    // In ping-pong mode the period is twice the range, here 4: time 3 is one unit into the way
    // back and gives 1, and 5 is 5 - 4 = 1 going forward. A loop reaching exactly 2 is already at
    // 0 of the next cycle, and -0.5 counts back from the end to 1.5. The default mode and the
    // unlisted mode 3 return the time unchanged.
    const Case cases[] = {
        {kWrapLoop, 5, 1},        {kWrapPingPong, 3, 1}, {kWrapPingPong, 5, 1}, {kWrapOnce, -1, 0},
        {kWrapDefault, 5, 5},     {kWrapLoop, 2, 0},     {kWrapClampForever, 7, 2}, {kWrapLoop, -0.5, 1.5},
        {kWrapPingPong, 1.5, 1.5}, {3, 9, 9},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.expected, WrapTime({0, 2}, c.mode, c.t)) << "mode " << c.mode << " t " << c.t;
}

TEST_F(LegacyStateTest, InitTakesRangeAndWrapModeAndSetsAutoStop)
{
    AnimationState state;
    state.Init("Walk", Clip(1.5f, {0.5f}), kWrapOnce, false, 10);
    EXPECT_EQ(std::make_pair(0.0f, 1.5f), state.GetRange());
    EXPECT_FLOAT_EQ(1.5f, state.GetAutoStopTime());
    EXPECT_TRUE(state.HasFlag(AnimationState::kClipHasEvents));
    // Of the event bits just the search request is set, so the first update has to look up the
    // next event itself.
    EXPECT_EQ(AnimationState::kEventSearch, state.GetFlags() & AnimationState::kEventBits);
    EXPECT_EQ(10.0, state.lastTimestamp);
    // Changing the mode recomputes the auto-stop time: a loop has no end, hence infinity in place
    // of the range end 1.5.
    state.SetWrapMode(kWrapLoop);
    EXPECT_EQ(std::numeric_limits<float>::infinity(), state.GetAutoStopTime());
}

TEST_F(LegacyStateTest, PlayOnceFadesOutFromItsFadeLengthBeforeTheEndAndSavesTheWrappedTime)
{
    AnimationState state;
    state.Init("Once", Clip(1), kWrapOnce, false, 0);
    state.SetEnabled(true, 0);
    state.weight = 1;
    // With the end at 1, the automatic fade begins at 1 - 0.3 = 0.7. The update to 0.6 therefore
    // changes nothing, while the one to 0.8 is 0.1 into the fade and has already lost a third of
    // the weight.
    state.fadeOutLength = 0.3f;
    EXPECT_FALSE(state.UpdateTime(0.6, nullptr));
    EXPECT_FLOAT_EQ(1, state.weight);
    EXPECT_FALSE(state.IsFading());
    EXPECT_FALSE(state.UpdateTime(0.8, nullptr));
    EXPECT_TRUE(state.IsFading());
    EXPECT_TRUE(state.HasFlag(AnimationState::kAutoFadeStarted));
    EXPECT_NEAR(1 - 0.1f / 0.3f, state.weight, 1e-5);
    EXPECT_FALSE(state.UpdateTime(0.9, nullptr));
    EXPECT_NEAR(1 - 0.2f / 0.3f, state.weight, 1e-5);
    // Past the end the clamp holds the wrapped time at 1; the fade stops the state there.
    EXPECT_TRUE(state.UpdateTime(1.2, nullptr));
    EXPECT_FLOAT_EQ(0, state.weight);
    EXPECT_FALSE(state.IsEnabled());
    // Stopping resets wrappedTime to 0, so the time reached before the stop survives just in
    // savedWrappedTime.
    EXPECT_FLOAT_EQ(1, state.savedWrappedTime);
    EXPECT_FLOAT_EQ(0, state.wrappedTime);
}

TEST_F(LegacyStateTest, FadesOfLengthZeroAreInstantAndSlowerRestartsKeepTheFasterSpeed)
{
    AnimationState state;
    state.Init("A", Clip(1), kWrapLoop, false, 0);
    state.SetupFade(false, 1, 0);
    EXPECT_FALSE(state.FadeStep(false, 0.001f));
    EXPECT_FLOAT_EQ(1, state.weight);
    EXPECT_FALSE(state.IsFading());

    state.weight = 0;
    state.SetupFade(false, 1, 0.5f);
    // The speed is the weight change divided by the length: (1 - 0) / 0.5 = 2. The next call would
    // give 1 / 2 = 0.5 for the same target, which is slower, so 2 stays.
    EXPECT_FLOAT_EQ(2, state.GetFadeSpeed());
    state.SetupFade(false, 1, 2);
    EXPECT_FLOAT_EQ(2, state.GetFadeSpeed());
    // Another target takes the new speed.
    state.SetupFade(true, 0.5f, 2);
    EXPECT_FLOAT_EQ(0.25f, state.GetFadeSpeed());
    EXPECT_TRUE(state.HasFlag(AnimationState::kStopWhenFaded));
    // With no fade running, no change at all still ends at once.
    state.FadeStep(true, 0);
    state.weight = 0.5f;
    state.SetupFade(false, 0.5f, 3);
    // A change of 0 over 3 seconds would give speed 0 and a fade that never ends, so the instant
    // speed is used instead.
    EXPECT_FLOAT_EQ(100000, state.GetFadeSpeed());
}

TEST_F(LegacyStateTest, LoopCrossingTheEndFiresTheOldCycleThenTheNewOneUpToTheWrappedTime)
{
    AnimationState state;
    state.Init("Loop", Clip(1, {0.1f, 0.5f, 0.9f}), kWrapLoop, false, 0);
    state.SetEnabled(true, 0);
    EventRecorder recorder;
    state.UpdateTime(0.4, &recorder);
    EXPECT_EQ((std::vector<std::string>{"E0"}), recorder.fired);
    recorder.fired.clear();
    // Going from 0.4 to 1.2 passes 0.5 and 0.9, wraps, then passes 0.1 on the way to 0.2.
    state.UpdateTime(1.2, &recorder);
    EXPECT_EQ((std::vector<std::string>{"E1", "E2", "E0"}), recorder.fired);
    EXPECT_NEAR(0.2f, state.wrappedTime, 1e-5);
    // Several cycles in one step: only what lies between the old wrapped time and the end, then the
    // start up to the new wrapped time.
    recorder.fired.clear();
    state.UpdateTime(4.6, &recorder);
    // From 1.2 to 4.6 two whole cycles lie in between, and their events are not fired. What fires
    // is 0.5 and 0.9 after the old wrapped time 0.2, then 0.1 and 0.5 before the new one, 0.6.
    EXPECT_EQ((std::vector<std::string>{"E1", "E2", "E0", "E1"}), recorder.fired);
}

TEST_F(LegacyStateTest, PingPongFiresForwardThenBackwardAcrossTheTurn)
{
    AnimationState state;
    state.Init("Ping", Clip(1, {0.2f, 0.8f}), kWrapPingPong, false, 0);
    state.SetEnabled(true, 0);
    EventRecorder recorder;
    state.UpdateTime(0.5, &recorder);
    EXPECT_EQ((std::vector<std::string>{"E0"}), recorder.fired);
    recorder.fired.clear();
    // 0.5 → 1.0 → 0.1: the forward pass to the end, then backward down to 0.1.
    state.UpdateTime(1.9, &recorder);
    // E1 appears twice because its time, 0.8, is crossed once before the turn at 1.0 and once
    // after it.
    EXPECT_EQ((std::vector<std::string>{"E1", "E1", "E0"}), recorder.fired);
    EXPECT_NEAR(0.1f, state.wrappedTime, 1e-5);
    recorder.fired.clear();
    // 0.1 → 0 → 0.5 going forward again.
    state.UpdateTime(2.5, &recorder);
    EXPECT_EQ((std::vector<std::string>{"E0"}), recorder.fired);
}

TEST_F(LegacyStateTest, EventSearchBitsFindTheNextEventOrNoteThatNoneIsLeft)
{
    AnimationState state;
    state.Init("Once", Clip(1, {0.3f}), kWrapClampForever, false, 0);
    state.SetEnabled(true, 0);
    EventRecorder recorder;
    state.SetTime(0.5);
    state.UpdateTime(0.1, &recorder);
    EXPECT_TRUE(recorder.fired.empty());
    // Nothing lies ahead of 0.5, since the one event is at 0.3. The state records this as its own
    // flag rather than leaving the search request set.
    EXPECT_EQ(AnimationState::kEventNoneFound, state.GetFlags() & AnimationState::kEventBits);

    // Going back: the backward search finds the event at or below the wrapped time.
    state.SetTime(0.5);
    state.effectiveSpeed = -1;
    // The elapsed time is 0.4 - 0.1 = 0.3, so at speed -1 the state moves from 0.5 to 0.2 and
    // crosses the event at 0.3. The index then steps below the first event to -1.
    state.UpdateTime(0.4, &recorder);
    EXPECT_EQ((std::vector<std::string>{"E0"}), recorder.fired);
    EXPECT_EQ(0, state.GetFlags() & AnimationState::kEventBits);
    EXPECT_EQ(-1, state.nextEvent);
}

TEST_F(LegacyStateTest, CallbackReversingTheStateIsPlacedOnTheEvent)
{
    AnimationState state;
    state.Init("Once", Clip(1, {0.3f, 0.6f}), kWrapClampForever, false, 0);
    state.SetEnabled(true, 0);
    EventRecorder recorder;
    // Acts like user code that changes the direction of play in mid-update: it sets the speed to
    // zero and asks for a new event search.
    recorder.onFire = [](AnimationState& s) {
        s.effectiveSpeed = 0;
        s.ClearFlags(AnimationState::kEventBits);
        s.SetFlags(AnimationState::kEventSearch);
    };
    state.UpdateTime(0.5, &recorder);
    EXPECT_EQ((std::vector<std::string>{"E0"}), recorder.fired);
    // Without the callback the update would end at 0.5. As the speed changed at the event, the
    // state is put at that event's time, 0.3, and the rest of the step is dropped.
    EXPECT_FLOAT_EQ(0.3f, state.wrappedTime);
    EXPECT_NEAR(0.3, state.time, 1e-6);
    EXPECT_EQ(0, state.nextEvent);
    EXPECT_EQ(AnimationState::kEventBits, state.GetFlags() & AnimationState::kEventBits);
}

TEST_F(LegacyStateTest, UnknownWrapModeLogsAndAdvancesUnwrapped)
{
    LogCapture log;
    AnimationState state;
    state.Init("Odd", Clip(1), 3, false, 0);
    state.SetEnabled(true, 0);
    state.UpdateTime(1.5, nullptr);
    // One update logs the unknown mode once. The time then runs past the range end 1 to 1.5,
    // matching the mode 3 case of WrapTime.
    EXPECT_EQ(1, log.Count("Unknown wrapMode"));
    EXPECT_FLOAT_EQ(1.5f, state.wrappedTime);
}

TEST_F(LegacyStateTest, StopMarksAPlayedCloneForDestructionAndResetsTime)
{
    AnimationState state;
    state.Init("Clone", Clip(1), kWrapLoop, true, 0);
    state.SetFlags(AnimationState::kPlayedQueuedClone);
    state.SetEnabled(true, 0);
    state.UpdateTime(0.5, nullptr);
    state.Stop();
    // Stop just marks the clone and does not delete it, so the state can still be read here.
    EXPECT_TRUE(state.HasFlag(AnimationState::kDestroyClone));
    EXPECT_FALSE(state.IsEnabled());
    EXPECT_EQ(0.0, state.time);
}

TEST_F(LegacyStateTest, DestroyedClipLetsGoOfItsStates)
{
    // Made directly rather than through Clip(), because the test destroys this clip itself and
    // TearDown would destroy it a second time.
    AnimationClip* clip = NewLegacyStateClip(1, {0.5f});
    AnimationState state;
    state.Init("A", clip, kWrapLoop, false, 0);
    // Cleared so that the rebind flag checked below can come from nothing but the refresh.
    state.ownerFlags = 0;
    RefreshLegacyStatesOfClip(nullptr, clip->GetLegacyStates());
    EXPECT_EQ(nullptr, state.GetClip());
    EXPECT_FALSE(state.HasFlag(AnimationState::kClipHasEvents));
    EXPECT_TRUE(clip->GetLegacyStates().IsEmpty());
    EXPECT_EQ(AnimationState::kOwnerRebindCurves, state.ownerFlags);
    Object::DestroyAndFree(clip);
}
