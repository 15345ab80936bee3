#include "Platform/Notifications/LocalNotificationHolder.h"

#include "Platform/Notifications/CalendarTable.h"
#include "Platform/Notifications/PlatformValue.h"
#include "Runtime/Core/Memory/MemoryManager.h"

// The platform's local-notification class does not exist here: holders are made empty, and with no
// notification every accessor takes its neutral path.

LocalNotificationHolder* CreateLocalNotificationHolder()
{
    LocalNotificationHolder* holder = PLIMO_NEW(LocalNotificationHolder, kMemDefault);
    holder->notification = nullptr;
    return holder;
}

void DestroyLocalNotificationHolder(LocalNotificationHolder* holder)
{
    PLIMO_DELETE(holder, kMemDefault);
}

bool LocalNotificationHasNotification(const LocalNotificationHolder* holder)
{
    return holder != nullptr && holder->notification != nullptr;
}

double LocalNotificationGetFireDate(const LocalNotificationHolder*)
{
    return 0.0;
}

void LocalNotificationSetFireDate(LocalNotificationHolder*, double)
{
}

const char* LocalNotificationGetTimeZone(const LocalNotificationHolder*)
{
    return nullptr;
}

void LocalNotificationSetTimeZone(LocalNotificationHolder*, const char*)
{
}

uint32_t LocalNotificationGetRepeatInterval(const LocalNotificationHolder*)
{
    return 0;
}

void LocalNotificationSetRepeatInterval(LocalNotificationHolder*, uint32_t)
{
}

int32_t LocalNotificationGetRepeatCalendar(const LocalNotificationHolder*)
{
    return CalendarIndexOf(CurrentCalendarIdentifier());
}

void LocalNotificationSetRepeatCalendar(LocalNotificationHolder*, int32_t)
{
}

const char* LocalNotificationGetText(const LocalNotificationHolder*, LocalNotificationText)
{
    return nullptr;
}

void LocalNotificationSetText(LocalNotificationHolder*, LocalNotificationText, const char*)
{
}

bool LocalNotificationGetHasAction(const LocalNotificationHolder*)
{
    return false;
}

void LocalNotificationSetHasAction(LocalNotificationHolder*, bool)
{
}

int32_t LocalNotificationGetBadgeNumber(const LocalNotificationHolder*)
{
    return 0;
}

void LocalNotificationSetBadgeNumber(LocalNotificationHolder*, int32_t)
{
}

const PlatformValue* LocalNotificationGetUserInfo(const LocalNotificationHolder*)
{
    return nullptr;
}

void LocalNotificationSetUserInfo(LocalNotificationHolder*, PlatformValue* dictionary)
{
    // Nothing keeps it.
    PlatformValue::Release(dictionary);
}

const char* LocalNotificationDefaultSoundName()
{
    return nullptr;
}
