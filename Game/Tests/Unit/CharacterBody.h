#pragma once

#include "Game/Characters/Character.h"
#include "Game/Characters/CharacterAnimator.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Platform/Brenic/Testing/HeldRefs.h"

class AnimatorController;

// A character of class C with its mover, turner, weapon rig and an animator whose controller knows every
// parameter the character animator sets; the animator component is set up before its first frame starts it.
namespace GameCharacterBody
{
AnimatorController& NewCharacterController();
void DestroyCharacterController(AnimatorController& controller);
// Mover, turner, rig without models and the animator component under the controller.
void Wire(brenic::Ref<PlimoEngine::GameObject> owner, brenic::Ref<Marrowtide::Character> character,
          brenic::Ref<Marrowtide::CharacterAnimator> animator, AnimatorController& controller);
} // namespace GameCharacterBody

template <typename C>
struct CharacterBody
{
    brenic::HeldRefs<PlimoEngine::Object> made;
    brenic::Ref<PlimoEngine::GameObject> owner;
    brenic::Ref<C> character;
    brenic::Ref<Marrowtide::CharacterAnimator> animator;
    AnimatorController& controller;

    explicit CharacterBody(const char* name = "Body")
        : owner(Made(NewObject(name))), character(owner->AddComponent<C>()),
          animator(owner->template AddComponent<Marrowtide::CharacterAnimator>()),
          controller(GameCharacterBody::NewCharacterController())
    {
        GameCharacterBody::Wire(owner, character, animator, controller);
        character->animator = animator;
    }
    ~CharacterBody()
    {
        for (brenic::Ref<PlimoEngine::Object> object : made)
            if (PlimoEngine::Object::op_Implicit(object))
                PlimoEngine::Object::DestroyImmediate(object);
        GameCharacterBody::DestroyCharacterController(controller);
    }
    CharacterBody(const CharacterBody&) = delete;
    CharacterBody& operator=(const CharacterBody&) = delete;

    template <typename T>
    brenic::Ref<T> Made(brenic::Ref<T> object)
    {
        made.push_back(object);
        return object;
    }
    brenic::Ref<PlimoEngine::Animator> Animator() { return animator->animatorComponent; }
};
