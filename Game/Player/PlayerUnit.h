#pragma once

#include "Game/AI/Unit.h"
#include "Managed/PlimoEngine/Math/Vectors.h"

// The player's unit: it keeps one input mode per encounter mode (none, exploration, battle) and hands the
// player's turns and actions to the current one. At start it binds the touch input of the scene's target
// registry and the HUD's end-turn button (its third) to the same forwarding.

namespace Marrowtide
{
class GameMode;
class Interactable;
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
    // The character's, else the own.
    PlimoEngine::Vector3 GetPosition() override;
    // Modes outside the table leave the current one in place.
    void OnModeChanged(int32_t mode) override;
    // The current mode drops its selection first.
    void RefreshStatistics();

    void OnGroundTapped(PlimoEngine::Vector3 point);
    void OnObjectTapped(brenic::Ref<Interactable> tapped);
    void OnTargetPressed(brenic::Ref<Interactable> pressed);
    void OnEndTurn(brenic::Ref<System::Object> sender);

    brenic::Ref<SaveData> saveData;
    brenic::Ref<PlayerCharacter> character;
    brenic::Ref<brenic::Array<brenic::Ref<GameMode>>> modes;
    brenic::Ref<GameMode> currentMode;

private:
    void Start();
    void OnDestroy();
};
} // namespace Marrowtide
