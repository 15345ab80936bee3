/*
 * Connects the managed notification classes, the device query and the on-screen keyboard to
 * functions the engine supplies under their managed signatures. Most methods only convert between
 * C++ references or enums and the raw pointers or integers that cross the boundary. Fire dates are
 * the exception: they are turned from ticks into seconds since the reference date and back, which
 * needs the class initialiser to have run. Finalisers release the platform's side through Destroy
 * before the base finaliser. The describe blocks at the end tie managed names to the C++ members.
 */
#include "Managed/PlimoEngine/iOS/Notifications.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/InternalCalls.h"

using brenic::Ref;
typedef Ref<System::String> Text;
typedef Ref<System::Collections::IDictionary> Dictionary;

namespace PlimoEngine::iOS
{
namespace
{
// A DateTime tick is 100 nanoseconds.
const int64_t kTicksPerSecond = 10000000;

// Engine calls return bare pointers; this and the next helper turn them into typed references in
// one place.
Text TextResult(System::String* text)
{
    return Text::FromObject(text);
}

Dictionary DictionaryResult(System::Object* dictionary)
{
    return Dictionary::FromObject(dictionary);
}

// Destroy, then always the base finaliser; what Destroy raised is raised after it.
template <typename T>
void FinalizeThrough(T& notification)
{
    // C++ has no finally, so the base finaliser is called on both paths. It is named with its
    // class because a plain Finalize() would dispatch to the override that called this template
    // and recurse without end.
    try
    {
        notification.Destroy();
    }
    catch (const brenic::ManagedException&)
    {
        notification.System::Object::Finalize();
        throw;
    }
    notification.System::Object::Finalize();
}
} // namespace

// Holds 0 until Cctor runs, so both fire date methods make sure of that before they use it.
int64_t LocalNotification::referenceDateTicks;

int32_t Device::get_generation()
{
    return PLIMO_ICALL("PlimoEngine.iOS.Device::get_generation()", int32_t(*)())();
}

void LocalNotification::Cctor()
{
    // The start of 2001 in UTC, 631139040000000000 ticks after the start of year 1.
    referenceDateTicks = System::DateTime::FromDate(2001, 1, 1, 0, 0, 0, System::DateTime::kUtc).get_Ticks();
}

void LocalNotification::Ctor()
{
    // No field is set on this side; the engine is given the object and sets it up.
    PLIMO_ICALL("PlimoEngine.iOS.LocalNotification::InitWrapper()", void (*)(System::Object*))(this);
}

void LocalNotification::Destroy()
{
    // Called directly or by Finalize, so an object that was destroyed by hand reaches the engine a
    // second time when it is finalised.
    PLIMO_ICALL("PlimoEngine.iOS.LocalNotification::Destroy()", void (*)(System::Object*))(this);
}

void LocalNotification::Finalize()
{
    FinalizeThrough(*this);
}

System::DateTime LocalNotification::get_fireDate()
{
    brenic::EnsureClassInitialized(brenic::ClassOf<LocalNotification>());
    // The engine answers in seconds from the reference date, with fractions: 1.5 becomes 15000000
    // ticks on top of referenceDateTicks.
    const double seconds =
        PLIMO_ICALL("PlimoEngine.iOS.LocalNotification::GetFireDate()", double (*)(System::Object*))(this);
    // Truncated towards zero to whole ticks.
    return System::DateTime::FromTicks(referenceDateTicks + int64_t(seconds * double(kTicksPerSecond)),
                                       System::DateTime::kUnspecified);
}

void LocalNotification::set_fireDate(System::DateTime value)
{
    brenic::EnsureClassInitialized(brenic::ClassOf<LocalNotification>());
    // The reference date is in UTC, so the value is converted first; otherwise the local offset
    // would end up in the seconds.
    const int64_t ticks = value.ToUniversalTime().get_Ticks();
    // The subtraction is done on integers. A full tick count near 6.3e17 is beyond 2^53 and would
    // lose its low digits as a double, while the difference is much smaller. Midnight UTC on 2
    // January 2001 gives 864000000000 ticks, which is 86400.0 seconds.
    PLIMO_ICALL("PlimoEngine.iOS.LocalNotification::SetFireDate(System.Double)",
                void (*)(System::Object*, double))
    (this, double(ticks - referenceDateTicks) / double(kTicksPerSecond));
}

// Defines one text getter, building both the method and the engine's name for it from the same
// words: (RemoteNotification, soundName) gives RemoteNotification::get_soundName(), bound to
// "PlimoEngine.iOS.RemoteNotification::get_soundName()". Renaming an argument therefore changes
// the engine function that is looked up.
#define NOTIFICATION_TEXT(Class, Name)                                                                       \
    Text Class::get_##Name()                                                                                 \
    {                                                                                                        \
        return TextResult(PLIMO_ICALL("PlimoEngine.iOS." #Class "::get_" #Name "()",                         \
                                      System::String * (*)(System::Object*))(this));                         \
    }
// The setter takes no class argument because only LocalNotification has text setters.
#define NOTIFICATION_SET_TEXT(Name)                                                                          \
    void LocalNotification::set_##Name(Text value)                                                           \
    {                                                                                                        \
        PLIMO_ICALL("PlimoEngine.iOS.LocalNotification::set_" #Name "(System.String)",                       \
                    void (*)(System::Object*, System::String*))                                              \
        (this, value.Get());                                                                                 \
    }

// Local texts come in pairs of getter and setter; the two remote ones at the end can only be read.
NOTIFICATION_TEXT(LocalNotification, timeZone)
NOTIFICATION_SET_TEXT(timeZone)
NOTIFICATION_TEXT(LocalNotification, alertBody)
NOTIFICATION_SET_TEXT(alertBody)
NOTIFICATION_TEXT(LocalNotification, alertAction)
NOTIFICATION_SET_TEXT(alertAction)
NOTIFICATION_TEXT(LocalNotification, alertLaunchImage)
NOTIFICATION_SET_TEXT(alertLaunchImage)
NOTIFICATION_TEXT(LocalNotification, soundName)
NOTIFICATION_SET_TEXT(soundName)
NOTIFICATION_TEXT(RemoteNotification, alertBody)
NOTIFICATION_TEXT(RemoteNotification, soundName)

CalendarUnit LocalNotification::get_repeatInterval()
{
    // The enum crosses as its underlying int32_t. Its type is fixed and it names no values, so
    // whatever number the platform returns is kept as it is.
    return CalendarUnit(PLIMO_ICALL("PlimoEngine.iOS.LocalNotification::get_repeatInterval()",
                                    int32_t(*)(System::Object*))(this));
}

void LocalNotification::set_repeatInterval(CalendarUnit value)
{
    // The lookup name spells the managed enum type although the argument itself is passed as an
    // int32_t. The two must stay in step with the engine, not with each other.
    PLIMO_ICALL("PlimoEngine.iOS.LocalNotification::set_repeatInterval(PlimoEngine.iOS.CalendarUnit)",
                void (*)(System::Object*, int32_t))
    (this, int32_t(value));
}

CalendarIdentifier LocalNotification::get_repeatCalendar()
{
    return CalendarIdentifier(PLIMO_ICALL("PlimoEngine.iOS.LocalNotification::get_repeatCalendar()",
                                          int32_t(*)(System::Object*))(this));
}

void LocalNotification::set_repeatCalendar(CalendarIdentifier value)
{
    // Same split as for the repeat interval: enum type in the name, integer in the call.
    PLIMO_ICALL("PlimoEngine.iOS.LocalNotification::set_repeatCalendar(PlimoEngine.iOS.CalendarIdentifier)",
                void (*)(System::Object*, int32_t))
    (this, int32_t(value));
}

bool LocalNotification::get_hasAction()
{
    return PLIMO_ICALL("PlimoEngine.iOS.LocalNotification::get_hasAction()", bool (*)(System::Object*))(this);
}

void LocalNotification::set_hasAction(bool value)
{
    PLIMO_ICALL("PlimoEngine.iOS.LocalNotification::set_hasAction(System.Boolean)",
                void (*)(System::Object*, bool))
    (this, value);
}

int32_t LocalNotification::get_applicationIconBadgeNumber()
{
    return PLIMO_ICALL("PlimoEngine.iOS.LocalNotification::get_applicationIconBadgeNumber()",
                       int32_t(*)(System::Object*))(this);
}

void LocalNotification::set_applicationIconBadgeNumber(int32_t value)
{
    PLIMO_ICALL("PlimoEngine.iOS.LocalNotification::set_applicationIconBadgeNumber(System.Int32)",
                void (*)(System::Object*, int32_t))
    (this, value);
}

Text LocalNotification::get_defaultSoundName()
{
    // A static property, so no object is passed and the function type has no parameters.
    return TextResult(
        PLIMO_ICALL("PlimoEngine.iOS.LocalNotification::get_defaultSoundName()", System::String * (*)())());
}

Dictionary LocalNotification::get_userInfo()
{
    // The engine returns a plain object pointer, which DictionaryResult turns into a reference to
    // the interface.
    return DictionaryResult(PLIMO_ICALL("PlimoEngine.iOS.LocalNotification::get_userInfo()",
                                        System::Object * (*)(System::Object*))(this));
}

void LocalNotification::set_userInfo(Dictionary value)
{
    // GetObject gives the object behind the interface reference, which is the plain pointer the
    // engine function takes.
    PLIMO_ICALL("PlimoEngine.iOS.LocalNotification::set_userInfo(System.Collections.IDictionary)",
                void (*)(System::Object*, System::Object*))
    (this, value.GetObject());
}

void RemoteNotification::Destroy()
{
    // The class is part of the lookup name, so this is a different engine function from the one
    // LocalNotification uses.
    PLIMO_ICALL("PlimoEngine.iOS.RemoteNotification::Destroy()", void (*)(System::Object*))(this);
}

void RemoteNotification::Finalize()
{
    // Same order as for a local notification: Destroy first, then the base finaliser, even when
    // Destroy raises.
    FinalizeThrough(*this);
}

bool RemoteNotification::get_hasAction()
{
    return PLIMO_ICALL("PlimoEngine.iOS.RemoteNotification::get_hasAction()",
                       bool (*)(System::Object*))(this);
}

int32_t RemoteNotification::get_applicationIconBadgeNumber()
{
    return PLIMO_ICALL("PlimoEngine.iOS.RemoteNotification::get_applicationIconBadgeNumber()",
                       int32_t(*)(System::Object*))(this);
}

Dictionary RemoteNotification::get_userInfo()
{
    return DictionaryResult(PLIMO_ICALL("PlimoEngine.iOS.RemoteNotification::get_userInfo()",
                                        System::Object * (*)(System::Object*))(this));
}

#undef NOTIFICATION_TEXT
#undef NOTIFICATION_SET_TEXT
} // namespace PlimoEngine::iOS

using PlimoEngine::iOS::LocalNotification;
using PlimoEngine::iOS::RemoteNotification;

// Both enums are registered by name only, with an empty body, as they declare no values.
PLIMO_DESCRIBE_ENUM(PlimoEngine::iOS::CalendarUnit, kPlimoEngineImage, "PlimoEngine.iOS", "CalendarUnit")
{
}
PLIMO_DESCRIBE_ENUM(PlimoEngine::iOS::CalendarIdentifier, kPlimoEngineImage, "PlimoEngine.iOS",
                    "CalendarIdentifier")
{
}

// The strings are the managed names by which fields and methods are found, so a C++ member can be
// renamed freely but its string cannot. Finalize has no entry; it overrides a virtual method of
// the base class.
PLIMO_DESCRIBE(LocalNotification, kPlimoEngineImage, "PlimoEngine.iOS", "LocalNotification")
{
    d.Field("nativePointer", &LocalNotification::nativePointer);
    d.StaticField("referenceDateTicks", &LocalNotification::referenceDateTicks);
    d.Method(".cctor", &LocalNotification::Cctor);
    d.Method(".ctor", &LocalNotification::Ctor);
    d.Method("Destroy", &LocalNotification::Destroy);
    d.Method("get_fireDate", &LocalNotification::get_fireDate);
    d.Method("set_fireDate", &LocalNotification::set_fireDate);
    d.Method("get_timeZone", &LocalNotification::get_timeZone);
    d.Method("set_timeZone", &LocalNotification::set_timeZone);
    d.Method("get_repeatInterval", &LocalNotification::get_repeatInterval);
    d.Method("set_repeatInterval", &LocalNotification::set_repeatInterval);
    d.Method("get_repeatCalendar", &LocalNotification::get_repeatCalendar);
    d.Method("set_repeatCalendar", &LocalNotification::set_repeatCalendar);
    d.Method("get_alertBody", &LocalNotification::get_alertBody);
    d.Method("set_alertBody", &LocalNotification::set_alertBody);
    d.Method("get_alertAction", &LocalNotification::get_alertAction);
    d.Method("set_alertAction", &LocalNotification::set_alertAction);
    d.Method("get_hasAction", &LocalNotification::get_hasAction);
    d.Method("set_hasAction", &LocalNotification::set_hasAction);
    d.Method("get_alertLaunchImage", &LocalNotification::get_alertLaunchImage);
    d.Method("set_alertLaunchImage", &LocalNotification::set_alertLaunchImage);
    d.Method("get_applicationIconBadgeNumber", &LocalNotification::get_applicationIconBadgeNumber);
    d.Method("set_applicationIconBadgeNumber", &LocalNotification::set_applicationIconBadgeNumber);
    d.Method("get_soundName", &LocalNotification::get_soundName);
    d.Method("set_soundName", &LocalNotification::set_soundName);
    d.Method("get_defaultSoundName", &LocalNotification::get_defaultSoundName);
    d.Method("get_userInfo", &LocalNotification::get_userInfo);
    d.Method("set_userInfo", &LocalNotification::set_userInfo);
}

// Has neither constructor nor setters, since the engine makes these objects and game code only
// reads them.
PLIMO_DESCRIBE(RemoteNotification, kPlimoEngineImage, "PlimoEngine.iOS", "RemoteNotification")
{
    d.Field("nativePointer", &RemoteNotification::nativePointer);
    d.Method("Destroy", &RemoteNotification::Destroy);
    d.Method("get_alertBody", &RemoteNotification::get_alertBody);
    d.Method("get_hasAction", &RemoteNotification::get_hasAction);
    d.Method("get_applicationIconBadgeNumber", &RemoteNotification::get_applicationIconBadgeNumber);
    d.Method("get_soundName", &RemoteNotification::get_soundName);
    d.Method("get_userInfo", &RemoteNotification::get_userInfo);
}

PLIMO_DESCRIBE(PlimoEngine::iOS::Device, kPlimoEngineImage, "PlimoEngine.iOS", "Device")
{
    d.Method("get_generation", &PlimoEngine::iOS::Device::get_generation);
}

// Adds no members to those of AsyncOperation; the entry makes the type known under its name.
PLIMO_DESCRIBE(PlimoEngine::iOS::OnDemandResourcesRequest, kPlimoEngineImage, "PlimoEngine.iOS",
               "OnDemandResourcesRequest")
{
}

// Static, with the keyboard passed as an argument, so the engine receives self where the
// notifications pass this.
void PlimoEngine::TouchScreenKeyboard::Destroy(brenic::Ref<TouchScreenKeyboard> self)
{
    PLIMO_ICALL("PlimoEngine.TouchScreenKeyboard::Destroy()", void (*)(System::Object*))(self.Get());
}

void PlimoEngine::TouchScreenKeyboard::Finalize()
{
    // Written out instead of using FinalizeThrough, which calls Destroy as a member without
    // arguments. The base finaliser is again named with its class so that the call does not come
    // back to this override.
    try
    {
        Destroy(brenic::Ref<TouchScreenKeyboard>(this));
    }
    catch (const brenic::ManagedException&)
    {
        System::Object::Finalize();
        throw;
    }
    System::Object::Finalize();
}

PLIMO_DESCRIBE(PlimoEngine::TouchScreenKeyboard, kPlimoEngineImage, "PlimoEngine", "TouchScreenKeyboard")
{
    // Only the pointer field is described; Destroy and Finalize are reached from C++ alone in this
    // class.
    d.Field("m_Ptr", &PlimoEngine::TouchScreenKeyboard::m_Ptr);
}
