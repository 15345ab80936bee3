#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Logging/LogMessage.h"

namespace PlimoPlayerTests
{
// Plays its stored source in the Update of frame playFrame and ends the run through Application.Quit in
// that of frame quitFrame, logging "TonePlayer: playing <isPlaying>" after the play and "TonePlayer:
// quit <isPlaying> <time>" before the quit.
class TonePlayer : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(TonePlayer, PlimoEngine::MonoBehaviour)
public:
    void Ctor()
    {
        playFrame = 10;
        quitFrame = 80;
        updates = 0;
    }
    brenic::Ref<PlimoEngine::AudioSource> source;
    int32_t playFrame;
    int32_t quitFrame;

private:
    void Update()
    {
        ++updates;
        if (updates == playFrame)
        {
            source->Play();
            ConsolePrintf("TonePlayer: playing %d\n", source->get_isPlaying() ? 1 : 0);
        }
        if (updates == quitFrame)
        {
            ConsolePrintf("TonePlayer: quit %d %.3f\n", source->get_isPlaying() ? 1 : 0,
                          static_cast<double>(source->get_time()));
            PlimoEngine::Application::Quit();
        }
    }
    int32_t updates;
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::TonePlayer, kPlimoPlayerTestsImage, "PlimoPlayerTests", "TonePlayer")
{
    d.Field("source", &PlimoPlayerTests::TonePlayer::source, brenic::kFieldPublic)
        .Field("playFrame", &PlimoPlayerTests::TonePlayer::playFrame, brenic::kFieldPublic)
        .Field("quitFrame", &PlimoPlayerTests::TonePlayer::quitFrame, brenic::kFieldPublic)
        .Field("updates", &PlimoPlayerTests::TonePlayer::updates);
}
