/*
 * Exercises the calendar table, local notification holders, property-list values and remote
 * notification records through their public functions. Two pieces of state outlive a single test:
 * the system version behind the calendar table and the list of received notifications. The test
 * that lowers the version therefore raises it again before it ends, and the list test counts from
 * whatever is already there. Dictionaries passed to a setter or to Create are not released by the
 * tests, because ownership has moved.
 */
#include "Platform/Notifications/CalendarTable.h"
#include "Platform/Notifications/LocalNotificationHolder.h"
#include "Platform/Notifications/PlatformValue.h"
#include "Platform/Notifications/RemoteNotificationRecord.h"

#include <gtest/gtest.h>

#include <utility>

TEST(CalendarTable, IndicesOutsideTheTableAndUnknownIdentifiers)
{
    EXPECT_STREQ(CalendarIdentifierAt(0), "gregorian");
    EXPECT_STREQ(CalendarIdentifierAt(10), "iso8601");
    // 11 is the first index past the end; the two negative ones turn into large unsigned numbers
    // and fail the same comparison.
    for (int32_t outside : {11, -1, INT32_MIN})
        EXPECT_EQ(CalendarIdentifierAt(outside), nullptr) << outside;
    // Each index must survive the round trip through its identifier, which also shows that no
    // identifier appears twice in the table.
    for (int32_t i = 0; i < kCalendarIdentifierCount; ++i)
        EXPECT_EQ(CalendarIndexOf(CalendarIdentifierAt(i)), i);
    // Unknown and null identifiers share the answer 0 with "gregorian", so a result of 0 does not
    // prove that the name was found.
    EXPECT_EQ(CalendarIndexOf("coptic"), 0);
    EXPECT_EQ(CalendarIndexOf(nullptr), 0);
}

TEST(LocalNotificationHolder, KeepsWhatIsSetOnIt)
{
    LocalNotificationHolder* holder = CreateLocalNotificationHolder();
    ASSERT_TRUE(LocalNotificationHasNotification(holder));
    // A new notification: nothing set, the current calendar.
    EXPECT_EQ(LocalNotificationGetFireDate(holder), 0.0);
    // Null rather than "" shows that a new notification has the text unset.
    EXPECT_EQ(LocalNotificationGetText(holder, kLocalNotificationSoundName), nullptr);
    EXPECT_EQ(LocalNotificationGetRepeatCalendar(holder), CalendarIndexOf(CurrentCalendarIdentifier()));

    // A negative, fractional date must come back exactly, as dates before the reference date are
    // kept without clamping or rounding.
    LocalNotificationSetFireDate(holder, -12.5);
    EXPECT_EQ(LocalNotificationGetFireDate(holder), -12.5);
    for (int which = 0; which < kLocalNotificationTextCount; ++which)
    {
        const LocalNotificationText text = LocalNotificationText(which);
        LocalNotificationSetText(holder, text, "");
        ASSERT_NE(LocalNotificationGetText(holder, text), nullptr) << which; // empty is not unset
        // Neighbouring slots get different words, so a setter writing to the wrong neighbour would
        // show. Index 1, the alert action, gets "odd".
        LocalNotificationSetText(holder, text, which % 2 ? "odd" : "even");
        EXPECT_STREQ(LocalNotificationGetText(holder, text), which % 2 ? "odd" : "even");
    }
    LocalNotificationSetText(holder, kLocalNotificationAlertBody, nullptr);
    EXPECT_EQ(LocalNotificationGetText(holder, kLocalNotificationAlertBody), nullptr);
    // Clearing the body must leave the other texts alone; the action still holds what the loop
    // gave it.
    EXPECT_STREQ(LocalNotificationGetText(holder, kLocalNotificationAlertAction), "odd");

    // The highest bit is set, so the value would turn negative if it passed through a signed
    // 32-bit field on the way.
    LocalNotificationSetRepeatInterval(holder, 0x80000010u);
    EXPECT_EQ(LocalNotificationGetRepeatInterval(holder), 0x80000010u);
    LocalNotificationSetHasAction(holder, true);
    EXPECT_TRUE(LocalNotificationGetHasAction(holder));
    // Negative badge numbers are stored as 0.
    for (const auto& badge : {std::pair{7, 7}, std::pair{-5, 0}, std::pair{0, 0}})
    {
        LocalNotificationSetBadgeNumber(holder, badge.first);
        EXPECT_EQ(LocalNotificationGetBadgeNumber(holder), badge.second) << badge.first;
    }

    // Calendars outside the table change nothing.
    LocalNotificationSetRepeatCalendar(holder, 3);
    // The calendar was set to 3 just before, so a refused index that reset or replaced it would be
    // seen below.
    for (int32_t outside : {11, -1, INT32_MIN})
        LocalNotificationSetRepeatCalendar(holder, outside);
    EXPECT_EQ(LocalNotificationGetRepeatCalendar(holder), 3);

    // Zones the system does not know, and names that would leave its database, clear the zone.
    LocalNotificationSetTimeZone(holder, "UTC");
    EXPECT_STREQ(LocalNotificationGetTimeZone(holder), "UTC");
    // Each name is refused for its own reason: no such zone in the database, a ".." in the path, a
    // leading slash, and an empty name.
    for (const char* unknown : {"Nowhere/Atlantis", "../../etc/passwd", "/etc/passwd", ""})
    {
        // A valid zone goes in first on each round, so the null below proves that the refused name
        // cleared it and not that it was empty already.
        LocalNotificationSetTimeZone(holder, "GMT");
        LocalNotificationSetTimeZone(holder, unknown);
        EXPECT_EQ(LocalNotificationGetTimeZone(holder), nullptr) << unknown;
    }
    LocalNotificationSetTimeZone(holder, "GMT");
    // Null takes the same clearing path as a refused name, without reaching the database check.
    LocalNotificationSetTimeZone(holder, nullptr);
    EXPECT_EQ(LocalNotificationGetTimeZone(holder), nullptr);

    // The notification owns its user information; setting again releases the earlier dictionary.
    PlatformValue* first = PlatformValue::NewDictionary();
    // The value comes first and the key second. The dictionary takes both, so neither is released
    // here.
    first->SetObjectForKey(PlatformValue::NewString("v"), PlatformValue::NewString("k"));
    LocalNotificationSetUserInfo(holder, first);
    // The same pointer comes back, since the setter takes the dictionary and does not copy it.
    EXPECT_EQ(LocalNotificationGetUserInfo(holder), first);
    LocalNotificationSetUserInfo(holder, PlatformValue::NewDictionary());
    // A count of 0 shows that the new empty dictionary is in place, as the first one held one
    // entry.
    EXPECT_EQ(LocalNotificationGetUserInfo(holder)->GetCount(), 0u);
    LocalNotificationSetUserInfo(holder, nullptr);
    EXPECT_EQ(LocalNotificationGetUserInfo(holder), nullptr);
    LocalNotificationSetUserInfo(holder, PlatformValue::NewDictionary()); // freed with the holder
    EXPECT_EQ(LocalNotificationDefaultSoundName(), nullptr);
    DestroyLocalNotificationHolder(holder);
}

TEST(LocalNotificationHolder, ANullHolderIsNeutral)
{
    LocalNotificationHolder* none = nullptr;
    EXPECT_FALSE(LocalNotificationHasNotification(none));
    // None of these setters may crash or keep anything; the getters further down confirm that the
    // neutral values remain.
    LocalNotificationSetFireDate(none, 12.0);
    LocalNotificationSetText(none, kLocalNotificationAlertBody, "body");
    LocalNotificationSetTimeZone(none, "UTC");
    LocalNotificationSetBadgeNumber(none, 3);
    LocalNotificationSetHasAction(none, true);
    LocalNotificationSetRepeatInterval(none, 4);
    LocalNotificationSetRepeatCalendar(none, 2);
    LocalNotificationSetUserInfo(none, PlatformValue::NewDictionary()); // released, not kept
    EXPECT_EQ(LocalNotificationGetFireDate(none), 0.0);
    EXPECT_EQ(LocalNotificationGetText(none, kLocalNotificationAlertBody), nullptr);
    EXPECT_EQ(LocalNotificationGetTimeZone(none), nullptr);
    EXPECT_EQ(LocalNotificationGetBadgeNumber(none), 0);
    EXPECT_FALSE(LocalNotificationGetHasAction(none));
    EXPECT_EQ(LocalNotificationGetRepeatInterval(none), 0u);
    // The 0 here is the index of the current calendar, gregorian, found by the same lookup that a
    // notification without a repeat calendar uses.
    EXPECT_EQ(LocalNotificationGetRepeatCalendar(none), 0);
    EXPECT_EQ(LocalNotificationGetUserInfo(none), nullptr);
    // Destroying null must be harmless, so callers need not check first.
    DestroyLocalNotificationHolder(nullptr);
}

TEST(PlatformValue, DictionariesOwnTheirEntriesAndReplaceByStringKey)
{
    PlatformValue* dictionary = PlatformValue::NewDictionary();
    dictionary->SetObjectForKey(PlatformValue::NewString("one"), PlatformValue::NewString("a"));
    dictionary->SetObjectForKey(PlatformValue::NewInteger('i', 2), PlatformValue::NewString("b"));
    // The second "a" replaces the string "one" with the number 3.5 inside the first entry, so the
    // four calls leave three entries: "a", "b" and the number key 7.
    dictionary->SetObjectForKey(PlatformValue::NewReal('d', 3.5), PlatformValue::NewString("a"));
    dictionary->SetObjectForKey(PlatformValue::NewString("numbered"), PlatformValue::NewInteger('i', 7));
    ASSERT_EQ(dictionary->GetCount(), 3u);
    // Reading 3.5 shows that the later value won, even though its kind differs from the one it
    // replaced.
    EXPECT_EQ(dictionary->ObjectForKey("a")->GetReal(), 3.5);
    EXPECT_EQ(dictionary->ObjectForKey("b")->GetInteger(), 2);
    // A missing key gives null, not an empty value.
    EXPECT_EQ(dictionary->ObjectForKey("c"), nullptr);
    // Index 2 is the number key, because the replacement of "a" did not add or move an entry. It
    // can be reached by index but not by ObjectForKey, which compares string keys only.
    EXPECT_EQ(dictionary->GetKey(2)->GetKind(), PlatformValue::kNumber);
    // Frees the three remaining keys and values with the dictionary.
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
    // The record keeps a negative badge number as it came, while a local notification would store
    // it as 0.
    EXPECT_EQ(record->badgeNumber, -4);
    RemoteNotificationRecord::Destroy(record);
    RemoteNotificationRecord::Destroy(nullptr);
}

TEST(CalendarTable, SystemsBefore4KnowOnlyTheFirstSevenCalendars)
{
    LocalNotificationHolder* holder = CreateLocalNotificationHolder();
    // From here the lookups stop after index 6, for every user of the table and not just this
    // test.
    SetCalendarTablesSystemVersion("3.2");
    EXPECT_STREQ(CalendarIdentifierAt(6), "japanese");
    EXPECT_EQ(CalendarIdentifierAt(7), nullptr);
    // "persian" sits at index 8, beyond the seven searched, so it is treated like an unknown name.
    EXPECT_EQ(CalendarIndexOf("persian"), 0);
    LocalNotificationSetRepeatCalendar(holder, 3);
    // Refused under "3.2", which leaves 3 in place; the same call succeeds below once the version
    // is raised.
    LocalNotificationSetRepeatCalendar(holder, 8);
    EXPECT_EQ(LocalNotificationGetRepeatCalendar(holder), 3);
    // Compared as numbers: "10.0" is above "4.0".
    SetCalendarTablesSystemVersion("10.0");
    LocalNotificationSetRepeatCalendar(holder, 8);
    EXPECT_EQ(LocalNotificationGetRepeatCalendar(holder), 8);
    // With all eleven available again, the limits are back at 11 and -1, and the stored 8 must
    // survive both.
    for (int32_t outside : {11, -1})
    {
        LocalNotificationSetRepeatCalendar(holder, outside);
        EXPECT_EQ(LocalNotificationGetRepeatCalendar(holder), 8) << outside;
    }
    // "4.0" is not below the limit, so all eleven calendars are available. Ending on it also
    // leaves the table whole for tests that run later in the same process.
    SetCalendarTablesSystemVersion("4.0");
    EXPECT_STREQ(CalendarIdentifierAt(10), "iso8601");
    DestroyLocalNotificationHolder(holder);
}

TEST(ReceivedLocalNotifications, TheListKeepsCopiesInArrivalOrder)
{
    // The list belongs to the process and has no way to be emptied between tests, so every check
    // below is relative to this count.
    const size_t before = GetReceivedLocalNotificationCount();
    LocalNotificationHolder* first = CreateLocalNotificationHolder();
    LocalNotificationSetText(first, kLocalNotificationAlertBody, "first");
    PlatformValue* info = PlatformValue::NewDictionary();
    // The nested value is there to check that the copy reaches into the dictionary and does not
    // just share its pointer.
    info->SetObjectForKey(PlatformValue::NewInteger('i', 4), PlatformValue::NewString("level"));
    LocalNotificationSetUserInfo(first, info);
    AppendReceivedLocalNotification(first);
    // The sender's later changes and its destruction do not reach the copy.
    LocalNotificationSetText(first, kLocalNotificationAlertBody, "changed");
    DestroyLocalNotificationHolder(first);
    LocalNotificationHolder* second = CreateLocalNotificationHolder();
    LocalNotificationSetFireDate(second, 12.5);
    AppendReceivedLocalNotification(second);
    DestroyLocalNotificationHolder(second);
    // Null must add nothing, which the exact count below would reveal.
    AppendReceivedLocalNotification(nullptr);

    ASSERT_EQ(GetReceivedLocalNotificationCount(), before + 2);
    // The index before is the first entry this test added, and before + 1 the second, which checks
    // the arrival order.
    const LocalNotificationHolder* kept = GetReceivedLocalNotification(before);
    EXPECT_STREQ(LocalNotificationGetText(kept, kLocalNotificationAlertBody), "first");
    ASSERT_NE(LocalNotificationGetUserInfo(kept), nullptr);
    // The sender's dictionary was freed with its holder, so reading 4 here depends on the list
    // having its own deep copy.
    EXPECT_EQ(LocalNotificationGetUserInfo(kept)->ObjectForKey("level")->GetInteger(), 4);
    EXPECT_EQ(LocalNotificationGetFireDate(GetReceivedLocalNotification(before + 1)), 12.5);
    // One past the last entry gives null, so a caller can walk the list until it gets null.
    EXPECT_EQ(GetReceivedLocalNotification(before + 2), nullptr);
}
