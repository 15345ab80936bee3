/*
 * Serves a tick count and its tick base through two replaceable function pointers. Each getter
 * loads the installed pointer and calls it, and a setter given null puts the system function back,
 * so a getter never calls through null.
 */
#include "Platform/Clock/PlatformClock.h"

#include <atomic>
#include <time.h>

namespace
{
uint64_t SystemTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Both parts widen to 64 bits before the arithmetic: 2 s and 5 ns give 2000000005.
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

bool SystemTimebase(uint32_t* numerator, uint32_t* denominator)
{
    *numerator = 1;
    *denominator = 1;
    return true;
}

// Any thread reads the clock; the sources change only while tests set them up.
std::atomic<PlatformTickSource> s_TickSource{&SystemTicks};
std::atomic<PlatformTimebaseSource> s_TimebaseSource{&SystemTimebase};
} // namespace

uint64_t GetPlatformTicks()
{
    return s_TickSource.load(std::memory_order_relaxed)();
}

bool GetPlatformTimebase(uint32_t* numerator, uint32_t* denominator)
{
    return s_TimebaseSource.load(std::memory_order_relaxed)(numerator, denominator);
}

void SetPlatformTickSource(PlatformTickSource source)
{
    s_TickSource.store(source != nullptr ? source : &SystemTicks, std::memory_order_relaxed);
}

void SetPlatformTimebaseSource(PlatformTimebaseSource source)
{
    s_TimebaseSource.store(source != nullptr ? source : &SystemTimebase, std::memory_order_relaxed);
}
