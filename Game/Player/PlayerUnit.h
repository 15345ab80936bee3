#pragma once

#include "Game/AI/Unit.h"

// The player's unit: it keeps one input mode per encounter mode (none, exploration, battle) and hands the
// player's turns and actions to the current one.

namespace Marrowtide
{
class GameMode;
class PlayerCharacter;
class SaveData;

class PlayerUnit : public Unit
{
    PLIMO_CLASS(PlayerUnit, Unit)
public:
    // The old mode's Exit always comes before the new one's Enter; the same mode is not entered again.
    void SetMode(brenic::Ref<GameMode> mode);
    brenic::Ref<GameMode> get_CurrentMode();
    void TakeTurn(brenic::Ref<TurnToken> token) override;
    // Modes outside the table leave the current one in place.
    void OnModeChanged(int32_t mode) override;
    // The current mode drops its selection first.
    void RefreshStatistics();

    brenic::Ref<SaveData> saveData;
    brenic::Ref<PlayerCharacter> character;
    brenic::Ref<brenic::Array<brenic::Ref<GameMode>>> modes;
    brenic::Ref<GameMode> currentMode;
};
} // namespace Marrowtide
