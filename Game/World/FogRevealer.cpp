/*
 * Ties one combatant to the fog of war. Start finds the fog and registers; later enabling and
 * disabling register and unregister through the same fog field, and the combatant's destroyed
 * event unregisters too. LateUpdate hands the fog the new position and the movement since
 * lastPosition, which OnEnable sets afresh.
 */
#include "Game/World/FogRevealer.h"

#include "Game/Characters/Combatant.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/World/NavMover.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void FogRevealer::Ctor()
{
    radius = 3.0f;
}

Ref<IFogRevealer> FogRevealer::AsRevealer()
{
    // Registering and unregistering both go through this conversion, so the fog is handed the same
    // object by the same interface each time.
    return brenic::As<IFogRevealer>(Ref<FogRevealer>(this));
}

void FogRevealer::Start()
{
    // The handler is looked up by name and parameter count, so this string, the method's signature
    // and its entry in the description below have to change together.
    combatant->add_Destroyed(brenic::NewDelegate<Combatant::CombatantHandler>(
        Ref<System::Object>(this), brenic::FindMethod(brenic::ClassOf<FogRevealer>(), "OnCombatantDestroyed", 1)));
    fog = FogOfWar::get_Instance();
    if (PE::Object::op_Inequality(fog, nullptr))
        fog->Register(AsRevealer());
    combatant->SetVisible(true);
}

void FogRevealer::OnEnable()
{
    // The first enabling comes before Start, which registers.
    if (PE::Object::op_Inequality(fog, nullptr))
        fog->Register(AsRevealer());
    // Without this reset the first report after a pause would count the distance covered while
    // disabled as one step.
    lastPosition = get_Position();
    if (PE::Object::op_Inequality(combatant, nullptr))
        combatant->SetVisible(true);
}

void FogRevealer::OnDisable()
{
    // Also the step before destruction: a destroyed revealer is never read again.
    if (PE::Object::op_Inequality(fog, nullptr))
        fog->Unregister(AsRevealer());
}

void FogRevealer::OnCombatantDestroyed(Ref<Combatant>)
{
    if (PE::Object::op_Inequality(fog, nullptr))
        fog->Unregister(AsRevealer());
}

void FogRevealer::LateUpdate()
{
    // While the mover stands still lastPosition stays as it is, so a shift made meanwhile is part
    // of the next reported movement.
    if (PE::Object::op_Equality(fog, nullptr) || !mover->IsMoving())
        return;
    const PE::Vector3 position = get_Position();
    fog->OnMoved(position, PE::Vector3::op_Subtraction(position, lastPosition));
    // Has to follow the report: going from x = 2 to x = 2.5 gives a movement of 0.5, which needs
    // the old value.
    lastPosition = position;
}
} // namespace Marrowtide

using Marrowtide::FogRevealer;
PLIMO_DESCRIBE(FogRevealer, kMarrowtideImage, "", "FogRevealer")
{
    d.Implements<Marrowtide::IFogRevealer>();
    d.Field("combatant", &FogRevealer::combatant, brenic::kFieldPublic)
        .Field("mover", &FogRevealer::mover, brenic::kFieldPublic)
        .Field("radius", &FogRevealer::radius, brenic::kFieldPublic)
        .Field("fog", &FogRevealer::fog)
        .Field("lastPosition", &FogRevealer::lastPosition);
    d.Method("Start", &FogRevealer::Start);
    d.Method("OnEnable", &FogRevealer::OnEnable);
    d.Method("OnDisable", &FogRevealer::OnDisable);
    d.Method("LateUpdate", &FogRevealer::LateUpdate);
    d.Method("OnCombatantDestroyed", &FogRevealer::OnCombatantDestroyed);
    d.Method("ClearsFog", &FogRevealer::ClearsFog);
    d.Method("IsRevealing", &FogRevealer::IsRevealing);
    d.Method("GetPosition", &FogRevealer::GetPosition);
    d.Method("GetRadius", &FogRevealer::GetRadius);
}
