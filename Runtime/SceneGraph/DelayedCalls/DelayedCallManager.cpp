#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/Objects/InstanceIDMap.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

PLIMO_REGISTER_CLASS(DelayedCallManager, 98);

namespace
{
GameTimeSource s_TimeSource;

double ReadTime(double (*read)())
{
    return read != nullptr ? read() : 0.0;
}

// The entry's object: what the entry remembers while the map has lost nothing since, else the map's.
inline Object* FindDelayedCallObject(DelayedCallEntry& entry)
{
    // Read before looking: a removal during the look-up leaves the count changed.
    const uint64_t removals = GetInstanceIDMapRemovalCount();
    if (entry.foundObject != nullptr && entry.foundAtRemovals == removals) [[likely]]
        return entry.foundObject;
    entry.foundObject = Object::FindInstanceIDInMap(entry.instanceID);
    entry.foundAtRemovals = removals;
    return entry.foundObject;
}

int DestroyDelayed(Object* object, void*)
{
    DestroyObjectImmediateChecked(object, false);
    return 0;
}
} // namespace

void SetGameTimeSource(const GameTimeSource& source)
{
    s_TimeSource = source;
}

double GetGameCurrentTime()
{
    return ReadTime(s_TimeSource.currentTime);
}

int32_t GetGameFrameCount()
{
    return s_TimeSource.frameCount != nullptr ? s_TimeSource.frameCount() : 0;
}

double GetGameTimeSinceLevelLoad()
{
    return ReadTime(s_TimeSource.timeSinceLevelLoad);
}

DelayedCallManager::PassClock DelayedCallManager::ReadLiveClock()
{
    const double fixedTime = ReadTime(s_TimeSource.fixedTime);
    const double frameTime = ReadTime(s_TimeSource.frameTime);
    return {ReadTime(s_TimeSource.currentTime),
            fixedTime,
            frameTime,
            std::min(fixedTime, frameTime),
            s_TimeSource.frameCount != nullptr ? s_TimeSource.frameCount() : 0,
            true};
}

void DelayedCallManager::MakeNaNTimesInfinite(PassClock& clock)
{
    for (double* time :
         {&clock.currentTime, &clock.fixedTime, &clock.frameTime, &clock.earlierOfFixedAndFrame})
    {
        if (std::isnan(*time))
            *time = std::numeric_limits<double>::infinity();
    }
}

DelayedCallManager::DelayedCallManager(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Next(m_Entries.End()),
      m_ListedThisPass(m_Entries.End()), m_RunningFor{nullptr, 0, 0}, m_PassClock{}, m_OuterWalks(nullptr),
      m_PassCounter(0), m_PassRunning(false)
{
}

// Teardown work is RunTeardownCalls, run before destruction; the destructor only frees.
DelayedCallManager::~DelayedCallManager() = default;

void DelayedCallManager::OnWillDestroy()
{
    RunTeardownCalls();
    GlobalGameManager::OnWillDestroy();
}

void DelayedCallManager::ScheduleCall(DelayedCallback callback, int32_t instanceID, void* userData,
                                      DelayedCallCleanup cleanup, uint32_t mode, float delay,
                                      float repeatRate)
{
    // Filled in place (a coroutine step lists one of these per frame), the fields that need no clock
    // first: fewer values then live across the clock's calls.
    DelayedCallNode* node = m_Entries.TakeNode();
    DelayedCallEntry& entry = node->entry;
    entry.repeatRate = repeatRate;
    entry.repeating = repeatRate != 0.0f;
    entry.userData = userData;
    entry.callback = callback;
    entry.cleanup = cleanup;
    entry.instanceID = instanceID;
    entry.mode = mode;
    entry.stamp = m_PassCounter;
    const bool known = m_RunningFor.object != nullptr && m_RunningFor.instanceID == instanceID;
    entry.foundObject = known ? m_RunningFor.object : nullptr;
    entry.foundAtRemovals = m_RunningFor.foundAtRemovals;
    if (m_PassClock.valid)
    {
        ListAt(node, mode, BaseTime(m_PassClock, mode), delay, m_PassClock.frameCount);
        return;
    }
    const PassClock live = ReadLiveClock();
    ListAt(node, mode, BaseTime(live, mode), delay, live.frameCount);
}

void DelayedCallManager::MoveOuterWalksOff(DelayedCallNode* node)
{
    DelayedCallNode* next = DelayedCallList::Next(node);
    for (OuterWalk* walk = m_OuterWalks; walk != nullptr; walk = walk->outer)
    {
        if (walk->next == node)
            walk->next = next;
        if (walk->listedThisPass == node)
            walk->listedThisPass = next;
    }
}

void DelayedCallManager::EraseAtCursor(DelayedCallNode* node)
{
    KeepOuterWalksOff(node);
    if (m_Next == node)
        m_Next = DelayedCallList::Next(node);
    if (m_ListedThisPass == node)
        m_ListedThisPass = DelayedCallList::Next(node);
    m_Entries.Erase(node);
}

template <typename Predicate>
void DelayedCallManager::CancelWhere(Predicate predicate)
{
    // Every match leaves the list before any cleanup runs, so a cleanup that schedules or cancels cannot
    // pull an entry out from under this walk.
    struct Released
    {
        DelayedCallCleanup cleanup;
        void* userData;
    };
    dynamic_array<Released> released(kMemTempAlloc);
    for (DelayedCallNode* node = m_Entries.Begin(); node != m_Entries.End();)
    {
        DelayedCallNode* next = DelayedCallList::Next(node);
        const DelayedCallEntry& entry = node->entry;
        if (predicate(entry))
        {
            if (entry.cleanup != nullptr)
                released.push_back({entry.cleanup, entry.userData});
            EraseAtCursor(node);
        }
        node = next;
    }
    for (const Released& entry : released)
        entry.cleanup(entry.userData);
}

void DelayedCallManager::CancelCalls(int32_t instanceID, DelayedCallback callback, DelayedCallMatch match,
                                     void* matchArgument)
{
    CancelWhere(
        [&](const DelayedCallEntry& entry)
        {
            return entry.instanceID == instanceID && entry.callback == callback &&
                   (match == nullptr || match(entry.userData, matchArgument) != 0);
        });
}

void DelayedCallManager::CancelCallsOfEither(int32_t instanceID, DelayedCallback a, DelayedCallback b)
{
    CancelWhere([&](const DelayedCallEntry& entry)
                { return entry.instanceID == instanceID && (entry.callback == a || entry.callback == b); });
}

bool DelayedCallManager::HasScheduledCall(int32_t instanceID, DelayedCallback callback,
                                          DelayedCallMatch match, void* matchArgument) const
{
    for (const DelayedCallNode* node = m_Entries.Begin(); node != m_Entries.End();
         node = DelayedCallList::Next(node))
    {
        const DelayedCallEntry& entry = node->entry;
        if (entry.instanceID == instanceID && entry.callback == callback &&
            (match == nullptr || (match(entry.userData, matchArgument) & 1) != 0))
            return true;
    }
    return false;
}

void DelayedCallManager::Update(uint32_t modeMask)
{
    const PassClock clock = ReadLiveClock();
    const double now = clock.currentTime;
    const int32_t frame = clock.frameCount;
    const uint32_t pass = ++m_PassCounter;
    if (m_Entries.IsEmpty())
        return;
    // A pass run from a callback reads the same clock; the outer pass's reading, the call it is running
    // and its walk come back after it, so the outer call still frees or lists again its own record and
    // the outer pass goes on with the calls due after it.
    struct RestoreOuterPass
    {
        DelayedCallManager& manager;
        const PassClock clock;
        const RunningFor running;
        const bool nested;
        OuterWalk walk;
        ~RestoreOuterPass()
        {
            manager.m_PassClock = clock;
            manager.m_RunningFor = running;
            manager.m_PassRunning = nested;
            if (nested)
            {
                manager.m_OuterWalks = walk.outer;
                manager.m_Next = walk.next;
                manager.m_ListedThisPass = walk.listedThisPass;
            }
            else
            {
                manager.m_Next = manager.m_ListedThisPass = manager.m_Entries.End();
            }
        }
    } restoreOuterPass{*this, m_PassClock, m_RunningFor, m_PassRunning, {m_Next, m_ListedThisPass, m_OuterWalks}};
    if (restoreOuterPass.nested)
        m_OuterWalks = &restoreOuterPass.walk;
    m_PassRunning = true;
    m_ListedThisPass = m_Entries.End();
    m_PassClock = clock;
    MakeNaNTimesInfinite(m_PassClock);

    // Callbacks may schedule and cancel; the cursor is what keeps the walk valid, since cancelling moves
    // it off an entry it erases.
    DelayedCallNode* node = m_Entries.Begin();
    while (node != m_Entries.End() && node != m_ListedThisPass && node->entry.dueTime <= now)
    {
        m_Next = DelayedCallList::Next(node);
        const DelayedCallEntry& entry = node->entry;
        // Listed since this pass began (passes run from its callbacks count later): not before the next.
        const bool listedSince = static_cast<int32_t>(entry.stamp - pass) >= 0;
        if ((entry.mode & modeMask) == 0 || listedSince || frame < entry.earliestFrame)
        {
            node = m_Next;
            continue;
        }

        Object* object = FindDelayedCallObject(node->entry);
        if (object == nullptr)
        {
            const DelayedCallCleanup cleanup = entry.cleanup;
            void* userData = entry.userData;
            KeepOuterWalksOff(node);
            m_Entries.Erase(node);
            if (cleanup != nullptr)
                cleanup(userData);
            node = m_Next;
            continue;
        }
        if (entry.repeating)
        {
            m_RunningFor = {object, entry.instanceID, entry.foundAtRemovals};
            // Listed again at its next due time: the same as listing a copy and erasing the entry.
            KeepOuterWalksOff(node);
            m_Entries.Unlink(node);
            node->entry.dueTime += static_cast<double>(node->entry.repeatRate);
            if ((node->entry.mode & kWaitForNextFrame) != 0)
                node->entry.earliestFrame = frame + 1;
            m_Entries.Relink(node);
            // Listed among the calls of this pass, it ends their run at the list's end: the walk must
            // reach it again.
            if (m_ListedThisPass != m_Entries.End() && node->entry.dueTime >= m_ListedThisPass->entry.dueTime)
                m_ListedThisPass = DelayedCallList::Next(node);
            node->entry.callback(object, node->entry.userData);
        }
        else
        {
            const DelayedCallback callback = entry.callback;
            const DelayedCallCleanup cleanup = entry.cleanup;
            void* userData = entry.userData;
            // Out of the list while it runs, as if erased: nothing the callback does can find or free it.
            m_RunningFor = {object, entry.instanceID, entry.foundAtRemovals};
            KeepOuterWalksOff(node);
            m_Entries.Unlink(node);
            const int result = callback(object, userData);
            if (result == kDelayedCallAgainNextFrame) [[likely]]
            {
                ListAgainNextFrame(node);
            }
            else
            {
                m_Entries.FreeUnlinked(node);
                if (result == 1 && cleanup != nullptr)
                    cleanup(userData);
            }
        }
        m_RunningFor.object = nullptr;
        node = m_Next;
    }
}

void DelayedCallManager::RunTeardownCalls()
{
    // Taken out first: callbacks run here may schedule or cancel without touching the walk.
    DelayedCallNode* detached = m_Entries.DetachAll();
    m_Next = m_Entries.End();
    m_ListedThisPass = m_Entries.End();
    for (OuterWalk* walk = m_OuterWalks; walk != nullptr; walk = walk->outer)
        walk->next = walk->listedThisPass = m_Entries.End();
    for (DelayedCallNode* node = detached; node != m_Entries.End(); node = DelayedCallList::Next(node))
    {
        const DelayedCallEntry& entry = node->entry;
        if ((entry.mode & kRunOnClearDelayedCalls) != 0)
        {
            if (Object* object = Object::FindInstanceIDInMap(entry.instanceID))
                entry.callback(object, entry.userData);
        }
        if (entry.cleanup != nullptr)
            entry.cleanup(entry.userData);
    }
    m_Entries.FreeDetached(detached);
}

void ScheduleDestroy(Object* object, float delay)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    if (object == nullptr || manager == nullptr)
        return;
    manager->ScheduleCall(&DestroyDelayed, object->GetInstanceID(), nullptr, nullptr,
                          kRunFixedFrameRate | kRunDynamicFrameRate | kRunOnClearDelayedCalls, delay, 0.0f);
}
