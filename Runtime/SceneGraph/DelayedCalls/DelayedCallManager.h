#pragma once

#include "Runtime/SceneGraph/DelayedCalls/DelayedCallList.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Mode bits of a delayed call: the passes that may run it. An update pass names its own bits in a mask.
enum DelayedCallMode : uint32_t
{
    kRunFixedFrameRate = 1,
    kRunDynamicFrameRate = 2,
    kRunStartupFrame = 4,
    kWaitForNextFrame = 8,
    kAfterLoadingCompleted = 16,
    kEndOfFrame = 32,
    kRunOnClearDelayedCalls = 64,
};

// Non-zero (odd for HasScheduledCall) when the entry's user data matches the argument.
typedef int (*DelayedCallMatch)(void* userData, void* matchArgument);

// The game clock the manager schedules against: the time manager's values, which live in a higher
// layer that installs them. Until then every time reads 0 and the frame count 0.
struct GameTimeSource
{
    double (*currentTime)() = nullptr;
    double (*fixedTime)() = nullptr;
    double (*frameTime)() = nullptr;
    int32_t (*frameCount)() = nullptr;
    double (*timeSinceLevelLoad)() = nullptr;
};
void SetGameTimeSource(const GameTimeSource& source);
// The installed clock's current game time; 0 without one.
double GetGameCurrentTime();
// The installed clock's frame count; 0 without one.
int32_t GetGameFrameCount();
// The installed clock's time since the level was loaded; 0 without one.
double GetGameTimeSinceLevelLoad();

// Runs callbacks later: after a game-time delay, repeatedly, at a kind of pass or from the next frame
// on. Each call belongs to an object and ends, with its user data released, when the object is gone.
class DelayedCallManager : public GlobalGameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(DelayedCallManager, GlobalGameManager)
public:
    DelayedCallManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~DelayedCallManager() override;

    void OnWillDestroy() override;

    void ScheduleCall(DelayedCallback callback, int32_t instanceID, void* userData,
                      DelayedCallCleanup cleanup, uint32_t mode, float delay, float repeatRate);
    void CancelCalls(int32_t instanceID, DelayedCallback callback, DelayedCallMatch match,
                     void* matchArgument);
    void CancelCallsOfEither(int32_t instanceID, DelayedCallback a, DelayedCallback b);
    bool HasScheduledCall(int32_t instanceID, DelayedCallback callback, DelayedCallMatch match,
                          void* matchArgument) const;
    virtual void Update(uint32_t modeMask);
    void RunTeardownCalls();

    size_t GetEntryCount() const { return m_Entries.GetCount(); }

private:
    // Where a pass that ran a callback now running another pass stands: the node it visits next and the
    // first of the calls it listed at the list's end. Kept off every node that leaves the list until the
    // inner pass ends and the outer one goes on from there.
    struct OuterWalk
    {
        DelayedCallNode* next;
        DelayedCallNode* listedThisPass;
        OuterWalk* outer;
    };

    // The object a call runs for, found while the pass runs it: a call it lists for the same object
    // starts out knowing it.
    struct RunningFor
    {
        Object* object;
        int32_t instanceID;
        uint64_t foundAtRemovals;
    };

    // A reading of the game clock; m_PassClock is the one a pass took when it began. Nothing a callback
    // does moves the clock, so a call listed while the pass runs (a coroutine's next step) takes that
    // reading instead of reading the clock again.
    struct PassClock
    {
        double currentTime;
        double fixedTime;
        double frameTime;
        double earlierOfFixedAndFrame;
        int32_t frameCount;
        bool valid;
    };

    // The game time source's values now.
    static PassClock ReadLiveClock();
    // The reading a pass lists against: each NaN time made +inf, which lists every call at the same due
    // time the NaN would (never due: ListAt makes a NaN due time +inf, and +inf plus any delay is +inf
    // or NaN), so a call listed with no delay needs no test.
    [[gnu::noinline]] static void MakeNaNTimesInfinite(PassClock& clock);
    template <typename Predicate>
    void CancelWhere(Predicate predicate);
    // The time a call listed at the reading counts its delay from, for the call's mode.
    static double BaseTime(const PassClock& clock, uint32_t mode)
    {
        switch (mode & (kRunFixedFrameRate | kRunDynamicFrameRate))
        {
        case kRunFixedFrameRate | kRunDynamicFrameRate:
            return clock.earlierOfFixedAndFrame;
        case kRunFixedFrameRate:
            return clock.fixedTime;
        case kRunDynamicFrameRate:
            return clock.frameTime;
        default:
            return clock.currentTime;
        }
    }
    // Sets the due time and first frame of a filled record from the clock reading and lists it.
    void ListAt(DelayedCallNode* node, uint32_t mode, double base, float delay, int32_t frameCount)
    {
        double dueTime = base + static_cast<double>(delay);
        // A NaN time would break the due-time order and stop every pass at it: such a call is never due.
        if (std::isnan(dueTime)) [[unlikely]]
            dueTime = std::numeric_limits<double>::infinity();
        ListDueAt(node, mode, dueTime, frameCount);
    }
    // The same with the due time worked out; it is never NaN.
    void ListDueAt(DelayedCallNode* node, uint32_t mode, double dueTime, int32_t frameCount)
    {
        DelayedCallEntry& entry = node->entry;
        entry.dueTime = dueTime;
        entry.earliestFrame = (mode & kWaitForNextFrame) != 0 ? frameCount + 1 : -1;
        if (m_Entries.Relink(node) && m_ListedThisPass == m_Entries.End())
            m_ListedThisPass = node;
    }
    // Lists the record of a call that answered kDelayedCallAgainNextFrame; everything but its mode, pass
    // stamp and due time already holds what ScheduleCall would write (it did not repeat, and its object is
    // the one the pass found for it).
    void ListAgainNextFrame(DelayedCallNode* node)
    {
        constexpr uint32_t mode = kRunDynamicFrameRate | kWaitForNextFrame;
        node->entry.mode = mode;
        node->entry.stamp = m_PassCounter;
        // The pass's reading holds no NaN, so with no delay its frame time is the due time as it stands.
        ListDueAt(node, mode, m_PassClock.frameTime, m_PassClock.frameCount);
    }
    // Takes the node out, moving the cursor off it first.
    void EraseAtCursor(DelayedCallNode* node);
    // Called before a node leaves the list: the walks of passes waiting for a pass run from one of their
    // callbacks must not resume on it.
    void KeepOuterWalksOff(DelayedCallNode* node)
    {
        if (m_OuterWalks != nullptr) [[unlikely]]
            MoveOuterWalksOff(node);
    }
    [[gnu::noinline]] void MoveOuterWalksOff(DelayedCallNode* node);

    DelayedCallList m_Entries;
    // The node the running pass visits next; the list's end when no pass runs.
    DelayedCallNode* m_Next;
    // The first of the nodes at the list's end that were all listed since the current pass began (the
    // list's end when there are none). A pass skips those, so its walk stops there instead of visiting
    // every coroutine step it has just listed again.
    DelayedCallNode* m_ListedThisPass;
    RunningFor m_RunningFor;
    PassClock m_PassClock;
    // Innermost first; null unless a pass runs inside another.
    OuterWalk* m_OuterWalks;
    uint32_t m_PassCounter;
    bool m_PassRunning;
};

inline DelayedCallManager* GetDelayedCallManager()
{
    return static_cast<DelayedCallManager*>(GetGameManager(kDelayedCallManager));
}

// Destroys the object (unless it is gone) after the delay, also when the manager is torn down first.
void ScheduleDestroy(Object* object, float delay);
