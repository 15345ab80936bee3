#include "Game/Player/PlayerUnit.h"

#include "Game/Characters/PlayerCharacter.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Flow/SaveData.h"
#include "Game/Player/GameMode.h"
#include "Game/World/TurnToken.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void PlayerUnit::SetMode(Ref<GameMode> mode)
{
    if (mode == currentMode)
        return;
    if (PE::Object::op_Implicit(currentMode))
        currentMode->Exit(Ref<PlayerUnit>(this));
    currentMode = mode;
    if (PE::Object::op_Implicit(currentMode))
        currentMode->Enter(Ref<PlayerUnit>(this));
}

Ref<GameMode> PlayerUnit::get_CurrentMode()
{
    return currentMode;
}

void PlayerUnit::TakeTurn(Ref<TurnToken> token)
{
    if (PE::Object::op_Implicit(currentMode))
        currentMode->OnTurn(token);
}

void PlayerUnit::RefreshStatistics()
{
    if (PE::Object::op_Implicit(currentMode))
        currentMode->OnStatisticsChanged();
}

void PlayerUnit::OnModeChanged(int32_t mode)
{
    if (modes && mode >= 0 && mode < modes->GetLength())
        SetMode((*modes)[mode]);
}
} // namespace Marrowtide

using Marrowtide::PlayerUnit;
PLIMO_DESCRIBE(PlayerUnit, kMarrowtideImage, "", "PlayerUnit")
{
    d.Field("saveData", &PlayerUnit::saveData, brenic::kFieldPublic)
        .Field("character", &PlayerUnit::character, brenic::kFieldPublic)
        .Field("modes", &PlayerUnit::modes, brenic::kFieldPublic)
        .Field("currentMode", &PlayerUnit::currentMode);
    d.Method("SetMode", &PlayerUnit::SetMode);
    d.Method("RefreshStatistics", &PlayerUnit::RefreshStatistics);
}
