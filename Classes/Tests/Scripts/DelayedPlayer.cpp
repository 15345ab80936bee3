#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Logging/LogMessage.h"

namespace PlimoPlayerTests
{
// In the Update of frame playFrame: plays its source with the old delay argument (delay samples at
// 44100 Hz), logging "DelayedPlayer: scheduled <frame>", and plays its second source after switching it
// off. Ends the run through Application.Quit at frame quitFrame.
class DelayedPlayer : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(DelayedPlayer, PlimoEngine::MonoBehaviour)
public:
    void Ctor()
    {
        playFrame = 10;
        quitFrame = 80;
        delay = 44100;
        updates = 0;
    }
    brenic::Ref<PlimoEngine::AudioSource> source;
    brenic::Ref<PlimoEngine::AudioSource> disabledSource;
    int32_t playFrame;
    int32_t quitFrame;
    int32_t delay;

private:
    void Update()
    {
        ++updates;
        if (updates == playFrame)
        {
            source->Play(static_cast<uint64_t>(delay));
            ConsolePrintf("DelayedPlayer: scheduled %d\n", updates);
            if (disabledSource)
            {
                disabledSource->set_enabled(false);
                disabledSource->Play();
            }
        }
        if (updates == quitFrame)
            PlimoEngine::Application::Quit();
    }
    int32_t updates;
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::DelayedPlayer, kPlimoPlayerTestsImage, "PlimoPlayerTests", "DelayedPlayer")
{
    d.Field("source", &PlimoPlayerTests::DelayedPlayer::source, brenic::kFieldPublic)
        .Field("disabledSource", &PlimoPlayerTests::DelayedPlayer::disabledSource, brenic::kFieldPublic)
        .Field("playFrame", &PlimoPlayerTests::DelayedPlayer::playFrame, brenic::kFieldPublic)
        .Field("quitFrame", &PlimoPlayerTests::DelayedPlayer::quitFrame, brenic::kFieldPublic)
        .Field("delay", &PlimoPlayerTests::DelayedPlayer::delay, brenic::kFieldPublic)
        .Field("updates", &PlimoPlayerTests::DelayedPlayer::updates);
}
