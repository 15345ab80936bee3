#include "Game/Player/PlayerUnit.h"

#include "Game/Characters/PlayerCharacter.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/HubScreen.h"
#include "Game/Player/GameMode.h"
#include "Game/World/TargetRegistry.h"
#include "Game/World/TurnToken.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
template <typename D>
Ref<D> UnitHandler(Ref<PlayerUnit> self, const char* method)
{
    return brenic::NewDelegate<D>(Ref<System::Object>(self),
                                  brenic::FindMethod(brenic::ClassOf<PlayerUnit>(), method, 1));
}

// Subscribes or unsubscribes the forwarding, so both sides name the same handlers.
template <bool Add>
void BindInput(Ref<PlayerUnit> self)
{
    using Point = TargetRegistry::PointHandler;
    using Target = TargetRegistry::TargetHandler;
    if (Ref<TargetRegistry> registry = TargetRegistry::get_Instance(); PE::Object::op_Implicit(registry))
    {
        if constexpr (Add)
        {
            registry->add_GroundTapped(UnitHandler<Point>(self, "OnGroundTapped"));
            registry->add_TargetTapped(UnitHandler<Target>(self, "OnObjectTapped"));
            registry->add_TargetPressed(UnitHandler<Target>(self, "OnTargetPressed"));
        }
        else
        {
            registry->remove_GroundTapped(UnitHandler<Point>(self, "OnGroundTapped"));
            registry->remove_TargetTapped(UnitHandler<Target>(self, "OnObjectTapped"));
            registry->remove_TargetPressed(UnitHandler<Target>(self, "OnTargetPressed"));
        }
    }
    Ref<HubScreen> hud = HubScreen::get_Instance();
    if (!PE::Object::op_Implicit(hud))
        return;
    if (Ref<UiButton> endTurn = hud->GetButton(2); PE::Object::op_Implicit(endTurn))
    {
        if constexpr (Add)
            endTurn->add_Clicked(UnitHandler<UiButton::ButtonHandler>(self, "OnEndTurn"));
        else
            endTurn->remove_Clicked(UnitHandler<UiButton::ButtonHandler>(self, "OnEndTurn"));
    }
}
} // namespace

void PlayerUnit::Start()
{
    BindInput<true>(Ref<PlayerUnit>(this));
}

void PlayerUnit::OnDestroy()
{
    BindInput<false>(Ref<PlayerUnit>(this));
}

PE::Vector3 PlayerUnit::GetPosition()
{
    return PE::Object::op_Implicit(character) ? character->get_Position() : get_Position();
}

void PlayerUnit::OnGroundTapped(PE::Vector3 point)
{
    if (PE::Object::op_Implicit(currentMode))
        currentMode->OnGroundTapped(point);
}

void PlayerUnit::OnObjectTapped(Ref<Interactable> tapped)
{
    if (PE::Object::op_Implicit(currentMode))
        currentMode->OnObjectTapped(tapped);
}

void PlayerUnit::OnTargetPressed(Ref<Interactable>)
{
    if (PE::Object::op_Implicit(currentMode))
        currentMode->OnTargetPressed();
}

void PlayerUnit::OnEndTurn(Ref<System::Object>)
{
    if (PE::Object::op_Implicit(currentMode))
        currentMode->OnEndTurn();
}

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
    d.Method("Start", &PlayerUnit::Start);
    d.Method("OnDestroy", &PlayerUnit::OnDestroy);
    d.Method("OnGroundTapped", &PlayerUnit::OnGroundTapped);
    d.Method("OnObjectTapped", &PlayerUnit::OnObjectTapped);
    d.Method("OnTargetPressed", &PlayerUnit::OnTargetPressed);
    d.Method("OnEndTurn", &PlayerUnit::OnEndTurn);
}
