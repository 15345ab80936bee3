/*
 * Checks the iOS script bindings for device, keyboard and notifications, and the conversion of
 * user information between managed collections and PlatformValue trees. Small managed collections
 * are defined and registered first, so that the conversions can run on classes whose contents the
 * tests can read directly. The notification tests follow a native record held through a pointer
 * field: calls read and write it until Destroy frees it and clears the field, after which they
 * give neutral answers. The conversion tests go one direction at a time, with the dropped and
 * refused types beside the accepted ones.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Classes/Tests/Bindings/BindingTestScripts.h"
#include "Managed/PlimoEngine/iOS/Notifications.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"
#include "Platform/Device/PlatformDevice.h"
#include "Platform/Keyboard/KeyboardOnScreen.h"
#include "Platform/Notifications/PlatformValue.h"
#include "Platform/Notifications/RemoteNotificationRecord.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/Bindings/UserInfoConversion.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"

#include <gtest/gtest.h>

#include <cstring>

using brenic::Ref;

// A dictionary and a list of the test assembly with what the conversions call: a constructor, "Add",
// "GetEnumerator", and enumerators with plain or explicit member names.
namespace BindingTests
{
typedef brenic::Array<Ref<System::Object>> Objects;

// Walks the two arrays of a PairTable, which it shares and does not copy. The index starts at -1,
// so MoveNext must have returned true before a key or value is read.
class PairEnumerator : public System::Object
{
    PLIMO_CLASS(PairEnumerator, System::Object)
public:
    // Steps first and compares afterwards: the first call lands on index 0, and an empty table
    // gives false at once.
    bool MoveNext() { return ++index < count; }
    Ref<System::Object> get_Key() { return (*keys)[index]; }
    Ref<System::Object> get_Value() { return (*values)[index]; }
    Ref<Objects> keys;
    Ref<Objects> values;
    int32_t count;
    int32_t index;
};

// Answers only under the explicit dictionary-enumerator names.
class ExplicitPairEnumerator : public PairEnumerator
{
    PLIMO_CLASS(ExplicitPairEnumerator, PairEnumerator)
};

// Dictionary kept as two parallel arrays in insertion order. Keys are not compared on Add, so
// adding one twice stores two pairs, and Find returns the earlier one.
class PairTable : public System::Object, public System::Collections::IDictionary
{
    PLIMO_CLASS(PairTable, System::Object)
public:
    void Ctor()
    {
        // Room for 16 pairs. Add does not grow the arrays, so that is the most a test may put in
        // one table.
        keys = brenic::NewArrayOf<Ref<System::Object>>(16);
        values = brenic::NewArrayOf<Ref<System::Object>>(16);
    }
    int32_t get_Count() override { return count; }
    void Add(Ref<System::Object> key, Ref<System::Object> value)
    {
        (*keys)[count] = key;
        (*values)[count] = value;
        // Raised after both writes, so that key and value land at the same index.
        ++count;
    }
    Ref<System::Object> GetEnumerator()
    {
        // Both enumerators behave alike. The flag just picks under which registered names the key
        // and value getters are offered.
        Ref<PairEnumerator> enumerator = explicitForms
                                             ? Ref<PairEnumerator>(brenic::New<ExplicitPairEnumerator>())
                                             : brenic::New<PairEnumerator>();
        enumerator->keys = keys;
        enumerator->values = values;
        // The count is fixed at this moment, so a pair added later is not visited by this
        // enumerator.
        enumerator->count = count;
        enumerator->index = -1;
        return enumerator;
    }
    // Helper for the tests, not registered as a managed method. It expects string keys throughout,
    // and gives null both for a missing key and for a stored null, so the tests check the count as
    // well.
    Ref<System::Object> Find(const char* key)
    {
        for (int32_t i = 0; i < count; ++i)
            if (brenic::Strings::ToUtf8(brenic::As<System::String>((*keys)[i])) == key)
                return (*values)[i];
        return nullptr;
    }
    Ref<Objects> keys;
    Ref<Objects> values;
    // Number of filled slots and also the next free index. Ctor does not set it, so it relies on a
    // new managed object starting out zeroed, as does explicitForms below.
    int32_t count;
    bool explicitForms;
};

// Counterpart of PairEnumerator for a single array, with the same rule: MoveNext comes before the
// first get_Current.
class ItemEnumerator : public System::Object
{
    PLIMO_CLASS(ItemEnumerator, System::Object)
public:
    bool MoveNext() { return ++index < count; }
    Ref<System::Object> get_Current() { return (*items)[index]; }
    Ref<Objects> items;
    int32_t count;
    int32_t index;
};

// List with a fixed room of 16 items, filled from the front. As with PairTable, Ctor must run
// before the first Add, because it creates the array.
class ItemList : public System::Object, public System::Collections::IList
{
    PLIMO_CLASS(ItemList, System::Object)
public:
    void Ctor() { items = brenic::NewArrayOf<Ref<System::Object>>(16); }
    int32_t get_Count() override { return count; }
    Ref<System::Object> get_Item(int32_t index) { return (*items)[index]; }
    void Add(Ref<System::Object> item) { (*items)[count++] = item; }
    Ref<System::Object> GetEnumerator()
    {
        Ref<ItemEnumerator> enumerator = brenic::New<ItemEnumerator>();
        enumerator->items = items;
        enumerator->count = count;
        enumerator->index = -1;
        return enumerator;
    }
    Ref<Objects> items;
    int32_t count;
};
} // namespace BindingTests

using namespace BindingTests;

// Registers the members under the names by which managed code finds them. The names are plain
// strings, so a misspelt one still compiles.
PLIMO_DESCRIBE(PairEnumerator, kBindingTestImage, "BindingTests", "PairEnumerator")
{
    d.Field("keys", &PairEnumerator::keys);
    d.Field("values", &PairEnumerator::values);
    d.Field("count", &PairEnumerator::count);
    d.Field("index", &PairEnumerator::index);
    d.Method("MoveNext", &PairEnumerator::MoveNext);
    d.Method("get_Key", &PairEnumerator::get_Key);
    d.Method("get_Value", &PairEnumerator::get_Value);
}

// Binds the getters of the base class under their full interface names, so no code of its own is
// needed. MoveNext keeps its plain name.
PLIMO_DESCRIBE(ExplicitPairEnumerator, kBindingTestImage, "BindingTests", "ExplicitPairEnumerator")
{
    d.Method("MoveNext", &PairEnumerator::MoveNext);
    d.Method("System.Collections.IDictionaryEnumerator.get_Key", &PairEnumerator::get_Key);
    d.Method("System.Collections.IDictionaryEnumerator.get_Value", &PairEnumerator::get_Value);
}

// The interface is declared here as well as in the C++ base list, so that the managed type
// information knows about it.
PLIMO_DESCRIBE(PairTable, kBindingTestImage, "BindingTests", "PairTable")
{
    d.Implements<System::Collections::IDictionary>();
    d.Field("keys", &PairTable::keys);
    d.Field("values", &PairTable::values);
    d.Field("count", &PairTable::count);
    d.Field("explicitForms", &PairTable::explicitForms);
    d.Method("get_Count", &PairTable::get_Count);
    d.Method("Add", &PairTable::Add);
    d.Method("GetEnumerator", &PairTable::GetEnumerator);
}

PLIMO_DESCRIBE(ItemEnumerator, kBindingTestImage, "BindingTests", "ItemEnumerator")
{
    d.Field("items", &ItemEnumerator::items);
    d.Field("count", &ItemEnumerator::count);
    d.Field("index", &ItemEnumerator::index);
    d.Method("MoveNext", &ItemEnumerator::MoveNext);
    d.Method("get_Current", &ItemEnumerator::get_Current);
}

PLIMO_DESCRIBE(ItemList, kBindingTestImage, "BindingTests", "ItemList")
{
    d.Implements<System::Collections::IList>();
    d.Field("items", &ItemList::items);
    d.Field("count", &ItemList::count);
    d.Method("get_Count", &ItemList::get_Count);
    d.Method("get_Item", &ItemList::get_Item);
    d.Method("Add", &ItemList::Add);
    d.Method("GetEnumerator", &ItemList::GetEnumerator);
}

namespace
{
const CommonScriptingClasses& Common()
{
    return GetScriptingManagerPtr()->GetCommonClasses();
}

// Tells the conversion which classes to build, the dictionary class first and the list class
// second. This is why results can be cast to PairTable and ItemList at every nesting level.
UserInfoClasses TestClasses()
{
    return UserInfoClasses{brenic::ClassOf<PairTable>(), brenic::ClassOf<ItemList>()};
}

// T must have exactly the layout of klass, since just an untyped address is passed on. Callers
// therefore write int32_t(4) or uint8_t(1) to fix the type.
template <typename T>
ScriptingObjectPtr Boxed(ScriptingClassPtr klass, T value)
{
    return ScriptingObjectBox(klass, &value);
}

// An unchecked read: the object must not be null and must hold a T. Where the type itself is in
// question, the tests compare the class first.
template <typename T>
T Unboxed(Ref<System::Object> object)
{
    return *static_cast<T*>(ScriptingObjectUnbox(object.GetObject()));
}

// brenic::New does not run Ctor, so it is called here. Without it the key and value arrays would
// be missing at the first Add.
Ref<PairTable> NewTable()
{
    Ref<PairTable> table = brenic::New<PairTable>();
    table->Ctor();
    return table;
}

Ref<ItemList> NewList()
{
    Ref<ItemList> list = brenic::New<ItemList>();
    list->Ctor();
    return list;
}

// Turns the raw object pointer of the scripting layer into the reference type that the collections
// store.
Ref<System::Object> Managed(ScriptingObjectPtr object)
{
    return Ref<System::Object>::FromObject(object);
}

ScriptingObjectPtr NewLocalNotification()
{
    // The constructor makes the holder through InitWrapper.
    Ref<PlimoEngine::iOS::LocalNotification> notification =
        brenic::New<PlimoEngine::iOS::LocalNotification>();
    return notification.GetObject();
}
} // namespace

TEST(iOSBindings, DeviceGenerationAndTheKeyboardRecordFreedOnce)
{
    SetPlatformDeviceModel("iPhone5,3");
    // The generation is remembered after it has been worked out, so it has to be forgotten
    // whenever the model changes.
    ForgetDeviceGenerationForTests();
    EXPECT_EQ(BINDING("PlimoEngine.iOS.Device::get_generation()", int32_t(*)())(), 17);
    // Null ends the override. Forgetting again matters here too, or the 17 from the made-up model
    // would stay for later tests.
    SetPlatformDeviceModel(nullptr);
    ForgetDeviceGenerationForTests();
    EXPECT_EQ(BINDING("PlimoEngine.iOS.Device::get_generation()", int32_t(*)())(), GetDeviceGeneration());

    auto destroy = BINDING("PlimoEngine.TouchScreenKeyboard::Destroy()", void (*)(ScriptingObjectPtr));
    Ref<PlimoEngine::TouchScreenKeyboard> keyboard = brenic::New<PlimoEngine::TouchScreenKeyboard>();
    // The keyboard object takes over the record: Destroy frees it and clears the field, so the
    // test does not free it itself.
    keyboard->m_Ptr = KeyboardOnScreen::Create("typed so far");
    destroy(keyboard.GetObject());
    EXPECT_EQ(keyboard->m_Ptr, nullptr);
    // The second finds no record; the sanitizer would see a second free.
    destroy(keyboard.GetObject());
    // A null instance is accepted as well and raises nothing.
    destroy(nullptr);
}

TEST(iOSBindings, LocalNotificationsKeepWhatIsSetAndAnswerNeutrallyAfterDestroy)
{
    ScriptingObjectPtr notification = NewLocalNotification();
    // Checked with ASSERT because everything after it needs a native record to write to.
    ASSERT_NE(static_cast<PlimoEngine::iOS::LocalNotification*>(notification)->nativePointer, nullptr);
    typedef ScriptingStringPtr (*GetText)(ScriptingObjectPtr);
    typedef void (*SetText)(ScriptingObjectPtr, ScriptingStringPtr);
    // Lets one loop cover the five text properties, whose getters and setters have the same shape.
    // The name is there to tell which one failed.
    struct TextProperty
    {
        const char* name;
        GetText get;
        SetText set;
    };
    const TextProperty texts[] = {
        {"alertBody", BINDING("PlimoEngine.iOS.LocalNotification::get_alertBody()", GetText),
         BINDING("PlimoEngine.iOS.LocalNotification::set_alertBody(System.String)", SetText)},
        {"alertAction", BINDING("PlimoEngine.iOS.LocalNotification::get_alertAction()", GetText),
         BINDING("PlimoEngine.iOS.LocalNotification::set_alertAction(System.String)", SetText)},
        {"alertLaunchImage", BINDING("PlimoEngine.iOS.LocalNotification::get_alertLaunchImage()", GetText),
         BINDING("PlimoEngine.iOS.LocalNotification::set_alertLaunchImage(System.String)", SetText)},
        {"soundName", BINDING("PlimoEngine.iOS.LocalNotification::get_soundName()", GetText),
         BINDING("PlimoEngine.iOS.LocalNotification::set_soundName(System.String)", SetText)},
        {"timeZone", BINDING("PlimoEngine.iOS.LocalNotification::get_timeZone()", GetText),
         BINDING("PlimoEngine.iOS.LocalNotification::set_timeZone(System.String)", SetText)},
    };
    // Meant for a notification whose record is gone. Each property is set to something other than
    // its neutral value and must then read as null, 0 or false, so a value kept anywhere would
    // show.
    auto check = [&](ScriptingObjectPtr self)
    {
        // Without a holder no text is kept.
        for (const TextProperty& text : texts)
        {
            text.set(self, Text("x"));
            text.set(self, nullptr);
            EXPECT_EQ(text.get(self), nullptr) << text.name;
        }
        BINDING("PlimoEngine.iOS.LocalNotification::SetFireDate(System.Double)",
                void (*)(ScriptingObjectPtr, double))
        (self, 100.0);
        EXPECT_EQ(
            BINDING("PlimoEngine.iOS.LocalNotification::GetFireDate()", double (*)(ScriptingObjectPtr))(self),
            0.0);
        BINDING("PlimoEngine.iOS.LocalNotification::set_repeatCalendar(PlimoEngine.iOS.CalendarIdentifier)",
                void (*)(ScriptingObjectPtr, int32_t))
        (self, 11);
        BINDING("PlimoEngine.iOS.LocalNotification::set_repeatCalendar(PlimoEngine.iOS.CalendarIdentifier)",
                void (*)(ScriptingObjectPtr, int32_t))
        (self, 3);
        // A live record accepts 3, as the calendar check further down shows, so the 0 here is due
        // to the absent record and not to a refused value.
        EXPECT_EQ(BINDING("PlimoEngine.iOS.LocalNotification::get_repeatCalendar()",
                          int32_t(*)(ScriptingObjectPtr))(self),
                  0);
        BINDING("PlimoEngine.iOS.LocalNotification::set_repeatInterval(PlimoEngine.iOS.CalendarUnit)",
                void (*)(ScriptingObjectPtr, int32_t))
        (self, 16);
        EXPECT_EQ(BINDING("PlimoEngine.iOS.LocalNotification::get_repeatInterval()",
                          int32_t(*)(ScriptingObjectPtr))(self),
                  0);
        BINDING("PlimoEngine.iOS.LocalNotification::set_hasAction(System.Boolean)",
                void (*)(ScriptingObjectPtr, bool))
        (self, true);
        EXPECT_FALSE(BINDING("PlimoEngine.iOS.LocalNotification::get_hasAction()",
                             bool (*)(ScriptingObjectPtr))(self));
        BINDING("PlimoEngine.iOS.LocalNotification::set_applicationIconBadgeNumber(System.Int32)",
                void (*)(ScriptingObjectPtr, int32_t))
        (self, 4);
        EXPECT_EQ(BINDING("PlimoEngine.iOS.LocalNotification::get_applicationIconBadgeNumber()",
                          int32_t(*)(ScriptingObjectPtr))(self),
                  0);
        Ref<PairTable> info = NewTable();
        info->Add(brenic::Strings::FromUtf8("k"), brenic::Strings::FromUtf8("v"));
        BINDING("PlimoEngine.iOS.LocalNotification::set_userInfo(System.Collections.IDictionary)",
                void (*)(ScriptingObjectPtr, ScriptingObjectPtr))
        (self, info.GetObject());
        // Null here, unlike a live record without user information, which gives an empty
        // dictionary.
        EXPECT_EQ(BINDING("PlimoEngine.iOS.LocalNotification::get_userInfo()",
                          ScriptingObjectPtr(*)(ScriptingObjectPtr))(self),
                  nullptr);
    };
    // The record keeps what is set on it.
    for (const TextProperty& text : texts)
    {
        // A real time zone name, so that the same text also suits the timeZone property.
        text.set(notification, Text("Europe/Paris"));
        EXPECT_EQ(Utf8(text.get(notification)), "Europe/Paris") << text.name;
    }
    BINDING("PlimoEngine.iOS.LocalNotification::SetFireDate(System.Double)",
            void (*)(ScriptingObjectPtr, double))
    (notification, 100.25);
    // An exact comparison works because 100.25 has an exact binary form.
    EXPECT_EQ(BINDING("PlimoEngine.iOS.LocalNotification::GetFireDate()",
                      double (*)(ScriptingObjectPtr))(notification),
              100.25);
    auto setCalendar =
        BINDING("PlimoEngine.iOS.LocalNotification::set_repeatCalendar(PlimoEngine.iOS.CalendarIdentifier)",
                void (*)(ScriptingObjectPtr, int32_t));
    auto getCalendar =
        BINDING("PlimoEngine.iOS.LocalNotification::get_repeatCalendar()", int32_t(*)(ScriptingObjectPtr));
    setCalendar(notification, 3);
    setCalendar(notification, 11);
    // The 11 is refused and leaves the earlier value in place, it does not reset it to 0.
    EXPECT_EQ(getCalendar(notification), 3);
    auto setBadge = BINDING("PlimoEngine.iOS.LocalNotification::set_applicationIconBadgeNumber(System.Int32)",
                            void (*)(ScriptingObjectPtr, int32_t));
    auto getBadge = BINDING("PlimoEngine.iOS.LocalNotification::get_applicationIconBadgeNumber()",
                            int32_t(*)(ScriptingObjectPtr));
    setBadge(notification, -5);
    // A negative badge number reads back as 0, and the 9 after it shows that positive ones are
    // kept.
    EXPECT_EQ(getBadge(notification), 0);
    setBadge(notification, 9);
    EXPECT_EQ(getBadge(notification), 9);
    auto getUserInfo = BINDING("PlimoEngine.iOS.LocalNotification::get_userInfo()",
                               ScriptingObjectPtr(*)(ScriptingObjectPtr));
    auto setUserInfo =
        BINDING("PlimoEngine.iOS.LocalNotification::set_userInfo(System.Collections.IDictionary)",
                void (*)(ScriptingObjectPtr, ScriptingObjectPtr));
    // Without user information the dictionary is empty, not null.
    ScriptingObjectPtr none = getUserInfo(notification);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(none), Common().hashtable);
    // The class library's own collections, as a script fills them, travel both ways whole.
    using System::Collections::ArrayList;
    using System::Collections::Hashtable;
    // Starts before the round trip, so a message from either direction of the conversion is
    // caught.
    LogCapture log;
    Ref<Hashtable> given = brenic::New<Hashtable>();
    given->Add(brenic::Strings::FromUtf8("level"), Managed(Boxed(Common().int32, int32_t(4))));
    given->Add(brenic::Strings::FromUtf8("title"), brenic::Strings::FromUtf8("Wave"));
    // A string and a double together make this an ordinary array. A list of nothing but bytes
    // would travel as binary data instead.
    Ref<ArrayList> tags = brenic::New<ArrayList>();
    tags->Add(brenic::Strings::FromUtf8("a"));
    tags->Add(Managed(Boxed(Common().doubleClass, 0.5)));
    given->Add(brenic::Strings::FromUtf8("tags"), tags);
    setUserInfo(notification, given.GetObject());
    Ref<Hashtable> readBack = brenic::As<Hashtable>(Managed(getUserInfo(notification)));
    ASSERT_TRUE(readBack);
    EXPECT_NE(readBack.GetObject(), given.GetObject()); // a new dictionary made from the platform's
    // The message after the stream operator is evaluated just when the check fails, so the first
    // entry is not read from an empty log.
    EXPECT_TRUE(log.Entries().empty()) << log.Entries()[0].message;
    ASSERT_EQ(readBack->get_Count(), 3);
    EXPECT_EQ(Unboxed<int32_t>(readBack->get_Item(brenic::Strings::FromUtf8("level"))), 4);
    // The key is a newly made string, which finds the entry because Hashtable compares strings by
    // content and not by reference.
    EXPECT_EQ(brenic::Strings::ToUtf8(brenic::As<System::String>(readBack->get_Item(brenic::Strings::FromUtf8("title")))),
              "Wave");
    Ref<ArrayList> tagsBack = brenic::As<ArrayList>(readBack->get_Item(brenic::Strings::FromUtf8("tags")));
    ASSERT_TRUE(tagsBack);
    ASSERT_EQ(tagsBack->get_Count(), 2);
    EXPECT_EQ(brenic::Strings::ToUtf8(brenic::As<System::String>(tagsBack->get_Item(0))), "a");
    EXPECT_EQ(Unboxed<double>(tagsBack->get_Item(1)), 0.5);
    setUserInfo(notification, nullptr);
    // Setting null is allowed, and the getter still answers with a Hashtable and not with null.
    EXPECT_EQ(ScriptingObjectGetClass(getUserInfo(notification)), Common().hashtable);

    EXPECT_EQ(BINDING("PlimoEngine.iOS.LocalNotification::get_defaultSoundName()", ScriptingStringPtr(*)())(),
              nullptr);

    auto destroy = BINDING("PlimoEngine.iOS.LocalNotification::Destroy()", void (*)(ScriptingObjectPtr));
    destroy(notification);
    // The cleared field is what the later calls go by, both for their neutral answers and for the
    // second Destroy at the end.
    EXPECT_EQ(static_cast<PlimoEngine::iOS::LocalNotification*>(notification)->nativePointer, nullptr);
    // After Destroy the holder is gone: every call answers neutrally, nothing is read through it.
    check(notification);
    destroy(notification);
}

TEST(iOSBindings, RemoteNotificationReadsItsRecordUntilDestroyed)
{
    // The pointer stays in use after Create: the record refers to this same dictionary, so the
    // entry added further down becomes visible through userInfo.
    PlatformValue* info = PlatformValue::NewDictionary();
    Ref<PlimoEngine::iOS::RemoteNotification> notification =
        brenic::New<PlimoEngine::iOS::RemoteNotification>();
    // The record is attached by hand. Its arguments come back below as the alert body, the action
    // flag, the badge number, the sound name and the user information.
    notification->nativePointer = RemoteNotificationRecord::Create("Arrived", true, 3, nullptr, info);
    ScriptingObjectPtr self = notification.GetObject();
    typedef ScriptingStringPtr (*GetText)(ScriptingObjectPtr);
    auto alertBody = BINDING("PlimoEngine.iOS.RemoteNotification::get_alertBody()", GetText);
    auto soundName = BINDING("PlimoEngine.iOS.RemoteNotification::get_soundName()", GetText);
    auto hasAction =
        BINDING("PlimoEngine.iOS.RemoteNotification::get_hasAction()", bool (*)(ScriptingObjectPtr));
    auto badge = BINDING("PlimoEngine.iOS.RemoteNotification::get_applicationIconBadgeNumber()",
                         int32_t(*)(ScriptingObjectPtr));
    auto userInfo = BINDING("PlimoEngine.iOS.RemoteNotification::get_userInfo()",
                            ScriptingObjectPtr(*)(ScriptingObjectPtr));
    EXPECT_EQ(Utf8(alertBody(self)), "Arrived");
    // The record keeps engine strings: a missing text is empty, not null.
    ASSERT_NE(soundName(self), nullptr);
    EXPECT_EQ(Utf8(soundName(self)), "");
    EXPECT_TRUE(hasAction(self));
    EXPECT_EQ(badge(self), 3);
    LogCapture log;
    ScriptingObjectPtr empty = userInfo(self);
    EXPECT_TRUE(log.Entries().empty());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(empty), Common().hashtable);

    // A key that is no string raises.
    info->SetObjectForKey(PlatformValue::NewString("v"), PlatformValue::NewInteger('i', 1));
    // SetObjectForKey takes the value first and the key second, so the entry above is the string
    // "v" under the integer key 1. The error appears on reading, when the dictionary is converted.
    const Raised raised = RaisedBy([&] { userInfo(self); });
    EXPECT_EQ(raised.type, "PlimoEngine.PlimoException");
    EXPECT_EQ(raised.message, "Invalid key/value type.");

    auto destroy = BINDING("PlimoEngine.iOS.RemoteNotification::Destroy()", void (*)(ScriptingObjectPtr));
    destroy(self);
    EXPECT_EQ(notification->nativePointer, nullptr);
    destroy(self);
    // Null once the record is gone, while a text missing from a live record reads as an empty
    // string, as the sound name did above.
    EXPECT_EQ(alertBody(self), nullptr);
    EXPECT_FALSE(hasAction(self));
    EXPECT_EQ(badge(self), 0);
    EXPECT_EQ(userInfo(self), nullptr);
}

TEST(UserInfoConversion, PlatformValuesBecomeManagedValues)
{
    PlatformValue* dictionary = PlatformValue::NewDictionary();
    // Puts the key first for readability, since SetObjectForKey wants the value before the key.
    auto put = [&](const char* key, PlatformValue* value)
    { dictionary->SetObjectForKey(value, PlatformValue::NewString(key)); };
    put("text", PlatformValue::NewString("hello"));
    // The letter is the number's type code and decides the managed type: 'c' comes back as bool,
    // 'i' as 32-bit, 'q' as 64-bit integer, 'f' as float and 'd' as double.
    put("flag", PlatformValue::NewInteger('c', 1));
    put("int", PlatformValue::NewInteger('i', -7));
    // Needs more than 32 bits, so a conversion through a smaller integer would lose it.
    put("long", PlatformValue::NewInteger('q', 1LL << 40));
    put("float", PlatformValue::NewReal('f', 0.5));
    put("double", PlatformValue::NewReal('d', 2.25));
    // Unsigned and short numbers have no managed form here: their entries are left out.
    put("unsigned", PlatformValue::NewInteger('Q', 3));
    put("short", PlatformValue::NewInteger('s', 3));
    put("date", PlatformValue::NewDate(0.0));
    // 250 is above 127, so a byte treated as signed along the way would show.
    const uint8_t bytes[] = {1, 2, 250};
    put("data", PlatformValue::NewData(bytes, 3));
    PlatformValue* array = PlatformValue::NewArray();
    array->Append(PlatformValue::NewString("a"));
    // The short number is left out of arrays too, so of the three items appended here two arrive.
    array->Append(PlatformValue::NewInteger('s', 1));
    array->Append(PlatformValue::NewInteger('i', 2));
    put("array", array);
    PlatformValue* nested = PlatformValue::NewDictionary();
    nested->SetObjectForKey(PlatformValue::NewString("inner"), PlatformValue::NewString("key"));
    put("nested", nested);

    Ref<PairTable> table =
        brenic::As<PairTable>(Managed(PlatformDictionaryToManaged(*dictionary, TestClasses())));
    // Released before the checks, so the managed values have to stand on their own. The nested
    // values were handed to the dictionary and are not released separately.
    PlatformValue::Release(dictionary);
    ASSERT_NE(table, nullptr);
    // Twelve entries were put in, and the unsigned and the short one are dropped.
    EXPECT_EQ(table->count, 10);
    EXPECT_EQ(brenic::Strings::ToUtf8(brenic::As<System::String>(table->Find("text"))), "hello");
    EXPECT_EQ(Unboxed<bool>(table->Find("flag")), true);
    EXPECT_EQ(Unboxed<int32_t>(table->Find("int")), -7);
    EXPECT_EQ(Unboxed<int64_t>(table->Find("long")), 1LL << 40);
    EXPECT_EQ(Unboxed<float>(table->Find("float")), 0.5f);
    EXPECT_EQ(Unboxed<double>(table->Find("double")), 2.25);
    EXPECT_EQ(table->Find("unsigned"), nullptr);
    EXPECT_EQ(table->Find("short"), nullptr);
    // The platform's reference date is 2001-01-01, 631139040000000000 ticks.
    EXPECT_EQ(Unboxed<System::DateTime>(table->Find("date"))._dateData, 631139040000000000ULL);
    Ref<ItemList> data = brenic::As<ItemList>(table->Find("data"));
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->count, 3);
    // The class is checked before unboxing, because Unboxed would read any boxed value as a byte
    // without complaint.
    EXPECT_EQ(ScriptingObjectGetClass((*data->items)[2].GetObject()), Common().byteClass);
    EXPECT_EQ(Unboxed<uint8_t>((*data->items)[2]), 250);
    Ref<ItemList> list = brenic::As<ItemList>(table->Find("array"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 2);
    Ref<PairTable> inner = brenic::As<PairTable>(table->Find("nested"));
    ASSERT_NE(inner, nullptr);
    // The inner dictionary is a PairTable too, so the conversion passes the same classes down when
    // it recurses.
    EXPECT_EQ(brenic::Strings::ToUtf8(brenic::As<System::String>(inner->Find("key"))), "inner");
}

TEST(UserInfoConversion, ManagedDictionariesBecomePlatformDictionaries)
{
    // The same contents go through both enumerator classes, so the conversion must find the key
    // and value getters under either set of names.
    for (bool explicitForms : {false, true})
    {
        Ref<PairTable> table = NewTable();
        table->explicitForms = explicitForms;
        table->Add(brenic::Strings::FromUtf8("text"), brenic::Strings::FromUtf8("hi"));
        table->Add(brenic::Strings::FromUtf8("int"), Managed(Boxed(Common().int32, int32_t(5))));
        table->Add(brenic::Strings::FromUtf8("long"), Managed(Boxed(Common().int64, int64_t(-9))));
        table->Add(brenic::Strings::FromUtf8("float"), Managed(Boxed(Common().single, 1.5f)));
        table->Add(brenic::Strings::FromUtf8("double"), Managed(Boxed(Common().doubleClass, 0.25)));
        table->Add(brenic::Strings::FromUtf8("flag"), Managed(Boxed(Common().boolean, true)));
        // A tick is 100 nanoseconds, so 15000000 ticks after the reference date are 1.5 seconds,
        // the number expected below.
        table->Add(brenic::Strings::FromUtf8("date"),
                   Managed(Boxed(Common().dateTime, System::DateTime{631139040000000000ULL + 15000000ULL})));
        table->Add(brenic::Strings::FromUtf8("none"), nullptr);
        Ref<ItemList> bytes = NewList();
        // The loop variable is declared as uint8_t to make Boxed work with a one-byte T. With auto
        // it would be an int, which does not match byteClass.
        for (uint8_t b : {7, 8, 9})
            bytes->Add(Managed(Boxed(Common().byteClass, b)));
        table->Add(brenic::Strings::FromUtf8("bytes"), bytes);
        // With no items there is nothing to mark it as a byte list, so it becomes an empty array
        // and not empty data.
        table->Add(brenic::Strings::FromUtf8("empty"), NewList());

        PlatformValue* converted = ManagedDictionaryToPlatform(table.GetObject());
        ASSERT_NE(converted, nullptr);
        // Ten entries go in and nine come out, because the null value is left out and raises
        // nothing.
        EXPECT_EQ(converted->GetCount(), 9u) << explicitForms;
        EXPECT_STREQ(converted->ObjectForKey("text")->GetString().c_str(), "hi");
        // The number keeps the type code of its managed class, so a platform reader can tell a
        // 32-bit 5 from a 64-bit one.
        EXPECT_EQ(converted->ObjectForKey("int")->GetNumberType(), 'i');
        EXPECT_EQ(converted->ObjectForKey("int")->GetInteger(), 5);
        EXPECT_EQ(converted->ObjectForKey("long")->GetNumberType(), 'q');
        EXPECT_EQ(converted->ObjectForKey("float")->GetNumberType(), 'f');
        EXPECT_EQ(converted->ObjectForKey("double")->GetReal(), 0.25);
        EXPECT_EQ(converted->ObjectForKey("flag")->GetNumberType(), 'c');
        EXPECT_EQ(converted->ObjectForKey("date")->GetDate(), 1.5);
        EXPECT_EQ(converted->ObjectForKey("none"), nullptr);
        // An ASSERT, since GetData below is meant for a value of the data kind.
        ASSERT_EQ(converted->ObjectForKey("bytes")->GetKind(), PlatformValue::kData);
        EXPECT_EQ(converted->ObjectForKey("bytes")->GetData().size(), 3u);
        EXPECT_EQ(converted->ObjectForKey("empty")->GetKind(), PlatformValue::kArray);
        EXPECT_EQ(converted->ObjectForKey("empty")->GetCount(), 0u);
        // The caller owns the converted dictionary and releases it. The values fetched from it by
        // key belong to it and are not released on their own.
        PlatformValue::Release(converted);
    }
}

// Each case adds one entry that cannot be converted. The whole conversion must then raise, whether
// the trouble is in a key, a value or an item inside a list.
TEST(UserInfoConversion, TypesWithoutAPlatformFormRaise)
{
    struct Case
    {
        const char* what;
        Ref<System::Object> key;
        Ref<System::Object> value;
    };
    // The first item is a byte, so the list starts out like binary data, and the integer after it
    // breaks that. Mixed lists without bytes are fine, as the string and double list above shows.
    Ref<ItemList> mixed = NewList();
    mixed->Add(Managed(Boxed(Common().byteClass, uint8_t(1))));
    mixed->Add(Managed(Boxed(Common().int32, int32_t(2))));
    const Case cases[] = {
        {"number key", Managed(Boxed(Common().int32, int32_t(1))), brenic::Strings::FromUtf8("v")},
        {"byte list with an integer", brenic::Strings::FromUtf8("k"), mixed},
        {"character value", brenic::Strings::FromUtf8("k"),
         Managed(Boxed(Common().charClass, uint16_t('x')))},
    };
    for (const Case& c : cases)
    {
        Ref<PairTable> table = NewTable();
        // A good entry goes in ahead of the bad one, so the error comes in the middle of the work.
        // It is not skipped in favour of a partial result.
        table->Add(brenic::Strings::FromUtf8("fine"), brenic::Strings::FromUtf8("kept"));
        table->Add(c.key, c.value);
        const Raised raised = RaisedBy([&] { ManagedDictionaryToPlatform(table.GetObject()); });
        EXPECT_EQ(raised.type, "PlimoEngine.PlimoException") << c.what;
        // The same text that an invalid platform key gives when a remote notification's user
        // information is read, so both directions report alike.
        EXPECT_EQ(raised.message, "Invalid key/value type.") << c.what;
    }
}
