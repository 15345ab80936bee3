/*
 * Delivers named notifications by calling registered handlers directly. AddObserver appends to one
 * list, m_Observers, which both RemoveObserver forms shrink and Post filters by name and sender.
 * Post returns only after its handlers have run, so it passes the object and user information on
 * without copying them. Names are compared by their characters, though it is the pointers that are
 * stored.
 */
#include "Platform/UIKit/NotificationCenter.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstring>

namespace uikit
{
const char* const kUIApplicationDidFinishLaunchingNotification =
    "UIApplicationDidFinishLaunchingNotification";
const char* const kUIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char* const kUIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
const char* const kUIApplicationDidEnterBackgroundNotification =
    "UIApplicationDidEnterBackgroundNotification";
const char* const kUIApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
const char* const kUIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
const char* const kUIApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";
const char* const kUIScreenDidConnectNotification = "UIScreenDidConnectNotification";
const char* const kUIScreenDidDisconnectNotification = "UIScreenDidDisconnectNotification";

NotificationCenter& NotificationCenter::Default()
{
    // Never destroyed: the centre outlives the engine's memory, which ends before the process does.
    static NotificationCenter* s_Center = PLIMO_NEW(NotificationCenter, kMemDefault)();
    return *s_Center;
}

void NotificationCenter::AddObserver(void* observer, const char* name, NotificationHandler handler,
                                     const void* sender)
{
    m_Observers.push_back({observer, name, handler, sender});
}

void NotificationCenter::RemoveObserver(void* observer)
{
    // Walking from the end keeps the index right: erasing entry 3 shifts only the entries after
    // it, which have been looked at already. An observer with several registrations loses them all
    // in one call.
    for (size_t i = m_Observers.size(); i-- > 0;)
    {
        if (m_Observers[i].observer == observer)
            m_Observers.erase(m_Observers.begin() + i);
    }
}

void NotificationCenter::RemoveObserver(void* observer, const char* name)
{
    for (size_t i = m_Observers.size(); i-- > 0;)
    {
        if (m_Observers[i].observer == observer && std::strcmp(m_Observers[i].name, name) == 0)
            m_Observers.erase(m_Observers.begin() + i);
    }
}

void NotificationCenter::Post(const char* name, const void* object, const PropertyList* userInfo)
{
    // An observer may add or remove observers while it is called: the posting walks a copy, and skips
    // entries removed meanwhile. The copy allocates nothing, since the last notifications come after the
    // engine has released its memory.
    Entry observers[kMaxObserversPerPost];
    size_t count = 0;
    for (const Entry& entry : m_Observers)
    {
        // An entry with a sender hears only posts whose object is that same pointer.
        if (std::strcmp(entry.name, name) == 0 && (entry.sender == nullptr || entry.sender == object) &&
            count < kMaxObserversPerPost)
            observers[count++] = entry;
    }
    const Notification notification = {name, object, userInfo};
    for (size_t i = 0; i < count; ++i)
    {
        const Entry& entry = observers[i];
        // The live list is read again before each call, since an earlier handler may have changed
        // it. If A's handler removes B, B is skipped; if it adds C, C is not in the copy and first
        // hears the next post. The sender plays no part in this check.
        bool stillRegistered = false;
        for (const Entry& current : m_Observers)
            stillRegistered |= current.observer == entry.observer && current.handler == entry.handler &&
                               std::strcmp(current.name, name) == 0;
        if (stillRegistered)
            entry.handler(entry.observer, notification);
    }
}

bool NotificationCenter::IsObserving(const void* observer, const char* name) const
{
    // Handler and sender are ignored: one registration under the name is enough.
    for (const Entry& entry : m_Observers)
    {
        if (entry.observer == observer && std::strcmp(entry.name, name) == 0)
            return true;
    }
    return false;
}
} // namespace uikit
