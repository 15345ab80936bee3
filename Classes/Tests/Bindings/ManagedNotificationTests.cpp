/*
 * Sets each property of a local notification and reads it back through the native holder that the
 * managed object points to. The order matters: the holder exists from construction, the properties
 * are exercised while it lives, and Destroy then takes it away so that the same members can be
 * called without one. A second notification ends through its finaliser instead. Texts go through
 * Read, which keeps a null string distinct from an empty one.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Managed/PlimoEngine/iOS/Notifications.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Runtime.h"

#include <gtest/gtest.h>

#include <string>

// Local notifications as game code builds them: dates against the platform's 2001 reference in both
// directions, texts, and the holder's end.

using brenic::Ref;

namespace ManagedNotificationTests
{
using PlimoEngine::iOS::LocalNotification;

using PlimoEngine::iOS::CalendarIdentifier;
using PlimoEngine::iOS::CalendarUnit;

// A null text becomes the marker "<null>", so a failed comparison shows it plainly. The temporary
// from ToUtf8 lives until the returned string has been built, so taking its c_str here does not
// dangle.
std::string Read(Ref<System::String> text)
{
    return text ? brenic::Strings::ToUtf8(text).c_str() : "<null>";
}

TEST(ManagedNotifications, WhatGameCodeSetsReadsBackThroughThePlatformRecord)
{
    Ref<LocalNotification> notification = brenic::New<LocalNotification>();
    ASSERT_NE(notification->nativePointer, nullptr);
    const struct
    {
        // Each row pairs a setter with its getter as member pointers, so all five texts run
        // through the same sequence and the name tells which one failed.
        const char* name;
        void (LocalNotification::*set)(Ref<System::String>);
        Ref<System::String> (LocalNotification::*get)();
    } texts[] = {
        {"alertBody", &LocalNotification::set_alertBody, &LocalNotification::get_alertBody},
        {"alertAction", &LocalNotification::set_alertAction, &LocalNotification::get_alertAction},
        {"alertLaunchImage", &LocalNotification::set_alertLaunchImage,
         &LocalNotification::get_alertLaunchImage},
        {"soundName", &LocalNotification::set_soundName, &LocalNotification::get_soundName},
        {"timeZone", &LocalNotification::set_timeZone, &LocalNotification::get_timeZone},
    };
    for (const auto& text : texts)
    {
        // A text starts as null, not empty, and setting null later must bring it back to null and
        // not leave the previous value.
        EXPECT_EQ(Read(((*notification).*text.get)()), "<null>") << text.name;
        ((*notification).*text.set)(brenic::Strings::FromUtf8("UTC"));
        EXPECT_EQ(Read(((*notification).*text.get)()), "UTC") << text.name;
        ((*notification).*text.set)(nullptr);
        EXPECT_EQ(Read(((*notification).*text.get)()), "<null>") << text.name;
    }
    notification->set_alertBody(brenic::Strings::FromUtf8("Your troops are ready"));
    notification->set_hasAction(true);
    // A negative badge number is not kept: -3 reads back as 0.
    notification->set_applicationIconBadgeNumber(-3);
    notification->set_repeatInterval(CalendarUnit(64));
    notification->set_repeatCalendar(CalendarIdentifier(6));
    notification->set_repeatCalendar(CalendarIdentifier(11)); // outside the table: ignored
    EXPECT_EQ(Read(notification->get_alertBody()), "Your troops are ready");
    EXPECT_TRUE(notification->get_hasAction());
    EXPECT_EQ(notification->get_applicationIconBadgeNumber(), 0);
    EXPECT_EQ(int32_t(notification->get_repeatInterval()), 64);
    EXPECT_EQ(int32_t(notification->get_repeatCalendar()), 6);

    // Fire dates at and around the 2001 reference, through the record in both directions.
    const int64_t reference = 631139040000000000;
    // Ticks are 100 nanoseconds, so the offsets are zero, one second after, one and a half seconds
    // before, and one day after. The third shows that a fraction survives on the negative side
    // too.
    for (int64_t offset : {int64_t(0), int64_t(10000000), int64_t(-15000000), int64_t(864000000000)})
    {
        notification->set_fireDate(System::DateTime::FromTicks(reference + offset, System::DateTime::kUtc));
        const System::DateTime back = notification->get_fireDate();
        EXPECT_EQ(back.get_Ticks(), reference + offset) << offset;
        // The date goes in marked as universal time and comes back with no kind. The ticks are
        // still universal, so a caller must not take them for local time.
        EXPECT_EQ(back.get_Kind(), System::DateTime::kUnspecified);
    }
    // A local date reaches the record as universal time.
    const System::DateTime local =
        System::DateTime::FromTicks(reference + 36000000000, System::DateTime::kLocal);
    // The local date is one hour past the reference. The expected value comes from ToUniversalTime
    // and not from a constant, so the check holds in any time zone the machine uses.
    notification->set_fireDate(local);
    EXPECT_EQ(notification->get_fireDate().get_Ticks(), local.ToUniversalTime().get_Ticks());

    // Destroy twice is harmless; afterwards the members answer without a holder.
    notification->Destroy();
    EXPECT_EQ(notification->nativePointer, nullptr);
    notification->Destroy();
    // Without a holder the getters give fixed answers: null for texts and user information, false
    // for the action flag and the reference date itself for the fire date. The setter drops its
    // value instead of creating a new holder.
    EXPECT_EQ(Read(notification->get_alertBody()), "<null>");
    notification->set_alertBody(brenic::Strings::FromUtf8("ignored"));
    EXPECT_EQ(Read(notification->get_alertBody()), "<null>");
    EXPECT_FALSE(notification->get_hasAction());
    EXPECT_EQ(notification->get_fireDate().get_Ticks(), reference);
    EXPECT_FALSE(static_cast<bool>(notification->get_userInfo()));

    Ref<LocalNotification> finalised = brenic::New<LocalNotification>();
    finalised->set_soundName(brenic::Strings::FromUtf8("horn.caf"));
    // The finaliser must clear the pointer just as Destroy does.
    finalised->Finalize();
    EXPECT_EQ(finalised->nativePointer, nullptr);
}
} // namespace ManagedNotificationTests
