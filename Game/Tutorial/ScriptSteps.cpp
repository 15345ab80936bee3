/*
 * Sends an actor to a target and has it interact there once. Start prepares the target, Begin
 * orders the walk, and Update polls ArrivedAt until it says yes a single time. MoveToStep is given
 * its container, while SpawnStep makes its character in Start, so there Begin counts on Start
 * having run.
 */
#include "Game/Tutorial/ScriptSteps.h"

#include "Game/Characters/Character.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Items/Item.h"
#include "Game/Items/StorageContainer.h"
#include "Game/World/SpawnService.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void MoveToStep::Begin(Ref<IActor> actor_)
{
    // actor_ is used at once, so it must not be null.
    actor_->GoTo(Ref<PE::Object>(goal));
    ScriptStep::Begin(actor_);
}

void MoveToStep::Start()
{
    if (!goalItems)
        return;
    for (int32_t i = 0; i < goalItems->GetLength(); ++i)
        goal->Add((*goalItems)[i]->Spawn());
}

void MoveToStep::Update()
{
    // goal is tested here as well as in ArrivedAt, because reachRadius is read before that call is
    // made.
    if (goal && ArrivedAt(goal, goal->reachRadius))
        actor->Interact(Ref<PE::Object>(goal));
}

void MoveToStep::OnDrawGizmos()
{
    DrawStepGizmos(goal);
}

void SpawnStep::Begin(Ref<IActor> actor_)
{
    actor_->GoTo(Ref<PE::Object>(spawned));
    ScriptStep::Begin(actor_);
}

void SpawnStep::Start()
{
    // The character takes the step's own name, position and rotation, so placing the step places
    // the character.
    spawned = spawner->Spawn<Character>(get_name(), get_Position(), get_Rotation());
    if (!spawnItems)
        return;
    for (int32_t i = 0; i < spawnItems->get_Count(); ++i)
        spawned->AddItem(spawnItems->get_Item(i)->Spawn());
}

void SpawnStep::Update()
{
    if (spawned && ArrivedAt(spawned, spawned->reachRadius))
        actor->Interact(Ref<PE::Object>(spawned), interactArgA, interactArgB);
}

void SpawnStep::OnDrawGizmos()
{
    DrawStepGizmos(spawned);
}
} // namespace Marrowtide

using Marrowtide::MoveToStep;
using Marrowtide::SpawnStep;
PLIMO_DESCRIBE(MoveToStep, kMarrowtideImage, "", "MoveToStep")
{
    d.Field("goal", &MoveToStep::goal, brenic::kFieldPublic)
        .Field("goalItems", &MoveToStep::goalItems, brenic::kFieldPublic);
    d.Method("Begin", &MoveToStep::Begin);
    d.Method("Start", &MoveToStep::Start);
    d.Method("Update", &MoveToStep::Update);
    d.Method("OnDrawGizmos", &MoveToStep::OnDrawGizmos);
}
PLIMO_DESCRIBE(SpawnStep, kMarrowtideImage, "", "SpawnStep")
{
    // spawned goes without the public flag: Start fills it.
    d.Field("interactArgA", &SpawnStep::interactArgA, brenic::kFieldPublic)
        .Field("interactArgB", &SpawnStep::interactArgB, brenic::kFieldPublic)
        .Field("spawnItems", &SpawnStep::spawnItems, brenic::kFieldPublic)
        .Field("spawner", &SpawnStep::spawner, brenic::kFieldPublic)
        .Field("spawned", &SpawnStep::spawned);
    d.Method("Begin", &SpawnStep::Begin);
    d.Method("Start", &SpawnStep::Start);
    d.Method("Update", &SpawnStep::Update);
    d.Method("OnDrawGizmos", &SpawnStep::OnDrawGizmos);
}
