/*
 * Splits the building of a test creature into a template that knows the creature's class and three
 * plain functions that do not. CreatureRig makes the controller, then the object and the creature,
 * passes them to Wire and reads the body and the turner back from the links Wire has set.
 */
#pragma once

#include "Game/AI/DistanceDespawner.h"
#include "Game/Characters/CharacterBody.h"
#include "Game/Characters/Creature.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Platform/Brenic/Testing/HeldRefs.h"

class AnimatorController;

// A creature of class C with its body, mover, turner, two voices and a disabled body remover; its
// animator has an idle state and an attack state of half a second that the attack trigger enters.
namespace GameCreatureFixture
{
AnimatorController& NewBodyController();
void DestroyBodyController(AnimatorController& controller);
void Wire(brenic::Ref<PlimoEngine::GameObject> owner, brenic::Ref<Marrowtide::Creature> creature,
          AnimatorController& controller);
} // namespace GameCreatureFixture

template <typename C>
struct CreatureRig
{
    brenic::HeldRefs<PlimoEngine::Object> made;
    AnimatorController& controller = GameCreatureFixture::NewBodyController();
    brenic::Ref<PlimoEngine::GameObject> owner;
    brenic::Ref<C> creature;
    brenic::Ref<Marrowtide::CharacterBody> body;
    brenic::Ref<Marrowtide::SmoothTurn> turner;

    explicit CreatureRig(const char* name, PlimoEngine::Vector3 at)
    {
        owner = Object(name, at);
        creature = owner->template AddComponent<C>();
        GameCreatureFixture::Wire(owner, creature, controller);
        // Valid only after Wire, which sets both links.
        body = creature->driver;
        turner = body->driver;
    }
    // Takes the objects down newest first and skips those a test or the game has already
    // destroyed. The controller goes last, because the animators play it until then.
    ~CreatureRig()
    {
        for (size_t i = made.size(); i-- > 0;)
            if (PlimoEngine::Object::op_Implicit(made[i]))
                PlimoEngine::Object::DestroyImmediate(made[i]);
        GameCreatureFixture::DestroyBodyController(controller);
    }
    // A copy would destroy the same objects and the same controller a second time.
    CreatureRig(const CreatureRig&) = delete;
    CreatureRig& operator=(const CreatureRig&) = delete;

    // Objects made here are destroyed with the rig, so tests use it for their extra objects too.
    brenic::Ref<PlimoEngine::GameObject> Object(const char* name, PlimoEngine::Vector3 at)
    {
        brenic::Ref<PlimoEngine::GameObject> object = NewObject(name);
        made.push_back(object);
        object->get_transform()->set_position(at);
        return object;
    }
    brenic::Ref<PlimoEngine::Animator> Animator() { return body->animator; }
};
