/*
 * Builds the animator controller a test creature plays and links the creature's components to one
 * another. The controller is made first, since Wire hands it to the animator, and it has to
 * outlive the objects that use it. NewBodyController also clears the recorded animator calls, so
 * counts start afresh with each rig.
 */
#include "Game/Tests/Unit/CreatureFixture.h"

#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

namespace GameCreatureFixture
{
AnimatorController& NewBodyController()
{
    AnimatorController& controller = *static_cast<AnimatorController*>(
        Object::CreateObjectOfType(AnimatorController::GetClassTypeRecord(), 0, kMemBaseObject));
    ClearAnimatorRecords();
    controller.AddLayer("Base Layer");
    for (const char* parameter : {M::CharacterBody::kSpeedName, M::CharacterBody::kStepCurveName})
        controller.AddParameter({parameter, kAnimatorParameterFloat, 0.0f, 0, false});
    for (const char* parameter :
         {M::CharacterBody::kAttackName, M::CharacterBody::kHurtName, M::CharacterBody::kDeathName})
        controller.AddParameter({parameter, kAnimatorParameterTrigger, 0.0f, 0, false});
    controller.AddState({"Idle", 1.0f});
    controller.AddState({M::CharacterBody::kAttackStateName, 0.5f});
    // The states go by the order they were added, so this leads from Idle at 0 to the attack at 1;
    // adding a state before them would shift both numbers.
    controller.AddTransition({0, 1, M::CharacterBody::kAttackName});
    controller.SetDefaultState(0);
    return controller;
}

void DestroyBodyController(AnimatorController& controller)
{
    DestroyObjectImmediateChecked(&controller, false);
}

void Wire(Ref<PE::GameObject> owner, Ref<M::Creature> creature, AnimatorController& controller)
{
    creature->maxHealth = 10;
    creature->mover = owner->AddComponent<M::NavMover>();
    Ref<M::CharacterBody> body = owner->AddComponent<M::CharacterBody>();
    // Creature and body point at each other: the creature plays through the body, and the body
    // reports its attack events back to the creature.
    creature->driver = body;
    body->owner = creature;
    body->animator = owner->AddComponent<PE::Animator>();
    static_cast<::Animator*>(body->animator->GetNativeObject())->SetRuntimeAnimatorController(&controller);
    Ref<M::SmoothTurn> turner = owner->AddComponent<M::SmoothTurn>();
    turner->target = creature;
    body->driver = turner;
    body->voice = owner->AddComponent<PE::AudioSource>();
    body->steps = owner->AddComponent<PE::AudioSource>();
    creature->bodyRemover = owner->AddComponent<M::DistanceDespawner>();
    // Off until the creature dies; left on, it could remove a living creature that stands too far
    // away.
    creature->bodyRemover->set_enabled(false);
}
} // namespace GameCreatureFixture
