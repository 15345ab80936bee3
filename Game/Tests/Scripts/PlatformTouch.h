#pragma once

#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Touch/TouchTable.h"

#include <cstdint>

// One finger of the frame at a screen point, published into the platform's touch table as the view's
// events would leave it: the real input path, read by whatever reads touches after this frame's scripts.
namespace MarrowtideTests
{
inline void PublishTouchAt(PlimoEngine::Vector3 screenPoint, int32_t phase)
{
    TouchRecord touch = {};
    touch.position[0] = touch.rawPosition[0] = screenPoint.x;
    touch.position[1] = touch.rawPosition[1] = screenPoint.y;
    touch.phase = phase;
    touch.tapCount = 1;
    PublishTouches(&touch, 1);
}
} // namespace MarrowtideTests
