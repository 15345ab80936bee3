/*
 * Converts touch locations between views and offers each change to the touched view and then its
 * superviews. Touches are reference counted and hold a plain pointer to their view, which they do
 * not own.
 */
#include "Platform/UIKit/Touches.h"

#include "Platform/UIKit/Views.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace uikit
{
namespace
{
// The view's origin in its window.
Point WindowOrigin(const View* view)
{
    Point origin = {0, 0};
    for (const View* v = view; v != nullptr; v = v->superview())
    {
        origin.x += v->frame().x;
        origin.y += v->frame().y;
    }
    return origin;
}

// Goes through window coordinates; the window's own origin is in both sums and cancels out. From a
// view at (10, 20) to one at (30, 20), (5, 5) becomes (-15, 5).
Point Convert(Point location, const View* from, const View* to)
{
    if (from == to || from == nullptr || to == nullptr)
        return location;
    const Point a = WindowOrigin(from);
    const Point b = WindowOrigin(to);
    return {location.x + a.x - b.x, location.y + a.y - b.y};
}
} // namespace

Touch* Touch::Create(View* view)
{
    Touch* touch = PLIMO_NEW(Touch, kMemDefault)();
    touch->view = view;
    return touch;
}

// The last release deletes the touch, so the caller must not use it afterwards.
void Touch::Release()
{
    if (--m_References == 0)
    {
        Touch* self = this;
        PLIMO_DELETE(self, kMemDefault);
    }
}

Point Touch::LocationInView(const View* other) const
{
    return Convert(location, view, other);
}

Point Touch::PreviousLocationInView(const View* other) const
{
    return Convert(previousLocation, view, other);
}

void DeliverTouches(const TouchSet& changed, const Event& event)
{
    if (changed.empty())
        return;
    // The first view that handles the touches ends the walk; if none does, they are dropped.
    for (View* view = changed[0]->view; view != nullptr; view = view->superview())
        if (view->HandleTouches(changed, event))
            return;
}
} // namespace uikit
