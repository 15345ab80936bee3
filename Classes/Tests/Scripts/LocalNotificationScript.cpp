// LocalNotificationScript: builds a LocalNotification with a fire date and user information, logs both
// as they read back, and quits.

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/iOS/Notifications.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

#include <cstdio>

namespace PlimoPlayerTests
{
// The whole check runs in Start and needs no fields: values are set on the notification, read back
// from it, logged, and the run ends.
class LocalNotificationScript : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(LocalNotificationScript, PlimoEngine::MonoBehaviour)

private:
    void Start();
};

void LocalNotificationScript::Start()
{
    using brenic::Ref;
    auto FromUtf8 = [](const char* text) { return brenic::Strings::FromUtf8(text); };
    Ref<PlimoEngine::iOS::LocalNotification> notification =
        brenic::New<PlimoEngine::iOS::LocalNotification>();
    // 2001-01-01 00:00:10 UTC.
    notification->set_fireDate(
        System::DateTime::FromTicks(631139040000000000 + 100000000, System::DateTime::kUtc));
    // Carries one boxed integer and one string, so that both kinds of value make the trip through
    // the notification.
    Ref<System::Collections::Hashtable> info = brenic::New<System::Collections::Hashtable>();
    const int32_t level = 4;
    // The table holds objects, so the integer is boxed with its class, which is the class the
    // reading below tests for.
    info->Add(FromUtf8("level"),
              Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<int32_t>(), &level)));
    info->Add(FromUtf8("title"), FromUtf8("Wave"));
    notification->set_userInfo(info);

    Ref<System::Collections::Hashtable> back =
        brenic::As<System::Collections::Hashtable>(notification->get_userInfo());
    // These values stay in the log line if an entry is missing or comes back as another type.
    int32_t levelBack = -1;
    core::string title("none");
    if (back)
    {
        // The class is compared first, because the next step reads the bytes at kBoxPayloadOffset
        // as an int32_t with no check of its own. A number that came back as another class leaves
        // levelBack at -1.
        if (Ref<System::Object> boxed = back->get_Item(FromUtf8("level")))
            if (boxed->GetClass() == brenic::ClassOf<int32_t>())
                levelBack = *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(boxed.GetObject()) +
                                                        brenic::kBoxPayloadOffset);
        if (Ref<System::String> text = brenic::As<System::String>(back->get_Item(FromUtf8("title"))))
            title = brenic::Strings::ToUtf8(text);
    }
    char line[192];
    // A tick is 100 nanoseconds, so the 100000000 added to the date is ten seconds. When
    // everything reads back unchanged, the line shows ticks 631139040100000000, entries 2, level 4
    // and title Wave; a table that did not come back shows entries -1.
    std::snprintf(line, sizeof line,
                  "LocalNotificationScript: fire date ticks %lld entries %d level %d title %s",
                  static_cast<long long>(notification->get_fireDate().get_Ticks()),
                  back ? back->get_Count() : -1, levelBack, title.c_str());
    PlimoEngine::Debug::Log(FromUtf8(line));
    // Destroyed only after the fire date has been read for the line above.
    notification->Destroy();
    PlimoEngine::Application::Quit();
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::LocalNotificationScript, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "LocalNotificationScript")
{
}
