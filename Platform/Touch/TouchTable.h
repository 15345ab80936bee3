#pragma once

#include <cstdint>

// Stands in for the platform's table of published touches: the snapshot of the current frame that the
// input code and the scripts read. A Linux desktop has no touch screen, so the table is filled only by
// its writer (the frame routine of a harness, tests).

enum
{
    kTouchRecordManagedBytes = 68,
    kMaxPublishedTouches = 128,
};

enum TouchPhase : int32_t
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCancelled = 4,
};

enum TouchType : int32_t
{
    kTouchDirect = 0,
    kTouchIndirect = 1,
    kTouchStylus = 2,
};

// One published touch; the leading 68 bytes are the managed Touch value, byte for byte.
struct TouchRecord
{
    int32_t fingerId;
    float position[2];
    float rawPosition[2];
    float deltaPosition[2];
    float deltaTime;
    int32_t tapCount;
    int32_t phase;
    int32_t type;
    float pressure;
    float maximumPossiblePressure;
    float radius;
    float radiusVariance;
    float altitudeAngle;
    float azimuthAngle;
};
static_assert(sizeof(TouchRecord) == kTouchRecordManagedBytes, "the managed Touch value is 68 bytes");

// The published count.
uint32_t GetTouchCount();
// False when the index is not below the touch count (the destination is left alone); else copies the
// record's leading 68 bytes.
bool GetTouch(uint32_t index, void* destination);
// Published touches that are still down (neither ended nor cancelled) and are not indirect.
uint32_t GetActiveTouchCount();

// The writer: replaces the frame's snapshot (at most 128 records; more are dropped).
void PublishTouches(const TouchRecord* touches, uint32_t count);
