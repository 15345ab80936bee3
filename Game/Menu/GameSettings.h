#pragma once

#include "Platform/Brenic/ObjectModel.h"

#include <cstdint>

// The game's switches kept in the player preferences, the pause and the scene loads. Sound is on unless
// it was stored off; setting it also sets the listener's volume.

namespace Marrowtide
{
class GameSettings : public System::Object
{
    PLIMO_CLASS(GameSettings, System::Object)
public:
    static constexpr const char* kSoundKey = "SoundOn";
    static constexpr const char* kNewRunOptionKey = "NewRunOption";
    static constexpr const char* kFirstLaunchKey = "FirstLaunchDone";
    static constexpr const char* kStoredFloatKey = "StoredFloat";
    static constexpr const char* kMenuScene = "Menu";
    static constexpr const char* kGameScene = "Game";

    static bool get_SoundOn();
    static void set_SoundOn(bool on);
    static void ApplySound();
    static int32_t get_NewRunOption();
    static void set_NewRunOption(int32_t value);
    // False until the key was stored.
    static bool get_FirstLaunchDone();
    static void set_FirstLaunchDone(int32_t value);
    static float get_StoredFloat();
    static void set_StoredFloat(float value);
    static void SetPaused(bool paused);
    static void LoadMenuScene();
    static void LoadGameScene();
    static void LoadScene(brenic::Ref<System::String> name);
    static void LoadScene(int32_t buildIndex);
    static void ReloadScene();
    static void DeleteAllPreferences();
};
} // namespace Marrowtide
