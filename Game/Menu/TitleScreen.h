#pragma once

#include "Game/Interface/UiScreen.h"

#include <cstdint>

// The front end: continue or start a run, open the store link, switch the sound. It is shown once the
// rating prompt was answered, or at once when the prompt does not come.

namespace Marrowtide
{
class ButtonListScreen;
class ConfirmDialog;
class MusicPlayer;
class RatePrompt;
class TextLabel;
class UiButton;

class TitleScreen : public UiScreen
{
    PLIMO_CLASS(TitleScreen, UiScreen)
public:
    static constexpr float kMusicFadeSeconds = 5.0f;

    void NewRun(brenic::Ref<ButtonListScreen> list, int32_t difficulty);
    void Continue(brenic::Ref<System::Object> button);
    void ToggleNewRunOption(brenic::Ref<UiScreen> list);
    void OpenRunList(brenic::Ref<System::Object> button);
    void ToggleSound(brenic::Ref<System::Object> button);

    brenic::Ref<UiButton> continueButton;
    brenic::Ref<UiButton> linkButton;
    brenic::Ref<UiButton> soundButton;
    brenic::Ref<UiButton> newRunButton;
    brenic::Ref<TextLabel> soundLabel;
    brenic::Ref<UiScreen> loadingScreen;
    brenic::Ref<ConfirmDialog> quitDialog;
    brenic::Ref<ButtonListScreen> runList;
    brenic::Ref<RatePrompt> ratePrompt;

private:
    void Start();
    void ShowSound();
    void LeaveForGame();
    void OpenLink(brenic::Ref<System::Object> button);
    void OnPromptDone(brenic::Ref<RatePrompt> prompt);
    void ShowAgain(brenic::Ref<UiScreen> closed);
    static void QuitAccepted(brenic::Ref<UiScreen> dialog);

    brenic::Ref<MusicPlayer> musicPlayer;

    friend struct brenic::Describe<TitleScreen>;
};
} // namespace Marrowtide
