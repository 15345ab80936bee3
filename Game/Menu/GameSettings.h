#pragma once

#include "Platform/Brenic/ObjectModel.h"

// The game's switches kept in the player preferences. Sound is on unless it was stored off; setting it
// also sets the listener's volume.

namespace Marrowtide
{
class GameSettings : public System::Object
{
    PLIMO_CLASS(GameSettings, System::Object)
public:
    static constexpr const char* kSoundKey = "SoundOn";

    static bool get_SoundOn();
    static void set_SoundOn(bool on);
};
} // namespace Marrowtide
