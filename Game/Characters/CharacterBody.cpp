/*
 * Runs a creature's body frame by frame: it feeds the mover's speed to the animator, reads the
 * step curve back for footsteps, and follows an attack from request to end. StartAttack sets the
 * trigger and remembers the listener. Update then watches the animator until the attack state has
 * begun, reports event times as they pass, and closes through FinishAttack, which delivers the
 * remaining events before the finish call. Attack, hurt, death and action sounds share one voice
 * source, so a new one cuts off the last.
 */
#include "Game/Characters/CharacterBody.h"

#include "Game/Characters/Creature.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace Marrowtide
{
namespace
{
// Requested lasts from the trigger until the animator is seen in the attack state, since a trigger
// does not change the state at once. Playing lasts until the state is seen to be left.
enum : int32_t
{
    kAttackIdle = 0,
    kAttackRequested = 1,
    kAttackPlaying = 2,
};

int32_t BodyParameterHash(const char* name)
{
    return PE::Animator::StringToHash(brenic::Strings::FromUtf8(name));
}
} // namespace

const char* const CharacterBody::kSpeedName = "Speed";
const char* const CharacterBody::kAttackName = "Attack";
const char* const CharacterBody::kDeathName = "Death";
const char* const CharacterBody::kHurtName = "Hurt";
const char* const CharacterBody::kStepCurveName = "StepCurve";
const char* const CharacterBody::kAttackStateName = "Attack";

void CharacterBody::Ctor()
{
    visible = true;
    speedHash = BodyParameterHash(kSpeedName);
    attackHash = BodyParameterHash(kAttackName);
    deathHash = BodyParameterHash(kDeathName);
    hurtHash = BodyParameterHash(kHurtName);
    stepCurveHash = BodyParameterHash(kStepCurveName);
}

bool CharacterBody::InAttackState(const PE::AnimatorStateInfo& info)
{
    return info.IsName(brenic::Strings::FromUtf8(kAttackStateName));
}

void CharacterBody::Update()
{
    // Hidden, the body shows and sounds nothing; its attack still runs, for the turn waits on its end.
    if (visible)
    {
        // A body whose owner or mover is gone stands still at speed 0 rather than keeping its last
        // speed.
        animator->SetFloat(speedHash,
                           Exists(owner) && Exists(owner->mover) ? owner->mover->get_SpeedFraction() : 0.0f);
        OnStepCurve(animator->GetFloat(stepCurveHash));
    }
    if (attackPhase == kAttackIdle)
        return;
    const PE::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    if (attackPhase == kAttackRequested)
    {
        // The events wait for the next update, because this branch returns below without looking
        // at them.
        if (InAttackState(info))
            attackPhase = kAttackPlaying;
        else if (PE::Time::get_frameCount() > requestFrame + 1 &&
                 !InAttackState(animator->GetNextAnimatorStateInfo(0)))
            // A whole frame has passed since the request (so the animator has run on it, whether the
            // request came before or after this update in its frame) and the animator is neither in the
            // attack state nor going there: it never plays the state, or a long frame carried it through.
            // The strikes land all the same.
            FinishAttack();
        return;
    }
    const int32_t events = eventTimes ? eventTimes->GetLength() : 0;
    // An if and not a loop, so one event goes out per frame. With event times 0.3 and 0.5 and a
    // normalized time of 0.6, the first is reported now and the second on the next frame, or by
    // FinishAttack if the state has been left by then.
    if (nextEvent < events && (*eventTimes)[nextEvent] < info.get_normalizedTime())
    {
        // Counted before the call, so a listener that starts a new attack from inside it keeps the
        // 0 that StartAttack writes.
        ++nextEvent;
        if (listener)
            listener->OnAnimationEvent(this);
    }
    if (!InAttackState(info))
        FinishAttack();
}

// The strikes the state left unplayed, then the end: an attack leaves none of its strikes out.
void CharacterBody::FinishAttack()
{
    // Idle is set before the finish call, so a listener that answers it with StartAttack leaves
    // the phase at requested.
    attackPhase = kAttackIdle;
    const int32_t events = eventTimes ? eventTimes->GetLength() : 0;
    // Picks up where Update stopped. With three event times and one already reported, nextEvent is
    // 1 and two more calls follow before the finish. Without event times only the finish is sent.
    for (; nextEvent < events; ++nextEvent)
    {
        if (listener)
            listener->OnAnimationEvent(this);
    }
    if (listener)
        listener->OnAnimationFinished(this);
}

void CharacterBody::OnStepCurve(float value)
{
    // Zero counts as positive, which leaves 0 free in lastStepSign to mean that no step has
    // sounded yet. Curve values 0.4, 0.1, -0.2, -0.5 sound a step at 0.4, being the first, and at
    // -0.2, where the sign turns.
    const float sign = value >= 0.0f ? 1.0f : -1.0f;
    if (lastStepSign == 0.0f)
    {
        PlayStep();
        lastStepSign = sign;
        return;
    }
    if (sign != lastStepSign)
    {
        lastStepSign = sign;
        PlayStep();
    }
}

void CharacterBody::PlayStep()
{
    // A body without step clips or a step source walks silently.
    const int32_t count = stepClips ? stepClips->GetLength() : 0;
    if (count == 0 || !Exists(steps))
        return;
    // The upper bound is exclusive, so the index moves on by one or two. With three clips, index 2
    // goes to 0 or 1 and no clip repeats at once; with two clips, a move of two lands on the same
    // clip again.
    stepIndex = (stepIndex + PE::Random::Range(1, 3)) % count;
    steps->Stop();
    steps->set_clip((*stepClips)[stepIndex]);
    steps->Play();
}

void CharacterBody::PlayVoice(Ref<PE::AudioClip> clip)
{
    if (!Exists(voice))
        return;
    // This comes before the new clip is set, so even a clip left unset silences what was sounding.
    voice->Stop();
    voice->set_pitch(PE::Random::Range(0.8f, 1.2f));
    voice->set_clip(clip);
    voice->Play();
}

void CharacterBody::StartAttack(Ref<IAnimationEventListener> listener_)
{
    attackPhase = kAttackRequested;
    listener = listener_;
    nextEvent = 0;
    // Update compares against this frame before giving up: for a request in frame 100 it can do so
    // from frame 102 on.
    requestFrame = PE::Time::get_frameCount();
    animator->SetTrigger(attackHash);
    PlayVoice(attackClip);
}

void CharacterBody::Hurt(bool withSound)
{
    animator->SetTrigger(hurtHash);
    const int32_t count = hurtClips ? hurtClips->GetLength() : 0;
    // The upper bound is exclusive, so the index stays within the array, and the count check keeps
    // an empty one from being read.
    if (withSound && count > 0)
        PlayVoice((*hurtClips)[PE::Random::Range(0, count)]);
}

// The body is detached first, so that destroying its former parent no longer takes it along. The
// parts are then released against the body's own transform, and the turner is removed so that
// nothing goes on turning the dying figure. Footsteps and speed updates end with the component.
void CharacterBody::Die()
{
    animator->SetTrigger(deathHash);
    set_Parent(nullptr);
    if (Exists(parts))
        parts->Release(get_CachedTransform());
    PlayVoice(deathClip);
    if (Exists(driver))
        driver->Remove();
    PE::Object::Destroy(Ref<PE::Object>(this));
}

// Switches the renderers and the detachable parts together. A missing renderer array is allowed,
// but its entries are used unchecked. Showing the body again does not restart an attack, which
// kept running while hidden.
void CharacterBody::SetVisible(bool value)
{
    visible = value;
    for (int32_t i = 0; renderers && i < renderers->GetLength(); ++i)
        (*renderers)[i]->set_enabled(value);
    if (Exists(parts))
        parts->SetShown(value);
}

void CharacterBody::Turn(float x, float z)
{
    // The turner takes a point to face, so the direction is added to the body's position. At (4,
    // 0, 2), Turn(1, 0) faces the point (5, 0, 2).
    if (Exists(driver))
        driver->TurnFast(Vector3::op_Addition(get_Position(), Vector3::New(x, 0.0f, z)));
}
} // namespace Marrowtide

using Marrowtide::CharacterBody;
using Marrowtide::IAnimationEventListener;
PLIMO_DESCRIBE_INTERFACE(IAnimationEventListener, kMarrowtideImage, "", "IAnimationEventListener")
{
}

PLIMO_DESCRIBE(CharacterBody, kMarrowtideImage, "", "CharacterBody")
{
    // Nothing in this class assigns the fields flagged kFieldPublic; the code expects them to be
    // filled in beforehand. The animator is used without a check, while owner, driver, parts,
    // voice and steps may be absent.
    d.Field("animator", &CharacterBody::animator, brenic::kFieldPublic)
        .Field("owner", &CharacterBody::owner, brenic::kFieldPublic)
        .Field("driver", &CharacterBody::driver, brenic::kFieldPublic)
        .Field("parts", &CharacterBody::parts, brenic::kFieldPublic)
        .Field("voice", &CharacterBody::voice, brenic::kFieldPublic)
        .Field("steps", &CharacterBody::steps, brenic::kFieldPublic)
        .Field("hurtClips", &CharacterBody::hurtClips, brenic::kFieldPublic)
        .Field("stepClips", &CharacterBody::stepClips, brenic::kFieldPublic)
        .Field("deathClip", &CharacterBody::deathClip, brenic::kFieldPublic)
        .Field("actionClip", &CharacterBody::actionClip, brenic::kFieldPublic)
        .Field("attackClip", &CharacterBody::attackClip, brenic::kFieldPublic)
        .Field("renderers", &CharacterBody::renderers, brenic::kFieldPublic)
        .Field("eventTimes", &CharacterBody::eventTimes, brenic::kFieldPublic)
        .Field("attackPhase", &CharacterBody::attackPhase)
        .Field("speedHash", &CharacterBody::speedHash)
        .Field("attackHash", &CharacterBody::attackHash)
        .Field("deathHash", &CharacterBody::deathHash)
        .Field("hurtHash", &CharacterBody::hurtHash)
        .Field("stepCurveHash", &CharacterBody::stepCurveHash)
        .Field("listener", &CharacterBody::listener)
        .Field("visible", &CharacterBody::visible)
        .Field("nextEvent", &CharacterBody::nextEvent)
        .Field("requestFrame", &CharacterBody::requestFrame)
        .Field("stepIndex", &CharacterBody::stepIndex)
        .Field("lastStepSign", &CharacterBody::lastStepSign);
    d.Method("OnStepCurve", &CharacterBody::OnStepCurve);
    d.Method("PlayStep", &CharacterBody::PlayStep);
    d.Method("PlayVoice", &CharacterBody::PlayVoice);
    d.Method("PlayAction", &CharacterBody::PlayAction);
    d.Method("StartAttack", &CharacterBody::StartAttack);
    d.Method("Hurt", &CharacterBody::Hurt);
    d.Method("Die", &CharacterBody::Die);
    d.Method("SetVisible", &CharacterBody::SetVisible);
    d.Method("Turn", &CharacterBody::Turn);
}
