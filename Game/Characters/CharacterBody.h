#pragma once

#include "Game/Characters/DetachableParts.h"
#include "Game/Core/GameBehaviour.h"
#include "Game/World/SmoothTurn.h"
#include "Managed/PlimoEngine/Animation/AnimationComponents.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Rendering/Renderer.h"

#include <cstdint>

// The visible body of a creature: drives its animator from its mover's speed, sounds footsteps on the
// walk's step curve, plays attack, hurt and death with their sounds, and turns the attack animation into
// timed events for its listener. At death it hands its detachable parts a new parent.

namespace Marrowtide
{
class CharacterBody;
class Creature;

class IAnimationEventListener
{
    PLIMO_INTERFACE(IAnimationEventListener)
public:
    // One call per event time the attack state passes, at most one a frame while the state plays; those a
    // long frame skipped come together when the state is left.
    virtual void OnAnimationEvent(brenic::Ref<CharacterBody> body) = 0;
    // Once the attack state is left.
    virtual void OnAnimationFinished(brenic::Ref<CharacterBody> body) = 0;
};

class CharacterBody : public GameBehaviour
{
    PLIMO_CLASS(CharacterBody, GameBehaviour)
public:
    using ClipArray = brenic::Array<brenic::Ref<PlimoEngine::AudioClip>>;
    using RendererArray = brenic::Array<brenic::Ref<PlimoEngine::Renderer>>;

    // The animator controller's parameter names and the attack state's name.
    static const char* const kSpeedName;
    static const char* const kAttackName;
    static const char* const kDeathName;
    static const char* const kHurtName;
    static const char* const kStepCurveName;
    static const char* const kAttackStateName;

    void Ctor();

    void OnStepCurve(float value);
    void PlayStep();
    void PlayVoice(brenic::Ref<PlimoEngine::AudioClip> clip);
    void PlayAction() { PlayVoice(actionClip); }
    // Restarts a sequence under way; the old listener is told nothing more.
    void StartAttack(brenic::Ref<IAnimationEventListener> listener_);
    void Hurt(bool withSound);
    // The component goes; the game object and its animator stay to play the death.
    void Die();
    void SetVisible(bool value);
    bool get_Visible() { return visible; }
    // A horizontal direction handed to the turner at its fast speed.
    void Turn(float x, float z);
    int32_t get_AttackPhase() { return attackPhase; }
    int32_t get_StepIndex() { return stepIndex; }

    brenic::Ref<PlimoEngine::Animator> animator;
    // Its mover's speed drives the walk.
    brenic::Ref<Creature> owner;
    brenic::Ref<SmoothTurn> driver;
    brenic::Ref<DetachableParts> parts;
    brenic::Ref<PlimoEngine::AudioSource> voice;
    brenic::Ref<PlimoEngine::AudioSource> steps;
    brenic::Ref<ClipArray> hurtClips;
    brenic::Ref<ClipArray> stepClips;
    brenic::Ref<PlimoEngine::AudioClip> deathClip;
    brenic::Ref<PlimoEngine::AudioClip> actionClip;
    brenic::Ref<PlimoEngine::AudioClip> attackClip;
    brenic::Ref<RendererArray> renderers;
    brenic::Ref<brenic::Array<float>> eventTimes;

private:
    void Update();
    bool InAttackState(const PlimoEngine::AnimatorStateInfo& info);
    void FinishAttack();

    int32_t attackPhase;
    int32_t speedHash;
    int32_t attackHash;
    int32_t deathHash;
    int32_t hurtHash;
    int32_t stepCurveHash;
    brenic::Ref<IAnimationEventListener> listener;

public:
    bool visible;

private:
    int32_t nextEvent;
    // The frame of the attack's request.
    int32_t requestFrame;
    int32_t stepIndex;
    float lastStepSign;

    friend struct brenic::Describe<CharacterBody>;
};
} // namespace Marrowtide
