/*
 * Checks how TimeManager turns a hand-driven platform clock into game time, fixed steps and
 * smoothed deltas, and how its settings are stored. The order within a frame matters: the clock
 * advances, Update moves the frame time, then StepFixedTime is called until it returns false. The
 * first Update after a reset leaves game time alone and the second advances it by 0.02 times the
 * scale, so many cases open with two empty frames. The later cases send the settings through the
 * block, swapped and type tree transfers.
 */
#include "Runtime/PlayerLoop/Time/TimeManager.h"

#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/PlayerLoop/PlatformServices/PlatformServices.h"
#include "Runtime/PlayerLoop/Tests/PlayerLoopTestSupport.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/Transfer/Transfer/SwapEndian.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace
{
class TimeManagerTest : public testing::Test
{
protected:
    // Declared before the manager, so the controlled clock is in place when the manager is made
    // and is still there when it is destroyed.
    ControlledClock clock;
    ScopedManager<TimeManager> time{kTimeManager};

    // One frame: the clock moves, the time advances, then the fixed loop runs; returns its step count.
    int Frame(double seconds, double* fixedTimes = nullptr)
    {
        clock.Advance(seconds);
        time->Update();
        int steps = 0;
        while (time->StepFixedTime())
        {
            // During a step GetCurTime gives the step's fixed time and not the frame time. The
            // caller's array needs room for each step the frame can run.
            if (fixedTimes != nullptr)
                fixedTimes[steps] = time->GetCurTime();
            EXPECT_TRUE(time->IsUsingFixedTimeStep());
            // The expected step is written out, so this helper fits just the cases that keep the
            // default fixed step.
            EXPECT_FLOAT_EQ(0.02f, time->GetDeltaTime());
            ++steps;
        }
        // The StepFixedTime call that returns false also switches the manager back to frame time,
        // so a loop left early would go on reading fixed values.
        EXPECT_FALSE(time->IsUsingFixedTimeStep());
        // The fixed clock never runs ahead of the frame and never lags by a whole step.
        EXPECT_LE(time->GetFixedTime(), time->GetFrameTime());
        EXPECT_LT(time->GetFrameTime(), time->GetFixedTime() + time->GetFixedDeltaTime());
        return steps;
    }
};

TEST_F(TimeManagerTest, ConstructionClearsSettingsAndResetGivesTheDefaults)
{
    ScopedManager<TimeManager> fresh(kTimeManager, false);
    // A manager that was just built already has its step near 0.02, but a scale and a maximum of
    // 0. With those it could not advance, so ResetDefaults or a load has to follow.
    EXPECT_FLOAT_EQ(0.02f, fresh->GetFixedDeltaTime());
    EXPECT_EQ(0.0f, fresh->GetTimeScale());
    EXPECT_EQ(0.0f, fresh->GetMaximumDeltaTime());
    fresh->ResetDefaults();
    EXPECT_EQ(0.02f, fresh->GetFixedDeltaTime());
    EXPECT_EQ(1.0f, fresh->GetTimeScale());
    EXPECT_EQ(0.33333334f, fresh->GetMaximumDeltaTime());
    EXPECT_EQ(0.03f, fresh->GetMaximumParticleTimestep());
}

TEST_F(TimeManagerTest, ResetGivesPlayingOrStoppedDeltas)
{
    time->ResetTime(true);
    EXPECT_FLOAT_EQ(0.02f, time->GetDeltaTime());
    // The inverse of 0.02 is 50. For the stopped reset below, a delta of 0 gives an inverse of 0
    // and not an infinity.
    EXPECT_FLOAT_EQ(50.0f, time->GetInvDeltaTime());
    EXPECT_FLOAT_EQ(50.0f, time->GetFixedRecord().inverseDelta);
    time->ResetTime(false);
    EXPECT_EQ(0.0f, time->GetDeltaTime());
    EXPECT_EQ(0.0f, time->GetInvDeltaTime());
    EXPECT_EQ(0, time->GetFrameCount());
}

TEST_F(TimeManagerTest, FirstFrameAfterResetKeepsTimeThenAdvancesByTheDefaultStep)
{
    // The scale survives ResetTime, which is why the second frame below moves by 0.04.
    time->SetTimeScale(2.0f);
    time->ResetTime(true);
    clock.Advance(0.5);
    time->Update();
    // Half a second passed and the frame was counted, yet game time stays at 0. Just the real time
    // and the unscaled delta take in the 0.5.
    EXPECT_EQ(0.0, time->GetCurTime());
    EXPECT_EQ(1, time->GetFrameCount());
    EXPECT_EQ(1, time->GetRenderFrameCount());
    EXPECT_NEAR(0.5, time->GetDynamicRecord().realTime, 1e-9);
    EXPECT_NEAR(0.5f, time->GetDynamicRecord().unscaledDelta, 1e-6);

    // The first fixed step runs at fixed time 0, without advancing the fixed clock.
    ASSERT_TRUE(time->StepFixedTime());
    EXPECT_EQ(0.0, time->GetFixedTime());
    EXPECT_FALSE(time->StepFixedTime());

    clock.Advance(0.5);
    time->Update();
    // The second frame ignores the measured 0.5 s and moves by the default 0.02 times the scale of
    // 2.
    EXPECT_NEAR(0.04, time->GetCurTime(), 1e-9);
    EXPECT_FLOAT_EQ(0.04f, time->GetDeltaTime());
    EXPECT_FLOAT_EQ(0.04f, time->GetSmoothDeltaTime());
}

TEST_F(TimeManagerTest, ScaleOneFollowsThePlatformClockExactly)
{
    Frame(0.1);
    Frame(0.1);
    // Two frames in, the special handling after the reset is over and time stands at 0.02.
    const double zeroTime = time->GetCurTime();
    for (int i = 0; i < 50; ++i)
        Frame(0.0173);
    EXPECT_NEAR(zeroTime + 50 * 0.0173, time->GetCurTime(), 1e-9);
    // The reset's frame skipped 0.1 s and the next one advanced 0.02 s of the 0.1 s that passed.
    EXPECT_NEAR(time->GetRealtimeSinceStartup() - 0.18, time->GetCurTime(), 1e-9);
}

TEST_F(TimeManagerTest, SmoothingStartsFromTheFirstDeltaAndFollowsTheWeightedAverage)
{
    Frame(0.0);
    Frame(0.0); // the fixed 0.02 advance of the reset restarts the smoothing
    EXPECT_FLOAT_EQ(0.02f, time->GetSmoothDeltaTime());
    // A weight of 0 means that the next delta is taken whole, whatever the smoothed value was
    // before.
    EXPECT_EQ(0.0f, time->GetDynamicRecord().smoothingWeight);

    Frame(0.05);
    EXPECT_NEAR(0.05f, time->GetDeltaTime(), 1e-6);
    EXPECT_NEAR(0.05f, time->GetSmoothDeltaTime(), 1e-6); // weight 0.2, k = 1
    Frame(0.01);
    // weight 0.36, k = 0.2 / 0.36
    const float k = 0.2f / 0.36f;
    // The weight goes from 0 to 0.2 to 0.2 + 0.8 * 0.2 = 0.36, and k is 0.2 divided by the new
    // weight. With k about 0.556, the result is near 0.0278, between the two deltas.
    EXPECT_NEAR(0.01f * k + 0.05f * (1 - k), time->GetSmoothDeltaTime(), 1e-6);
}

TEST_F(TimeManagerTest, LongStallAdvancesByTheMaximumStepTimesScale)
{
    struct Case
    {
        float scale;
        double stall;
        int expectedSteps;
    };
    // The stall is cut to 0.33333334 s and then scaled. At scale 1, time runs from 0.02 to about
    // 0.353, which holds 16 whole steps. At 0.5, it runs from 0.01 to about 0.177 with the fixed
    // clock still at 0, giving 8. At 2, it runs from 0.04 to about 0.707, giving 33.
    const Case cases[] = {{1.0f, 10.0, 16}, {0.5f, 5.0, 8}, {2.0f, 3.0, 33}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        time->SetTimeScale(c.scale);
        // Restarts time for each row, so the two empty frames bring every scale to its own known
        // start.
        time->ResetTime(true);
        Frame(0.0);
        Frame(0.0);
        const double before = time->GetCurTime();
        const int steps = Frame(c.stall);
        EXPECT_NEAR(before + 0.33333334 * c.scale, time->GetCurTime(), 1e-6);
        EXPECT_EQ(c.expectedSteps, steps);
        // The clamped part is not caught up by the next frame.
        Frame(0.01);
        EXPECT_NEAR(before + 0.33333334 * c.scale + 0.01 * c.scale, time->GetCurTime(), 1e-6);
    }
}

TEST_F(TimeManagerTest, FixedStepsCatchUpInWholeSteps)
{
    Frame(0.0);
    Frame(0.0); // time 0.02
    double fixedTimes[16];
    EXPECT_NEAR(0.02, time->GetFixedTime(), 1e-6);
    // The next step is due at 0.04, so 0.035 runs none. The frame to 0.065 then runs those at 0.04
    // and 0.06 and leaves 0.005 for later.
    EXPECT_EQ(0, Frame(0.015, fixedTimes)); // 0.035
    EXPECT_EQ(2, Frame(0.03, fixedTimes));  // 0.065
    EXPECT_NEAR(0.04, fixedTimes[0], 1e-6);
    EXPECT_NEAR(0.06, fixedTimes[1], 1e-6);
    EXPECT_NEAR(0.065, time->GetCurTime(), 1e-9);
    // The fixed record's real time places each step on the unscaled clock.
    EXPECT_NEAR(time->GetDynamicRecord().realTime + (0.06 - 0.065), time->GetFixedRecord().realTime, 1e-6);
}

TEST_F(TimeManagerTest, TimeScaleZeroStopsGameTimeAndFixedStepsButNotRealTime)
{
    Frame(0.0);
    Frame(0.0);
    Frame(0.1);
    const double fixedReal = time->GetFixedRecord().realTime;
    const double gameTime = time->GetCurTime();
    time->SetTimeScale(0.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0, Frame(0.1));
    EXPECT_EQ(gameTime, time->GetCurTime());
    EXPECT_EQ(0.0f, time->GetDeltaTime());
    // A running frame without any advance reports an inverse delta of 1, unlike the stopped reset,
    // which gives 0.
    EXPECT_EQ(1.0f, time->GetInvDeltaTime());
    // No step ran while the scale was 0, so the fixed record keeps the real time of its last step
    // even as the real clock moves on.
    EXPECT_EQ(fixedReal, time->GetFixedRecord().realTime);
    // The frame of 0.1 s before the stop and the three after it all count.
    EXPECT_NEAR(0.4, time->GetRealtimeSinceStartup(), 1e-9);
}

TEST_F(TimeManagerTest, TinyAdvanceStillMovesTimeByTheMinimum)
{
    Frame(0.0);
    Frame(0.0);
    for (float scale : {1.0f, 0.5f})
    {
        time->SetTimeScale(scale);
        Frame(0.1);
        const double before = time->GetCurTime();
        Frame(0.000001);
        // One microsecond is raised to the minimum of 0.00001 s and scaled afterwards, so half
        // speed moves time by 0.000005.
        EXPECT_NEAR(before + 0.00001 * scale, time->GetCurTime(), 1e-12);
        // The inverse of so small a delta would be 100000 or more; the manager reports 1 instead.
        EXPECT_EQ(1.0f, time->GetInvDeltaTime());
    }
}

TEST_F(TimeManagerTest, SceneLoadSkipsOneAdvanceAndRestartsSmoothing)
{
    Frame(0.0);
    Frame(0.0);
    Frame(0.5);
    const double loadedAt = time->GetCurTime();
    time->DidLoadLevel();
    EXPECT_NEAR(0.0, time->GetTimeSinceLevelLoad(), 1e-12);
    Frame(0.3);
    // The frame after a load is skipped whole. The one after that counts as 0.02 and not as the
    // 0.3 that passed, so loading time does not reach the game.
    EXPECT_EQ(loadedAt, time->GetCurTime());
    Frame(0.3);
    EXPECT_NEAR(loadedAt + 0.02, time->GetCurTime(), 1e-9);
    EXPECT_NEAR(0.02, time->GetTimeSinceLevelLoad(), 1e-9);
    // The lower layers read the same time through the game clock the manager installs.
    EXPECT_EQ(time->GetTimeSinceLevelLoad(), GetGameTimeSinceLevelLoad());
}

TEST_F(TimeManagerTest, PauseMakesTheNextFrameAdvanceByTheDefaultStep)
{
    Frame(0.0);
    Frame(0.0);
    time->SetTimeScale(0.5f);
    Frame(0.1);
    const double before = time->GetCurTime();
    time->SetPaused();
    Frame(30.0);
    // The 30 s pause counts as one default step at half speed, 0.02 * 0.5. Unlike after a scene
    // load, no frame is skipped first.
    EXPECT_NEAR(before + 0.01, time->GetCurTime(), 1e-9);
}

TEST_F(TimeManagerTest, TimeScaleOutsideItsRangeIsRefusedWithTheMessage)
{
    struct Case
    {
        float scale;
        bool accepted;
    };
    // Both ends of the range are accepted. A NaN fails every ordered comparison, so a test for
    // below 0 or above 100 would let it through; the check has to ask whether the value is inside.
    const Case cases[] = {{0.0f, true},
                          {100.0f, true},
                          {37.5f, true},
                          {100.5f, false},
                          {-1.0f, false},
                          {std::numeric_limits<float>::quiet_NaN(), false},
                          {std::numeric_limits<float>::infinity(), false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        // Gives a refused value a known scale to leave unchanged, and does so before the log
        // capture starts.
        time->SetTimeScale(1.0f);
        LogCapture log;
        time->SetTimeScale(c.scale);
        EXPECT_EQ(c.accepted ? c.scale : 1.0f, time->GetTimeScale());
        const std::vector<LogCapture::Entry> entries = log.Entries();
        ASSERT_EQ(c.accepted ? 0u : 1u, entries.size());
        if (!c.accepted)
        {
            EXPECT_EQ("Time.timeScale is out of range. Needs to be between 0 and 100.", entries[0].message);
            EXPECT_EQ(kLogTypeError, entries[0].logType);
            EXPECT_EQ("", entries[0].file);
            EXPECT_EQ(417, entries[0].line);
        }
    }
}

TEST_F(TimeManagerTest, ConsistencyCheckBringsStoredSettingsIntoRange)
{
    struct Case
    {
        float fixed, maxAllowed, maxParticle;
        float expectedFixed, expectedAllowed, expectedParticle;
    };
    // The step is held between 0.0001 and 10, and neither maximum may end below it. In the second
    // row 50 becomes 10 and both maxima rise to that 10; in the third, 0.01 and 0.03 both rise to
    // 0.05.
    const Case cases[] = {
        {0.0f, 0.3f, 0.03f, 0.0001f, 0.3f, 0.03f},
        {50.0f, 0.3f, 0.03f, 10.0f, 10.0f, 10.0f},
        {0.05f, 0.01f, 0.03f, 0.05f, 0.05f, 0.05f},
        {0.02f, 0.33333334f, 0.03f, 0.02f, 0.33333334f, 0.03f},
    };
    for (const Case& c : cases)
    {
        time->SetFixedDeltaTime(c.fixed);
        time->SetMaximumDeltaTime(c.maxAllowed);
        time->SetMaximumParticleTimestep(c.maxParticle);
        time->CheckConsistency();
        EXPECT_EQ(c.expectedFixed, time->GetFixedDeltaTime());
        EXPECT_EQ(c.expectedAllowed, time->GetMaximumDeltaTime());
        EXPECT_EQ(c.expectedParticle, time->GetMaximumParticleTimestep());
    }
}

// A stored scale the setter would refuse is brought into its range: a damaged huge one had a frame
// ask for fixed steps without end.
TEST_F(TimeManagerTest, ConsistencyCheckBringsAStoredTimeScaleIntoTheSettersRange)
{
    struct Case
    {
        float stored, expected;
    };
    // Values beyond either end go to that end, infinity included. A NaN lies on neither side, so
    // it becomes the normal speed of 1.
    const Case cases[] = {{2.0f, 2.0f},
                          {0.0f, 0.0f},
                          {100.0f, 100.0f},
                          {3.0e38f, 100.0f},
                          {std::numeric_limits<float>::infinity(), 100.0f},
                          {-1.0f, 0.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 1.0f}};
    for (const Case& c : cases)
    {
        time->SetTimeScale(1.0f);
        dynamic_array<uint8_t> bytes = WriteStreamed(*time);
        // The scale is the third of the four stored floats, so it starts at byte 8. Patching the
        // bytes gets in values that SetTimeScale would refuse.
        std::memcpy(bytes.data() + 8, &c.stored, sizeof c.stored);
        ReadStreamed<false>(bytes, *time);
        time->CheckConsistency();
        EXPECT_EQ(c.expected, time->GetTimeScale()) << c.stored;
    }
}

TEST_F(TimeManagerTest, IsFixedStepDueFollowsTheStepCondition)
{
    EXPECT_TRUE(time->IsFixedStepDue()); // the first step after a reset
    Frame(0.0);
    Frame(0.0); // time and fixed time 0.02
    EXPECT_FALSE(time->IsFixedStepDue());
    // Update is called directly because Frame would run the due steps itself. Time goes to 0.031,
    // short of the next step at 0.04, and then to 0.042, past it.
    clock.Advance(0.011);
    time->Update();
    EXPECT_FALSE(time->IsFixedStepDue());
    clock.Advance(0.011);
    time->Update();
    EXPECT_TRUE(time->IsFixedStepDue());
    while (time->StepFixedTime())
    {
    }
    EXPECT_FALSE(time->IsFixedStepDue());
}

TEST_F(TimeManagerTest, LoadingSetsTheFixedRecordFromTheStep)
{
    time->SetFixedDeltaTime(0.04f);
    // After a load the fixed record has to agree with the stored step: a delta of 0.04 and an
    // inverse of 1 / 0.04 = 25.
    time->PostLoad(kPostLoadDefault);
    EXPECT_EQ(0.04f, time->GetFixedRecord().smoothedDelta);
    EXPECT_EQ(25.0f, time->GetFixedRecord().inverseDelta);
}

// The scheduled call is a plain function, so its count sits at file level and the case sets it
// back to 0 before scheduling.
int s_DelayedCallRuns = 0;
int CountDelayedCall(Object*, void*)
{
    ++s_DelayedCallRuns;
    return 0;
}

TEST_F(TimeManagerTest, DelayedCallsScheduleAgainstTheGameClock)
{
    ScopedManager<DelayedCallManager> calls(kDelayedCallManager, false);
    Frame(0.0);
    Frame(0.0);
    s_DelayedCallRuns = 0;
    calls->ScheduleCall(&CountDelayedCall, time->GetInstanceID(), nullptr, nullptr, kRunDynamicFrameRate,
                        0.5f, 0.0f);
    // Two frames of 0.3 s are used because one of 0.6 would be cut to the maximum of about 0.333.
    // Scheduled at 0.02, the call is due at 0.52: not yet at 0.32, but passed at 0.62.
    Frame(0.3);
    calls->Update(kRunDynamicFrameRate);
    EXPECT_EQ(0, s_DelayedCallRuns);
    Frame(0.3);
    calls->Update(kRunDynamicFrameRate);
    EXPECT_EQ(1, s_DelayedCallRuns);
}

// The serialized form: four floats, no version, no padding.
TEST_F(TimeManagerTest, SerializedFormIsFourFloatsInOrder)
{
    // Four different values, none of them a default, so swapped or skipped fields show up in the
    // comparisons.
    time->SetFixedDeltaTime(0.025f);
    time->SetMaximumDeltaTime(0.5f);
    time->SetTimeScale(2.0f);
    time->SetMaximumParticleTimestep(0.04f);
    dynamic_array<uint8_t> bytes = WriteStreamed(*time);
    ASSERT_EQ(16u, bytes.size());
    float values[4];
    std::memcpy(values, bytes.data(), 16);
    EXPECT_EQ(0.025f, values[0]);
    EXPECT_EQ(0.5f, values[1]);
    EXPECT_EQ(2.0f, values[2]);
    EXPECT_EQ(0.04f, values[3]);

    TypeTree tree;
    GenerateTypeTree(*time, tree, 0);
    // The root and one node for each float. Node 0 is the root, so the loop below starts at 1 and
    // takes its name from i - 1.
    ASSERT_EQ(5u, tree.GetNodeCount());
    EXPECT_STREQ("TimeManager", tree.Root().Type());
    EXPECT_STREQ("Base", tree.Root().Name());
    const char* const names[] = {"Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale",
                                 "Maximum Particle Timestep"};
    for (size_t i = 1; i < 5; ++i)
    {
        const TypeTreeIterator node(&tree, i);
        EXPECT_STREQ("float", node.Type());
        EXPECT_STREQ(names[i - 1], node.Name());
        EXPECT_EQ(1, node.GetNode().m_Level);
        EXPECT_EQ(4, node.GetNode().m_ByteSize);
        EXPECT_EQ(0u, node.GetNode().m_MetaFlag & kMetaAlignAfter);
    }

    // Native, swapped and by-tree reads give the same settings back.
    dynamic_array<uint8_t> swapped(bytes);
    // Reverses each four-byte float on its own. Reversing the whole buffer would also reverse the
    // order of the fields.
    for (int i = 0; i < 4; ++i)
        std::reverse(swapped.data() + 4 * i, swapped.data() + 4 * i + 4);
    // Made without defaults, so their scale and maximum start at 0 and have to come from the
    // bytes.
    ScopedManager<TimeManager> native(kTimeManager, false), fromSwapped(kTimeManager, false),
        byTree(kTimeManager, false), swappedByTree(kTimeManager, false);
    // The count of bytes consumed shows that the reader stops exactly at the end of the data.
    EXPECT_EQ(16u, ReadStreamed<false>(bytes, *native));
    EXPECT_EQ(16u, ReadStreamed<true>(swapped, *fromSwapped));
    ReadByTypeTree(tree, bytes, *byTree);
    ReadByTypeTree(tree, swapped, *swappedByTree, kSwapEndianess);
    for (TimeManager* read : {native.get(), fromSwapped.get(), byTree.get(), swappedByTree.get()})
    {
        EXPECT_EQ(0.025f, read->GetFixedDeltaTime());
        EXPECT_EQ(0.5f, read->GetMaximumDeltaTime());
        EXPECT_EQ(2.0f, read->GetTimeScale());
        EXPECT_EQ(0.04f, read->GetMaximumParticleTimestep());
    }
    // Each manager made above put itself into the slot. The fixture's own goes back before they
    // are destroyed, so the slot does not keep pointing at one of them.
    SetGameManager(kTimeManager, time.get());
}

// An older layout: the scale stored as a double, the particle step missing.
struct OlderTimeSettings
{
    // Shares the manager's type name, so the stored tree describes an older form of the same type.
    DECLARE_SERIALIZE_TYPE("TimeManager")
    float fixedTimestep = 0.01f;
    float maximumAllowed = 0.25f;
    double m_TimeScale = 0.75;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(fixedTimestep, "Fixed Timestep");
        transfer.Transfer(maximumAllowed, "Maximum Allowed Timestep");
        // The field keeps the name that the manager's tree uses, while its type is a double and
        // not a float.
        TRANSFER(m_TimeScale);
    }
};

TEST_F(TimeManagerTest, ReadingAnOlderLayoutConvertsAndKeepsMissingFields)
{
    OlderTimeSettings older;
    TypeTree stored;
    GenerateTypeTree(older, stored, 0);
    dynamic_array<uint8_t> bytes = WriteStreamed(older);
    // Set before the read and different from the default of 0.03, so finding it again shows that
    // the missing field was left alone and not reset.
    time->SetMaximumParticleTimestep(0.07f);
    ReadByTypeTree(stored, bytes, *time);
    EXPECT_EQ(0.01f, time->GetFixedDeltaTime());
    EXPECT_EQ(0.25f, time->GetMaximumDeltaTime());
    // 0.75 has an exact form in both float and double, so the converted value can be compared for
    // equality.
    EXPECT_EQ(0.75f, time->GetTimeScale());
    EXPECT_EQ(0.07f, time->GetMaximumParticleTimestep());
}

// As the loaders call them: they open the object's "Base" node, the object transfers its fields into it.
TEST_F(TimeManagerTest, VirtualTransfersGoThroughTheObject)
{
    // The calls below go through the base class pointer, so they reach the fields by virtual
    // dispatch and not through the manager's own type.
    Object* object = time.get();
    time->SetTimeScale(4.0f);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    MemoryCacheWriter cacher(bytes);
    BlockWriteTransfer writer;
    writer.SetCacheWriter(cacher);
    TransferObjectData(*object, writer);
    // Writing has to be completed before the size is checked and the bytes are read back.
    writer.CompleteWriting();
    ASSERT_EQ(16u, bytes.size());

    TypeTree tree;
    TypeTreeBuildTransfer builder(tree, 0);
    TransferObjectData(*object, builder);
    // As many nodes as the tree built straight from the manager has, so opening the "Base" node
    // outside the object adds no level.
    EXPECT_EQ(5u, tree.GetNodeCount());

    // Starts with a scale and a maximum of 0, so both values compared below must have come through
    // the transfer.
    ScopedManager<TimeManager> read(kTimeManager, false);
    MemoryCacheReader reader(bytes);
    TypeTreeReadTransfer byTree;
    byTree.Init(tree.Root(), reader, 0, bytes.size(), 0, kMemDefault);
    TransferObjectData(*read.get(), byTree);
    EXPECT_EQ(4.0f, read->GetTimeScale());
    EXPECT_EQ(time->GetMaximumDeltaTime(), read->GetMaximumDeltaTime());
    // Puts the fixture's manager back into the slot that the read copy took over, before that copy
    // is destroyed.
    SetGameManager(kTimeManager, time.get());
}
} // namespace
