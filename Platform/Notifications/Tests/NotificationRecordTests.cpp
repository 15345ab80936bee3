#include "Platform/Notifications/CalendarTable.h"
#include "Platform/Notifications/LocalNotificationHolder.h"
#include "Platform/Notifications/PlatformValue.h"
#include "Platform/Notifications/RemoteNotificationRecord.h"

#include <gtest/gtest.h>

TEST(CalendarTable, IndicesOutsideTheTableAndUnknownIdentifiers)
{
    EXPECT_STREQ(CalendarIdentifierAt(0), "gregorian");
    EXPECT_STREQ(CalendarIdentifierAt(10), "iso8601");
    for (int32_t outside : {11, -1, INT32_MIN})
        EXPECT_EQ(CalendarIdentifierAt(outside), nullptr) << outside;
    for (int32_t i = 0; i < kCalendarIdentifierCount; ++i)
        EXPECT_EQ(CalendarIndexOf(CalendarIdentifierAt(i)), i);
    EXPECT_EQ(CalendarIndexOf("coptic"), 0);
    EXPECT_EQ(CalendarIndexOf(nullptr), 0);
}

TEST(LocalNotificationHolder, WithoutThePlatformClassEveryAccessorIsNeutral)
{
    LocalNotificationHolder* holder = CreateLocalNotificationHolder();
    ASSERT_NE(holder, nullptr);
    EXPECT_FALSE(LocalNotificationHasNotification(holder));
    for (LocalNotificationHolder* h : {holder, static_cast<LocalNotificationHolder*>(nullptr)})
    {
        LocalNotificationSetFireDate(h, 12.0);
        LocalNotificationSetText(h, kLocalNotificationAlertBody, "body");
        LocalNotificationSetBadgeNumber(h, 3);
        LocalNotificationSetRepeatCalendar(h, 2);
        LocalNotificationSetUserInfo(h, PlatformValue::NewDictionary());
        EXPECT_EQ(LocalNotificationGetFireDate(h), 0.0);
        EXPECT_EQ(LocalNotificationGetText(h, kLocalNotificationAlertBody), nullptr);
        EXPECT_EQ(LocalNotificationGetTimeZone(h), nullptr);
        EXPECT_EQ(LocalNotificationGetBadgeNumber(h), 0);
        EXPECT_FALSE(LocalNotificationGetHasAction(h));
        EXPECT_EQ(LocalNotificationGetRepeatInterval(h), 0u);
        EXPECT_EQ(LocalNotificationGetRepeatCalendar(h), 0);
        EXPECT_EQ(LocalNotificationGetUserInfo(h), nullptr);
    }
    EXPECT_EQ(LocalNotificationDefaultSoundName(), nullptr);
    DestroyLocalNotificationHolder(holder);
    DestroyLocalNotificationHolder(nullptr);
}

TEST(PlatformValue, DictionariesOwnTheirEntriesAndReplaceByStringKey)
{
    PlatformValue* dictionary = PlatformValue::NewDictionary();
    dictionary->SetObjectForKey(PlatformValue::NewString("one"), PlatformValue::NewString("a"));
    dictionary->SetObjectForKey(PlatformValue::NewInteger('i', 2), PlatformValue::NewString("b"));
    dictionary->SetObjectForKey(PlatformValue::NewReal('d', 3.5), PlatformValue::NewString("a"));
    dictionary->SetObjectForKey(PlatformValue::NewString("numbered"), PlatformValue::NewInteger('i', 7));
    ASSERT_EQ(dictionary->GetCount(), 3u);
    EXPECT_EQ(dictionary->ObjectForKey("a")->GetReal(), 3.5);
    EXPECT_EQ(dictionary->ObjectForKey("b")->GetInteger(), 2);
    EXPECT_EQ(dictionary->ObjectForKey("c"), nullptr);
    EXPECT_EQ(dictionary->GetKey(2)->GetKind(), PlatformValue::kNumber);
    PlatformValue::Release(dictionary);
    PlatformValue::Release(nullptr);
}

TEST(RemoteNotificationRecord, MissingTextsAreEmptyAndDestroyReleasesTheDictionary)
{
    RemoteNotificationRecord* record =
        RemoteNotificationRecord::Create(nullptr, true, -4, "ping.caf", PlatformValue::NewDictionary());
    EXPECT_STREQ(record->alertBody.c_str(), "");
    EXPECT_STREQ(record->soundName.c_str(), "ping.caf");
    EXPECT_EQ(record->hasAction, 1);
    EXPECT_EQ(record->badgeNumber, -4);
    RemoteNotificationRecord::Destroy(record);
    RemoteNotificationRecord::Destroy(nullptr);
}
