/*
 * Sets and reads a LocalNotification's fire date while two registered functions keep the
 * platform's seconds in one static double. Setting a date should leave seconds there, and getting
 * it should turn whatever is there into ticks, so the test can check a write or plant a value for
 * a read. The functions are registered before the first notification is made.
 */
#include "Managed/PlimoEngine/iOS/Notifications.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Runtime.h"

#include <gtest/gtest.h>

// A local notification's fire date against a recorder in place of the platform: seconds from the
// 2001 reference both ways, truncated to whole ticks when read.

namespace
{
using PlimoEngine::iOS::LocalNotification;

const int64_t kReference = 631139040000000000; // 2001-01-01 00:00:00 in ticks

double& PlatformSeconds()
{
    static double seconds = 0;
    return seconds;
}

double GetFireDate(System::Object*)
{
    return PlatformSeconds();
}

void SetFireDate(System::Object*, double seconds)
{
    PlatformSeconds() = seconds;
}

void InitWrapper(System::Object*)
{
}

class NotificationDates : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        brenic::AddInternalCall("PlimoEngine.iOS.LocalNotification::GetFireDate", &GetFireDate);
        brenic::AddInternalCall("PlimoEngine.iOS.LocalNotification::SetFireDate", &SetFireDate);
        brenic::AddInternalCall("PlimoEngine.iOS.LocalNotification::InitWrapper", &InitWrapper);
    }
};

TEST_F(NotificationDates, SecondsFromTheReferenceBothWays)
{
    brenic::Ref<LocalNotification> notification = brenic::New<LocalNotification>();
    const System::DateTime reference =
        System::DateTime::FromDate(2001, 1, 1, 0, 0, 0, System::DateTime::kUtc);
    EXPECT_EQ(reference.get_Ticks(), kReference);
    EXPECT_EQ(System::DateTime::FromDate(1970, 1, 1, 0, 0, 0, System::DateTime::kUtc).get_Ticks(),
              621355968000000000);

    notification->set_fireDate(reference);
    EXPECT_EQ(PlatformSeconds(), 0.0);
    EXPECT_EQ(LocalNotification::referenceDateTicks, kReference);
    const System::DateTime back = notification->get_fireDate();
    EXPECT_EQ(back.get_Ticks(), kReference);
    // The kind is not kept: a UTC date went in and an unspecified one comes back.
    EXPECT_EQ(back.get_Kind(), System::DateTime::kUnspecified);

    // A tick is 100 ns, so 15000001 ticks are 1.5000001 s and the last tick is not lost.
    notification->set_fireDate(System::DateTime::FromTicks(kReference + 15000001, System::DateTime::kUtc));
    EXPECT_EQ(PlatformSeconds(), 1.5000001);
    const struct
    {
        double seconds;
        int64_t ticks;
    } reads[] = {{2.00000005, 20000000}, {1e-8, 0}, {-1e-8, 0}, {-2.5, -25000000}};
    // 2.00000005 s is 20000000.5 ticks and gives 20000000. -1e-8 s is -0.1 tick and gives 0, where
    // rounding down would give -1.
    for (const auto& r : reads)
    {
        PlatformSeconds() = r.seconds;
        EXPECT_EQ(notification->get_fireDate().get_Ticks(), kReference + r.ticks) << r.seconds;
    }

    // Local and unspecified dates are both local times and reach the platform alike.
    const int64_t later = kReference + 864000000000;
    // Only equality is checked, because the seconds themselves depend on the machine's time zone.
    notification->set_fireDate(System::DateTime::FromTicks(later, System::DateTime::kLocal));
    const double local = PlatformSeconds();
    notification->set_fireDate(System::DateTime::FromTicks(later, System::DateTime::kUnspecified));
    EXPECT_EQ(PlatformSeconds(), local);
}
} // namespace
