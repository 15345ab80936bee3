/*
 * Runs a two-step timetable from a count of its own Update calls: one count starts the mixer's
 * move to the stored snapshot, a later one ends the run. The gap between the two counts is the
 * time the transition has to be heard.
 */
#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Logging/LogMessage.h"

namespace PlimoPlayerTests
{
// Moves its stored snapshot's mixer to the snapshot over transitionTime seconds in the Update of frame
// transitionFrame and ends the run through Application.Quit in that of frame quitFrame, logging
// "SnapshotTransitioner: transition" and "SnapshotTransitioner: quit".
class SnapshotTransitioner : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(SnapshotTransitioner, PlimoEngine::MonoBehaviour)
public:
    // With these values 70 updates lie between the transition and the quit. At 60 updates a second
    // that is about 1.17 seconds, enough for the transition of 1 second; a higher frame rate or a
    // longer transitionTime needs a later quitFrame.
    void Ctor()
    {
        transitionFrame = 10;
        transitionTime = 1.0f;
        quitFrame = 80;
        updates = 0;
    }
    // Must be set by the time transitionFrame is reached, as it is used there without a null test.
    brenic::Ref<PlimoEngine::Audio::AudioMixerSnapshot> snapshot;
    int32_t transitionFrame;
    float transitionTime;
    int32_t quitFrame;

private:
    void Update()
    {
        // Raised once, ahead of both tests, so the first Update counts as 1 and a frame number of
        // 0 is not met.
        ++updates;
        if (updates == transitionFrame)
        {
            snapshot->TransitionTo(transitionTime);
            ConsolePrintf("SnapshotTransitioner: transition\n");
        }
        // A test of its own and not an else: if both frame numbers are equal, the transition is
        // started first and the run is ended in the same Update.
        if (updates == quitFrame)
        {
            ConsolePrintf("SnapshotTransitioner: quit\n");
            PlimoEngine::Application::Quit();
        }
    }
    int32_t updates;
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::SnapshotTransitioner, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "SnapshotTransitioner")
{
    d.Field("snapshot", &PlimoPlayerTests::SnapshotTransitioner::snapshot, brenic::kFieldPublic)
        .Field("transitionFrame", &PlimoPlayerTests::SnapshotTransitioner::transitionFrame,
               brenic::kFieldPublic)
        .Field("transitionTime", &PlimoPlayerTests::SnapshotTransitioner::transitionTime,
               brenic::kFieldPublic)
        .Field("quitFrame", &PlimoPlayerTests::SnapshotTransitioner::quitFrame, brenic::kFieldPublic)
        .Field("updates", &PlimoPlayerTests::SnapshotTransitioner::updates);
}
