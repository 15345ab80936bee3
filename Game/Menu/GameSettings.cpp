#include "Game/Menu/GameSettings.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

namespace PE = PlimoEngine;

namespace Marrowtide
{
bool GameSettings::get_SoundOn()
{
    return PE::PlayerPrefs::GetInt(brenic::Strings::FromUtf8(kSoundKey), 1) > 0;
}

void GameSettings::set_SoundOn(bool on)
{
    PE::AudioListener::set_volume(on ? 1.0f : 0.0f);
    PE::PlayerPrefs::SetInt(brenic::Strings::FromUtf8(kSoundKey), on ? 1 : 0);
}
} // namespace Marrowtide

using Marrowtide::GameSettings;
PLIMO_DESCRIBE(GameSettings, kMarrowtideImage, "", "GameSettings")
{
    d.Method("get_SoundOn", &GameSettings::get_SoundOn);
    d.Method("set_SoundOn", &GameSettings::set_SoundOn);
}
