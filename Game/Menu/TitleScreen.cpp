/*
 * Runs the title menu. Start wires the buttons, the dialogs and the run list to this screen's
 * methods, then either lets the rating prompt go first or opens the title at once. The sound
 * switch and the new-run option live in GameSettings and the run in SaveData, so the handlers read
 * them afresh instead of keeping copies. Continue and NewRun both leave through LeaveForGame;
 * closing the quit dialog or the run list leads back to the title.
 */
#include "Game/Menu/TitleScreen.h"

#include "Game/Audio/MusicPlayer.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Flow/GameFlow.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/Screens/ButtonListScreen.h"
#include "Game/Interface/Screens/ScreenWiring.h"
#include "Game/Interface/Screens/SmallDialogs.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/TextLines.h"
#include "Game/Interface/UiPageNavigator.h"
#include "Game/Menu/GameSettings.h"
#include "Game/Menu/RatePrompt.h"
#include "Game/Menu/StoreLinks.h"
#include "Managed/PlimoEngine/Core/Application.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// Run states without a run to continue: none saved yet, and a game that has ended.
constexpr int32_t kNoRunState = 0;
constexpr int32_t kEndedState = 4;

// The method is found by name and argument count, so both must fit the description at the end of
// the file. A null target goes with a static method.
template <typename D>
Ref<D> TitleHandler(Ref<System::Object> target, const char* method, int arguments)
{
    return brenic::NewDelegate<D>(target, brenic::FindMethod(brenic::ClassOf<TitleScreen>(), method, arguments));
}
} // namespace

void TitleScreen::Start()
{
    Ref<TitleScreen> self(this);
    Ref<System::Object> target(self);
    musicPlayer = MusicPlayer::get_Instance();
    // The scene may have no music player, so each use of it is checked.
    if (PE::Object::op_Implicit(musicPlayer))
        musicPlayer->SetMode(MusicPlayer::kModeMenu, false);

    WireClick(continueButton, self, "Continue");
    WireClick(linkButton, self, "OpenLink");
    WireClick(soundButton, self, "ToggleSound");
    WireClick(newRunButton, self, "OpenRunList");

    const int32_t state = SaveData::get_State();
    // Selected is set when there is nothing to continue: states 0 and 4 set it, any other state
    // clears it.
    continueButton->set_Selected(state == kNoRunState || state == kEndedState);

    // Brings the listener's volume in line with the stored switch before the label shows it.
    GameSettings::ApplySound();
    ShowSound();

    // Every title screen quits through the one shared handler.
    quitDialog->add_Accepted(TitleHandler<ScreenHandler>(nullptr, "QuitAccepted", 1));
    quitDialog->add_Closed(TitleHandler<ScreenHandler>(target, "ShowAgain", 1));

    // TryShow has already opened the dialog when it returns true, and the title then stays back
    // until Done. Hooking Done afterwards is enough because the answer comes from a later press.
    if (ratePrompt->TryShow(GameFlow::get_BestProgress()))
        ratePrompt->add_Done(TitleHandler<RatePrompt::PromptHandler>(target, "OnPromptDone", 1));
    else
        NotifyOpened();

    runList->add_Closed(TitleHandler<ScreenHandler>(target, "ShowAgain", 1));
    runList->add_ActionPressed(TitleHandler<ScreenHandler>(target, "ToggleNewRunOption", 1));
    // The handler takes two arguments, the list and the chosen entry, and NewRun uses the entry's
    // number as the difficulty.
    runList->add_EntryChosen(TitleHandler<ButtonListScreen::EntryHandler>(target, "NewRun", 2));
}

// Only writes the label, so it has to be called again after every change of the switch.
void TitleScreen::ShowSound()
{
    soundLabel->set_Text(TextLines::Get(GameSettings::get_SoundOn() ? "SoundOn" : "SoundOff"));
}

// The loading screen is opened before the scene load is asked for, so that it is up while the load
// runs.
void TitleScreen::LeaveForGame()
{
    if (PE::Object::op_Implicit(musicPlayer))
        musicPlayer->FadeOut(kMusicFadeSeconds);
    loadingScreen->NotifyOpened();
    GameSettings::LoadGameScene();
}

// The new game is set up in the save data before the game scene loads, so that scene starts from
// it. Continue skips this step and keeps the saved run.
void TitleScreen::NewRun(Ref<ButtonListScreen>, int32_t difficulty)
{
    SaveData::StartNewGame(difficulty, GameSettings::get_NewRunOption() > 0);
    LeaveForGame();
}

void TitleScreen::Continue(Ref<System::Object>)
{
    LeaveForGame();
}

void TitleScreen::ToggleNewRunOption(Ref<UiScreen>)
{
    // Turns 0 into 1 and 1 into 0, which relies on the stored option being one of the two.
    const int32_t option = 1 - GameSettings::get_NewRunOption();
    GameSettings::set_NewRunOption(option);
    // The list is open during the switch, so it has to be told of the new option.
    runList->SetMode(option);
}

void TitleScreen::OpenRunList(Ref<System::Object>)
{
    // Set before opening, so the list first appears with the stored option.
    runList->SetMode(GameSettings::get_NewRunOption());
    runList->NotifyOpened();
}

void TitleScreen::ToggleSound(Ref<System::Object>)
{
    // The setter also changes the volume, which leaves only the label to update.
    GameSettings::set_SoundOn(!GameSettings::get_SoundOn());
    ShowSound();
}

void TitleScreen::OpenLink(Ref<System::Object>)
{
    StoreLinks::OpenLinkB();
}

void TitleScreen::OnPromptDone(Ref<RatePrompt> prompt)
{
    // Unhooks with an equal delegate, so that a later Done does not open the title again.
    prompt->remove_Done(TitleHandler<RatePrompt::PromptHandler>(Ref<System::Object>(this), "OnPromptDone", 1));
    NotifyOpened();
}

// Serves both the quit dialog and the run list.
void TitleScreen::ShowAgain(Ref<UiScreen>)
{
    NotifyOpened();
}

void TitleScreen::QuitAccepted(Ref<UiScreen>)
{
    PE::Application::Quit();
}
} // namespace Marrowtide

using Marrowtide::TitleScreen;
PLIMO_DESCRIBE(TitleScreen, kMarrowtideImage, "", "TitleScreen")
{
    d.Field("continueButton", &TitleScreen::continueButton, brenic::kFieldPublic)
        .Field("linkButton", &TitleScreen::linkButton, brenic::kFieldPublic)
        .Field("soundButton", &TitleScreen::soundButton, brenic::kFieldPublic)
        .Field("newRunButton", &TitleScreen::newRunButton, brenic::kFieldPublic)
        .Field("soundLabel", &TitleScreen::soundLabel, brenic::kFieldPublic)
        .Field("loadingScreen", &TitleScreen::loadingScreen, brenic::kFieldPublic)
        .Field("quitDialog", &TitleScreen::quitDialog, brenic::kFieldPublic)
        .Field("runList", &TitleScreen::runList, brenic::kFieldPublic)
        .Field("ratePrompt", &TitleScreen::ratePrompt, brenic::kFieldPublic)
        .Field("musicPlayer", &TitleScreen::musicPlayer);
    d.Method("NewRun", &TitleScreen::NewRun);
    d.Method("Continue", &TitleScreen::Continue);
    d.Method("ToggleNewRunOption", &TitleScreen::ToggleNewRunOption);
    d.Method("OpenRunList", &TitleScreen::OpenRunList);
    d.Method("ToggleSound", &TitleScreen::ToggleSound);
    d.Method("Start", &TitleScreen::Start);
    d.Method("OpenLink", &TitleScreen::OpenLink);
    d.Method("OnPromptDone", &TitleScreen::OnPromptDone);
    d.Method("ShowAgain", &TitleScreen::ShowAgain);
    d.Method("QuitAccepted", &TitleScreen::QuitAccepted);
}
