/*
 * Feeds made-up touches into the touch root as though a finger had tapped. ScheduleTap queues a
 * record, and Update counts its delay down, dispatches the begin, then counts the hold down and
 * dispatches the end. All records go through the one pending list, where they leave in place as
 * they finish.
 */
#include "Game/Interface/UiTapSimulator.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/UiTouchRoot.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void ScheduledTouch::Fire(Ref<UiTouchRoot> root)
{
    root->Dispatch(touch);
}

// Runs the hold down and sends the end of the tap. With a hold of 0.25 and frames of 0.1, two
// calls return true and the third dispatches the end and returns false.
bool ScheduledTouch::Tick(Ref<UiTouchRoot> root, float dt)
{
    if (hold <= 0.0f)
        return false;
    hold -= dt;
    if (hold > 0.0f)
        return true;
    // The stored touch is reused, so the end carries the same finger, ray and screen point as the
    // begin.
    touch.phase = UiTouch::kEnded;
    Fire(root);
    return false;
}

void UiTapSimulator::Ctor()
{
    holdTime = 0.25f;
    pending = brenic::New<ScheduleList>();
}

void UiTapSimulator::Start()
{
    root = UiTouchRoot::get_Instance();
}

void UiTapSimulator::ScheduleTap(PE::Vector3 point, float delay)
{
    // A tap may be scheduled before this component's own start.
    if (!root)
        root = UiTouchRoot::get_Instance();
    Ref<ScheduledTouch> scheduled = brenic::New<ScheduledTouch>();
    PE::Vector2 screen = PE::Vector2::New(0.0f, 0.0f);
    // The screen point stays at zero when there is no root or HUD camera to project with; the ray
    // is still built from the world point.
    if (root && PE::Object::op_Implicit(root->hudCamera))
    {
        const PE::Vector3 at = root->hudCamera->WorldToScreenPoint(point);
        screen = PE::Vector2::New(at.x, at.y);
    }
    scheduled->touch = UiTouch::New(0, PE::Ray::New(point, get_Forward()), UiTouch::kBegan, screen,
                                    PE::Vector2::New(0.0f, 0.0f), 0.0f);
    scheduled->delay = delay;
    // Copied per tap, so changing holdTime affects only taps scheduled afterwards.
    scheduled->hold = holdTime;
    pending->Add(scheduled);
}

void UiTapSimulator::Update()
{
    const float dt = PE::Time::get_deltaTime();
    // No increment in the header: removing an entry moves the next one into slot i, which must
    // then be visited.
    for (int32_t i = 0; i < pending->get_Count();)
    {
        Ref<ScheduledTouch> scheduled = pending->get_Item(i);
        if (scheduled->delay > 0.0f)
        {
            scheduled->delay -= dt;
            if (scheduled->delay <= 0.0f && root)
                scheduled->Fire(root);
            ++i;
            // Skips Tick in the frame of the begin, so begin and end fall in different frames.
            continue;
        }
        if (root && scheduled->Tick(root, dt))
            ++i;
        else
            pending->RemoveAt(i);
    }
}
} // namespace Marrowtide

using Marrowtide::ScheduledTouch;
using Marrowtide::UiTapSimulator;
PLIMO_DESCRIBE(ScheduledTouch, kMarrowtideImage, "", "ScheduledTouch")
{
    d.Field("touch", &ScheduledTouch::touch, brenic::kFieldPublic)
        .Field("delay", &ScheduledTouch::delay, brenic::kFieldPublic)
        .Field("hold", &ScheduledTouch::hold, brenic::kFieldPublic);
    d.Method("Fire", &ScheduledTouch::Fire);
    d.Method("Tick", &ScheduledTouch::Tick);
}

PLIMO_DESCRIBE(UiTapSimulator, kMarrowtideImage, "", "UiTapSimulator")
{
    d.Field("holdTime", &UiTapSimulator::holdTime, brenic::kFieldPublic)
        .Field("root", &UiTapSimulator::root)
        .Field("pending", &UiTapSimulator::pending);
    d.Method("ScheduleTap", &UiTapSimulator::ScheduleTap);
    d.Method("get_PendingCount", &UiTapSimulator::get_PendingCount);
}
