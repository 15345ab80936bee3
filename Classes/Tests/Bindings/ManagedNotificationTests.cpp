#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Managed/PlimoEngine/iOS/Notifications.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Runtime.h"

#include <gtest/gtest.h>

// Local notifications as game code builds them: dates against the platform's 2001 reference in both
// directions, texts, and the holder's end.

using brenic::Ref;

namespace ManagedNotificationTests
{
using PlimoEngine::iOS::LocalNotification;

// Without the platform's notification class the holder keeps nothing; what is tested here is the
// holder's life through the interface.
TEST(ManagedNotifications, TheHolderIsMadeByTheConstructorAndEndsOnce)
{
    Ref<LocalNotification> notification = brenic::New<LocalNotification>();
    ASSERT_NE(notification->nativePointer, nullptr);
    notification->set_alertBody(brenic::Strings::FromUtf8("Your troops are ready"));
    notification->set_fireDate(System::DateTime::FromDate(2001, 1, 1, 0, 0, 0, System::DateTime::kUtc));

    // Destroy twice is harmless; afterwards the members answer without a holder.
    notification->Destroy();
    EXPECT_EQ(notification->nativePointer, nullptr);
    notification->Destroy();
    EXPECT_FALSE(static_cast<bool>(notification->get_alertBody()));
    notification->set_alertBody(brenic::Strings::FromUtf8("ignored"));

    Ref<LocalNotification> finalised = brenic::New<LocalNotification>();
    finalised->Finalize();
    EXPECT_EQ(finalised->nativePointer, nullptr);
}
} // namespace ManagedNotificationTests
