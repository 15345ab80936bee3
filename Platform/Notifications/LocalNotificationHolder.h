#pragma once

#include <cstddef>
#include <cstdint>

class PlatformValue;

// Stands in for the platform's local notification, which Linux does not have: a record that keeps what
// is set on it and is never scheduled. A null holder (one already destroyed) answers every getter with
// its neutral value (0, false, null, the current calendar) and every setter does nothing.
class PlatformLocalNotification;

struct LocalNotificationHolder
{
    PlatformLocalNotification* notification;
};

// A new holder with a new platform notification in it, when the platform has the class.
LocalNotificationHolder* CreateLocalNotificationHolder();
// A new holder with a copy of the holder's notification (user information included); a holder without
// one gives a holder without one.
LocalNotificationHolder* CopyLocalNotificationHolder(const LocalNotificationHolder* holder);
// Releases the notification and frees the holder; null does nothing.
void DestroyLocalNotificationHolder(LocalNotificationHolder* holder);

// Seconds since 2001-01-01 UTC.
double LocalNotificationGetFireDate(const LocalNotificationHolder* holder);
void LocalNotificationSetFireDate(LocalNotificationHolder* holder, double seconds);
// Texts: UTF-8, null when unset; a null text clears. A time zone the platform does not know clears too.
const char* LocalNotificationGetTimeZone(const LocalNotificationHolder* holder);
void LocalNotificationSetTimeZone(LocalNotificationHolder* holder, const char* name);
uint32_t LocalNotificationGetRepeatInterval(const LocalNotificationHolder* holder);
void LocalNotificationSetRepeatInterval(LocalNotificationHolder* holder, uint32_t calendarUnits);
// The calendar table's index of the repeat calendar, the current calendar's when none is set.
int32_t LocalNotificationGetRepeatCalendar(const LocalNotificationHolder* holder);
// An index outside the calendar table does nothing.
void LocalNotificationSetRepeatCalendar(LocalNotificationHolder* holder, int32_t index);

enum LocalNotificationText
{
    kLocalNotificationAlertBody,
    kLocalNotificationAlertAction,
    kLocalNotificationAlertLaunchImage,
    kLocalNotificationSoundName,
    kLocalNotificationTextCount
};
const char* LocalNotificationGetText(const LocalNotificationHolder* holder, LocalNotificationText which);
void LocalNotificationSetText(LocalNotificationHolder* holder, LocalNotificationText which, const char* text);

bool LocalNotificationGetHasAction(const LocalNotificationHolder* holder);
void LocalNotificationSetHasAction(LocalNotificationHolder* holder, bool hasAction);
int32_t LocalNotificationGetBadgeNumber(const LocalNotificationHolder* holder);
// A negative number is stored as 0.
void LocalNotificationSetBadgeNumber(LocalNotificationHolder* holder, int32_t number);
// The platform's user information dictionary, owned by the notification; null when none.
const PlatformValue* LocalNotificationGetUserInfo(const LocalNotificationHolder* holder);
// Takes the dictionary (null clears).
void LocalNotificationSetUserInfo(LocalNotificationHolder* holder, PlatformValue* dictionary);
// Whether the notification's user information is set at all (the bindings then give a dictionary).
bool LocalNotificationHasNotification(const LocalNotificationHolder* holder);

// The platform's name of the default notification sound; null where the platform has none.
const char* LocalNotificationDefaultSoundName();

// The local notifications the application has received, in arrival order. Each is a copy, so the
// sender may go on changing or destroy its own; the list only grows and is freed at process exit.
void AppendReceivedLocalNotification(const LocalNotificationHolder* notification);
size_t GetReceivedLocalNotificationCount();
const LocalNotificationHolder* GetReceivedLocalNotification(size_t index);
