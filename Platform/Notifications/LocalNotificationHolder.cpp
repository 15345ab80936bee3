/*
 * Keeps local notification records behind small holders, and a process-wide list of received ones.
 * Getters and setters reach the record through NotificationOf, so a null holder and a holder
 * without a notification take the same neutral path. Time zones and calendars are checked when
 * they are set, and the calendar again when it is read. Appending to the received list stores a
 * deep copy, and the registered cleanup destroys those copies through the same function that
 * callers use for their own holders.
 */
#include "Platform/Notifications/LocalNotificationHolder.h"

#include "Platform/Notifications/CalendarTable.h"
#include "Platform/Notifications/PlatformValue.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstring>
#include <unistd.h>

// The notification keeps what is set on it; nothing here schedules it.
class PlatformLocalNotification
{
public:
    // The record owns its dictionary through a plain pointer, so whoever copies a record must give
    // the copy a dictionary of its own, or both destructors would release the same one.
    ~PlatformLocalNotification() { PlatformValue::Release(m_UserInfo); }

    double m_FireDate = 0.0;
    core::string m_TimeZone;
    // Kept apart from the string so that the getter can answer null for an unset zone.
    bool m_HasTimeZone = false;
    uint32_t m_RepeatInterval = 0;
    // A calendar-table index; -1 for none.
    int32_t m_RepeatCalendar = -1;
    core::string m_Texts[kLocalNotificationTextCount];
    // Tells an unset text (null from the getter) from one set to "", which the string alone cannot
    // show.
    bool m_HasText[kLocalNotificationTextCount] = {};
    bool m_HasAction = false;
    int32_t m_BadgeNumber = 0;
    PlatformValue* m_UserInfo = nullptr;
};

namespace
{
// Folds a null holder and an empty holder into one null result, which is the only check the
// accessors need. The holder is const but the notification it returns is not, so getters and
// setters can share it.
PlatformLocalNotification* NotificationOf(const LocalNotificationHolder* holder)
{
    return holder != nullptr ? holder->notification : nullptr;
}

// A zone the system's time-zone database holds, by its name there ("Europe/Paris"); names that could
// leave the database folder are refused before it is asked.
bool IsKnownTimeZone(const char* name)
{
    // An empty name would leave only the folder's own path, which exists and would pass the check
    // below.
    if (name[0] == '\0' || name[0] == '/' || std::strstr(name, "..") != nullptr)
        return false;
    // These two are accepted without touching the disk, so they work even where no time-zone
    // database is installed.
    if (std::strcmp(name, "UTC") == 0 || std::strcmp(name, "GMT") == 0)
        return true;
    core::string path("/usr/share/zoneinfo/", kMemString);
    path += name;
    // "Europe/Paris" becomes /usr/share/zoneinfo/Europe/Paris, and the zone counts as known when
    // that path is readable.
    return access(path.c_str(), R_OK) == 0;
}
} // namespace

LocalNotificationHolder* CreateLocalNotificationHolder()
{
    LocalNotificationHolder* holder = PLIMO_NEW(LocalNotificationHolder, kMemDefault);
    holder->notification = PLIMO_NEW(PlatformLocalNotification, kMemDefault);
    return holder;
}

LocalNotificationHolder* CopyLocalNotificationHolder(const LocalNotificationHolder* holder)
{
    LocalNotificationHolder* copy = PLIMO_NEW(LocalNotificationHolder, kMemDefault);
    // Set first so that copying a null or empty holder still returns a valid holder, one whose
    // notification is null.
    copy->notification = nullptr;
    if (const PlatformLocalNotification* notification = NotificationOf(holder))
    {
        copy->notification = PLIMO_NEW(PlatformLocalNotification, kMemDefault)(*notification);
        // The copy constructor above has copied the dictionary pointer as it is, so both records
        // share it for a moment. The deep copy replaces it before either record can be destroyed.
        copy->notification->m_UserInfo = PlatformValue::Copy(notification->m_UserInfo);
    }
    return copy;
}

namespace
{
dynamic_array<LocalNotificationHolder*>* s_Received = nullptr;

// Builds the list on first use, even when that use only asks for the count, so callers never see a
// null list.
dynamic_array<LocalNotificationHolder*>& Received()
{
    if (s_Received == nullptr)
        s_Received = PLIMO_NEW(dynamic_array<LocalNotificationHolder*>, kMemDefault)(kMemDefault);
    return *s_Received;
}

// The list goes with the runtime, while the memory manager is still there to take it back.
void ReleaseReceivedLocalNotifications(void*)
{
    if (s_Received == nullptr)
        return;
    // The array holds plain pointers, so deleting it would not free the holders; they have to go
    // first.
    for (LocalNotificationHolder* cell : *s_Received)
        DestroyLocalNotificationHolder(cell);
    PLIMO_DELETE(s_Received, kMemDefault);
    // With the pointer null, a second cleanup returns early, and a later use would build a new
    // list.
    s_Received = nullptr;
}

// Only the cleanup half is registered; there is nothing to initialize because Received() creates
// the list on demand.
RegisterRuntimeInitializeAndCleanup s_ReceivedCleanup(nullptr, &ReleaseReceivedLocalNotifications);
} // namespace

void AppendReceivedLocalNotification(const LocalNotificationHolder* notification)
{
    // A null notification adds no entry, but a holder without a notification does add one, as an
    // empty copy.
    if (notification != nullptr)
        Received().push_back(CopyLocalNotificationHolder(notification));
}

size_t GetReceivedLocalNotificationCount()
{
    return Received().size();
}

const LocalNotificationHolder* GetReceivedLocalNotification(size_t index)
{
    // The list keeps ownership of the holder it returns, so the caller must not destroy it.
    return index < Received().size() ? Received()[index] : nullptr;
}

void DestroyLocalNotificationHolder(LocalNotificationHolder* holder)
{
    if (holder == nullptr)
        return;
    // The notification goes before the holder that points to it, and its destructor releases the
    // user information.
    PLIMO_DELETE(holder->notification, kMemDefault);
    PLIMO_DELETE(holder, kMemDefault);
}

bool LocalNotificationHasNotification(const LocalNotificationHolder* holder)
{
    return NotificationOf(holder) != nullptr;
}

double LocalNotificationGetFireDate(const LocalNotificationHolder* holder)
{
    const PlatformLocalNotification* notification = NotificationOf(holder);
    return notification != nullptr ? notification->m_FireDate : 0.0;
}

void LocalNotificationSetFireDate(LocalNotificationHolder* holder, double seconds)
{
    if (PlatformLocalNotification* notification = NotificationOf(holder))
        notification->m_FireDate = seconds;
}

const char* LocalNotificationGetTimeZone(const LocalNotificationHolder* holder)
{
    const PlatformLocalNotification* notification = NotificationOf(holder);
    // The pointer leads into the notification's own string, so a caller that needs the name after
    // the next set or the destruction must copy it.
    return notification != nullptr && notification->m_HasTimeZone ? notification->m_TimeZone.c_str()
                                                                  : nullptr;
}

void LocalNotificationSetTimeZone(LocalNotificationHolder* holder, const char* name)
{
    PlatformLocalNotification* notification = NotificationOf(holder);
    if (notification == nullptr)
        return;
    // The flag is settled first because the next line picks the string by it. A refused name
    // therefore wipes an earlier zone instead of leaving it in place.
    notification->m_HasTimeZone = name != nullptr && IsKnownTimeZone(name);
    notification->m_TimeZone = notification->m_HasTimeZone ? name : "";
}

uint32_t LocalNotificationGetRepeatInterval(const LocalNotificationHolder* holder)
{
    const PlatformLocalNotification* notification = NotificationOf(holder);
    return notification != nullptr ? notification->m_RepeatInterval : 0;
}

void LocalNotificationSetRepeatInterval(LocalNotificationHolder* holder, uint32_t calendarUnits)
{
    if (PlatformLocalNotification* notification = NotificationOf(holder))
        notification->m_RepeatInterval = calendarUnits;
}

int32_t LocalNotificationGetRepeatCalendar(const LocalNotificationHolder* holder)
{
    const PlatformLocalNotification* notification = NotificationOf(holder);
    if (notification == nullptr || notification->m_RepeatCalendar < 0)
        return CalendarIndexOf(CurrentCalendarIdentifier());
    // Going through the identifier checks the stored index against the calendars available now. If
    // 8 was stored and the system version then drops to "3.2", the lookup gives null and the
    // result is 0; the stored 8 stays and is reported again once the version allows it.
    return CalendarIndexOf(CalendarIdentifierAt(notification->m_RepeatCalendar));
}

void LocalNotificationSetRepeatCalendar(LocalNotificationHolder* holder, int32_t index)
{
    PlatformLocalNotification* notification = NotificationOf(holder);
    // A refused index keeps the earlier calendar, unlike a refused time zone, which clears. It
    // also means -1 cannot be used to go back to no calendar.
    if (notification != nullptr && CalendarIdentifierAt(index) != nullptr)
        notification->m_RepeatCalendar = index;
}

const char* LocalNotificationGetText(const LocalNotificationHolder* holder, LocalNotificationText which)
{
    const PlatformLocalNotification* notification = NotificationOf(holder);
    return notification != nullptr && notification->m_HasText[which] ? notification->m_Texts[which].c_str()
                                                                     : nullptr;
}

void LocalNotificationSetText(LocalNotificationHolder* holder, LocalNotificationText which, const char* text)
{
    PlatformLocalNotification* notification = NotificationOf(holder);
    if (notification == nullptr)
        return;
    // Flag and string change together: "" sets the flag with an empty string, while null drops the
    // flag and the old characters.
    notification->m_HasText[which] = text != nullptr;
    notification->m_Texts[which] = text != nullptr ? text : "";
}

bool LocalNotificationGetHasAction(const LocalNotificationHolder* holder)
{
    const PlatformLocalNotification* notification = NotificationOf(holder);
    return notification != nullptr && notification->m_HasAction;
}

void LocalNotificationSetHasAction(LocalNotificationHolder* holder, bool hasAction)
{
    if (PlatformLocalNotification* notification = NotificationOf(holder))
        notification->m_HasAction = hasAction;
}

int32_t LocalNotificationGetBadgeNumber(const LocalNotificationHolder* holder)
{
    const PlatformLocalNotification* notification = NotificationOf(holder);
    return notification != nullptr ? notification->m_BadgeNumber : 0;
}

void LocalNotificationSetBadgeNumber(LocalNotificationHolder* holder, int32_t number)
{
    if (PlatformLocalNotification* notification = NotificationOf(holder))
        notification->m_BadgeNumber = number < 0 ? 0 : number;
}

const PlatformValue* LocalNotificationGetUserInfo(const LocalNotificationHolder* holder)
{
    const PlatformLocalNotification* notification = NotificationOf(holder);
    return notification != nullptr ? notification->m_UserInfo : nullptr;
}

void LocalNotificationSetUserInfo(LocalNotificationHolder* holder, PlatformValue* dictionary)
{
    PlatformLocalNotification* notification = NotificationOf(holder);
    if (notification == nullptr)
    {
        // Ownership passes to this function even when there is nothing to set it on, so the
        // dictionary is released here; the caller must not release it afterwards.
        PlatformValue::Release(dictionary);
        return;
    }
    // The earlier dictionary is released before its pointer is overwritten, since nothing else
    // holds it.
    PlatformValue::Release(notification->m_UserInfo);
    notification->m_UserInfo = dictionary;
}

const char* LocalNotificationDefaultSoundName()
{
    // Linux has no system notification sounds.
    return nullptr;
}
