/*
 * Turns an animation event into one log line, stamped with the frame in which it arrived. The
 * component has no Update and keeps no state, so it logs only when its handler is called.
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
// Receives the walk's clip event "OnFootstep" and logs "footstep frame <count> <string parameter> at
// <event time> animator <0|1>".
class FootstepLogger : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(FootstepLogger, PlimoEngine::MonoBehaviour)
public:
    void OnFootstep(brenic::Ref<PlimoEngine::AnimationEvent> event)
    {
        char line[256];
        // A null event still logs a line, so a call without its argument shows in the log and is
        // not dereferenced.
        if (!event)
            std::snprintf(line, sizeof line, "footstep frame %d no event", PlimoEngine::Time::get_frameCount());
        else
            std::snprintf(line, sizeof line, "footstep frame %d %s at %.4f animator %d",
                          PlimoEngine::Time::get_frameCount(),
                          brenic::Strings::ToUtf8(event->get_stringParameter()).c_str(),
                          static_cast<double>(event->get_time()), event->get_isFiredByAnimator() ? 1 : 0);
        PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
    }
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::FootstepLogger, kPlimoPlayerTestsImage, "PlimoPlayerTests", "FootstepLogger")
{
    // Registers the handler under the clip event's name; renaming one without the other would
    // break the match.
    d.Method("OnFootstep", &PlimoPlayerTests::FootstepLogger::OnFootstep);
}
