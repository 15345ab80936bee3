#pragma once

#include "Managed/PlimoEngine/SceneManagement/AsyncOperations.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/Describe.h" // PLIMO_DECLARE_ENUM

#include <cstdint>

// Local and remote notifications, the device generation and on-demand resources, in least form: the
// notifications keep the address of their platform record in their first field.

namespace PlimoEngine::iOS
{
// Passed through to the platform unchanged: its calendar-unit flags and its calendar index.
enum class CalendarUnit : int32_t
{
};
enum class CalendarIdentifier : int32_t
{
};

// A local notification game code builds and schedules; nativePointer is the platform record's holder,
// 0 after Destroy. Dates cross as seconds from 2001-01-01 00:00:00 UTC.
class LocalNotification : public System::Object
{
    PLIMO_CLASS(LocalNotification, System::Object)
public:
    static void Cctor();
    void Ctor();
    void Finalize() override;
    void Destroy();

    System::DateTime get_fireDate();
    void set_fireDate(System::DateTime value);
    brenic::Ref<System::String> get_timeZone();
    void set_timeZone(brenic::Ref<System::String> value);
    CalendarUnit get_repeatInterval();
    void set_repeatInterval(CalendarUnit value);
    CalendarIdentifier get_repeatCalendar();
    void set_repeatCalendar(CalendarIdentifier value);
    brenic::Ref<System::String> get_alertBody();
    void set_alertBody(brenic::Ref<System::String> value);
    brenic::Ref<System::String> get_alertAction();
    void set_alertAction(brenic::Ref<System::String> value);
    bool get_hasAction();
    void set_hasAction(bool value);
    brenic::Ref<System::String> get_alertLaunchImage();
    void set_alertLaunchImage(brenic::Ref<System::String> value);
    int32_t get_applicationIconBadgeNumber();
    void set_applicationIconBadgeNumber(int32_t value);
    brenic::Ref<System::String> get_soundName();
    void set_soundName(brenic::Ref<System::String> value);
    static brenic::Ref<System::String> get_defaultSoundName();
    brenic::Ref<System::Collections::IDictionary> get_userInfo();
    void set_userInfo(brenic::Ref<System::Collections::IDictionary> value);

    void* nativePointer;
    static int64_t referenceDateTicks;
};

// A received push notification; the engine makes these.
class RemoteNotification : public System::Object
{
    PLIMO_CLASS(RemoteNotification, System::Object)
public:
    void Finalize() override;
    void Destroy();
    brenic::Ref<System::String> get_alertBody();
    bool get_hasAction();
    int32_t get_applicationIconBadgeNumber();
    brenic::Ref<System::String> get_soundName();
    brenic::Ref<System::Collections::IDictionary> get_userInfo();

    void* nativePointer;
};

class Device : public System::Object
{
    PLIMO_CLASS(Device, System::Object)
public:
    static int32_t get_generation();
};

class OnDemandResourcesRequest : public PlimoEngine::AsyncOperation
{
    PLIMO_CLASS(OnDemandResourcesRequest, PlimoEngine::AsyncOperation)
};
} // namespace PlimoEngine::iOS

namespace PlimoEngine
{
// The on-screen keyboard; m_Ptr is the platform's keyboard record.
class TouchScreenKeyboard : public System::Object
{
    PLIMO_CLASS(TouchScreenKeyboard, System::Object)
public:
    // Frees the platform's keyboard; the base finaliser runs even when that raises.
    void Finalize() override;
    static void Destroy(brenic::Ref<TouchScreenKeyboard> self);

    void* m_Ptr;
};
} // namespace PlimoEngine

PLIMO_DECLARE_ENUM(PlimoEngine::iOS::CalendarUnit)
PLIMO_DECLARE_ENUM(PlimoEngine::iOS::CalendarIdentifier)
