#pragma once

#include "Runtime/Core/Threads/ProcessorCount.h"

#include <cstdint>

// What engine code asks of the device: the clock, the processor count, the displays, the model and
// whether the screen may dim. The clock and the processor count may be read from any thread; the rest
// belongs to the main thread.

// Starts the clock at the given tick count of the platform clock.
void StartPlatformClock(uint64_t startTicks);
// Seconds since the clock was started; starts it on first use.
double SecondsSinceStart();
// Ticks of the platform clock as nanoseconds; 0 when the system gives no tick base.
uint64_t MachTicksToNanoseconds(uint64_t ticks);

enum
{
    kMaxDisplayCount = 8
};

// One display's record; the engine reads only the rendering size, the rest is the platform's.
struct DisplayInfo
{
    int32_t renderingWidth;
    int32_t renderingHeight;
    int32_t platformWords[20];
};
static_assert(sizeof(DisplayInfo) == 22 * sizeof(int32_t), "a display record is 22 words");

// Only the main display is ever rendered to.
bool IsDisplayActive(int index);
// The record with the screen's rendering size, or null for an index past the displays or the screens.
DisplayInfo* GetDisplayInfo(int index);

// Whether the device model names an iPhone; computed once.
bool IsIPhoneDevice();

bool IsScreenDimmingAllowed();
void SetScreenDimmingAllowed(bool allowed);

// The frame statistics handed with each presentation: always zero here.
struct PresentationStats
{
    uint8_t bytes[64];
};
const PresentationStats& GetPresentationStats();

// Forgets the clock start, the cached tick base and the cached answers, so tests can start again.
void ResetPlatformServicesForTests();
