#pragma once

#include <cstdint>

// Touches drive the mouse: presses and releases mouse buttons 0..2 from the active touches, moves the
// pointer to their average position and queues the matching GUI mouse events for the display. The
// platform layer calls it once per frame, after publishing the touches. Main thread.
void SimulateMouseWithTouches(int32_t display);
