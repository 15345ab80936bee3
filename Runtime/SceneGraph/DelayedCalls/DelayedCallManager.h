#pragma once

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"

#include <set>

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

// Returns 1 when the entry's cleanup may release the user data.
typedef int (*DelayedCallback)(Object* object, void* userData);
typedef void (*DelayedCallCleanup)(void* userData);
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
};
void SetGameTimeSource(const GameTimeSource& source);

struct DelayedCallEntry
{
    double dueTime;
    int32_t earliestFrame;
    float repeatRate;
    bool repeating;
    void* userData;
    DelayedCallback callback;
    DelayedCallCleanup cleanup;
    int32_t instanceID;
    uint32_t mode;
    int32_t stamp;

    bool operator<(const DelayedCallEntry& other) const { return dueTime < other.dueTime; }
};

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

    size_t GetEntryCount() const { return m_Entries.size(); }

private:
    typedef std::multiset<DelayedCallEntry, std::less<DelayedCallEntry>,
                          stl_allocator<DelayedCallEntry, kMemNewDelete, 16>>
        Container;
    template <typename Predicate>
    void CancelWhere(Predicate predicate);
    void Insert(const DelayedCallEntry& entry);
    // Takes the entry out, keeping its node for the next insertion when none is kept yet.
    void Recycle(Container::iterator it);

    Container m_Entries;
    Container::iterator m_Next;
    int32_t m_PassCounter;
    // A call that runs and schedules its next step (a coroutine's resumption) reuses the node it left.
    Container::node_type m_SpareNode;
};

DelayedCallManager* GetDelayedCallManager();

// Destroys the object (unless it is gone) after the delay, also when the manager is torn down first.
void ScheduleDestroy(Object* object, float delay);
