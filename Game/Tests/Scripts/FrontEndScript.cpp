#include "Game/Audio/MusicPlayer.h"
#include "Game/Characters/CharacterPreview.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/UiButton.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/PlatformTouch.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/World/EncounterManager.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Lighting/Settings/QualitySettings.h"

#include <string>

using brenic::Ref;
using Marrowtide::MusicPlayer;
namespace PE = PlimoEngine;

namespace
{
std::string MusicLine(Ref<MusicPlayer> music)
{
    Ref<PE::AudioClip> clip = music->get_Clip();
    return "music " + std::to_string(music->GetInstanceID()) + " mode " + std::to_string(music->get_Mode()) +
           " clip " + (PE::Object::op_Implicit(clip) ? brenic::Strings::ToUtf8(clip->get_name()).c_str() : "none") +
           (music->source->get_isPlaying() ? " playing" : " stopped");
}
} // namespace

// The menu scene's driver: it reports the quality level, the title's music and the preview's flinch, then
// taps the new-run button and the first run entry through the platform's touch table; given the continue
// button, it taps that instead while the title offers it. Told to stop at an end, a title shown after the run
// has ended (run state 4) is only reported, and the player quits. Its updates come before the touch root's,
// so each published touch is read in the frame it is published.
class MenuDriver : public PE::MonoBehaviour
{
    PLIMO_CLASS(MenuDriver, PE::MonoBehaviour)
public:
    Ref<Marrowtide::UiButton> newRunButton;
    Ref<Marrowtide::UiButton> firstEntry;
    Ref<PE::Camera> hudCamera;
    Ref<Marrowtide::CharacterPreview> preview;
    Ref<Marrowtide::UiButton> continueButton;
    bool stopAtAnEnd;

private:
    void Start() { LogLine("Quality " + std::to_string(GetQualitySettings().GetCurrentIndex())); }
    void Update()
    {
        Ref<MusicPlayer> music = MusicPlayer::get_Instance();
        if (step == 0)
        {
            const PE::AnimatorStateInfo state = preview->animatorComponent->GetCurrentAnimatorStateInfo(0);
            if (!state.IsName(brenic::Strings::FromUtf8("Hurt")))
                return;
            LogLine("Preview Hurt");
            LogLine("Title " + MusicLine(music));
            continuing = PE::Object::op_Implicit(continueButton) && !continueButton->get_Selected();
            if (PE::Object::op_Implicit(continueButton))
                LogLine(std::string("Title offers continue: ") + (continuing ? "yes" : "no") + " (save " +
                        std::to_string(Marrowtide::SaveData::get_SaveIndex()) + " state " +
                        std::to_string(Marrowtide::SaveData::get_State()) + ")");
            if (stopAtAnEnd && Marrowtide::SaveData::get_State() == 4)
            {
                PE::Application::Quit();
                step = -1;
                return;
            }
        }
        else if (step < 0)
            return;
        else if (continuing && (step == 1 || step == 2))
            Touch(continueButton, step == 1 ? kTouchBegan : kTouchEnded);
        else if (continuing)
            return;
        else if (step == 1 || step == 3)
            Touch(step == 1 ? newRunButton : firstEntry, kTouchBegan);
        else if (step == 2 || step == 4)
            Touch(step == 2 ? newRunButton : firstEntry, kTouchEnded);
        ++step;
    }
    void Touch(Ref<Marrowtide::UiButton> button, int32_t phase)
    {
        MarrowtideTests::PublishTouchAt(hudCamera->WorldToScreenPoint(button->GetPosition()), phase);
        if (phase == kTouchEnded)
            LogLine("Tapped " + std::string(brenic::Strings::ToUtf8(button->get_gameObject()->get_name()).c_str()));
    }

    int32_t step;
    bool continuing;

    friend struct brenic::Describe<MenuDriver>;
};

// The game scene's driver: once the music player that came along plays the playlist, it starts a battle
// and reports the tension music, then quits.
class GameDriver : public PE::MonoBehaviour
{
    PLIMO_CLASS(GameDriver, PE::MonoBehaviour)
public:
    Ref<Marrowtide::EncounterManager> encounter;

private:
    void Update()
    {
        Ref<MusicPlayer> music = MusicPlayer::get_Instance();
        if (!PE::Object::op_Implicit(music))
            return;
        if (!battle)
        {
            // The menu theme's fade-out comes first; then a track of the playlist.
            if (music->get_Mode() != MusicPlayer::kModePlaylist || music->get_FadeState() == MusicPlayer::kFadingOut ||
                !music->source->get_isPlaying())
                return;
            LogLine("Game " + MusicLine(music));
            battle = true;
            encounter->SetMode(2);
            return;
        }
        LogLine("Battle " + MusicLine(music) + " volume " + FloatText(music->source->get_volume()));
        PE::Application::Quit();
    }

    bool battle;

    friend struct brenic::Describe<GameDriver>;
};

PLIMO_DESCRIBE(MenuDriver, kMarrowtideTestsImage, "", "MenuDriver")
{
    d.Field("newRunButton", &MenuDriver::newRunButton, brenic::kFieldPublic)
        .Field("firstEntry", &MenuDriver::firstEntry, brenic::kFieldPublic)
        .Field("hudCamera", &MenuDriver::hudCamera, brenic::kFieldPublic)
        .Field("preview", &MenuDriver::preview, brenic::kFieldPublic)
        .Field("continueButton", &MenuDriver::continueButton, brenic::kFieldPublic)
        .Field("stopAtAnEnd", &MenuDriver::stopAtAnEnd, brenic::kFieldPublic)
        .Field("step", &MenuDriver::step)
        .Field("continuing", &MenuDriver::continuing);
    d.Method("Start", &MenuDriver::Start);
    d.Method("Update", &MenuDriver::Update);
}
PLIMO_DESCRIBE(GameDriver, kMarrowtideTestsImage, "", "GameDriver")
{
    d.Field("encounter", &GameDriver::encounter, brenic::kFieldPublic).Field("battle", &GameDriver::battle);
    d.Method("Update", &GameDriver::Update);
}
