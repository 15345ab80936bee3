/*
 * Answers the engine's questions about time, displays, device model and screen dimming from the
 * platform calls. The clock has two independent paths: SecondsSinceStart measures from a stored
 * start with a floating-point scale, while MachTicksToNanoseconds converts a tick count in
 * integers with its own cached tick base. Both fill their caches on first use.
 */
#include "Runtime/PlayerLoop/PlatformServices/PlatformServices.h"

#include "Platform/Clock/PlatformClock.h"
#include "Platform/Device/PlatformDevice.h"
#include "Platform/Display/PlatformDisplay.h"

#include <atomic>
#include <cstring>

namespace
{
// Written once at start-up (or by the first reader), read by any thread afterwards.
std::atomic<uint64_t> s_StartTicks{0};
std::atomic<double> s_SecondsPerTick{0.0};

// The tick base as numerator << 32 | denominator, read once; all ones until then.
constexpr uint64_t kTimebaseUnknown = ~0ull;
std::atomic<uint64_t> s_Timebase{kTimebaseUnknown};

// Three states: -1 not asked yet, 0 no, 1 yes.
int s_IsIPhone = -1;
DisplayInfo s_Displays[kMaxDisplayCount];
const PresentationStats s_PresentationStats = {};
} // namespace

void StartPlatformClock(uint64_t startTicks)
{
    s_StartTicks.store(startTicks, std::memory_order_relaxed);
    uint32_t numerator = 0;
    uint32_t denominator = 0;
    // The scale is stored last, with release, so a reader that acquires a non-zero scale also sees
    // the start ticks. With a tick base of 125/3 a tick is about 41.67 ns.
    if (GetPlatformTimebase(&numerator, &denominator) && denominator != 0)
        s_SecondsPerTick.store(numerator * 0.000000001 / denominator, std::memory_order_release);
}

double SecondsSinceStart()
{
    double secondsPerTick = s_SecondsPerTick.load(std::memory_order_acquire);
    // Zero means not started. If the system gives no tick base it stays zero, so the result is 0
    // and the next call tries again.
    if (secondsPerTick == 0.0)
    {
        StartPlatformClock(GetPlatformTicks());
        secondsPerTick = s_SecondsPerTick.load(std::memory_order_acquire);
    }
    const uint64_t now = GetPlatformTicks();
    const uint64_t start = s_StartTicks.load(std::memory_order_relaxed);
    // A tick source that stepped back reads as no time passed rather than as centuries.
    return now >= start ? static_cast<double>(now - start) * secondsPerTick : 0.0;
}

uint64_t MachTicksToNanoseconds(uint64_t ticks)
{
    uint64_t timebase = s_Timebase.load(std::memory_order_relaxed);
    if (timebase == kTimebaseUnknown)
    {
        uint32_t numerator = 0;
        uint32_t denominator = 0;
        if (!GetPlatformTimebase(&numerator, &denominator))
            numerator = denominator = 0;
        timebase = (static_cast<uint64_t>(numerator) << 32) | denominator;
        // Both halves travel in one word, so relaxed order is enough. A failed query is cached as
        // 0, and later calls return 0 without asking again.
        s_Timebase.store(timebase, std::memory_order_relaxed);
    }
    const uint32_t numerator = static_cast<uint32_t>(timebase >> 32);
    const uint32_t denominator = static_cast<uint32_t>(timebase);
    if (denominator == 0)
        return 0;
    // The product overflows 64 bits for long durations on a tick base above 1.
    const unsigned __int128 product = static_cast<unsigned __int128>(ticks) * numerator;
    // Rounds down: at 125/3, 24 ticks give 1000 and 1 tick gives 41.
    return static_cast<uint64_t>(product / denominator);
}


bool IsDisplayActive(int index)
{
    return index == 0;
}

DisplayInfo* GetDisplayInfo(int index)
{
    if (index < 0 || index >= kMaxDisplayCount || index >= GetPlatformScreenCount())
        return nullptr;
    // The record is static and its size is refreshed by each successful call, so a pointer from an
    // earlier call sees the new size.
    DisplayInfo& info = s_Displays[index];
    if (!GetPlatformScreenSize(index, &info.renderingWidth, &info.renderingHeight))
        return nullptr;
    return &info;
}

bool IsIPhoneDevice()
{
    // Only the first six characters count, so "iPhone14,2" matches and "iPad8,1" does not.
    if (s_IsIPhone < 0)
        s_IsIPhone = std::strncmp(GetPlatformDeviceModel(), "iPhone", 6) == 0 ? 1 : 0;
    return s_IsIPhone != 0;
}

bool IsScreenDimmingAllowed()
{
    return !GetPlatformIdleTimerDisabled();
}

void SetScreenDimmingAllowed(bool allowed)
{
    // The platform flag has the opposite sense, and no copy is kept here.
    SetPlatformIdleTimerDisabled(!allowed);
}

const PresentationStats& GetPresentationStats()
{
    return s_PresentationStats;
}

void ResetPlatformServicesForTests()
{
    s_StartTicks.store(0, std::memory_order_relaxed);
    // A zero scale is what makes the next SecondsSinceStart take a new start.
    s_SecondsPerTick.store(0.0, std::memory_order_release);
    s_Timebase.store(kTimebaseUnknown, std::memory_order_relaxed);
    s_IsIPhone = -1;
}
