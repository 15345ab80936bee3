/*
 * Stretches every Update past the maximum delta time, so that a delta capped at that value comes
 * out equal from frame to frame, then logs the frame's times and quits after a set number of
 * Updates.
 */
#include "Classes/Tests/Scripts/FramePacer.h"

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Platform/Brenic/Runtime.h"

#include <cstdio>
#include <time.h>

namespace PlimoPlayerTests
{
void FramePacer::Update()
{
    using PlimoEngine::Time;
    // The frame lasts longer than the step, whatever else it does.
    const float step = Time::get_maximumDeltaTime();
    const float entered = Time::get_realtimeSinceStartup();
    // Sleeps 2 ms at a time until more than step has passed; with a step of 0.1 that is at most
    // about 50 sleeps.
    while (Time::get_realtimeSinceStartup() - entered <= step)
    {
        const timespec pause = {0, 2000000};
        nanosleep(&pause, nullptr);
    }
    ++m_Frames;
    char line[128];
    std::snprintf(line, sizeof line, "FramePacer frame %d time %.4f delta %.4f", Time::get_frameCount(),
                  static_cast<double>(Time::get_time()), static_cast<double>(Time::get_deltaTime()));
    PlimoEngine::Debug::Log(brenic::Ref<System::Object>(brenic::NewString(line)));
    // A quitAtFrame of 0 or less never ends the run.
    if (quitAtFrame > 0 && m_Frames >= quitAtFrame)
        PlimoEngine::Application::Quit();
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::FramePacer, kPlimoPlayerTestsImage, "PlimoPlayerTests", "FramePacer")
{
    d.Field("quitAtFrame", &PlimoPlayerTests::FramePacer::quitAtFrame, brenic::kFieldPublic);
    d.Field("m_Frames", &PlimoPlayerTests::FramePacer::m_Frames, brenic::kFieldPrivate);
}
