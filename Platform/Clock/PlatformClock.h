#pragma once

#include <cstdint>

// Stands in for the iOS tick clock (mach_absolute_time and mach_timebase_info): a monotonic tick count
// read from CLOCK_MONOTONIC, one tick per nanosecond, behind a source that tests may replace.

// The current tick count of the installed source.
uint64_t GetPlatformTicks();

// The tick base: nanoseconds = ticks * numerator / denominator. False when the system gives none.
bool GetPlatformTimebase(uint32_t* numerator, uint32_t* denominator);

// Tests drive time by replacing the tick source and, to check a failing system, the tick base; null
// restores the system's.
typedef uint64_t (*PlatformTickSource)();
typedef bool (*PlatformTimebaseSource)(uint32_t* numerator, uint32_t* denominator);
void SetPlatformTickSource(PlatformTickSource source);
void SetPlatformTimebaseSource(PlatformTimebaseSource source);
