#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Action.h"

#include <cstdint>

// A level's music follows its encounter: the playlist while exploring, tension in battle.

namespace Marrowtide
{
class EncounterManager;
class MusicPlayer;

class LevelMusic : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(LevelMusic, PlimoEngine::MonoBehaviour)
public:
    static constexpr int32_t kExploring = 1;
    static constexpr int32_t kBattle = 2;

    void OnEncounterMode(brenic::Ref<EncounterManager> sender, int32_t state);

private:
    void Start();
    // The encounter outlives its listeners: a level's music leaves it with the level.
    void OnDestroy();
    brenic::Ref<System::Action<brenic::Ref<EncounterManager>, int32_t>> ModeHandler();

    brenic::Ref<MusicPlayer> musicPlayer;
    brenic::Ref<EncounterManager> encounter;

    friend struct brenic::Describe<LevelMusic>;
};
} // namespace Marrowtide
