/*
 * Covers the small platform queries: clock, tick conversion, displays, device model, screen
 * dimming and processor count. Much of this state is global and some answers are cached, so the
 * tests call ResetPlatformServicesForTests around changes and put altered screens, timebase
 * sources and affinity masks back. A changed setting may stay invisible until such a reset, as the
 * device test shows.
 */
#include "Runtime/PlayerLoop/PlatformServices/PlatformServices.h"

#include "Platform/Clock/PlatformClock.h"
#include "Platform/Device/PlatformDevice.h"
#include "Platform/Display/PlatformDisplay.h"
#include "Runtime/PlayerLoop/Tests/PlayerLoopTestSupport.h"

#include <gtest/gtest.h>

#include <sched.h>

namespace
{
// One tick is 125/3 nanoseconds, so 1000 ticks give 41666 after rounding down.
bool OddTimebase(uint32_t* numerator, uint32_t* denominator)
{
    *numerator = 125;
    *denominator = 3;
    return true;
}

// Reports success with a zero denominator, so the conversion has to guard the division itself; it
// must answer 0.
bool BrokenTimebase(uint32_t* numerator, uint32_t* denominator)
{
    *numerator = 1;
    *denominator = 0;
    return true;
}

struct TimebaseGuard
{
    explicit TimebaseGuard(PlatformTimebaseSource source)
    {
        SetPlatformTimebaseSource(source);
        ResetPlatformServicesForTests();
    }
    // A null source brings back the default, under which ticks and nanoseconds are equal, as the
    // last check of the conversion test expects.
    ~TimebaseGuard()
    {
        SetPlatformTimebaseSource(nullptr);
        ResetPlatformServicesForTests();
    }
};

TEST(PlatformServices, ClockStartsOnFirstUseAndCountsSeconds)
{
    // Makes the next call the first use, which is what starts the clock.
    ResetPlatformServicesForTests();
    const double first = SecondsSinceStart();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 1.0);
    EXPECT_GE(SecondsSinceStart(), first);

    ControlledClock clock;
    EXPECT_EQ(0.0, SecondsSinceStart());
    clock.Advance(1.5);
    EXPECT_DOUBLE_EQ(1.5, SecondsSinceStart());
    // Restarting the clock moves its origin.
    StartPlatformClock(ControlledClock::Ticks());
    EXPECT_EQ(0.0, SecondsSinceStart());
}

TEST(PlatformServices, TicksConvertThroughTheTimebase)
{
    {
        TimebaseGuard guard(&OddTimebase);
        EXPECT_EQ(1000u * 125u / 3u, MachTicksToNanoseconds(1000));
        // Large counts do not overflow on the way.
        const uint64_t ticks = 1ull << 60;
        // The product of 2^60 and 125 needs more than 64 bits, hence the 128-bit step. The cast
        // then keeps the low 64 bits of the quotient.
        EXPECT_EQ(static_cast<uint64_t>(static_cast<unsigned __int128>(ticks) * 125 / 3),
                  MachTicksToNanoseconds(ticks));
    }
    {
        TimebaseGuard guard(&BrokenTimebase);
        EXPECT_EQ(0u, MachTicksToNanoseconds(1000));
        // With a timebase that converts everything to 0, elapsed time stays at 0 however many
        // ticks pass.
        StartPlatformClock(GetPlatformTicks());
        EXPECT_EQ(0.0, SecondsSinceStart());
    }
    EXPECT_EQ(12345u, MachTicksToNanoseconds(12345));
}

TEST(PlatformServices, DisplaysAnswerFromThePlatformScreens)
{
    EXPECT_TRUE(IsDisplayActive(0));
    EXPECT_FALSE(IsDisplayActive(1));
    EXPECT_EQ(nullptr, GetDisplayInfo(8));
    EXPECT_EQ(nullptr, GetDisplayInfo(-1));
    EXPECT_EQ(nullptr, GetDisplayInfo(1));
    const DisplayInfo* main = GetDisplayInfo(0);
    ASSERT_NE(nullptr, main);
    EXPECT_EQ(1136, main->renderingWidth);
    EXPECT_EQ(640, main->renderingHeight);

    // Nine screens are offered but only indices 0 to 7 are answered; index 7 is the eighth pair,
    // with width 15.
    const int32_t screens[9][2] = {{1, 2},   {3, 4},   {5, 6},   {7, 8},  {9, 10},
                                   {11, 12}, {13, 14}, {15, 16}, {17, 18}};
    SetPlatformScreens(screens, 9);
    // Having a screen is not enough to be active.
    EXPECT_FALSE(IsDisplayActive(1));
    ASSERT_NE(nullptr, GetDisplayInfo(7));
    EXPECT_EQ(15, GetDisplayInfo(7)->renderingWidth);
    EXPECT_EQ(nullptr, GetDisplayInfo(8));
    const int32_t one[1][2] = {{1136, 640}};
    // Puts the single default screen back, since the screen list outlasts the test.
    SetPlatformScreens(one, 1);
}

TEST(PlatformServices, DeviceAnswersAreComputedOnce)
{
    ResetPlatformServicesForTests();
    SetPlatformDeviceModel("iPad5,4");
    EXPECT_FALSE(IsIPhoneDevice());
    SetPlatformDeviceModel("iPhone9,1");
    EXPECT_FALSE(IsIPhoneDevice()); // cached
    ResetPlatformServicesForTests();
    // The model was already changed above; only the reset lets the new answer through.
    EXPECT_TRUE(IsIPhoneDevice());
    ResetPlatformServicesForTests();
    SetPlatformDeviceModel("iPhon");
    EXPECT_FALSE(IsIPhoneDevice());
    // Clearing the model falls back to a default that counts as an iPhone.
    SetPlatformDeviceModel(nullptr);
    ResetPlatformServicesForTests();
    EXPECT_TRUE(IsIPhoneDevice());

    EXPECT_GE(GetProcessorCount(), 1);
    EXPECT_EQ(GetPlatformProcessorCount(), GetProcessorCount());

    SetScreenDimmingAllowed(false);
    EXPECT_FALSE(IsScreenDimmingAllowed());
    // The platform flag is the inverse: dimming is forbidden by disabling the idle timer.
    EXPECT_TRUE(GetPlatformIdleTimerDisabled());
    SetScreenDimmingAllowed(true);
    EXPECT_TRUE(IsScreenDimmingAllowed());

    const PresentationStats& stats = GetPresentationStats();
    EXPECT_EQ(64u, sizeof(stats));
    for (uint8_t byte : stats.bytes)
        EXPECT_EQ(0, byte);
}
} // namespace

// The processor count is the share the process may run on: a process pinned to one processor counts one,
// so the job system does not start more workers than it has processors.
TEST(PlatformServices, ProcessorCountFollowsTheAffinityMask)
{
    cpu_set_t saved;
    ASSERT_EQ(0, sched_getaffinity(0, sizeof(saved), &saved));
    int first = 0;
    // Processor 0 may not be in the allowed set, so the first permitted one is searched for.
    while (!CPU_ISSET(first, &saved))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(0, sched_setaffinity(0, sizeof(one), &one));
    // An EXPECT rather than an ASSERT, so that a failure still reaches the line that restores the
    // mask.
    EXPECT_EQ(1, GetPlatformProcessorCount());
    ASSERT_EQ(0, sched_setaffinity(0, sizeof(saved), &saved));
    EXPECT_EQ(CPU_COUNT(&saved), GetPlatformProcessorCount());
}
