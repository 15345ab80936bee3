#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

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

    brenic::Ref<MusicPlayer> musicPlayer;

    friend struct brenic::Describe<LevelMusic>;
};
} // namespace Marrowtide
