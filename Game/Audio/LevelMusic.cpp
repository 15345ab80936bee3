#include "Game/Audio/LevelMusic.h"

#include "Game/Audio/MusicPlayer.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/World/EncounterManager.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void LevelMusic::Start()
{
    musicPlayer = MusicPlayer::get_Instance();
    if (!PE::Object::op_Implicit(musicPlayer))
        return;
    encounter = EncounterManager::get_Instance();
    if (PE::Object::op_Implicit(encounter))
        encounter->add_ModeChanged(ModeHandler());
    musicPlayer->SetMode(MusicPlayer::kModePlaylist, true);
}

Ref<EncounterManager::ModeHandler> LevelMusic::ModeHandler()
{
    return brenic::NewDelegate<EncounterManager::ModeHandler>(
        Ref<System::Object>(this), brenic::FindMethod(brenic::ClassOf<LevelMusic>(), "OnEncounterMode", 2));
}

void LevelMusic::OnDestroy()
{
    // At the end of the program the encounter may go first while its cached instance keeps it: the
    // handler leaves it all the same, and nothing here keeps the music player (and its curve) past it.
    if (encounter != nullptr)
        encounter->remove_ModeChanged(ModeHandler());
    encounter = nullptr;
    musicPlayer = nullptr;
}

void LevelMusic::OnEncounterMode(Ref<EncounterManager>, int32_t state)
{
    if (!PE::Object::op_Implicit(musicPlayer))
        return;
    if (state == kBattle)
        musicPlayer->SetMode(MusicPlayer::kModeTension, false);
    else if (state == kExploring)
        musicPlayer->SetMode(MusicPlayer::kModePlaylist, false);
}
} // namespace Marrowtide

using Marrowtide::LevelMusic;
PLIMO_DESCRIBE(LevelMusic, kMarrowtideImage, "", "LevelMusic")
{
    d.Field("musicPlayer", &LevelMusic::musicPlayer).Field("encounter", &LevelMusic::encounter);
    d.Method("Start", &LevelMusic::Start);
    d.Method("OnEncounterMode", &LevelMusic::OnEncounterMode);
    d.Method("OnDestroy", &LevelMusic::OnDestroy);
}
