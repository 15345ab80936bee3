#include "Game/AI/CombatBehaviour.h"

#include "Game/AI/CommandBrain.h"
#include "Game/Characters/Character.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Combat/Weapon.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/World/NavMover.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
namespace
{
// One action point per path point; slowed characters grow it with the non-player character.
constexpr int32_t kStepCost = 1;

Ref<NavMover::MoverHandler> MoverHandler(Ref<CombatBehaviour> self, const char* method)
{
    return brenic::NewDelegate<NavMover::MoverHandler>(
        Ref<System::Object>(self), brenic::FindMethod(brenic::ClassOf<CombatBehaviour>(), method, 1));
}
} // namespace

void CombatBehaviour::Attach()
{
    Ref<NavMover> mover = character->mover;
    mover->add_Arrived(MoverHandler(this, "OnArrived"));
    mover->add_PointReached(MoverHandler(this, "OnPointReached"));
    tactic->Attach(this, character, target);
}

bool CombatBehaviour::Act()
{
    return tactic->Decide(character, target, actionPoints);
}

int32_t CombatBehaviour::StepsFor(int32_t points)
{
    return points / kStepCost;
}

bool CombatBehaviour::MoveAlong(Ref<PointList> path)
{
    const int32_t steps = AvailableSteps();
    const int32_t count = path->get_Count();
    if (count == 0 || steps <= 0)
        return false;
    Ref<PointList> walked = path;
    if (count > steps)
    {
        walked = brenic::New<PointList>();
        for (int32_t i = 0; i < steps; ++i)
            walked->Add(path->get_Item(i));
    }
    return character->mover->FollowPath(walked);
}

bool CombatBehaviour::Attack(Ref<Character> attacked)
{
    Ref<Weapon> weapon = character->GetCurrentWeapon();
    if (actionPoints < weapon->actionCost)
        return false;
    const float hitChance = weapon->GetHitChance(attacked, character->get_Position(), character->GetSkill());
    actionPoints -= weapon->actionCost;
    Ref<NpcCharacter> person = brenic::As<NpcCharacter>(character);
    const float critChance = person ? person->critChance : 0.0f;
    character->Attack(attacked, Ref<IAttackListener>(Ref<CombatBehaviour>(this)), 0, 0, hitChance,
                      critChance);
    return true;
}

void CombatBehaviour::OnPointReached(Ref<NavMover>)
{
    actionPoints -= kStepCost;
}

void CombatBehaviour::OnArrived(Ref<NavMover>)
{
    Act();
}
} // namespace Marrowtide

using Marrowtide::CombatBehaviour;
PLIMO_DESCRIBE(CombatBehaviour, kMarrowtideImage, "", "CombatBehaviour")
{
    d.Implements<Marrowtide::IAttackListener>();
    d.Field("tactic", &CombatBehaviour::tactic, brenic::kFieldPublic)
        .Field("character", &CombatBehaviour::character, brenic::kFieldPublic)
        .Field("target", &CombatBehaviour::target, brenic::kFieldPublic)
        .Field("actionPoints", &CombatBehaviour::actionPoints, brenic::kFieldPublic);
    d.Method("Attach", &CombatBehaviour::Attach);
    d.Method("Act", &CombatBehaviour::Act);
    d.Method("StepsFor", &CombatBehaviour::StepsFor);
    d.Method("MoveAlong", &CombatBehaviour::MoveAlong);
    d.Method("Attack", &CombatBehaviour::Attack);
    d.Method("OnAttackResolved", &CombatBehaviour::OnAttackResolved);
    d.Method("OnAttackFinished", &CombatBehaviour::OnAttackFinished);
    d.Method("OnPointReached", &CombatBehaviour::OnPointReached);
    d.Method("OnArrived", &CombatBehaviour::OnArrived);
}
