/*
 * Routes a touch to the first receiver that takes it and remembers that choice per finger.
 * Registration keeps the list in ascending order key, and dispatch relies on this to offer a new
 * touch to the lowest key first. A filled capture slot then sends the finger's later touches
 * straight to its receiver. List and slots belong to the caller, so the root and the panels run
 * the same code on separate state.
 */
#include "Game/Interface/UiTouchDispatch.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Core/Object.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
namespace
{
// A receiver that is an engine object counts as gone once that object was destroyed.
bool ReceiverGone(Ref<IUiTouchReceiver> receiver)
{
    // The reference can stay non-null after the engine object was destroyed, hence the second test
    // through op_Implicit. A receiver that is no engine object never counts as gone.
    Ref<PlimoEngine::Object> engineObject = brenic::As<PlimoEngine::Object>(receiver);
    return engineObject && !PlimoEngine::Object::op_Implicit(engineObject);
}
} // namespace

int32_t UiReceiverOrderComparer::Compare(Ref<IUiTouchReceiver> a, Ref<IUiTouchReceiver> b)
{
    const int32_t first = a->GetOrder();
    const int32_t second = b->GetOrder();
    if (first == second)
        return 0;
    return first < second ? -1 : 1;
}

void RegisterReceiver(Ref<UiReceiverList> receivers, Ref<IUiTouchReceiver> receiver)
{
    if (receivers->Contains(receiver))
        return;
    receivers->Add(receiver);
    // Insertion sort: registration is rare and lists are short.
    const int32_t count = receivers->get_Count();
    for (int32_t i = 1; i < count; ++i)
    {
        Ref<IUiTouchReceiver> moving = receivers->get_Item(i);
        int32_t j = i;
        for (; j > 0; --j)
        {
            Ref<IUiTouchReceiver> before = receivers->get_Item(j - 1);
            // Equal keys stop the shift, so a newcomer lands behind older receivers: keys 1, 3, 5
            // plus another 3 give 1, 3, 3, 5 with the new one third. Null entries move to the
            // front, and dispatch skips them.
            if (!before || (moving && UiReceiverOrderComparer::Compare(before, moving) <= 0))
                break;
            receivers->set_Item(j, before);
        }
        receivers->set_Item(j, moving);
    }
}

void UnregisterReceiver(Ref<UiReceiverList> receivers, Ref<IUiTouchReceiver> receiver)
{
    const int32_t index = receivers->IndexOf(receiver);
    if (index >= 0)
        receivers->RemoveAt(index);
}

UiDispatchResult DispatchTouch(Ref<UiReceiverList> receivers, Ref<UiCaptureSlots> captures,
                               int32_t maxTouches, const UiTouch& touch)
{
    const int32_t finger = touch.fingerId;
    // A negative id would index below the slots.
    if (finger < 0 || finger >= maxTouches || finger >= captures->GetLength())
        return UiDispatchResult::Dropped;
    Ref<IUiTouchReceiver> captured = (*captures)[finger];
    if (captured)
    {
        if (ReceiverGone(captured))
        {
            (*captures)[finger] = nullptr;
            return UiDispatchResult::Dropped;
        }
        // No hit test here: a finger that slid off its receiver still reports to it, and the
        // return value changes nothing.
        captured->HandleTouch(touch);
        // Only the ended phase frees the finger; a cancelled one stays with its receiver.
        if (touch.phase == UiTouch::kEnded)
            (*captures)[finger] = nullptr;
        return UiDispatchResult::Captured;
    }
    const int32_t count = receivers->get_Count();
    // The second test keeps the index valid when a handler unregisters receivers during the loop,
    // since count was read before it.
    for (int32_t i = 0; i < count && i < receivers->get_Count(); ++i)
    {
        Ref<IUiTouchReceiver> receiver = receivers->get_Item(i);
        if (!receiver || !receiver->HitTest(touch.ray))
            continue;
        if (receiver->HandleTouch(touch))
        {
            (*captures)[finger] = receiver;
            return UiDispatchResult::Taken;
        }
    }
    return UiDispatchResult::Refused;
}
} // namespace Marrowtide

using Marrowtide::UiReceiverOrderComparer;
PLIMO_DESCRIBE(UiReceiverOrderComparer, kMarrowtideImage, "", "UiReceiverOrderComparer")
{
    d.Method("Compare", &UiReceiverOrderComparer::Compare);
}
