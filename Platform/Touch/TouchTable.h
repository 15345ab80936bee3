#pragma once

#include <cstdint>

// The platform's touch tables: the live slots that fold the view's touch events between frames, and the
// snapshot of the current frame that the input code and the scripts read, handed over once per frame.
// The touch objects themselves are the platform kit's, held through the reference functions it installs.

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

// A live slot: the record, and what the folding of events needs besides it.
struct TouchSlot
{
    TouchRecord record;
    // The platform's touch object (retained), null when the slot is free.
    void* touch;
    // The touch frame counter when the slot was last written.
    uint32_t lastFrame;
    // Seconds, of the latest event; never negative.
    double timestamp;
    // An ending held back one frame after a Began of the same frame (0: none).
    int32_t pendingPhase;
};

struct TouchTable
{
    TouchSlot slots[kMaxPublishedTouches];
    // One more than the highest slot in use (live table); the entries in use (snapshot).
    uint32_t count;
};

inline bool IsTouchPhaseFinished(int32_t phase)
{
    return phase == kTouchEnded || phase == kTouchCancelled;
}

// How the tables hold the kit's touch objects; unset functions hold nothing.
struct TouchReferenceFunctions
{
    void (*retain)(void* touch) = nullptr;
    void (*release)(void* touch) = nullptr;
};
void SetTouchReferenceFunctions(const TouchReferenceFunctions& functions);

// The live table the event folding writes; main thread.
TouchTable& GetLiveTouches();
const TouchTable& GetTouchSnapshot();
// Starts at 1; one more at every hand-over.
uint32_t GetTouchFrameCounter();
// The slot of a touch still in play: not ending, and not finished earlier in this frame. Null when none.
TouchSlot* FindLiveTouchSlot(const void* touch);
// The lowest free slot, now holding the touch; null when all 128 are taken.
TouchSlot* TakeFreeTouchSlot(void* touch);
// Frees every slot and empties the snapshot; the frame counter is restarted at 1 when asked.
void ResetTouchTables(bool restartFrameCounter);
// The end of the frame's events: held-back endings applied, untouched slots Stationary, the snapshot
// built, the frame counter advanced, finished touches freed.
void HandOverTouches();

// Views whose touches are handled differently, keyed by identity: mode 0 ignores their touches, mode 1
// measures them in the main view's coordinates; any other mode takes the view out of both. Each mode
// holds at most kMaxTouchProcessingViews views; false when the view did not fit.
enum
{
    kMaxTouchProcessingViews = 64,
    kTouchViewIgnored = 0,
    kTouchViewInMainView = 1,
};
bool SetTouchViewMode(const void* view, int32_t mode);
bool IsTouchViewInMode(const void* view, int32_t mode);
void ClearTouchViewModes();

// The published count.
uint32_t GetTouchCount();
// False when the index is not below the touch count (the destination is left alone); else copies the
// record's leading 68 bytes.
bool GetTouch(uint32_t index, void* destination);
// Published touches that are still down (neither ended nor cancelled) and are not indirect.
uint32_t GetActiveTouchCount();

// Replaces the frame's snapshot with bare records (at most 128; more are dropped): the readers' tests,
// without touch objects behind them.
void PublishTouches(const TouchRecord* touches, uint32_t count);
