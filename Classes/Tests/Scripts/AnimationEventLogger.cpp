/*
 * Turns an animation event into one line of log text: the clip's event calls the described method,
 * which formats the frame, the times and the event's origin into a local buffer and hands the
 * result to the engine's log.
 */
#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Animation/AnimationEvent.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

#include <cstdio>

namespace PlimoPlayerTests
{
// Receives the clip event "OnSpinEvent" and logs "AnimationEventLogger frame <count> time <Time.time>
// event <function> at <event time> legacy <0|1> animator <0|1>".
class AnimationEventLogger : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(AnimationEventLogger, PlimoEngine::MonoBehaviour)
public:
    void OnSpinEvent(brenic::Ref<PlimoEngine::AnimationEvent> event)
    {
        // snprintf cuts a longer line, for instance one with a very long function name, and still
        // ends it with a zero.
        char line[256];
        // A call without an event gets its own text, so it shows in the log instead of failing on
        // the null reference.
        if (!event)
            std::snprintf(line, sizeof line, "AnimationEventLogger frame %d no event",
                          PlimoEngine::Time::get_frameCount());
        else
            std::snprintf(line, sizeof line,
                          "AnimationEventLogger frame %d time %.4f event %s at %.4f legacy %d animator %d",
                          PlimoEngine::Time::get_frameCount(),
                          static_cast<double>(PlimoEngine::Time::get_time()),
                          brenic::Strings::ToUtf8(event->get_functionName()).c_str(),
                          static_cast<double>(event->get_time()), event->get_isFiredByLegacy() ? 1 : 0,
                          event->get_isFiredByAnimator() ? 1 : 0);
        PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
    }
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::AnimationEventLogger, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "AnimationEventLogger")
{
    // The string is the name the method is found by, so it has to equal the function name set in
    // the clip's event.
    d.Method("OnSpinEvent", &PlimoPlayerTests::AnimationEventLogger::OnSpinEvent);
}
