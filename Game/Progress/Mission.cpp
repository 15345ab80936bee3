/*
 * Waits transitionSeconds after a transition starts, then sets the encounter manager to mode 1 if
 * the saved state is 3 at that moment. PlayTransition only schedules EndTransition, so the state
 * is judged when the delay ends, not when it begins. Without an encounter manager nothing happens.
 */
#include "Game/Progress/Mission.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/SaveData.h"
#include "Game/Items/Item.h"
#include "Game/World/EncounterManager.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

namespace Marrowtide
{
// Both arguments are ignored, so opening and closing take the same path here.
void Mission::PlayTransition(bool, bool)
{
    // The text must match the name EndTransition is registered under below.
    Invoke(brenic::Strings::FromUtf8("EndTransition"), transitionSeconds);
}

void Mission::EndTransition()
{
    if (SaveData::get_State() != 3)
        return;
    if (brenic::Ref<EncounterManager> world = EncounterManager::get_Instance(); Exists(world))
        world->SetMode(1);
}
} // namespace Marrowtide

using Marrowtide::Mission;
using Marrowtide::Objective;

PLIMO_DESCRIBE(Mission, kMarrowtideImage, "", "Mission")
{
    d.Field("keyItems", &Mission::keyItems, brenic::kFieldPublic)
        .Field("transitionSeconds", &Mission::transitionSeconds, brenic::kFieldPublic);
    d.Method("PlayTransition", &Mission::PlayTransition);
    d.Method("EndTransition", &Mission::EndTransition);
}

PLIMO_DESCRIBE(Objective, kMarrowtideImage, "", "Objective")
{
    d.Field("ready", &Objective::ready, brenic::kFieldPublic)
        .Field("members", &Objective::members, brenic::kFieldPublic);
}
