/*
 * Carries managed calls on the device, the on-screen keyboard and the two notification classes to
 * the platform layer, and registers each function under its managed name. A call on an object
 * reads the native pointer out of it, works on the record behind that pointer and converts the
 * answer, text to managed strings and user information to managed dictionaries. The managed object
 * owns its native record, so a Destroy call frees the record and then clears the pointer. A local
 * notification gets its holder from InitWrapper, which has to run before the other calls have
 * anything to work on; remote notifications are only read and destroyed here.
 */
#include "Platform/Device/PlatformDevice.h"
#include "Platform/Keyboard/KeyboardOnScreen.h"
#include "Platform/Notifications/LocalNotificationHolder.h"
#include "Platform/Notifications/PlatformValue.h"
#include "Platform/Notifications/RemoteNotificationRecord.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Bindings/UserInfoConversion.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"

#include <cstring>

// PlimoEngine.iOS.Device, PlimoEngine.TouchScreenKeyboard, PlimoEngine.iOS.LocalNotification and
// PlimoEngine.iOS.RemoteNotification. The notifications keep their platform record in their first field;
// after Destroy it is 0, and every call then answers what a record without notification answers.

namespace
{
// Gives null once the pointer was cleared. Many callers pass the result on unchecked, so the
// LocalNotification functions of the platform layer have to accept a null holder.
LocalNotificationHolder* HolderOf(ScriptingObjectPtr self)
{
    return static_cast<LocalNotificationHolder*>(Scripting::GetNativeRecord(self));
}

// The cast is unchecked, so self has to be a RemoteNotification object. Callers read the record's
// fields directly and therefore test for null first.
RemoteNotificationRecord* RemoteOf(ScriptingObjectPtr self)
{
    return static_cast<RemoteNotificationRecord*>(Scripting::GetNativeRecord(self));
}

// Null stays null while "" becomes an empty managed string, so script code can tell a missing text
// from an empty one. The length is counted up to the first zero byte, so the text must be
// zero-terminated.
ScriptingStringPtr PlatformTextOrNull(const char* text)
{
    return text != nullptr ? ScriptingStringNewWithLength(text, std::strlen(text)) : nullptr;
}

// The managed text for the platform; null passes no text, which clears the value.
void SetLocalNotificationText(ScriptingObjectPtr self, LocalNotificationText which, ScriptingStringPtr text)
{
    if (text == nullptr)
    {
        LocalNotificationSetText(HolderOf(self), which, nullptr);
        return;
    }
    // The UTF-8 text is a temporary that lives until the end of this statement. The pointer is
    // good only during the call, so a setter that keeps the text has to copy it.
    LocalNotificationSetText(HolderOf(self), which, ToUTF8(text).c_str());
}

// Borrows the dictionary: it is neither kept nor released here, so ownership stays with the
// caller. Null gives null, which leaves each caller to choose between null and an empty
// dictionary.
ScriptingObjectPtr UserInfoToManagedOrNull(const PlatformValue* dictionary)
{
    if (dictionary == nullptr)
        return nullptr;
    // The classes are fetched anew for each conversion, and the scripting manager is used without
    // a test, so it has to exist by now.
    return PlatformDictionaryToManaged(*dictionary,
                                       GetUserInfoClasses(GetScriptingManagerPtr()->GetCommonClasses()));
}
} // namespace

namespace PlimoBindings
{
int32_t Device_get_generation()
{
    return GetDeviceGeneration();
}
PLIMO_REGISTER_BINDING_IN(iOS, Device, get_generation, Device_get_generation)

void TouchScreenKeyboard_Destroy(ScriptingObjectPtr self)
{
    // A null object and an object whose keyboard is already gone both end quietly, so Destroy may
    // be called repeatedly.
    if (self == nullptr)
        return;
    KeyboardOnScreen* keyboard = static_cast<KeyboardOnScreen*>(Scripting::GetNativeRecord(self));
    if (keyboard == nullptr)
        return;
    KeyboardOnScreen::DestroyAndFree(keyboard);
    // Clearing the pointer is what stops a second call at the null test above; with the old value
    // left in place the same keyboard would be freed twice.
    Scripting::SetNativeRecord(self, nullptr);
}
PLIMO_REGISTER_BINDING(TouchScreenKeyboard, Destroy, TouchScreenKeyboard_Destroy)

void LocalNotification_InitWrapper(ScriptingObjectPtr self)
{
    // From here on the managed object owns the holder, until Destroy frees it. An earlier pointer
    // would be overwritten without being released, so this belongs to construction and runs once
    // per object.
    Scripting::SetNativeRecord(self, CreateLocalNotificationHolder());
}
PLIMO_REGISTER_BINDING_IN(iOS, LocalNotification, InitWrapper, LocalNotification_InitWrapper)

void LocalNotification_Destroy(ScriptingObjectPtr self)
{
    // A cleared pointer skips the block, so a repeated Destroy does nothing.
    if (LocalNotificationHolder* holder = HolderOf(self))
    {
        DestroyLocalNotificationHolder(holder);
        Scripting::SetNativeRecord(self, nullptr);
    }
}
PLIMO_REGISTER_BINDING_IN(iOS, LocalNotification, Destroy, LocalNotification_Destroy)

double LocalNotification_GetFireDate(ScriptingObjectPtr self)
{
    // The date crosses as a plain double, with no conversion on this side in either direction.
    return LocalNotificationGetFireDate(HolderOf(self));
}
PLIMO_REGISTER_BINDING_IN(iOS, LocalNotification, GetFireDate, LocalNotification_GetFireDate)

void LocalNotification_SetFireDate(ScriptingObjectPtr self, double seconds)
{
    LocalNotificationSetFireDate(HolderOf(self), seconds);
}
PLIMO_REGISTER_BINDING_IN(iOS, LocalNotification, SetFireDate, LocalNotification_SetFireDate)

ScriptingStringPtr LocalNotification_get_timeZone(ScriptingObjectPtr self)
{
    return PlatformTextOrNull(LocalNotificationGetTimeZone(HolderOf(self)));
}
PLIMO_REGISTER_BINDING_IN(iOS, LocalNotification, get_timeZone, LocalNotification_get_timeZone)

void LocalNotification_set_timeZone(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    // Null is passed on as null and not as an empty name, which keeps "no time zone" distinct from
    // a name. A converted name is a temporary and is valid only during the call.
    if (name == nullptr)
        LocalNotificationSetTimeZone(HolderOf(self), nullptr);
    else
        LocalNotificationSetTimeZone(HolderOf(self), ToUTF8(name).c_str());
}
PLIMO_REGISTER_BINDING_IN(iOS, LocalNotification, set_timeZone, LocalNotification_set_timeZone)

int32_t LocalNotification_get_repeatInterval(ScriptingObjectPtr self)
{
    return int32_t(LocalNotificationGetRepeatInterval(HolderOf(self)));
}
PLIMO_REGISTER_BINDING_IN(iOS, LocalNotification, get_repeatInterval, LocalNotification_get_repeatInterval)

void LocalNotification_set_repeatInterval(ScriptingObjectPtr self, int32_t calendarUnits)
{
    // The units are a bit mask, so the casts here and in the getter keep the bit pattern: a
    // managed -1 goes in as 0xFFFFFFFF and comes back as -1.
    LocalNotificationSetRepeatInterval(HolderOf(self), uint32_t(calendarUnits));
}
PLIMO_REGISTER_BINDING_IN(iOS, LocalNotification, set_repeatInterval, LocalNotification_set_repeatInterval)

int32_t LocalNotification_get_repeatCalendar(ScriptingObjectPtr self)
{
    return LocalNotificationGetRepeatCalendar(HolderOf(self));
}
PLIMO_REGISTER_BINDING_IN(iOS, LocalNotification, get_repeatCalendar, LocalNotification_get_repeatCalendar)

void LocalNotification_set_repeatCalendar(ScriptingObjectPtr self, int32_t calendar)
{
    LocalNotificationSetRepeatCalendar(HolderOf(self), calendar);
}
PLIMO_REGISTER_BINDING_IN(iOS, LocalNotification, set_repeatCalendar, LocalNotification_set_repeatCalendar)

#define PLIMO_LOCAL_NOTIFICATION_TEXT(Property, Which)                                                       \
    ScriptingStringPtr LocalNotification_get_##Property(ScriptingObjectPtr self)                             \
    {                                                                                                        \
        return PlatformTextOrNull(LocalNotificationGetText(HolderOf(self), Which));                          \
    }                                                                                                        \
    PLIMO_REGISTER_BINDING_IN(iOS, LocalNotification, get_##Property, LocalNotification_get_##Property)      \
    void LocalNotification_set_##Property(ScriptingObjectPtr self, ScriptingStringPtr text)                  \
    {                                                                                                        \
        SetLocalNotificationText(self, Which, text);                                                         \
    }                                                                                                        \
    PLIMO_REGISTER_BINDING_IN(iOS, LocalNotification, set_##Property, LocalNotification_set_##Property)

PLIMO_LOCAL_NOTIFICATION_TEXT(alertBody, kLocalNotificationAlertBody)
PLIMO_LOCAL_NOTIFICATION_TEXT(alertAction, kLocalNotificationAlertAction)
PLIMO_LOCAL_NOTIFICATION_TEXT(alertLaunchImage, kLocalNotificationAlertLaunchImage)
PLIMO_LOCAL_NOTIFICATION_TEXT(soundName, kLocalNotificationSoundName)
#undef PLIMO_LOCAL_NOTIFICATION_TEXT

ScriptingStringPtr LocalNotification_get_defaultSoundName()
{
    // Takes no object, so it works without any notification having been created.
    return PlatformTextOrNull(LocalNotificationDefaultSoundName());
}
PLIMO_REGISTER_BINDING_IN(iOS, LocalNotification, get_defaultSoundName,
                          LocalNotification_get_defaultSoundName)

bool LocalNotification_get_hasAction(ScriptingObjectPtr self)
{
    return LocalNotificationGetHasAction(HolderOf(self));
}
PLIMO_REGISTER_BINDING_IN(iOS, LocalNotification, get_hasAction, LocalNotification_get_hasAction)

void LocalNotification_set_hasAction(ScriptingObjectPtr self, bool hasAction)
{
    LocalNotificationSetHasAction(HolderOf(self), hasAction);
}
PLIMO_REGISTER_BINDING_IN(iOS, LocalNotification, set_hasAction, LocalNotification_set_hasAction)

int32_t LocalNotification_get_applicationIconBadgeNumber(ScriptingObjectPtr self)
{
    return LocalNotificationGetBadgeNumber(HolderOf(self));
}
PLIMO_REGISTER_BINDING_IN(iOS, LocalNotification, get_applicationIconBadgeNumber,
                          LocalNotification_get_applicationIconBadgeNumber)

void LocalNotification_set_applicationIconBadgeNumber(ScriptingObjectPtr self, int32_t number)
{
    LocalNotificationSetBadgeNumber(HolderOf(self), number);
}
PLIMO_REGISTER_BINDING_IN(iOS, LocalNotification, set_applicationIconBadgeNumber,
                          LocalNotification_set_applicationIconBadgeNumber)

ScriptingObjectPtr LocalNotification_get_userInfo(ScriptingObjectPtr self)
{
    LocalNotificationHolder* holder = HolderOf(self);
    // A destroyed notification gives null, whereas a live one without user information gives an
    // empty dictionary further down. Script code can thus add to the result of a live notification
    // without a null test.
    if (!LocalNotificationHasNotification(holder))
        return nullptr;
    const PlatformValue* userInfo = LocalNotificationGetUserInfo(holder);
    if (userInfo != nullptr)
        return UserInfoToManagedOrNull(userInfo);
    // A notification without user information gives an empty dictionary.
    PlatformValue* empty = PlatformValue::NewDictionary();
    ScriptingObjectPtr managed = UserInfoToManagedOrNull(empty);
    // The temporary dictionary belongs to this function. Having no entries, it cannot raise the
    // key or value exception during the conversion, so this release is not skipped on that
    // account.
    PlatformValue::Release(empty);
    return managed;
}
PLIMO_REGISTER_BINDING_IN(iOS, LocalNotification, get_userInfo, LocalNotification_get_userInfo)

void LocalNotification_set_userInfo(ScriptingObjectPtr self, ScriptingObjectPtr dictionary)
{
    LocalNotificationHolder* holder = HolderOf(self);
    // Tested before converting: the new platform dictionary would otherwise be built with no
    // notification to receive it.
    if (!LocalNotificationHasNotification(holder))
        return;
    // The conversion runs before the setter is entered, so an entry that cannot be converted
    // raises while the old user information is still in place. The new dictionary goes to the
    // setter together with its ownership, and nothing is released here. A null dictionary is
    // passed on as null.
    LocalNotificationSetUserInfo(holder,
                                 dictionary != nullptr ? ManagedDictionaryToPlatform(dictionary) : nullptr);
}
PLIMO_REGISTER_BINDING_IN(iOS, LocalNotification, set_userInfo, LocalNotification_set_userInfo)

ScriptingStringPtr RemoteNotification_get_alertBody(ScriptingObjectPtr self)
{
    const RemoteNotificationRecord* record = RemoteOf(self);
    if (record == nullptr)
        return nullptr;
    // The stored size is used instead of a search for the end, so a zero byte inside the text does
    // not cut it short. A notification without text gives an empty string here; null means that
    // the record is gone.
    return ScriptingStringNewWithLength(record->alertBody.c_str(), record->alertBody.size());
}
PLIMO_REGISTER_BINDING_IN(iOS, RemoteNotification, get_alertBody, RemoteNotification_get_alertBody)

ScriptingStringPtr RemoteNotification_get_soundName(ScriptingObjectPtr self)
{
    const RemoteNotificationRecord* record = RemoteOf(self);
    if (record == nullptr)
        return nullptr;
    return ScriptingStringNewWithLength(record->soundName.c_str(), record->soundName.size());
}
PLIMO_REGISTER_BINDING_IN(iOS, RemoteNotification, get_soundName, RemoteNotification_get_soundName)

bool RemoteNotification_get_hasAction(ScriptingObjectPtr self)
{
    const RemoteNotificationRecord* record = RemoteOf(self);
    // The stored flag is a number, and any value other than 0 counts as true. Without a record the
    // answer is false.
    return record != nullptr && record->hasAction != 0;
}
PLIMO_REGISTER_BINDING_IN(iOS, RemoteNotification, get_hasAction, RemoteNotification_get_hasAction)

int32_t RemoteNotification_get_applicationIconBadgeNumber(ScriptingObjectPtr self)
{
    const RemoteNotificationRecord* record = RemoteOf(self);
    return record != nullptr ? record->badgeNumber : 0;
}
PLIMO_REGISTER_BINDING_IN(iOS, RemoteNotification, get_applicationIconBadgeNumber,
                          RemoteNotification_get_applicationIconBadgeNumber)

ScriptingObjectPtr RemoteNotification_get_userInfo(ScriptingObjectPtr self)
{
    const RemoteNotificationRecord* record = RemoteOf(self);
    // Null covers both a missing record and a record without user information; unlike the local
    // notification, no empty dictionary is made up. The dictionary stays the record's own.
    return record != nullptr ? UserInfoToManagedOrNull(record->userInfo) : nullptr;
}
PLIMO_REGISTER_BINDING_IN(iOS, RemoteNotification, get_userInfo, RemoteNotification_get_userInfo)

void RemoteNotification_Destroy(ScriptingObjectPtr self)
{
    // Later reads find the cleared pointer and give null, false or 0 instead of reaching the freed
    // record.
    if (RemoteNotificationRecord* record = RemoteOf(self))
    {
        RemoteNotificationRecord::Destroy(record);
        Scripting::SetNativeRecord(self, nullptr);
    }
}
PLIMO_REGISTER_BINDING_IN(iOS, RemoteNotification, Destroy, RemoteNotification_Destroy)
} // namespace PlimoBindings
