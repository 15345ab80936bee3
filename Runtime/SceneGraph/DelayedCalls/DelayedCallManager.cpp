#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"

#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"

#include <algorithm>
#include <cmath>
#include <limits>

PLIMO_REGISTER_CLASS(DelayedCallManager, 98);

namespace
{
GameTimeSource s_TimeSource;

double ReadTime(double (*read)())
{
    return read != nullptr ? read() : 0.0;
}

int32_t ReadFrameCount()
{
    return s_TimeSource.frameCount != nullptr ? s_TimeSource.frameCount() : 0;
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

DelayedCallManager* GetDelayedCallManager()
{
    return static_cast<DelayedCallManager*>(GetGameManager(kDelayedCallManager));
}

DelayedCallManager::DelayedCallManager(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Next(m_Entries.end()), m_PassCounter(0)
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
    double base;
    const bool fixed = (mode & kRunFixedFrameRate) != 0;
    const bool dynamic = (mode & kRunDynamicFrameRate) != 0;
    if (fixed && dynamic)
        base = std::min(ReadTime(s_TimeSource.fixedTime), ReadTime(s_TimeSource.frameTime));
    else if (fixed)
        base = ReadTime(s_TimeSource.fixedTime);
    else if (dynamic)
        base = ReadTime(s_TimeSource.frameTime);
    else
        base = ReadTime(s_TimeSource.currentTime);

    DelayedCallEntry entry;
    entry.dueTime = base + static_cast<double>(delay);
    // A NaN time would break the ordered set and stop every pass at it: such a call is never due.
    if (std::isnan(entry.dueTime))
        entry.dueTime = std::numeric_limits<double>::infinity();
    entry.earliestFrame = (mode & kWaitForNextFrame) != 0 ? ReadFrameCount() + 1 : -1;
    entry.repeatRate = repeatRate;
    entry.repeating = repeatRate != 0.0f;
    entry.userData = userData;
    entry.callback = callback;
    entry.cleanup = cleanup;
    entry.instanceID = instanceID;
    entry.mode = mode;
    entry.stamp = m_PassCounter;
    Insert(entry);
}

void DelayedCallManager::Insert(const DelayedCallEntry& entry)
{
    // Equal due times go after the ones already there: first in, first out. Most calls are due last, so
    // the end is tried first.
    if (m_SpareNode.empty())
    {
        m_Entries.insert(m_Entries.end(), entry);
        return;
    }
    m_SpareNode.value() = entry;
    m_Entries.insert(m_Entries.end(), std::move(m_SpareNode));
}

void DelayedCallManager::Recycle(Container::iterator it)
{
    if (m_SpareNode.empty())
        m_SpareNode = m_Entries.extract(it);
    else
        m_Entries.erase(it);
}

template <typename Predicate>
void DelayedCallManager::CancelWhere(Predicate predicate)
{
    // Every match leaves the set before any cleanup runs, so a cleanup that schedules or cancels cannot
    // pull an entry out from under this walk.
    struct Released
    {
        DelayedCallCleanup cleanup;
        void* userData;
    };
    dynamic_array<Released> released(kMemTempAlloc);
    for (auto it = m_Entries.begin(); it != m_Entries.end();)
    {
        if (!predicate(*it))
        {
            ++it;
            continue;
        }
        if (it == m_Next)
            ++m_Next;
        if (it->cleanup != nullptr)
            released.push_back({it->cleanup, it->userData});
        it = m_Entries.erase(it);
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
    for (const DelayedCallEntry& entry : m_Entries)
    {
        if (entry.instanceID == instanceID && entry.callback == callback &&
            (match == nullptr || (match(entry.userData, matchArgument) & 1) != 0))
            return true;
    }
    return false;
}

void DelayedCallManager::Update(uint32_t modeMask)
{
    const double now = ReadTime(s_TimeSource.currentTime);
    const int32_t frame = ReadFrameCount();
    ++m_PassCounter;
    if (m_Entries.empty())
        return;

    // Callbacks may schedule and cancel; the cursor is what keeps the walk valid, since cancelling moves
    // it off an entry it erases.
    auto it = m_Entries.begin();
    while (it != m_Entries.end() && it->dueTime <= now)
    {
        m_Next = std::next(it);
        const DelayedCallEntry& entry = *it;
        if ((entry.mode & modeMask) == 0 || entry.stamp == m_PassCounter || frame < entry.earliestFrame)
        {
            it = m_Next;
            continue;
        }

        Object* object = Object::FindInstanceIDInMap(entry.instanceID);
        if (object != nullptr && entry.repeating)
        {
            DelayedCallEntry copy = entry;
            copy.dueTime += static_cast<double>(copy.repeatRate);
            if ((copy.mode & kWaitForNextFrame) != 0)
                copy.earliestFrame = frame + 1;
            m_Entries.insert(copy);
            if (m_Next == it)
                ++m_Next;
            m_Entries.erase(it);
            copy.callback(object, copy.userData);
        }
        else if (object != nullptr)
        {
            const DelayedCallEntry single = entry;
            if (m_Next == it)
                ++m_Next;
            Recycle(it);
            if (single.callback(object, single.userData) == 1 && single.cleanup != nullptr)
                single.cleanup(single.userData);
        }
        else
        {
            const DelayedCallCleanup cleanup = entry.cleanup;
            void* userData = entry.userData;
            if (m_Next == it)
                ++m_Next;
            Recycle(it);
            if (cleanup != nullptr)
                cleanup(userData);
        }
        it = m_Next;
    }
    m_Next = m_Entries.end();
}

void DelayedCallManager::RunTeardownCalls()
{
    // Taken out first: callbacks run here may schedule or cancel without touching the walk.
    Container entries(std::move(m_Entries));
    m_Entries.clear();
    m_Next = m_Entries.end();
    for (const DelayedCallEntry& entry : entries)
    {
        if ((entry.mode & kRunOnClearDelayedCalls) != 0)
        {
            if (Object* object = Object::FindInstanceIDInMap(entry.instanceID))
                entry.callback(object, entry.userData);
        }
        if (entry.cleanup != nullptr)
            entry.cleanup(entry.userData);
    }
}

void ScheduleDestroy(Object* object, float delay)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    if (object == nullptr || manager == nullptr)
        return;
    manager->ScheduleCall(&DestroyDelayed, object->GetInstanceID(), nullptr, nullptr,
                          kRunFixedFrameRate | kRunDynamicFrameRate | kRunOnClearDelayedCalls, delay, 0.0f);
}
