/*
 * Fixes the order in which PlayerLoop calls its slot table. Recording callbacks append their slot
 * number to s_Calls, and the result is compared with a sequence written out by hand. Further tests
 * cover empty slots, slots filled during a frame, a nested call to the loop, and which slots the
 * real installation fills. The callback table is global, so the fixture clears it before and after
 * each test.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
std::vector<int> s_Calls;
// Counts down as the loop takes its steps, so a later frame runs no fixed steps unless a test sets
// it again.
int s_FixedStepsLeft = 0;

// Callbacks are plain functions without arguments, so each slot gets its own instance that carries
// its number.
template <int Slot>
void Record()
{
    s_Calls.push_back(Slot);
}

template <int... Slots>
void FillAll(std::integer_sequence<int, Slots...>)
{
    ((PlayerLoopCallbacks[Slots] = &Record<Slots>), ...);
}

// Grants the fixed steps the case asks for, in place of the time manager.
class GrantedFixedSteps final : public FixedStepSource
{
public:
    bool StepFixedTime() override
    {
        // The loop asks again after each step, and the first false ends the fixed block.
        if (s_FixedStepsLeft == 0)
            return false;
        --s_FixedStepsLeft;
        return true;
    }
};

void Frame()
{
    GrantedFixedSteps steps;
    PlayerLoop(steps);
}

std::vector<int> Range(int first, int last)
{
    std::vector<int> slots;
    for (int slot = first; slot <= last; ++slot)
        slots.push_back(slot);
    return slots;
}

void Append(std::vector<int>& to, const std::vector<int>& slots)
{
    to.insert(to.end(), slots.begin(), slots.end());
}

// The frame as the loop must run it, written out independently of the loop's own tables.
std::vector<int> ExpectedFrame(int fixedSteps)
{
    // Slots do not simply run in numeric order: 3 comes before 2, 50 runs second in each fixed
    // step, and 112 comes between 80 and 75. A frame has 98 calls plus 14 per fixed step, so 98,
    // 112 and 140 for 0, 1 and 3 steps.
    std::vector<int> frame = {0, 1, 3, 2, 4, 5, 6};
    Append(frame, Range(8, 36));
    for (int step = 0; step < fixedSteps; ++step)
    {
        Append(frame, {37, 50});
        Append(frame, Range(38, 49));
    }
    Append(frame, {51, 52, 53, 54, 59, 55, 56, 57, 58});
    Append(frame, Range(60, 74));
    Append(frame, {79, 80, 112, 75, 76, 77});
    Append(frame, Range(81, 90));
    Append(frame, {78, 91, 92, 93, 113, 94, 95, 96, 97, 98, 99, 111});
    Append(frame, Range(101, 110));
    return frame;
}

class PlayerLoopOrder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearPlayerLoopCallbacks();
        s_Calls.clear();
    }
    void TearDown() override { ClearPlayerLoopCallbacks(); }
};

void ReenterLoop()
{
    // Marks the attempt before calling the loop again, so the record shows how often this stage
    // was entered.
    s_Calls.push_back(-1);
    Frame();
}
} // namespace

TEST_F(PlayerLoopOrder, EverySlotRunsInTheFrameOrderWithTheFixedBlockOncePerStep)
{
    FillAll(std::make_integer_sequence<int, kPlayerLoopSlotCount>());
    for (int fixedSteps : {0, 1, 3})
    {
        SCOPED_TRACE(fixedSteps);
        s_Calls.clear();
        s_FixedStepsLeft = fixedSteps;
        Frame();
        EXPECT_EQ(ExpectedFrame(fixedSteps), s_Calls);
        EXPECT_FALSE(IsPlayerLoopRunning());
    }
    // With one fixed step, 112 slots are called; the extension slots and 7 and 114 never are.
    s_Calls.clear();
    s_FixedStepsLeft = 1;
    Frame();
    EXPECT_EQ(112u, s_Calls.size());
    for (int never : {7, 114, 100, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125})
        EXPECT_THAT(s_Calls, ::testing::Not(::testing::Contains(never))) << never;
}

TEST_F(PlayerLoopOrder, EmptySlotsAreSkippedAndAStageMayFillALaterSlot)
{
    PlayerLoopCallbacks[0] = []
    {
        s_Calls.push_back(0);
        // Fills a slot while the frame is already running, so the loop must look at each slot when
        // it gets there and not at a copy taken at the start.
        PlayerLoopCallbacks[110] = &Record<110>;
    };
    PlayerLoopCallbacks[60] = &Record<60>;
    Frame();
    EXPECT_EQ((std::vector<int>{0, 60, 110}), s_Calls);
}

TEST_F(PlayerLoopOrder, ReentryIsRefusedOnceAndTheOuterFrameCompletes)
{
    LogCapture log;
    PlayerLoopCallbacks[60] = &ReenterLoop;
    PlayerLoopCallbacks[110] = &Record<110>;
    Frame();
    // Had the nested call run its own frame, it would have reached slot 60 again and added more
    // entries before the single 110.
    EXPECT_EQ((std::vector<int>{-1, 110}), s_Calls);
    const auto entries = log.Entries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(
        "An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. "
        "Please contact Customer Support with a sample project so that we can reproduce the problem and "
        "troubleshoot it.",
        entries[0].message);
    EXPECT_EQ(51, entries[0].line);
    EXPECT_FALSE(IsPlayerLoopRunning());

    // The guard is clear: the next frame runs.
    s_Calls.clear();
    // Without the re-entering stage, this frame shows only whether the guard was released.
    PlayerLoopCallbacks[60] = nullptr;
    Frame();
    EXPECT_EQ((std::vector<int>{110}), s_Calls);
}

TEST_F(PlayerLoopOrder, TheInstalledStagesFillExactlyTheLoopsOwnSlots)
{
    InstallPlayerLoopCallbacks();
    std::vector<int> filled;
    // Scans by slot number, so the list is ascending and says nothing about the order of
    // execution.
    for (int slot = 0; slot < kPlayerLoopSlotCount; ++slot)
    {
        if (PlayerLoopCallbacks[slot] != nullptr)
            filled.push_back(slot);
    }
    // The platform layer's three steps (19, 31, 88) are its own to fill.
    EXPECT_EQ((std::vector<int>{0,  1,  8,  13, 14, 16, 17,  18,  21,  22,  23,  26,  29,  37,  40,
                                47, 48, 53, 55, 60, 62, 68,  69,  73,  74,  76,  80,  83,  84,  85,
                                93, 94, 95, 96, 98, 99, 101, 102, 103, 104, 105, 108, 110, 111, 124}),
              filled);
}
