/*
 * Shows a character's state through animator parameters, a weapon rig, sounds and a shadow. Ctor
 * hashes the parameter names once, and the setters and Update then use the ids. Movement and shade
 * run in two stages: OnMoved samples the shadow map now and then into inShadow, and Update moves
 * the fade towards that answer frame by frame. The visible flag stops both while the body is
 * hidden, so SetVisible samples afresh when it is shown again. Die is the last call, as it
 * destroys this component.
 */
#include "Game/Characters/CharacterAnimator.h"

#include "Game/Characters/Character.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/World/ShadowMap.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace Marrowtide
{
namespace
{
// A full fade takes 0.2 s.
constexpr float kFadeRate = 5.0f;
// The baked shadow is sampled again only past this squared distance.
constexpr float kResampleDistanceSquared = 0.5f;

// Turns the name into an engine string and then into the integer id that the animator's setters
// take.
int32_t Hash(const char* name)
{
    return PE::Animator::StringToHash(brenic::Strings::FromUtf8(name));
}
} // namespace

// These names have to match the parameters of the animator in use, because each is reached through
// the hash of its name.
const char* const CharacterAnimator::kSpeedName = "Speed";
const char* const CharacterAnimator::kTurnName = "Turn";
const char* const CharacterAnimator::kWeaponTypeName = "WeaponType";
const char* const CharacterAnimator::kAimName = "Aim";
const char* const CharacterAnimator::kStepPhaseName = "StepPhase";
const char* const CharacterAnimator::kDeathName = "Death";
const char* const CharacterAnimator::kShelterPoseName = "ShelterPose";
const char* const CharacterAnimator::kActivityPoseName = "ActivityPose";
const char* const CharacterAnimator::kHurtName = "Hurt";
const char* const CharacterAnimator::kHurtSideName = "HurtSide";

void CharacterAnimator::Ctor()
{
    litColor = PE::Color::get_white();
    // Half of each colour channel at full alpha: with the white above, full shade shows the
    // material colour at half brightness.
    shadowColor = PE::Color::New(0.5f, 0.5f, 0.5f, 1.0f);
    shadowTurnAngle = 60.0f;
    // Widens the shadow by a quarter along x and z at full step phase and leaves its height alone.
    shadowStretch = Vector3::New(1.25f, 1.0f, 1.25f);
    speedId = Hash(kSpeedName);
    turnId = Hash(kTurnName);
    weaponTypeId = Hash(kWeaponTypeName);
    aimId = Hash(kAimName);
    stepPhaseId = Hash(kStepPhaseName);
    // The name comes from WeaponRig rather than from the list above, so the trigger set here and
    // the rig's fire state share one source.
    fireId = PE::Animator::StringToHash(WeaponRig::FireStateName());
    deathId = Hash(kDeathName);
    shelterPoseId = Hash(kShelterPoseName);
    activityPoseId = Hash(kActivityPoseName);
    hurtId = Hash(kHurtName);
    hurtSideId = Hash(kHurtSideName);
}

void CharacterAnimator::Start()
{
    // Fetched before the early return because Update also needs the light to place the shadow of a
    // character that does not fade.
    shadowLight = ShadowLight::get_Instance();
    if (!shadowFade)
        return;
    // Subscribed only for characters that fade, since the sample is used for nothing but the fade.
    // The character and its mover must be set by now.
    character->mover->add_Moved(brenic::NewDelegate<NavMover::MovedHandler>(
        Ref<System::Object>(this), brenic::FindMethod(brenic::ClassOf<CharacterAnimator>(), "OnMoved", 2)));
    // Colours are written to a copy of the material that is put on this renderer, so fading this
    // character does not tint others drawn with the original.
    fadedMaterial = PE::Object::Instantiate(fadeRenderer->get_material());
    fadeRenderer->set_material(fadedMaterial);
    // Shown before its first frame: sampled then without the light, and with no material to colour.
    if (visible)
    {
        SampleShadow(get_Position());
        ApplyFade(inShadow ? 1.0f : 0.0f);
    }
}

// OnMoved and Update do nothing while hidden, so the last sample may be far out of date by the
// time the body is shown. It is taken again here and the fade jumps straight to 1 or 0, so the
// body does not appear in the wrong shade and then drift. Before Start there is no copied material
// yet, and ApplyFade just stores the number.
void CharacterAnimator::SetVisible(bool value)
{
    visible = value;
    if (bodyRenderers)
        for (int32_t i = 0; i < bodyRenderers->GetLength(); ++i)
            (*bodyRenderers)[i]->set_enabled(value);
    if (value && shadowFade)
    {
        SampleShadow(get_Position());
        ApplyFade(inShadow ? 1.0f : 0.0f);
    }
}

void CharacterAnimator::TurnFast(Vector3 point)
{
    turner->TurnTo(point, turner->fastSpeed);
}

void CharacterAnimator::TurnSlow(Vector3 point)
{
    turner->TurnTo(point, turner->slowSpeed);
}

void CharacterAnimator::SetAim(float value)
{
    animatorComponent->SetFloat(aimId, value);
}

void CharacterAnimator::ShowWeapon(Ref<Weapon> shown)
{
    ShowItem(shown);
}

// Serves weapons and other items alike. The item must not be null, as its animation set is read
// before any test.
void CharacterAnimator::ShowItem(Ref<Item> shown)
{
    animatorComponent->SetFloat(weaponTypeId, static_cast<float>(shown->animationSet));
    // A damaged bundle may have lost the rig: the pose still follows the item.
    if (PE::Object::op_Implicit(weaponRig))
        weaponRig->Select(shown->modelIndex);
}

void CharacterAnimator::SetShelterPose(bool value)
{
    animatorComponent->SetBool(shelterPoseId, value);
}

void CharacterAnimator::SetActivityPose(bool value)
{
    animatorComponent->SetBool(activityPoseId, value);
}

// The trigger is set on either path. With neither a rig nor a weapon, the animation is all that
// happens.
void CharacterAnimator::PlayAttack(Ref<Weapon> attacking)
{
    animatorComponent->SetTrigger(fireId);
    if (PE::Object::op_Implicit(weaponRig))
        weaponRig->BeginFire(attacking);
    else if (PE::Object::op_Implicit(attacking))
        // No rig times the shots, so none come: the attack ends now rather than never.
        attacking->OnFireEnd(nullptr);
}

void CharacterAnimator::PlayHurt(bool withSound, Vector3 origin)
{
    // Only the sign matters, so the vector is not normalised. Facing (0, 0, 1) with the hit coming
    // from three units behind, the product is -3 and the side is -1; a hit from the front or from
    // exactly beside gives 1.
    const float facing = Vector3::Dot(get_Forward(), Vector3::op_Subtraction(origin, get_Position()));
    animatorComponent->SetFloat(hurtSideId, facing >= 0.0f ? 1.0f : -1.0f);
    animatorComponent->SetTrigger(hurtId);
    if (withSound && PE::Object::op_Implicit(sounds))
        sounds->Play(CharacterSoundSet::kHurt);
}

void CharacterAnimator::RemoveShadow()
{
    if (!PE::Object::op_Implicit(shadow))
        return;
    // Cleared before the object is destroyed, because Update checks this flag and not the shadow
    // itself before moving it.
    hasShadow = false;
    PE::Object::Destroy(shadow->get_gameObject());
}

void CharacterAnimator::Die()
{
    // Spawned while the body is still attached, with the position and rotation it died in.
    if (PE::Object::op_Implicit(deathEffect))
        FlipbookEffect::Spawn(deathEffect, get_Position(), get_Rotation(), get_CachedTransform());
    if (PE::Object::op_Implicit(sounds))
        sounds->Play(CharacterSoundSet::kDeath);
    animatorComponent->SetTrigger(deathId);
    // Cut loose from its parent, the body is not taken along when the character's game object is
    // destroyed. The last line then destroys this component and not its game object, so the body
    // stays and can play out the death animation.
    set_Parent(nullptr);
    turner->Remove();
    PE::Object::Destroy(Ref<CharacterAnimator>(this));
}

void CharacterAnimator::OnMoved(Ref<NavMover>, Vector3 position)
{
    if (!visible)
        return;
    // Measured from the last sample and not from the last step, so short steps add up. At 0.3 a
    // step in a straight line, 0.6 gives 0.36 and is skipped, while 0.9 gives 0.81 and samples
    // again; the limit lies at about 0.71 units.
    if (Vector3::SqrMagnitude(Vector3::op_Subtraction(lastSample, position)) > kResampleDistanceSquared)
        SampleShadow(position);
}

void CharacterAnimator::SampleShadow(Vector3 position)
{
    // Without a light or a shadow map the character counts as lit. The map is asked about the aim
    // point above the feet; the position passed in is just remembered for the distance test in
    // OnMoved.
    inShadow = PE::Object::op_Implicit(shadowLight) && PE::Object::op_Implicit(shadowLight->shadowMap) &&
               shadowLight->shadowMap->IsInShadow(character->GetAimPoint());
    lastSample = position;
}

void CharacterAnimator::Update()
{
    if (!visible)
        return;
    const float s = character->mover->get_SpeedFraction();
    // Playback never drops below normal speed: a fraction of 0.4 still plays at 1, while 1.5 plays
    // at 1.5.
    animatorComponent->set_speed(PE::Mathf::Max(1.0f, s));
    animatorComponent->SetFloat(speedId, s);
    animatorComponent->SetFloat(turnId, turner->get_TurnAmount());
    // Read back from the animator, not set here; it drives both the shadow's sway and the step
    // sounds.
    const float p = animatorComponent->GetFloat(stepPhaseId);
    if (hasShadow)
    {
        // The sign of the phase picks the turning direction, while the stretch uses its size
        // alone. A phase of -0.5 with the default settings turns the shadow by -30 degrees and
        // scales x and z to 1.125.
        shadow->set_localRotation(PE::Quaternion::Euler(0.0f, shadowTurnAngle * p, 0.0f));
        shadow->set_localScale(Vector3::Lerp(Vector3::get_one(), shadowStretch, PE::Mathf::Abs(p)));
        if (PE::Object::op_Implicit(shadowLight))
            shadow->set_localPosition(shadowLight->ShadowOffset(get_CachedTransform()));
    }
    if (PE::Object::op_Implicit(sounds))
        sounds->OnStepPhase(p);
    if (shadowFade)
    {
        // A frame of 0.02 s moves the fade by 0.1. The clamp makes it land exactly on 0 or 1, and
        // the comparisons below then stop further colour changes until the shade switches.
        const float step = PE::Time::get_deltaTime() * kFadeRate;
        if (inShadow && fade < 1.0f)
            ApplyFade(PE::Mathf::Clamp01(fade + step));
        else if (!inShadow && fade > 0.0f)
            ApplyFade(PE::Mathf::Clamp01(fade - step));
    }
}

// Stores the fade even without a material, so Update's comparisons stay right. 0 is the lit colour
// and 1 the shadow colour; with the defaults, 0.5 gives a grey of 0.75.
void CharacterAnimator::ApplyFade(float x)
{
    fade = x;
    if (fadedMaterial)
        fadedMaterial->set_color(PE::Color::Lerp(litColor, shadowColor, x));
}
} // namespace Marrowtide

using Marrowtide::CharacterAnimator;
// Fields marked kFieldPublic are the linked parts and settings. The others hold the ids from Ctor
// and the visibility and shade state that changes at run time.
PLIMO_DESCRIBE(CharacterAnimator, kMarrowtideImage, "", "CharacterAnimator")
{
    d.Field("animatorComponent", &CharacterAnimator::animatorComponent, brenic::kFieldPublic)
        .Field("character", &CharacterAnimator::character, brenic::kFieldPublic)
        .Field("turner", &CharacterAnimator::turner, brenic::kFieldPublic)
        .Field("weaponRig", &CharacterAnimator::weaponRig, brenic::kFieldPublic)
        .Field("deathEffect", &CharacterAnimator::deathEffect, brenic::kFieldPublic)
        .Field("sounds", &CharacterAnimator::sounds, brenic::kFieldPublic)
        .Field("bodyRenderers", &CharacterAnimator::bodyRenderers, brenic::kFieldPublic)
        .Field("hasShadow", &CharacterAnimator::hasShadow, brenic::kFieldPublic)
        .Field("shadow", &CharacterAnimator::shadow, brenic::kFieldPublic)
        .Field("shadowFade", &CharacterAnimator::shadowFade, brenic::kFieldPublic)
        .Field("fadeRenderer", &CharacterAnimator::fadeRenderer, brenic::kFieldPublic)
        .Field("litColor", &CharacterAnimator::litColor, brenic::kFieldPublic)
        .Field("shadowColor", &CharacterAnimator::shadowColor, brenic::kFieldPublic)
        .Field("shadowTurnAngle", &CharacterAnimator::shadowTurnAngle, brenic::kFieldPublic)
        .Field("shadowStretch", &CharacterAnimator::shadowStretch, brenic::kFieldPublic)
        .Field("speedId", &CharacterAnimator::speedId)
        .Field("turnId", &CharacterAnimator::turnId)
        .Field("weaponTypeId", &CharacterAnimator::weaponTypeId)
        .Field("aimId", &CharacterAnimator::aimId)
        .Field("stepPhaseId", &CharacterAnimator::stepPhaseId)
        .Field("fireId", &CharacterAnimator::fireId)
        .Field("deathId", &CharacterAnimator::deathId)
        .Field("shelterPoseId", &CharacterAnimator::shelterPoseId)
        .Field("activityPoseId", &CharacterAnimator::activityPoseId)
        .Field("hurtId", &CharacterAnimator::hurtId)
        .Field("hurtSideId", &CharacterAnimator::hurtSideId)
        .Field("visible", &CharacterAnimator::visible)
        .Field("shadowLight", &CharacterAnimator::shadowLight)
        .Field("fadedMaterial", &CharacterAnimator::fadedMaterial)
        .Field("fade", &CharacterAnimator::fade)
        .Field("inShadow", &CharacterAnimator::inShadow)
        .Field("lastSample", &CharacterAnimator::lastSample);
    d.Method("get_Visible", &CharacterAnimator::get_Visible);
    d.Method("set_Visible", &CharacterAnimator::set_Visible);
    d.Method("SetVisible", &CharacterAnimator::SetVisible);
    d.Method("TurnFast", &CharacterAnimator::TurnFast);
    d.Method("TurnSlow", &CharacterAnimator::TurnSlow);
    d.Method("SetAim", &CharacterAnimator::SetAim);
    d.Method("ShowWeapon", &CharacterAnimator::ShowWeapon);
    d.Method("ShowItem", &CharacterAnimator::ShowItem);
    d.Method("SetShelterPose", &CharacterAnimator::SetShelterPose);
    d.Method("SetActivityPose", &CharacterAnimator::SetActivityPose);
    d.Method("PlayAttack", &CharacterAnimator::PlayAttack);
    d.Method("PlayHurt", &CharacterAnimator::PlayHurt);
    d.Method("RemoveShadow", &CharacterAnimator::RemoveShadow);
    d.Method("Die", &CharacterAnimator::Die);
    // Start finds this entry by name and its two parameters, so it has to keep pace with the
    // method.
    d.Method("OnMoved", &CharacterAnimator::OnMoved);
}
