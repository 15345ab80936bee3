/*
 * Brings out pop-up texts one at a time, with a pause between them. A text enters by Enqueue, or
 * by EnqueueDelayed and from there into the same queue once its delay is over; UpdateQueue takes
 * one out when the timer allows and passes it to ShowNow. The delayed list is handled first in
 * each frame, so a text that falls due can show in that same frame.
 */
#include "Game/Effects/FloatingTextQueue.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Effects/RisingText.h"
#include "Game/Interface/UnitBounds.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void FloatingTextStyle::Ctor()
{
    size = FloatingTextQueue::kDefaultSize;
    color = PE::Color::get_white();
}

void FloatingTextQueue::Ctor()
{
    interval = 1.0f;
    queue = brenic::New<TextQueue>();
    delayed = brenic::New<DelayedList>();
}

void FloatingTextQueue::Enqueue(Ref<System::String> text, int32_t style)
{
    queue->Enqueue(QueuedText::New(style, text));
}

void FloatingTextQueue::EnqueueDelayed(Ref<System::String> text, int32_t style, float delay)
{
    delayed->Add(DelayedText::New(style, text, delay));
}

PE::Vector3 FloatingTextQueue::GetAnchorPoint()
{
    return anchor->get_Center();
}

// A direct call bypasses the queue and leaves the timer alone. A missing style table or an index
// outside it gives white text at the default size and no error. The anchor is read now, so a
// queued text appears where the anchor is when it shows, not where it was when queued.
void FloatingTextQueue::ShowNow(Ref<System::String> text, int32_t style)
{
    Ref<RisingText> popup = popupPrefab->Spawn(GetAnchorPoint());
    PE::Color color = PE::Color::get_white();
    float size = kDefaultSize;
    if (styles && style >= 0 && style < styles->GetLength())
    {
        Ref<FloatingTextStyle> look = (*styles)[style];
        color = look->color;
        size = look->size;
    }
    popup->Show(text, color, size);
}

void FloatingTextQueue::Update()
{
    UpdateDelayed();
    UpdateQueue();
}

void FloatingTextQueue::UpdateDelayed()
{
    const float step = PE::Time::get_deltaTime();
    for (int32_t i = 0; i < delayed->get_Count();)
    {
        // A copy of the entry, so the shortened delay has to be written back below.
        DelayedText entry = delayed->get_Item(i);
        entry.delay -= step;
        if (entry.delay <= 0.0f)
        {
            Enqueue(entry.text, entry.style);
            // The next entry moves into this index, so i stays: removing entry 1 of 4 puts the
            // former entry 2 there.
            delayed->RemoveAt(i);
            continue;
        }
        delayed->set_Item(i, entry);
        ++i;
    }
}

void FloatingTextQueue::UpdateQueue()
{
    // The frame that uses up the timer shows nothing yet: at an interval of 1 and frames of 0.25
    // seconds, the next text comes out on the fifth frame. Once the timer has run out, a new text
    // doesn't wait.
    if (timer > 0.0f)
    {
        timer -= PE::Time::get_deltaTime();
        return;
    }
    if (queue->get_Count() == 0)
        return;
    QueuedText next = queue->Dequeue();
    ShowNow(next.text, next.style);
    timer = interval;
}
} // namespace Marrowtide

using Marrowtide::DelayedText;
using Marrowtide::FloatingTextQueue;
using Marrowtide::FloatingTextStyle;
using Marrowtide::QueuedText;
PLIMO_DESCRIBE(FloatingTextStyle, kMarrowtideImage, "", "FloatingTextStyle")
{
    d.Serializable();
    d.Field("size", &FloatingTextStyle::size, brenic::kFieldPublic)
        .Field("color", &FloatingTextStyle::color, brenic::kFieldPublic);
}
PLIMO_DESCRIBE_VALUE_TYPE(QueuedText, kMarrowtideImage, "", "QueuedText")
{
    d.Field("style", &QueuedText::style, brenic::kFieldPublic).Field("text", &QueuedText::text, brenic::kFieldPublic);
}
PLIMO_DESCRIBE_VALUE_TYPE(DelayedText, kMarrowtideImage, "", "DelayedText")
{
    d.Field("style", &DelayedText::style, brenic::kFieldPublic)
        .Field("text", &DelayedText::text, brenic::kFieldPublic)
        .Field("delay", &DelayedText::delay, brenic::kFieldPublic);
}
PLIMO_DESCRIBE(FloatingTextQueue, kMarrowtideImage, "", "FloatingTextQueue")
{
    d.Field("anchor", &FloatingTextQueue::anchor, brenic::kFieldPublic)
        .Field("popupPrefab", &FloatingTextQueue::popupPrefab, brenic::kFieldPublic)
        .Field("styles", &FloatingTextQueue::styles, brenic::kFieldPublic)
        .Field("interval", &FloatingTextQueue::interval, brenic::kFieldPublic)
        .Field("queue", &FloatingTextQueue::queue)
        .Field("delayed", &FloatingTextQueue::delayed)
        .Field("timer", &FloatingTextQueue::timer);
    d.Method("Enqueue", &FloatingTextQueue::Enqueue);
    d.Method("EnqueueDelayed", &FloatingTextQueue::EnqueueDelayed);
    d.Method("ShowNow", &FloatingTextQueue::ShowNow);
    d.Method("GetAnchorPoint", &FloatingTextQueue::GetAnchorPoint);
}
