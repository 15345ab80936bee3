/*
 * Polls for a current GUI event in Update until one is found, logs it, and from then on only
 * counts frames.
 */
#include "Classes/Tests/Scripts/EventCurrentWatcher.h"

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/GUI/Event.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cstdio>

namespace PlimoPlayerTests
{
void EventCurrentWatcher::Update()
{
    // Counted before the early return, so the count covers every Update, also after the report.
    ++frames;
    if (reported)
        return;
    brenic::Ref<PlimoEngine::Event> current = PlimoEngine::Event::get_current();
    if (!current)
        return;
    char text[128];
    std::snprintf(text, sizeof text, "EventCurrentWatcher: Event.current in Update of frame %d, type %d",
                  static_cast<int>(frames), static_cast<int>(current->get_type()));
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(text));
    // Set only once a line is logged; an Update without an event leaves it false and the next one
    // looks again.
    reported = true;
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::EventCurrentWatcher, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "EventCurrentWatcher")
{
    d.Field("frames", &PlimoPlayerTests::EventCurrentWatcher::frames);
    d.Field("reported", &PlimoPlayerTests::EventCurrentWatcher::reported);
}
