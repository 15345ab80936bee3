/*
 * Ties the visibility of a combatant, or of a character's labels alone, to the fog's answer for
 * its place. Start subscribes to controller changes; that handler and the throttled Update both
 * ask IsInsideAny, keep the answer in revealed and pass it to Show. Update acts only when the
 * answer differs from revealed, so every path that calls Show has to store its answer first.
 */
#include "Game/World/FogConcealed.h"

#include "Game/Characters/Character.h"
#include "Game/Characters/Combatant.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/World/FogOfWar.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void FogConcealed::Start()
{
    fog = FogOfWar::get_Instance();
    // The handler is found by its name and its one argument, so both have to match the method
    // listed in the description below.
    combatant->add_ControllerChanged(brenic::NewDelegate<Combatant::CombatantHandler>(
        Ref<System::Object>(this), brenic::FindMethod(brenic::ClassOf<FogConcealed>(), "OnControllerChanged", 1)));
    // A combatant handed to its unit before this start would otherwise stay shown under the fog, and the
    // labels, shown as the scene made them, until the fog first changed over them.
    if (combatant->get_Controller() || labelsOnly)
        OnControllerChanged(combatant);
}

void FogConcealed::OnControllerChanged(Ref<Combatant>)
{
    revealed = PE::Object::op_Inequality(fog, nullptr) && fog->IsInsideAny(get_Position());
    Show(revealed);
}

void FogConcealed::Show(bool shown)
{
    if (!labelsOnly)
    {
        combatant->SetVisible(shown);
        return;
    }
    // A combatant that is no character, or a character without labels, is left as it is.
    if (Ref<Character> character = brenic::As<Character>(combatant); Exists(character) && Exists(character->labels))
        character->labels->SetActive(shown);
}

void FogConcealed::Update()
{
    if (!EveryNthCall(10) || PE::Object::op_Equality(fog, nullptr))
        return;
    const bool now = fog->IsInsideAny(get_Position());
    // Leaves the visible flag untouched while the answer holds, so Show is not repeated on each
    // test.
    if (now == revealed)
        return;
    revealed = now;
    Show(now);
}
} // namespace Marrowtide

using Marrowtide::FogConcealed;
PLIMO_DESCRIBE(FogConcealed, kMarrowtideImage, "", "FogConcealed")
{
    d.Field("combatant", &FogConcealed::combatant, brenic::kFieldPublic)
        .Field("labelsOnly", &FogConcealed::labelsOnly, brenic::kFieldPublic)
        .Field("revealed", &FogConcealed::revealed)
        .Field("fog", &FogConcealed::fog);
    d.Method("Start", &FogConcealed::Start);
    d.Method("Update", &FogConcealed::Update);
    d.Method("OnControllerChanged", &FogConcealed::OnControllerChanged);
}
