/*
 * Keeps a unit's link to the scene's encounter manager and paces its thinking. Join and Leave go
 * through get_Manager, which caches the manager, and take the caller's registered flag by
 * reference, so the caller holds the record of membership.
 */
#include "Game/AI/Unit.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/World/EncounterManager.h"
#include "Game/World/TurnToken.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<EncounterManager> Unit::get_Manager()
{
    if (PE::Object::op_Equality(manager, nullptr))
        manager = EncounterManager::get_Instance();
    return manager;
}

void Unit::Join(bool& registered)
{
    Ref<EncounterManager> current = get_Manager();
    // Without a manager the flag stays false, so a later Join can still succeed.
    if (registered || PE::Object::op_Equality(current, nullptr))
        return;
    // Set before the call, so a Join reached again from AddMember returns at once.
    registered = true;
    current->AddMember(this);
}

void Unit::Leave(bool& registered)
{
    Ref<EncounterManager> current = get_Manager();
    if (!registered || PE::Object::op_Equality(current, nullptr))
        return;
    registered = false;
    current->RemoveMember(this);
}

bool Unit::IsThinkingFrame(bool paused)
{
    // EveryNthCall stands last because the short circuit skips it, and with it the count, on
    // paused or dormant frames.
    return !paused && !isDormant && EveryNthCall(10);
}
} // namespace Marrowtide

using Marrowtide::Unit;
PLIMO_DESCRIBE(Unit, kMarrowtideImage, "", "Unit")
{
    d.Field("manager", &Unit::manager).Field("isDormant", &Unit::isDormant);
    d.Method("GetPosition", &Unit::GetPosition);
    d.Method("TakeTurn", &Unit::TakeTurn);
    d.Method("OnModeChanged", &Unit::OnModeChanged);
    d.Method("OnPausedChanged", &Unit::OnPausedChanged);
    d.Method("OnBattleEnded", &Unit::OnBattleEnded);
    d.Method("OnUnitSignal", &Unit::OnUnitSignal);
    d.Method("SetDormant", &Unit::SetDormant);
    d.Method("IsHostileTo", &Unit::IsHostileTo);
    d.Method("FightsOn", &Unit::FightsOn);
    d.Method("get_Manager", &Unit::get_Manager);
    d.Method("get_IsDormant", &Unit::get_IsDormant);
    d.Method("set_IsDormant", &Unit::set_IsDormant);
}
