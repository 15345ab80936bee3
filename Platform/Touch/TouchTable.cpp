/*
 * Carries touches from event folding to the readers through two global tables. Event code finds or
 * takes slots in the live table; HandOverTouches then settles their phases, copies the occupied
 * ones into the snapshot, advances the frame counter and frees finished touches. Each table holds
 * its own reference to a touch object, so a freed live slot leaves the snapshot entry valid until
 * the snapshot is next replaced or reset. Nothing here locks, so the calls belong on one thread.
 */
#include "Platform/Touch/TouchTable.h"

#include <cstring>

namespace
{
TouchTable s_Live;
TouchTable s_Snapshot;
// Starts above the 0 that a reset writes to lastFrame, so a reset slot reads as written before
// this frame.
uint32_t s_Frame = 1;
TouchReferenceFunctions s_References;
// What a bare published record holds in place of a touch object: there, but nothing to release.
char s_BareTouch;

void Retain(void* touch)
{
    if (touch != nullptr && touch != &s_BareTouch && s_References.retain != nullptr)
        s_References.retain(touch);
}

// Takes the pointer by reference and nulls it, which is also what marks a live slot free. The bare
// marker is skipped because it is no real touch object.
void Release(void*& touch)
{
    if (touch != nullptr && touch != &s_BareTouch && s_References.release != nullptr)
        s_References.release(touch);
    touch = nullptr;
}

void ReleaseSnapshot()
{
    for (uint32_t i = 0; i < s_Snapshot.count; ++i)
        Release(s_Snapshot.slots[i].touch);
    s_Snapshot.count = 0;
}

// Counts down on i and reads i - 1, so the unsigned index never wraps below zero. With slots 0 and
// 2 held and below at 3 the answer is 3; once slot 2 is freed it is 1.
uint32_t HighestOccupiedPlusOne(const TouchTable& table, uint32_t below)
{
    for (uint32_t i = below; i > 0; --i)
        if (table.slots[i - 1].touch != nullptr)
            return i;
    return 0;
}

} // namespace

void SetTouchReferenceFunctions(const TouchReferenceFunctions& functions)
{
    // References already held are released through whichever functions are installed at that time,
    // so change them only while both tables are empty.
    s_References = functions;
}

TouchTable& GetLiveTouches()
{
    return s_Live;
}

const TouchTable& GetTouchSnapshot()
{
    return s_Snapshot;
}

uint32_t GetTouchFrameCounter()
{
    return s_Frame;
}

TouchSlot* FindLiveTouchSlot(const void* touch)
{
    for (uint32_t i = 0; i < s_Live.count; ++i)
    {
        TouchSlot& slot = s_Live.slots[i];
        if (slot.touch != touch || IsTouchPhaseFinished(slot.pendingPhase))
            continue;
        // A slot finished in this frame is not taken again by a later event of the same touch.
        if (!IsTouchPhaseFinished(slot.record.phase) || slot.lastFrame < s_Frame)
            return &slot;
    }
    return nullptr;
}

TouchSlot* TakeFreeTouchSlot(void* touch)
{
    // Searches all slots, not just those below count, so holes are filled first. With 0 and 2
    // held, slot 1 is taken and count stays 3.
    for (uint32_t i = 0; i < kMaxPublishedTouches; ++i)
    {
        TouchSlot& slot = s_Live.slots[i];
        if (slot.touch != nullptr)
            continue;
        Retain(touch);
        // Only the touch is set. The record, lastFrame and pendingPhase keep their earlier values
        // until the caller writes them.
        slot.touch = touch;
        if (s_Live.count < i + 1)
            s_Live.count = i + 1;
        return &slot;
    }
    return nullptr;
}

void ResetTouchTables(bool restartFrameCounter)
{
    if (restartFrameCounter)
        s_Frame = 1;
    ReleaseSnapshot();
    s_Live.count = 0;
    for (uint32_t i = 0; i < kMaxPublishedTouches; ++i)
    {
        TouchSlot& slot = s_Live.slots[i];
        slot.record.fingerId = static_cast<int32_t>(i);
        Release(slot.touch);
        slot.lastFrame = 0;
        slot.record.phase = kTouchCancelled;
        slot.pendingPhase = 0;
    }
}

void HandOverTouches()
{
    // Slots already written in this frame keep their phase. For a Began with a held-back Ended,
    // both stamped frame 5, hand-over 5 publishes Began; hand-over 6 finds 5 < 6 and publishes
    // Ended.
    for (uint32_t i = 0; i < s_Live.count; ++i)
    {
        TouchSlot& slot = s_Live.slots[i];
        if (slot.lastFrame >= s_Frame || slot.touch == nullptr || IsTouchPhaseFinished(slot.record.phase))
            continue;
        if (IsTouchPhaseFinished(slot.pendingPhase))
        {
            // The ending that came in the frame of the Began.
            slot.record.phase = slot.pendingPhase;
            slot.pendingPhase = 0;
        }
        else
            slot.record.phase = kTouchStationary;
        slot.record.deltaPosition[0] = slot.record.deltaPosition[1] = 0.0f;
        slot.lastFrame = s_Frame;
    }

    ReleaseSnapshot();
    for (uint32_t i = 0; i < s_Live.count; ++i)
    {
        const TouchSlot& slot = s_Live.slots[i];
        if (slot.touch == nullptr)
            continue;
        TouchSlot& entry = s_Snapshot.slots[s_Snapshot.count++];
        entry = slot;
        // The struct copy duplicates the pointer without a reference; this gives the snapshot its
        // own, before the live one is dropped below.
        Retain(entry.touch);
    }
    ++s_Frame;

    // Runs after the copy, so readers see the Ended or Cancelled phase for one frame before the
    // slot is reused.
    for (uint32_t i = 0; i < s_Live.count; ++i)
    {
        TouchSlot& slot = s_Live.slots[i];
        if (slot.touch != nullptr && IsTouchPhaseFinished(slot.record.phase))
            Release(slot.touch);
    }
    s_Live.count = HighestOccupiedPlusOne(s_Live, s_Live.count);
}

namespace
{
struct ViewSet
{
    const void* views[kMaxTouchProcessingViews];
    uint32_t count;
};
ViewSet s_ViewSets[2];

bool RemoveView(ViewSet& set, const void* view)
{
    for (uint32_t i = 0; i < set.count; ++i)
        if (set.views[i] == view)
        {
            // Fills the gap with the last view, so order is not kept: removing the first of A, B,
            // C leaves C, B.
            set.views[i] = set.views[--set.count];
            return true;
        }
    return false;
}
} // namespace

bool SetTouchViewMode(const void* view, int32_t mode)
{
    // Leaving both sets first keeps a view in at most one, and once only. A view refused by a full
    // set has therefore lost its former mode too.
    RemoveView(s_ViewSets[0], view);
    RemoveView(s_ViewSets[1], view);
    if (mode != kTouchViewIgnored && mode != kTouchViewInMainView)
        return true;
    // The mode is the array index, which is why other values must have returned by now.
    ViewSet& set = s_ViewSets[mode];
    if (set.count == kMaxTouchProcessingViews)
        return false;
    set.views[set.count++] = view;
    return true;
}

bool IsTouchViewInMode(const void* view, int32_t mode)
{
    if (view == nullptr || (mode != kTouchViewIgnored && mode != kTouchViewInMainView))
        return false;
    const ViewSet& set = s_ViewSets[mode];
    for (uint32_t i = 0; i < set.count; ++i)
        if (set.views[i] == view)
            return true;
    return false;
}

void ClearTouchViewModes()
{
    s_ViewSets[0].count = 0;
    s_ViewSets[1].count = 0;
}

uint32_t GetTouchCount()
{
    return s_Snapshot.count;
}

bool GetTouch(uint32_t index, void* destination)
{
    if (index >= s_Snapshot.count)
        return false;
    std::memcpy(destination, &s_Snapshot.slots[index].record, kTouchRecordManagedBytes);
    return true;
}

uint32_t GetActiveTouchCount()
{
    uint32_t active = 0;
    for (uint32_t i = 0; i < s_Snapshot.count; ++i)
    {
        const TouchSlot& entry = s_Snapshot.slots[i];
        if (entry.touch != nullptr && !IsTouchPhaseFinished(entry.record.phase) &&
            entry.record.type != kTouchIndirect)
            ++active;
    }
    return active;
}

void PublishTouches(const TouchRecord* touches, uint32_t count)
{
    if (count > kMaxPublishedTouches)
        count = kMaxPublishedTouches;
    ReleaseSnapshot();
    for (uint32_t i = 0; i < count; ++i)
    {
        TouchSlot& entry = s_Snapshot.slots[i];
        entry.record = touches[i];
        // A non-null marker makes GetActiveTouchCount count the entry as it would a real touch.
        entry.touch = &s_BareTouch;
        entry.lastFrame = s_Frame;
        entry.timestamp = 0.0;
        entry.pendingPhase = 0;
    }
    s_Snapshot.count = count;
}
