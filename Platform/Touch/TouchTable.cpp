#include "Platform/Touch/TouchTable.h"

#include <cstring>

namespace
{
TouchRecord s_Published[kMaxPublishedTouches];
uint32_t s_PublishedCount = 0;
} // namespace

uint32_t GetTouchCount()
{
    return s_PublishedCount;
}

bool GetTouch(uint32_t index, void* destination)
{
    if (index >= s_PublishedCount)
        return false;
    std::memcpy(destination, &s_Published[index], kTouchRecordManagedBytes);
    return true;
}

uint32_t GetActiveTouchCount()
{
    uint32_t active = 0;
    for (uint32_t i = 0; i < s_PublishedCount; ++i)
    {
        const TouchRecord& touch = s_Published[i];
        const bool finished = touch.phase == kTouchEnded || touch.phase == kTouchCancelled;
        if (!finished && touch.type != kTouchIndirect)
            ++active;
    }
    return active;
}

void PublishTouches(const TouchRecord* touches, uint32_t count)
{
    if (count > kMaxPublishedTouches)
        count = kMaxPublishedTouches;
    if (count != 0)
        std::memcpy(s_Published, touches, count * sizeof(TouchRecord));
    s_PublishedCount = count;
}
