#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Audio/AudioPlayables.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Playables/EngineHandles.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Animation/Playables/DirectorScheduler.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Core/Logging/LogMessage.h"

#include <cinttypes>
#include <cstring>

namespace PlimoPlayerTests
{
// In the Update of frame playFrame builds a graph that mixes its two clips (looping) at weights 0.25 and
// 0.75 into an audio output targeting its source, and plays it on game time; in that of seekFrame
// sets both clips' time to 0; in that of quitFrame destroys the graph and ends the run through
// Application.Quit. Logs "PlayableMixerPlayer: play <clock>" and "PlayableMixerPlayer: seek <clock>" with
// the director's game clock of the frame in samples (what the frame's apply schedules from), and
// "PlayableMixerPlayer: quit".
class PlayableMixerPlayer : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(PlayableMixerPlayer, PlimoEngine::MonoBehaviour)
public:
    void Ctor()
    {
        playFrame = 10;
        seekFrame = 40;
        quitFrame = 80;
        updates = 0;
        std::memset(&graph, 0, sizeof(graph));
        std::memset(&low, 0, sizeof(low));
        std::memset(&high, 0, sizeof(high));
    }
    brenic::Ref<PlimoEngine::AudioSource> source;
    brenic::Ref<PlimoEngine::AudioClip> lowClip;
    brenic::Ref<PlimoEngine::AudioClip> highClip;
    int32_t playFrame;
    int32_t seekFrame;
    int32_t quitFrame;

private:
    static Playable& Native(PlimoEngine::Playables::PlayableHandle handle)
    {
        return *static_cast<Playable*>(PlimoEngine::Playables::Engine(handle)->node->target);
    }
    static uint64_t GameClock()
    {
        const DirectorScheduler* director = DirectorScheduler::Get();
        return director != nullptr ? director->GetFrameTime().gameClockPosition : 0;
    }

    void Play()
    {
        namespace PAu = PlimoEngine::Audio;
        // Game time follows the kit's clock within two blocks however long the frames take; the audio
        // clock drifts from it while the capture output mixes one block per frame.
        ::PlayableGraph* engine = ::PlayableGraph::Create();
        engine->SetTimeSource(kTimeSourceGameTime);
        const ::PlayableGraphHandle handle = engine->GetHandle();
        std::memcpy(&graph, &handle, sizeof(graph));
        PAu::AudioMixerPlayable mixer = PAu::AudioMixerPlayable::Create(graph, 0);
        low = PAu::AudioClipPlayable::Create(graph, lowClip, true).GetHandle();
        high = PAu::AudioClipPlayable::Create(graph, highClip, true).GetHandle();
        Playable& mix = Native(mixer.GetHandle());
        Playable::Connect(&Native(low), &mix, 0, -1);
        Playable::Connect(&Native(high), &mix, 0, -1);
        mix.SetInputWeight(0, 0.25f);
        mix.SetInputWeight(1, 0.75f);
        PAu::AudioPlayableOutput output =
            PAu::AudioPlayableOutput::Create(graph, brenic::NewString("Sound"), source);
        static_cast<::PlayableOutput*>(PlimoEngine::Playables::Engine(output.m_Handle)->node->target)
            ->SetSourcePlayable(&mix);
        engine->Play();
    }

    void Update()
    {
        ++updates;
        if (updates == playFrame)
        {
            Play();
            ConsolePrintf("PlayableMixerPlayer: play %" PRIu64 "\n", GameClock());
        }
        if (updates == seekFrame)
        {
            low.SetTime(0.0);
            high.SetTime(0.0);
            ConsolePrintf("PlayableMixerPlayer: seek %" PRIu64 "\n", GameClock());
        }
        if (updates == quitFrame)
        {
            ::PlayableGraph::Destroy(*reinterpret_cast<::PlayableGraphHandle*>(&graph));
            ConsolePrintf("PlayableMixerPlayer: quit\n");
            PlimoEngine::Application::Quit();
        }
    }
    int32_t updates;
    PlimoEngine::Playables::PlayableGraph graph;
    PlimoEngine::Playables::PlayableHandle low;
    PlimoEngine::Playables::PlayableHandle high;
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::PlayableMixerPlayer, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "PlayableMixerPlayer")
{
    d.Field("source", &PlimoPlayerTests::PlayableMixerPlayer::source, brenic::kFieldPublic)
        .Field("lowClip", &PlimoPlayerTests::PlayableMixerPlayer::lowClip, brenic::kFieldPublic)
        .Field("highClip", &PlimoPlayerTests::PlayableMixerPlayer::highClip, brenic::kFieldPublic)
        .Field("playFrame", &PlimoPlayerTests::PlayableMixerPlayer::playFrame, brenic::kFieldPublic)
        .Field("seekFrame", &PlimoPlayerTests::PlayableMixerPlayer::seekFrame, brenic::kFieldPublic)
        .Field("quitFrame", &PlimoPlayerTests::PlayableMixerPlayer::quitFrame, brenic::kFieldPublic)
        .Field("updates", &PlimoPlayerTests::PlayableMixerPlayer::updates)
        .Field("graph", &PlimoPlayerTests::PlayableMixerPlayer::graph)
        .Field("low", &PlimoPlayerTests::PlayableMixerPlayer::low)
        .Field("high", &PlimoPlayerTests::PlayableMixerPlayer::high);
}
