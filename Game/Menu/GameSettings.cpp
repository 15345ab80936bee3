/*
 * Gives the game one place for its stored options, the pause, the sound volume and scene changes.
 * Nothing is cached: each getter reads the preferences again and each setter writes them. Sound
 * exists twice, as a stored choice and as the listener's volume; set_SoundOn changes both, while
 * ApplySound copies the stored choice to the listener, for instance after a start.
 */
#include "Game/Menu/GameSettings.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Managed/PlimoEngine/SceneManagement/SceneManager.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
using PlimoEngine::PlayerPrefs;
using PlimoEngine::SceneManagement::SceneManager;
namespace PE = PlimoEngine;

namespace Marrowtide
{
bool GameSettings::get_SoundOn()
{
    // Sound counts as on until a choice has been stored.
    return PlayerPrefs::GetInt(brenic::Strings::FromUtf8(kSoundKey), 1) > 0;
}

void GameSettings::set_SoundOn(bool on)
{
    // The listener's volume acts on everything heard, so single sources need no change.
    PE::AudioListener::set_volume(on ? 1.0f : 0.0f);
    PlayerPrefs::SetInt(brenic::Strings::FromUtf8(kSoundKey), on ? 1 : 0);
}

void GameSettings::ApplySound()
{
    PE::AudioListener::set_volume(get_SoundOn() ? 1.0f : 0.0f);
}

int32_t GameSettings::get_NewRunOption()
{
    return PlayerPrefs::GetInt(brenic::Strings::FromUtf8(kNewRunOptionKey), 0);
}

void GameSettings::set_NewRunOption(int32_t value)
{
    PlayerPrefs::SetInt(brenic::Strings::FromUtf8(kNewRunOptionKey), value);
}

bool GameSettings::get_FirstLaunchDone()
{
    Ref<System::String> key = brenic::Strings::FromUtf8(kFirstLaunchKey);
    // A missing key and a stored 0 both mean not done, so setting 0 brings the first launch back.
    return PlayerPrefs::HasKey(key) && PlayerPrefs::GetInt(key) > 0;
}

void GameSettings::set_FirstLaunchDone(int32_t value)
{
    PlayerPrefs::SetInt(brenic::Strings::FromUtf8(kFirstLaunchKey), value);
}

float GameSettings::get_StoredFloat()
{
    Ref<System::String> key = brenic::Strings::FromUtf8(kStoredFloatKey);
    // A missing value reads as 0, which callers cannot tell from a stored 0.
    return PlayerPrefs::HasKey(key) ? PlayerPrefs::GetFloat(key) : 0.0f;
}

void GameSettings::set_StoredFloat(float value)
{
    PlayerPrefs::SetFloat(brenic::Strings::FromUtf8(kStoredFloatKey), value);
}

void GameSettings::SetPaused(bool paused)
{
    // Resuming sets the scale to 1 whatever it was before the pause, so a slow-motion scale would
    // be lost.
    PE::Time::set_timeScale(paused ? 0.0f : 1.0f);
}

void GameSettings::LoadMenuScene()
{
    LoadScene(brenic::Strings::FromUtf8(kMenuScene));
}

void GameSettings::LoadGameScene()
{
    LoadScene(brenic::Strings::FromUtf8(kGameScene));
}

void GameSettings::LoadScene(Ref<System::String> name)
{
    // The time scale is not touched here, so a scene loaded during a pause stays paused until
    // SetPaused(false) is called.
    SceneManager::LoadScene(name);
}

void GameSettings::LoadScene(int32_t buildIndex)
{
    SceneManager::LoadScene(buildIndex);
}

void GameSettings::ReloadScene()
{
    // The active scene is loaded again by name. Preferences are left alone, so opened containers
    // and taken items keep their flags.
    LoadScene(SceneManager::GetActiveScene().get_name());
}

void GameSettings::DeleteAllPreferences()
{
    // This clears more than the options: container contents, opened flags and taken flags of every
    // save slot live in the same preferences. The listener keeps its volume until ApplySound or
    // set_SoundOn runs.
    PlayerPrefs::DeleteAll();
}
} // namespace Marrowtide

using Marrowtide::GameSettings;
PLIMO_DESCRIBE(GameSettings, kMarrowtideImage, "", "GameSettings")
{
    d.Method("get_SoundOn", &GameSettings::get_SoundOn);
    d.Method("set_SoundOn", &GameSettings::set_SoundOn);
    d.Method("ApplySound", &GameSettings::ApplySound);
    d.Method("get_NewRunOption", &GameSettings::get_NewRunOption);
    d.Method("set_NewRunOption", &GameSettings::set_NewRunOption);
    d.Method("get_FirstLaunchDone", &GameSettings::get_FirstLaunchDone);
    d.Method("set_FirstLaunchDone", &GameSettings::set_FirstLaunchDone);
    d.Method("get_StoredFloat", &GameSettings::get_StoredFloat);
    d.Method("set_StoredFloat", &GameSettings::set_StoredFloat);
    d.Method("SetPaused", &GameSettings::SetPaused);
    d.Method("LoadMenuScene", &GameSettings::LoadMenuScene);
    d.Method("LoadGameScene", &GameSettings::LoadGameScene);
    // LoadScene is overloaded, so the casts pick which of the two each entry refers to.
    d.Method("LoadScene", static_cast<void (*)(Ref<System::String>)>(&GameSettings::LoadScene));
    d.Method("LoadScene", static_cast<void (*)(int32_t)>(&GameSettings::LoadScene));
    d.Method("ReloadScene", &GameSettings::ReloadScene);
    d.Method("DeleteAllPreferences", &GameSettings::DeleteAllPreferences);
}
