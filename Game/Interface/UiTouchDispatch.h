#pragma once

#include "Game/Interface/UiTouch.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// The capture dispatch that the root and the panels share: one capture slot per finger, receivers kept
// sorted by order key.

namespace Marrowtide
{
using UiReceiverList = System::Collections::Generic::List<brenic::Ref<IUiTouchReceiver>>;
using UiCaptureSlots = brenic::Array<brenic::Ref<IUiTouchReceiver>>;

constexpr int32_t kUiMaxFingers = 5;

class UiReceiverOrderComparer : public System::Object
{
    PLIMO_CLASS(UiReceiverOrderComparer, System::Object)
public:
    static int32_t Compare(brenic::Ref<IUiTouchReceiver> a, brenic::Ref<IUiTouchReceiver> b);
};

enum class UiDispatchResult
{
    Dropped,  // no slot for the finger, or its captured receiver is gone
    Captured, // went to the finger's captured receiver
    Taken,    // a receiver took it and now holds the finger
    Refused,  // nobody took it
};

// Appends once, then sorts the whole list by order key.
void RegisterReceiver(brenic::Ref<UiReceiverList> receivers, brenic::Ref<IUiTouchReceiver> receiver);
void UnregisterReceiver(brenic::Ref<UiReceiverList> receivers, brenic::Ref<IUiTouchReceiver> receiver);
UiDispatchResult DispatchTouch(brenic::Ref<UiReceiverList> receivers, brenic::Ref<UiCaptureSlots> captures,
                               int32_t maxTouches, const UiTouch& touch);
} // namespace Marrowtide
