/*
 * Poses a figure and lets it perform one chosen action after a delay. Start sets the weapon's
 * animation type and model, then schedules PlayAction by name, which turns the action number into
 * an animator trigger, pose or aim value. Firing also passes through the weapon rig, which reports
 * shots back to OnShot for the muzzle effect. Meanwhile Update shapes the shadow from the
 * animator's step phase. The parameter names come from CharacterAnimator, so an animator
 * controller made for characters works here too.
 */
#include "Game/Characters/CharacterPreview.h"

#include "Game/Characters/CharacterAnimator.h"
#include "Game/Combat/Firearm.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Effects/PooledEffect.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
using PlimoEngine::Vector3;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
int32_t PreviewParameter(const char* name)
{
    return PE::Animator::StringToHash(brenic::Strings::FromUtf8(name));
}
} // namespace

void CharacterPreview::Ctor()
{
    shadowTurnAngle = 60.0f;
    shadowStretch = Vector3::New(1.25f, 1.0f, 1.25f);
    weaponTypeId = PreviewParameter(CharacterAnimator::kWeaponTypeName);
    aimId = PreviewParameter(CharacterAnimator::kAimName);
    stepPhaseId = PreviewParameter(CharacterAnimator::kStepPhaseName);
    // The fire trigger has the same name as the fire state, so the name is taken from the rig.
    fireId = PE::Animator::StringToHash(WeaponRig::FireStateName());
    deathId = PreviewParameter(CharacterAnimator::kDeathName);
    shelterPoseId = PreviewParameter(CharacterAnimator::kShelterPoseName);
    activityPoseId = PreviewParameter(CharacterAnimator::kActivityPoseName);
    hurtId = PreviewParameter(CharacterAnimator::kHurtName);
}

void CharacterPreview::Start()
{
    if (Exists(weapon))
    {
        // The animator parameter is a float, hence the cast of the weapon's animation set.
        animatorComponent->SetFloat(weaponTypeId, static_cast<float>(weapon->animationSet));
        // A damaged bundle may have lost the rig: the pose still follows the weapon.
        if (PE::Object::op_Implicit(weaponRig))
            weaponRig->Select(weapon->modelIndex);
    }
    // The method is looked up by its name, so kActionMethod, the method itself and its entry in
    // the description below must change together. It is scheduled once, so the action is not
    // repeated.
    Invoke(brenic::Strings::FromUtf8(kActionMethod), delay);
}

void CharacterPreview::PlayAction()
{
    // Fire, hurt and death are triggers that the animator uses up, while aim and the two poses are
    // values that stay set, as nothing here resets them. A number outside 1 to 6 leaves the figure
    // in its weapon pose.
    switch (action)
    {
    case kFire:
        // The figure registers itself as listener, which is how OnShot gets called. Without a rig
        // the fire animation still plays, but no muzzle effect appears.
        if (PE::Object::op_Implicit(weaponRig))
            weaponRig->BeginFire(Ref<IShotListener>(Ref<CharacterPreview>(this)));
        animatorComponent->SetTrigger(fireId);
        break;
    case kHurt:
        animatorComponent->SetTrigger(hurtId);
        break;
    case kDeath:
    {
        Ref<PE::Transform> own = get_transform();
        // The effect is placed at the figure's own position and rotation.
        FlipbookEffect::Spawn(effectPrefab, own->get_position(), own->get_rotation(), own);
        animatorComponent->SetTrigger(deathId);
        break;
    }
    case kAim:
        animatorComponent->SetFloat(aimId, 1.0f);
        break;
    case kActivityPose:
        animatorComponent->SetBool(activityPoseId, true);
        break;
    case kShelterPose:
        animatorComponent->SetBool(shelterPoseId, true);
        break;
    default:
        break;
    }
}

void CharacterPreview::OnShot(Ref<WeaponRig> rig, Vector3 muzzlePoint)
{
    // No ray and no damage: the figure only looks as if it fired.
    Ref<Firearm> firearm = brenic::As<Firearm>(weapon);
    if (Exists(firearm) && Exists(firearm->muzzleEffectPrefab))
        PooledEffect::Spawn(firearm->muzzleEffectPrefab, muzzlePoint, rig->get_transform()->get_rotation());
}

void CharacterPreview::Update()
{
    // The sign of the phase picks the side the shadow turns to, while the stretch uses its size
    // alone. With the defaults, a phase of 0.5 turns it 30 degrees and scales x and z to 1.125; a
    // phase of -0.5 turns it -30 degrees at the same scale. At 0 it is back to no turn and scale
    // 1.
    const float p = animatorComponent->GetFloat(stepPhaseId);
    shadow->set_localRotation(PE::Quaternion::Euler(0.0f, shadowTurnAngle * p, 0.0f));
    shadow->set_localScale(Vector3::Lerp(Vector3::get_one(), shadowStretch, PE::Mathf::Abs(p)));
}
} // namespace Marrowtide

using Marrowtide::CharacterPreview;
PLIMO_DESCRIBE(CharacterPreview, kMarrowtideImage, "", "CharacterPreview")
{
    d.Implements<Marrowtide::IShotListener>();
    // The animator and the shadow are used unchecked in each Update, so both must be set before
    // the figure runs. The weapon and its rig may be absent.
    d.Field("animatorComponent", &CharacterPreview::animatorComponent, brenic::kFieldPublic)
        .Field("weaponRig", &CharacterPreview::weaponRig, brenic::kFieldPublic)
        .Field("weapon", &CharacterPreview::weapon, brenic::kFieldPublic)
        .Field("action", &CharacterPreview::action, brenic::kFieldPublic)
        .Field("delay", &CharacterPreview::delay, brenic::kFieldPublic)
        .Field("shadow", &CharacterPreview::shadow, brenic::kFieldPublic)
        .Field("shadowTurnAngle", &CharacterPreview::shadowTurnAngle, brenic::kFieldPublic)
        .Field("shadowStretch", &CharacterPreview::shadowStretch, brenic::kFieldPublic)
        .Field("effectPrefab", &CharacterPreview::effectPrefab, brenic::kFieldPublic)
        .Field("weaponTypeId", &CharacterPreview::weaponTypeId)
        .Field("aimId", &CharacterPreview::aimId)
        .Field("stepPhaseId", &CharacterPreview::stepPhaseId)
        .Field("fireId", &CharacterPreview::fireId)
        .Field("deathId", &CharacterPreview::deathId)
        .Field("shelterPoseId", &CharacterPreview::shelterPoseId)
        .Field("activityPoseId", &CharacterPreview::activityPoseId)
        .Field("hurtId", &CharacterPreview::hurtId);
    d.Method("PlayAction", &CharacterPreview::PlayAction);
    d.Method("OnShot", &CharacterPreview::OnShot);
    d.Method("OnFireEnd", &CharacterPreview::OnFireEnd);
    d.Method("Start", &CharacterPreview::Start);
    d.Method("Update", &CharacterPreview::Update);
}
