/*
 * Builds the animator controller and the links between components that a character needs to be
 * animated in a unit test. A body takes its controller from NewCharacterController, then Wire puts
 * that controller under a new animator component and joins character, mover, turner and rig around
 * it. The controller goes last, after the objects whose animator uses it.
 */
#include "Game/Tests/Unit/CharacterBody.h"

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"

using brenic::Ref;
using Marrowtide::CharacterAnimator;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

namespace GameCharacterBody
{
AnimatorController& NewCharacterController()
{
    AnimatorController& controller = *static_cast<AnimatorController*>(
        Object::CreateObjectOfType(AnimatorController::GetClassTypeRecord(), 0, kMemBaseObject));
    // Runs for every new controller, also while another body lives; the test with two bodies
    // builds both before it triggers anything.
    ClearAnimatorRecords();
    controller.AddLayer("Base Layer");
    for (const char* name :
         {CharacterAnimator::kSpeedName, CharacterAnimator::kTurnName, CharacterAnimator::kWeaponTypeName,
          CharacterAnimator::kAimName, CharacterAnimator::kStepPhaseName, CharacterAnimator::kHurtSideName})
        controller.AddParameter({name, kAnimatorParameterFloat, 0.0f, 0, false});
    for (const char* name : {CharacterAnimator::kShelterPoseName, CharacterAnimator::kActivityPoseName})
        controller.AddParameter({name, kAnimatorParameterBool, 0.0f, 0, false});
    for (const char* name : {"Fire", CharacterAnimator::kDeathName, CharacterAnimator::kHurtName})
        controller.AddParameter({name, kAnimatorParameterTrigger, 0.0f, 0, false});
    controller.AddState({"Idle", 1.0f});
    controller.AddState({"Fire", 1.0f});
    // States go by their order of adding: 0 is Idle, 1 is Fire. Another order of the AddState
    // calls would change the meaning of this line and of the default state. No transition leads
    // back to Idle.
    controller.AddTransition({0, 1, "Fire"});
    controller.SetDefaultState(0);
    return controller;
}

void DestroyCharacterController(AnimatorController& controller)
{
    DestroyObjectImmediateChecked(&controller, false);
}

void Wire(Ref<PE::GameObject> owner, Ref<M::Character> character, Ref<CharacterAnimator> animator,
          AnimatorController& controller)
{
    character->mover = owner->AddComponent<M::NavMover>();
    character->mover->speed = 10.0f;
    animator->animatorComponent = owner->AddComponent<PE::Animator>();
    static_cast<::Animator*>(animator->animatorComponent->GetNativeObject())
        ->SetRuntimeAnimatorController(&controller);
    animator->character = character;
    animator->turner = owner->AddComponent<M::SmoothTurn>();
    animator->turner->target = character;
    animator->weaponRig = owner->AddComponent<M::WeaponRig>();
    // Character animator and rig share one animator component, and so one controller.
    animator->weaponRig->animatorComponent = animator->animatorComponent;
    // An array of length zero rather than none at all: the rig has a list, with no models in it.
    animator->weaponRig->models = brenic::NewArrayOf<Ref<M::WeaponRig::Model>>(0);
}
} // namespace GameCharacterBody
