#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

// Stands in for the kit's touch objects and touch events: a touch keeps its phase, its locations in its
// view, its timestamp, taps and the finger's measurements; the kit delivers each change to the touch's
// view, which passes what it does not handle to its superview.
namespace uikit
{
class View;

struct Point
{
    double x;
    double y;
};

class Touch
{
public:
    // Reference counted: the event source holds one reference, the engine's touch tables theirs.
    static Touch* Create(View* view);
    void Retain() { ++m_References; }
    void Release();
    int32_t references() const { return m_References; }

    // 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled.
    int32_t phase = 0;
    View* view = nullptr;
    // In the touch's view, in points, origin top-left.
    Point location = {0, 0};
    Point previousLocation = {0, 0};
    double timestamp = 0.0;
    int32_t tapCount = 0;
    // 0 direct, 1 indirect, 2 stylus.
    int32_t type = 0;
    double force = 0.0;
    double maximumPossibleForce = 0.0;
    double majorRadius = 0.0;
    double majorRadiusTolerance = 0.0;

    // The locations in another view of the same window (views are not transformed here).
    Point LocationInView(const View* other) const;
    Point PreviousLocationInView(const View* other) const;

private:
    Touch() = default;
    int32_t m_References = 1;
};

typedef dynamic_array<Touch*> TouchSet;

struct Event
{
    // Every touch of the event, changed or not.
    const TouchSet* allTouches;
};

// Sends the changed touches, all of one phase, to the first touch's view and up its superviews until a
// view handles them.
void DeliverTouches(const TouchSet& changed, const Event& event);
} // namespace uikit
