/*
 * Supplies the platform clock with a hand-moved nanosecond count while a ControlledClock lives,
 * and registers the object model environment with gtest during static initialisation.
 */
#include "Runtime/PlayerLoop/Tests/PlayerLoopTestSupport.h"

#include "Platform/Clock/PlatformClock.h"
#include "Runtime/PlayerLoop/PlatformServices/PlatformServices.h"
#include "Runtime/SceneGraph/Testing/ObjectModelTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
uint64_t s_Ticks = 1000;

testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
} // namespace

ControlledClock::ControlledClock()
{
    // The count is static and outlives each clock, so it restarts here before the platform reads
    // it.
    s_Ticks = 1000;
    SetPlatformTickSource(&ControlledClock::Ticks);
    ResetPlatformServicesForTests();
    StartPlatformClock(s_Ticks);
}

ControlledClock::~ControlledClock()
{
    SetPlatformTickSource(nullptr);
    ResetPlatformServicesForTests();
}

void ControlledClock::Advance(double seconds)
{
    // The added 0.5 rounds to the nearest tick, as the cast alone would cut off a fraction left by
    // the multiplication.
    s_Ticks += static_cast<uint64_t>(seconds * 1e9 + 0.5);
}

uint64_t ControlledClock::Ticks()
{
    return s_Ticks;
}
