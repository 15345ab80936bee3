/*
 * Exercises settings, store links, the rating prompt, the title screen, the music player and the
 * scene launcher on live engine objects. A Kit owns the objects of a test and empties the
 * preferences before and after it, because the settings and save data under test are static and
 * would carry over. Tests fill the fields, then either send one engine message by hand or run
 * frames, and read back state. What screens, prompts and launch listeners announce is appended to
 * the shared Heard list, so its order can be compared as a whole.
 */
#include "Game/Audio/LevelMusic.h"
#include "Game/Audio/MusicPlayer.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/BitmapText.h"
#include "Game/Interface/Screens/ButtonListScreen.h"
#include "Game/Interface/Screens/SmallDialogs.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiButton.h"
#include "Game/Interface/UiFrameSet.h"
#include "Game/Menu/GameSettings.h"
#include "Game/Menu/RatePrompt.h"
#include "Game/Menu/SceneLauncher.h"
#include "Game/Menu/StoreLinks.h"
#include "Game/Menu/TitleScreen.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/EncounterManager.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Invoke.h"
#include "Platform/OpenURL/OpenURL.h"
#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/PlayerLoop/Time/TimeManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

// The front end: the settings in the preferences, the store links, the once-only rating prompt, the title
// screen's continue button, and the music player that follows the situation. The sources have silent
// clips, so a started track reads as ended at once, as a real one does at its end.

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using PE::PlayerPrefs;

namespace GameFrontEndTests
{
Ref<System::String> Str(const char* text)
{
    return brenic::Strings::FromUtf8(text);
}

std::string Text8(Ref<System::String> text)
{
    // A null string reads as empty. The temporary behind c_str lives until the returned
    // std::string has been built from it.
    return text ? brenic::Strings::ToUtf8(text).c_str() : "";
}

// Sends an engine message by the method the class describes; the class name of what it raised, empty
// when nothing was.
std::string Send(Ref<System::Object> target, const char* message)
{
    System::Object* raised = nullptr;
    // The message is looked up with no parameters, so it also reaches methods that are not called
    // directly. An exception lands in raised instead of leaving the call, and the caller compares
    // its full name.
    brenic::InvokeMethod(brenic::FindMethod(target->GetClass(), message, 0), target.Get(), nullptr, &raised);
    if (!raised)
        return {};
    return std::string(raised->GetClass()->namespaze) + "." + raised->GetClass()->name;
}

Ref<PE::AudioClip> SilentClip(const char* name)
{
    ::AudioClip& clip = *static_cast<::AudioClip*>(
        Object::CreateObjectOfType(::AudioClip::GetClassTypeRecord(), 0, kMemBaseObject));
    // The name is how the tests tell tracks apart, through ClipName.
    clip.SetName(name);
    return Ref<PE::AudioClip>::FromObject(static_cast<System::Object*>(Scripting::GetOrCreateScriptingWrapper(&clip)));
}

Ref<brenic::Array<Ref<PE::AudioClip>>> Clips(const std::vector<const char*>& names)
{
    // No names give an array of length zero, not a null one; the empty playlist test relies on
    // that.
    Ref<brenic::Array<Ref<PE::AudioClip>>> clips = brenic::NewArrayOf<Ref<PE::AudioClip>>(int32_t(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        (*clips)[int32_t(i)] = SilentClip(names[i]);
    return clips;
}

std::vector<std::string>& Heard()
{
    // The handlers are static and have no object to write to, so they share this list. It is
    // emptied by Kit, not by the tests.
    static std::vector<std::string> heard;
    return heard;
}

class FrontEndEvents : public System::Object
{
    PLIMO_CLASS(FrontEndEvents, System::Object)
public:
    static void OnScreen(Ref<M::UiScreen> screen) { Heard().push_back("Opened " + Text8(screen->get_gameObject()->get_name())); }
    static void OnPromptDone(Ref<M::RatePrompt>) { Heard().push_back("Done"); }
};

template <typename D>
Ref<D> Listener(const char* method)
{
    // The null target needs a static method, and the 1 asks for one parameter. The method has to
    // be in the description of FrontEndEvents under this name, and its parameter has to fit the
    // delegate type D.
    return brenic::NewDelegate<D>(nullptr, brenic::FindMethod(brenic::ClassOf<FrontEndEvents>(), method, 1));
}

struct Kit
{
    std::vector<Ref<PE::GameObject>> made;

    Kit()
    {
        // Defaults are part of what is tested, such as sound being on when nothing is stored, so
        // values from an earlier test must be gone. The listener volume and the time scale are not
        // preferences: tests that change them put them back themselves.
        PlayerPrefs::DeleteAll();
        Heard().clear();
    }
    ~Kit()
    {
        // Last made goes first, so objects created later, which may refer to earlier ones, are
        // gone before those.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            PE::Object::DestroyImmediate(*it);
        // Comes after the objects are destroyed, so that anything stored on the way out is wiped
        // as well.
        PlayerPrefs::DeleteAll();
    }
    Ref<PE::GameObject> Object(const char* name)
    {
        made.push_back(NewObject(name));
        return made.back();
    }
    template <typename T>
    Ref<T> Add(const char* name)
    {
        return Object(name)->AddComponent<T>();
    }
    Ref<M::MusicPlayer> Music(int playlistClips)
    {
        Ref<PE::GameObject> holder = Object("Music");
        Ref<M::MusicPlayer> music = holder->AddComponent<M::MusicPlayer>();
        // The source sits on the same object as the player. menuVolume is left at its default
        // unless a test sets it.
        music->source = holder->AddComponent<PE::AudioSource>();
        music->menuTheme = SilentClip("Theme");
        music->tensionClips = Clips({"Drums", "Horns"});
        std::vector<const char*> names = {"Tide", "Reef", "Gull", "Mast"};
        // The count may run from 0 to 4; a larger one would add null names at the end.
        names.resize(size_t(playlistClips));
        music->playlist = Clips(names);
        return music;
    }
};

float ListenerVolume()
{
    return GetAudioManagerPtr()->GetVolume();
}

TEST(GameSettings, SoundStartsOnAndATogglePersistsOffWithTheListenerSilenced)
{
    Kit kit;
    EXPECT_TRUE(M::GameSettings::get_SoundOn());
    // Brings the listener in line with the setting, whatever volume it had before.
    M::GameSettings::ApplySound();
    EXPECT_EQ(ListenerVolume(), 1.0f);
    M::GameSettings::set_SoundOn(!M::GameSettings::get_SoundOn());
    // With -1 as the fallback, 0 can only be a stored value: a missing key would read as -1.
    EXPECT_EQ(PlayerPrefs::GetInt(Str(M::GameSettings::kSoundKey), -1), 0);
    EXPECT_EQ(ListenerVolume(), 0.0f);
    EXPECT_FALSE(M::GameSettings::get_SoundOn());
    M::GameSettings::set_SoundOn(true);
    EXPECT_EQ(ListenerVolume(), 1.0f);
}

TEST(GameSettings, FirstLaunchAndTheStoredFloatReadAsFalseAndZeroUntilStored)
{
    Kit kit;
    EXPECT_FALSE(M::GameSettings::get_FirstLaunchDone());
    EXPECT_EQ(M::GameSettings::get_StoredFloat(), 0.0f);
    // Storing a value is not enough to count as done: 0 still reads as false, while 2 shows that
    // it need not be exactly 1.
    M::GameSettings::set_FirstLaunchDone(0);
    EXPECT_FALSE(M::GameSettings::get_FirstLaunchDone());
    M::GameSettings::set_FirstLaunchDone(2);
    EXPECT_TRUE(M::GameSettings::get_FirstLaunchDone());
    M::GameSettings::set_StoredFloat(-1.5f);
    EXPECT_EQ(M::GameSettings::get_StoredFloat(), -1.5f);

    // Pausing is setting the time scale to 0. It is set back to 1 before the test ends, as later
    // tests run frames on the same clock.
    M::GameSettings::SetPaused(true);
    EXPECT_EQ(GetTimeManager().GetTimeScale(), 0.0f);
    M::GameSettings::SetPaused(false);
    EXPECT_EQ(GetTimeManager().GetTimeScale(), 1.0f);
}

TEST(StoreLinks, StartStoresTheEditionsLinksAndAnIndexPastTheFourRaises)
{
    Kit kit;
    Ref<M::StoreLinks> links = kit.Add<M::StoreLinks>("Links");
    links->index = 2;
    // No frame has run, so Start happens here and its exception, if it raised one, can be checked.
    ASSERT_EQ(Send(links, "Start"), "");
    EXPECT_EQ(Text8(M::StoreLinks::get_LinkA()), Text8((*links->firstLinks)[2]));
    EXPECT_EQ(Text8(M::StoreLinks::get_LinkB()), Text8((*links->secondLinks)[2]));
    // Guards the checks above: if both links were equal, storing them the wrong way round would go
    // unnoticed.
    EXPECT_NE(Text8(M::StoreLinks::get_LinkA()), Text8(M::StoreLinks::get_LinkB()));
    M::StoreLinks::OpenLinkB();
    EXPECT_EQ(std::string(GetLastOpenedURL()), Text8((*links->secondLinks)[2]));

    // Four links have the indices 0 to 3, so 4 is the first one past the end.
    links->index = 4;
    EXPECT_EQ(Send(links, "Start"), "System.IndexOutOfRangeException");
}

// Progress at the threshold shows the scene's dialog; accepting opens the first link, and after either
// answer the prompt stays away until it is reset.
TEST(RatePrompt, ShowsAtTheThresholdAndEitherAnswerKeepsItAwayForGood)
{
    Kit kit;
    Ref<M::YesNoDialog> dialog = kit.Add<M::YesNoDialog>("Rate dialog");
    dialog->add_Opened(Listener<M::UiScreen::ScreenHandler>("OnScreen"));
    Ref<M::RatePrompt> prompt = kit.Add<M::RatePrompt>("Prompt");
    prompt->threshold = 10.0f;
    prompt->add_Done(Listener<M::RatePrompt::PromptHandler>("OnPromptDone"));
    // No StoreLinks component is started in this test, so the link is stored directly.
    M::StoreLinks::set_LinkA(Str("https://rate.example/a"));

    // The threshold itself is enough: 9.99 stays below it and 10 shows the dialog.
    EXPECT_FALSE(prompt->TryShow(9.99f));
    EXPECT_TRUE(Heard().empty());
    // An assertion rather than an expectation, because the next steps invoke the dialog's Yes,
    // which the prompt attaches only when it shows.
    ASSERT_TRUE(prompt->TryShow(10.0f));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Opened Rate dialog"}));
    dialog->Yes->Invoke(dialog);
    EXPECT_EQ(std::string(GetLastOpenedURL()), "https://rate.example/a");
    EXPECT_EQ(Heard().back(), "Done");
    // Progress far above the threshold no longer matters once the prompt has been answered.
    EXPECT_FALSE(prompt->TryShow(50.0f));
    // The answered prompt left the dialog.
    EXPECT_FALSE(dialog->Yes);
    // Handlers left on the dialog would answer for this prompt again when the dialog is next used.
    EXPECT_FALSE(dialog->No);

    M::RatePrompt::ResetAsked();
    // A link different from the accepted one: declining must leave the last opened address alone,
    // and with the same link that could not be seen.
    M::StoreLinks::set_LinkA(Str("https://rate.example/declined"));
    ASSERT_TRUE(prompt->TryShow(10.0f));
    dialog->No->Invoke(dialog);
    EXPECT_EQ(Heard().back(), "Done");
    EXPECT_NE(std::string(GetLastOpenedURL()), "https://rate.example/declined");
    EXPECT_FALSE(prompt->TryShow(10.0f));
}

// Without the dialog, as in a damaged bundle, nothing is shown and the prompt stays unanswered: it
// shows once a scene has the dialog.
TEST(RatePrompt, ASceneWithoutTheDialogShowsNothingAndKeepsThePromptDue)
{
    Kit kit;
    Ref<M::RatePrompt> prompt = kit.Add<M::RatePrompt>("Prompt");
    prompt->threshold = 1.0f;
    EXPECT_FALSE(prompt->TryShow(0.5f));
    // Reaching the threshold without a dialog returns false and must not store the prompt as
    // asked, or the last call would fail.
    EXPECT_FALSE(prompt->TryShow(1.0f));
    // The dialog is not assigned to the prompt anywhere, so the prompt has to find it in the scene
    // when it is asked to show.
    kit.Add<M::YesNoDialog>("Rate dialog");
    EXPECT_TRUE(prompt->TryShow(1.0f));
}

struct Title
{
    Kit kit;
    Ref<M::TitleScreen> screen;

    Title()
    {
        // kit is declared before screen, so the preferences are already empty when the first
        // component is made.
        screen = kit.Add<M::TitleScreen>("Title");
        screen->continueButton = kit.Add<M::UiButton>("Continue");
        screen->linkButton = kit.Add<M::UiButton>("Link");
        screen->soundButton = kit.Add<M::UiButton>("Sound");
        screen->newRunButton = kit.Add<M::UiButton>("New run");
        Ref<PE::GameObject> label = kit.Object("Sound label");
        // The text component is added ahead of the label that shares its object, so it is there
        // from the moment the label exists.
        label->AddComponent<M::BitmapText>();
        screen->soundLabel = label->AddComponent<M::TextLabel>();
        screen->loadingScreen = kit.Add<M::UiScreen>("Loading");
        screen->quitDialog = kit.Add<M::ConfirmDialog>("Quit");
        screen->runList = kit.Add<M::ButtonListScreen>("Runs");
        screen->runList->header = kit.Add<M::UiFrameSet>("Header");
        screen->ratePrompt = kit.Add<M::RatePrompt>("Prompt");
        // Far above any progress in these tests, so the prompt does not open and the title is the
        // one screen heard at the start.
        screen->ratePrompt->threshold = 1000.0f;
        screen->add_Opened(Listener<M::UiScreen::ScreenHandler>("OnScreen"));
    }
};

TEST(TitleScreen, ContinueIsOfferedOnlyForARunInProgressAndTheTitleShowsWithoutThePrompt)
{
    const struct
    {
        int32_t state;
        bool disabled;
    } cases[] = {{0, true}, {1, false}, {2, false}, {3, false}, {4, true}};
    for (const auto& c : cases)
    {
        Title title;
        // Stored before Start, which decides there whether continuing is offered. A new Title for
        // each case has emptied the preferences first.
        M::SaveData::set_State(c.state);
        ASSERT_EQ(Send(title.screen, "Start"), "");
        // Being selected is the button's look for "not available": states 0 and 4 have no run to
        // continue, 1 to 3 do.
        EXPECT_EQ(title.screen->continueButton->get_Selected(), c.disabled) << "state " << c.state;
        EXPECT_EQ(Heard(), (std::vector<std::string>{"Opened Title"})) << "state " << c.state;
        EXPECT_EQ(Text8(title.screen->soundLabel->get_Text()), "SoundOn");
    }
}

TEST(TitleScreen, TheSoundButtonAndTheRunListOptionToggleWhatTheyShow)
{
    Title title;
    ASSERT_EQ(Send(title.screen, "Start"), "");
    // Called directly with null where a handler would get its argument; the toggle works from the
    // stored setting.
    title.screen->ToggleSound(nullptr);
    EXPECT_EQ(Text8(title.screen->soundLabel->get_Text()), "SoundOff");
    EXPECT_EQ(ListenerVolume(), 0.0f);
    title.screen->ToggleSound(nullptr);
    EXPECT_EQ(Text8(title.screen->soundLabel->get_Text()), "SoundOn");

    title.screen->ToggleNewRunOption(title.screen->runList);
    EXPECT_EQ(M::GameSettings::get_NewRunOption(), 1);
    // The header's frame number is the option's value, so the list shows the option by switching
    // frames.
    EXPECT_EQ(title.screen->runList->header->currentFrame, 1);
    title.screen->ToggleNewRunOption(title.screen->runList);
    EXPECT_EQ(M::GameSettings::get_NewRunOption(), 0);
    EXPECT_EQ(title.screen->runList->header->currentFrame, 0);
}

// A new run takes a fresh save slot at the chosen difficulty, in run state 1 with the option set; leaving
// fades the music out over 5 s and shows the loading screen while the game scene is asked for.
TEST(TitleScreen, ANewRunTakesTheOptionAndTheDifficultyAndLeavesThroughTheLoadingScreen)
{
    const struct
    {
        int32_t option;
        int32_t state;
    } cases[] = {{0, 0}, {1, 1}};
    for (const auto& c : cases)
    {
        Title title;
        // The player has to exist before Start is sent, since the title then puts it into menu
        // mode.
        Ref<M::MusicPlayer> music = title.kit.Music(2);
        title.screen->loadingScreen->add_Opened(Listener<M::UiScreen::ScreenHandler>("OnScreen"));
        // 4 is neither of the expected results, so both cases show that NewRun writes the state
        // itself, including the 0 when the option is off.
        M::SaveData::set_State(4);
        M::GameSettings::set_NewRunOption(c.option);
        ASSERT_EQ(Send(title.screen, "Start"), "");
        EXPECT_EQ(music->get_Mode(), M::MusicPlayer::kModeMenu);
        // Read before the new run, as the fresh slot is the one after it.
        const int32_t index = M::SaveData::get_SaveIndex();
        title.screen->NewRun(title.screen->runList, 2);
        EXPECT_EQ(M::SaveData::get_SaveIndex(), index + 1);
        EXPECT_EQ(M::SaveData::get_Difficulty(), 2);
        EXPECT_EQ(M::SaveData::get_State(), c.state) << "option " << c.option;
        // The fade has only begun: no frame ran since NewRun, so the state is checked and not the
        // volume.
        EXPECT_EQ(music->get_FadeState(), M::MusicPlayer::kFadingOut);
        EXPECT_EQ(Heard().back(), "Opened Loading");
    }
}

// Frames of 0.02 s while the condition holds; at most the limit.
int FramesWhile(const std::function<bool()>& condition, int limit = 2000)
{
    int frames = 0;
    // The condition is tested before each frame, so one that is false from the start gives 0.
    // Reaching the limit, 40 s of game time, just returns it; the caller's next check has to
    // notice.
    while (condition() && frames < limit)
    {
        RunFrames(1);
        ++frames;
    }
    return frames;
}

std::string ClipName(Ref<M::MusicPlayer> music)
{
    // The player must have a clip by now, because its name is read without a null test.
    return Text8(music->get_Clip()->get_name());
}

TEST(MusicPlayer, TheSameModeAgainChangesNothingUnlessForced)
{
    Kit kit;
    Ref<M::MusicPlayer> music = kit.Music(2);
    music->SetMode(M::MusicPlayer::kModeMenu, false);
    EXPECT_EQ(ClipName(music), "Theme");
    EXPECT_EQ(music->get_FadeState(), M::MusicPlayer::kFadingIn);
    // 50 frames of 0.02 s make 1 s. A frame changes the volume by 0.004, so the tolerance allows
    // for a few frames more or less.
    RunFrames(50);
    const float volume = music->source->get_volume();
    EXPECT_NEAR(volume, 0.2f, 0.03f) << "a fifth of the 5 s fade-in";
    music->SetMode(M::MusicPlayer::kModeMenu, false);
    EXPECT_EQ(music->source->get_volume(), volume) << "no new fade-in";

    // Once the playlist took over, the same mode changes nothing; forced, it fades out again.
    music->SetMode(M::MusicPlayer::kModePlaylist, false);
    // Waits until the theme has faded out and the first playlist clip has begun, which is when a
    // track number becomes meaningful.
    FramesWhile([&] { return music->get_FadeState() == M::MusicPlayer::kFadingOut; });
    ASSERT_EQ(music->get_FadeState(), M::MusicPlayer::kFadingIn);
    const int track = music->get_Track();
    music->SetMode(M::MusicPlayer::kModePlaylist, false);
    EXPECT_EQ(music->get_FadeState(), M::MusicPlayer::kFadingIn);
    music->SetMode(M::MusicPlayer::kModePlaylist, true);
    EXPECT_EQ(music->get_FadeState(), M::MusicPlayer::kFadingOut);
    // Forcing begins the fade-out, but the next track is picked only after it, so the number is
    // still the old one.
    EXPECT_EQ(music->get_Track(), track);
}

// Over the menu theme at 0.8 the playlist waits for a 0.4 s fade-out, then fades a clip in over 5 s that
// is not the current track's; when that clip ends, a different one follows.
TEST(MusicPlayer, ThePlaylistFollowsTheThemesFadeOutWithAnotherTrackEachTime)
{
    Kit kit;
    Ref<M::MusicPlayer> music = kit.Music(3);
    music->menuVolume = 0.8f;
    music->SetMode(M::MusicPlayer::kModeMenu, false);
    // The fade-out time depends on the volume it starts from, so the theme first has to reach its
    // full 0.8.
    FramesWhile([&] { return music->get_FadeState() != M::MusicPlayer::kSteady; });
    EXPECT_FLOAT_EQ(music->source->get_volume(), 0.8f);

    music->SetMode(M::MusicPlayer::kModePlaylist, false);
    const int fadeOut = FramesWhile([&] { return music->get_FadeState() == M::MusicPlayer::kFadingOut; });
    // A full-volume fade-out takes 0.5 s; from 0.8 it takes 0.4 s, and at 0.02 s a frame that is
    // 20 frames. One frame of slack covers where the change of state is noticed.
    EXPECT_NEAR(fadeOut, 20, 1) << "0.5 s x 0.8";
    ASSERT_NE(ClipName(music), "Theme");
    // The player starts with track 0 as the current one although it has not played, so the first
    // pick is 1 or 2.
    EXPECT_NE(music->get_Track(), 0) << "never the current track";
    EXPECT_EQ(ClipName(music), Text8((*music->playlist)[music->get_Track()]->get_name()));
    EXPECT_EQ(music->get_FadeState(), M::MusicPlayer::kFadingIn);
    const int first = music->get_Track();
    const int fadeIn = FramesWhile([&] { return music->get_FadeState() == M::MusicPlayer::kFadingIn; });
    // 5 s at 0.02 s a frame are 250 frames.
    EXPECT_NEAR(fadeIn, 250, 1) << "5 s";
    // The ended clip is followed at the next frame.
    RunFrames(1);
    EXPECT_EQ(music->get_FadeState(), M::MusicPlayer::kFadingIn);
    // With three clips a random pick could repeat by chance; this holds because the current track
    // is left out of the choice.
    EXPECT_NE(music->get_Track(), first);
}

TEST(MusicPlayer, OneClipRepeatsAndAnEmptyPlaylistPlaysNothing)
{
    {
        Kit kit;
        Ref<M::MusicPlayer> music = kit.Music(1);
        // The rule against repeating the current track has to give way when there is no other, or
        // there would be nothing to return.
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(music->NextTrack(), 0);
        music->SetMode(M::MusicPlayer::kModePlaylist, false);
        FramesWhile([&] { return music->get_FadeState() == M::MusicPlayer::kFadingOut; });
        RunFrames(1);
        EXPECT_EQ(ClipName(music), "Tide");
        FramesWhile([&] { return music->get_FadeState() == M::MusicPlayer::kFadingIn; });
        RunFrames(1);
        EXPECT_EQ(ClipName(music), "Tide");
        // The clip name is the same before and after, so a new fade-in is the sign that the clip
        // was started again.
        EXPECT_EQ(music->get_FadeState(), M::MusicPlayer::kFadingIn) << "started again";
    }
    {
        Kit kit;
        Ref<M::MusicPlayer> music = kit.Music(0);
        // -1 stands for "no track" and must not be used as an index into the playlist.
        EXPECT_EQ(music->NextTrack(), -1);
        music->SetMode(M::MusicPlayer::kModeMenu, false);
        music->SetMode(M::MusicPlayer::kModePlaylist, false);
        RunFrames(5);
        EXPECT_EQ(ClipName(music), "Theme");
        // With nothing to follow, the mode change starts no fade-out and leaves the theme's clip
        // in place.
        EXPECT_EQ(music->get_FadeState(), M::MusicPlayer::kSteady);
    }
}

TEST(MusicPlayer, TensionLoopsARandomTensionClipAtItsVolumeAtOnce)
{
    Kit kit;
    Ref<M::MusicPlayer> music = kit.Music(2);
    music->SetMode(M::MusicPlayer::kModeMenu, false);
    music->SetMode(M::MusicPlayer::kModeTension, false);
    const std::string clip = ClipName(music);
    // The pick is random, so either clip is right; it is kept to check that later frames do not
    // pick again.
    EXPECT_TRUE(clip == "Drums" || clip == "Horns") << clip;
    // The theme was still fading in, and the tension clip replaces it without waiting for a
    // fade-out or having a fade-in of its own.
    EXPECT_FLOAT_EQ(music->source->get_volume(), 0.75f);
    EXPECT_EQ(music->get_FadeState(), M::MusicPlayer::kSteady);
    // Held to compare after some frames, since the player could put another source in this field.
    Ref<PE::AudioSource> source = music->source;
    RunFrames(5);
    EXPECT_EQ(music->source, source) << "a steady mode keeps its source";
    EXPECT_EQ(ClipName(music), clip);
    EXPECT_FLOAT_EQ(music->source->get_volume(), 0.75f);
    EXPECT_EQ(music->ModeVolume(), 0.75f);
    music->SetMode(7, false);
    // An unknown mode falls back to full volume, yet the clip that was playing stays.
    EXPECT_EQ(music->ModeVolume(), 1.0f) << "modes beyond three are only stored";
    EXPECT_EQ(ClipName(music), clip);
}

TEST(MusicPlayer, TensionWithoutTensionClipsStopsTheMusicAndPlaysNothing)
{
    for (const bool missing : {false, true})
    {
        Kit kit;
        Ref<M::MusicPlayer> music = kit.Music(2);
        // A null array and an empty one must behave alike, hence the two rounds.
        music->tensionClips = missing ? nullptr : brenic::NewArrayOf<Ref<PE::AudioClip>>(0);
        music->SetMode(M::MusicPlayer::kModeMenu, false);
        music->SetMode(M::MusicPlayer::kModeTension, false);
        EXPECT_EQ(music->get_Mode(), M::MusicPlayer::kModeTension) << "missing " << missing;
        EXPECT_EQ(ClipName(music), "Theme") << "no clip picked";
        // The theme is still the assigned clip, so the name alone would not show that the music
        // has stopped.
        EXPECT_FALSE(music->source->get_isPlaying()) << "missing " << missing;
        EXPECT_EQ(music->get_FadeState(), M::MusicPlayer::kSteady);
        RunFrames(5);
        // Further frames must not take the stopped source for an ended clip and start something in
        // its place.
        EXPECT_FALSE(music->source->get_isPlaying()) << "missing " << missing;
    }
}

TEST(LevelMusic, TheEncountersBattleBringsTensionAndExplorationThePlaylist)
{
    Kit kit;
    Ref<M::MusicPlayer> music = kit.Music(2);
    Ref<M::EncounterManager> encounter = kit.Add<M::EncounterManager>("Encounter");
    // Added last, so that the player and the encounter manager exist when Start connects them.
    Ref<M::LevelMusic> level = kit.Add<M::LevelMusic>("Level music");
    ASSERT_EQ(Send(level, "Start"), "");
    EXPECT_EQ(music->get_Mode(), M::MusicPlayer::kModePlaylist);
    EXPECT_EQ(music->get_FadeState(), M::MusicPlayer::kFadingOut) << "forced";
    encounter->SetMode(2);
    // Mode 2 is the battle and 1 is exploration. The 0 between them keeps the tension, so a
    // passing state does not interrupt the music.
    EXPECT_EQ(music->get_Mode(), M::MusicPlayer::kModeTension);
    encounter->SetMode(0);
    EXPECT_EQ(music->get_Mode(), M::MusicPlayer::kModeTension) << "other states are ignored";
    encounter->SetMode(1);
    EXPECT_EQ(music->get_Mode(), M::MusicPlayer::kModePlaylist);
}

class LaunchProbe : public M::LaunchListener
{
    PLIMO_CLASS(LaunchProbe, M::LaunchListener)
public:
    // Notes the name of its own object, which makes the order of the listeners visible in Heard.
    void OnLaunch() override { Heard().push_back("Launched " + Text8(get_gameObject()->get_name())); }
};

// The launch stores the first-launch value and tells every listener in order before the scene load; a
// scene the build does not name loads nothing.
TEST(SceneLauncher, LaunchStoresTheFirstLaunchValueAndTellsItsListeners)
{
    Kit kit;
    Ref<M::SceneLauncher> launcher = kit.Add<M::SceneLauncher>("Launcher");
    launcher->notified = brenic::NewArrayOf<Ref<M::LaunchListener>>(2);
    (*launcher->notified)[0] = kit.Add<LaunchProbe>("First");
    (*launcher->notified)[1] = kit.Add<LaunchProbe>("Second");
    launcher->sceneName = Str("NoSuchScene");
    launcher->firstLaunchValue = 1;
    launcher->Launch();
    // Follows from firstLaunchValue being 1; a 0 would be stored too but still read as not done.
    EXPECT_TRUE(M::GameSettings::get_FirstLaunchDone());
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Launched First", "Launched Second"}));
    RunFrames(2);
    // The reference itself stays non-null after its object is destroyed, so the engine's
    // conversion is asked whether the object is alive.
    EXPECT_TRUE(PE::Object::op_Implicit(launcher)) << "the scene stays";
}

// The title hands the start to the tutorial on a first launch, and again while the save slot's tutorial
// waits for its second visit; before it and after its end the title stays.
TEST(SceneLauncher, TheTitleLaunchesTheTutorialFirstAndForItsSecondVisitOnly)
{
    const struct
    {
        bool firstLaunchDone;
        int32_t tutorialValue;
        bool launches;
    } cases[] = {{false, 0, true}, {true, 0, false}, {true, 1, true}, {true, 4, false}};
    for (const auto& c : cases)
    {
        Kit kit;
        // When it is not done nothing is stored, as the Kit has just emptied the preferences.
        if (c.firstLaunchDone)
            M::GameSettings::set_FirstLaunchDone(1);
        // 1 is the value that waits for the second visit. 0 launches only when the first launch is
        // still due, and 4 does not launch.
        M::SaveData::set_TutorialValue(c.tutorialValue);
        Ref<M::SceneLauncher> launcher = kit.Add<M::SceneLauncher>("Launcher");
        launcher->notified = brenic::NewArrayOf<Ref<M::LaunchListener>>(1);
        (*launcher->notified)[0] = kit.Add<LaunchProbe>("Tutorial");
        launcher->sceneName = Str("NoSuchScene");
        launcher->firstLaunchValue = 1;
        Ref<M::FirstLaunchStart> start = kit.Add<M::FirstLaunchStart>("First launch");
        start->launcher = launcher;
        // Three frames give the start component its turn and would also show a second launch,
        // since the list is compared as a whole.
        RunFrames(3);
        EXPECT_EQ(Heard(), c.launches ? std::vector<std::string>{"Launched Tutorial"} : std::vector<std::string>{})
            << c.firstLaunchDone << " " << c.tutorialValue;
    }
}

// A title loaded again brings a second music player: the one kept from the first scene plays on, and the
// newcomer goes before the title asks for the player.
TEST(MusicPlayer, ASecondPlayerGivesWayToTheOneKeptAcrossLoads)
{
    Kit kit;
    Ref<M::MusicPlayer> kept = kit.Music(2);
    RunFrames(1);
    // Gives the kept player a mode of its own, so the last check shows that the newcomer did not
    // reset it.
    kept->SetMode(M::MusicPlayer::kModePlaylist, false);
    Ref<M::MusicPlayer> newcomer = kit.Music(2);
    // Asked before a frame has run: the newcomer must not take over the instance even for the
    // moment it exists.
    EXPECT_EQ(M::MusicPlayer::get_Instance(), kept);
    // Gives the newcomer time to be destroyed.
    RunFrames(2);
    EXPECT_FALSE(PE::Object::op_Implicit(newcomer));
    EXPECT_TRUE(PE::Object::op_Implicit(kept));
    EXPECT_EQ(M::MusicPlayer::get_Instance(), kept);
    EXPECT_EQ(kept->get_Mode(), M::MusicPlayer::kModePlaylist);
}

TEST(SceneLauncher, DelayedPauseStopsTimeAfterItsDelay)
{
    Kit kit;
    Ref<M::DelayedPause> pause = kit.Add<M::DelayedPause>("Pause");
    pause->delay = 0.1f;
    // Three frames are 0.06 s, still short of the 0.1 s delay; five more bring the total to 0.16
    // s, past it.
    RunFrames(3);
    EXPECT_EQ(GetTimeManager().GetTimeScale(), 1.0f);
    RunFrames(5);
    EXPECT_EQ(GetTimeManager().GetTimeScale(), 0.0f);
    // The time scale belongs to the engine, not to the Kit, and a later test that waits for a fade
    // would stand still at 0.
    M::GameSettings::SetPaused(false);
}
} // namespace GameFrontEndTests

using GameFrontEndTests::FrontEndEvents;
using GameFrontEndTests::LaunchProbe;
// The launcher knows its listeners by the base class; the description makes the probe a component
// type that kit.Add can create.
PLIMO_DESCRIBE(LaunchProbe, kGameUnitTestImage, "GameFrontEndTests", "LaunchProbe")
{
    d.Method("OnLaunch", &LaunchProbe::OnLaunch);
}
PLIMO_DESCRIBE(FrontEndEvents, kGameUnitTestImage, "GameFrontEndTests", "FrontEndEvents")
{
    // Listener finds the handlers by these names, so renaming one means changing the string at its
    // callers too.
    d.Method("OnScreen", &FrontEndEvents::OnScreen);
    d.Method("OnPromptDone", &FrontEndEvents::OnPromptDone);
}
