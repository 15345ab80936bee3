#pragma once

#include "Game/Characters/CharacterSoundSet.h"
#include "Game/Characters/WeaponRig.h"
#include "Game/Combat/Weapon.h"
#include "Game/Effects/FlipbookEffect.h"
#include "Game/World/NavMover.h"
#include "Game/World/ShadowLight.h"
#include "Game/World/SmoothTurn.h"
#include "Managed/PlimoEngine/Animation/AnimationComponents.h"
#include "Managed/PlimoEngine/Rendering/Material.h"
#include "Managed/PlimoEngine/Rendering/Renderer.h"

#include <cstdint>

// The presentation half of a character: drives its animator from movement, turning and actions, turns
// the body, shows the weapon, plays hurt and death with their sounds and effect, wobbles the blob shadow
// with the step and darkens the body while it stands in baked shadow. It decides no game rule.

namespace Marrowtide
{
class Character;

class CharacterAnimator : public GameBehaviour
{
    PLIMO_CLASS(CharacterAnimator, GameBehaviour)
public:
    // The animator controller's parameter names; the fire trigger is also the fire state's name.
    static const char* const kSpeedName;
    static const char* const kTurnName;
    static const char* const kWeaponTypeName;
    static const char* const kAimName;
    static const char* const kStepPhaseName;
    static const char* const kDeathName;
    static const char* const kShelterPoseName;
    static const char* const kActivityPoseName;
    static const char* const kHurtName;
    static const char* const kHurtSideName;

    void Ctor();

    bool get_Visible() { return visible; }
    void set_Visible(bool value) { visible = value; }
    // Turning visible with shadow fade samples the baked shadow at once and shows it without a fade.
    void SetVisible(bool value);
    void TurnFast(PlimoEngine::Vector3 point);
    void TurnSlow(PlimoEngine::Vector3 point);
    void SetAim(float value);
    void ShowWeapon(brenic::Ref<Weapon> shown);
    void ShowItem(brenic::Ref<Item> shown);
    void SetShelterPose(bool value);
    void SetActivityPose(bool value);
    void PlayAttack(brenic::Ref<Weapon> attacking);
    // A hit from exactly beside counts as from the front.
    void PlayHurt(bool withSound, PlimoEngine::Vector3 origin);
    void RemoveShadow();
    // The animator keeps playing the death clip; the turner and this component go.
    void Die();

    brenic::Ref<PlimoEngine::Animator> animatorComponent;
    brenic::Ref<Character> character;
    brenic::Ref<SmoothTurn> turner;
    brenic::Ref<WeaponRig> weaponRig;
    brenic::Ref<FlipbookEffect> deathEffect;
    brenic::Ref<CharacterSoundSet> sounds;
    brenic::Ref<brenic::Array<brenic::Ref<PlimoEngine::Renderer>>> bodyRenderers;
    bool hasShadow;
    brenic::Ref<PlimoEngine::Transform> shadow;
    bool shadowFade;
    brenic::Ref<PlimoEngine::Renderer> fadeRenderer;
    PlimoEngine::Color litColor;
    PlimoEngine::Color shadowColor;
    float shadowTurnAngle;
    PlimoEngine::Vector3 shadowStretch;

private:
    void Start();
    void Update();
    void OnMoved(brenic::Ref<NavMover> mover, PlimoEngine::Vector3 position);
    void SampleShadow(PlimoEngine::Vector3 position);
    void ApplyFade(float x);

    int32_t speedId;
    int32_t turnId;
    int32_t weaponTypeId;
    int32_t aimId;
    int32_t stepPhaseId;
    int32_t fireId;
    int32_t deathId;
    int32_t shelterPoseId;
    int32_t activityPoseId;
    int32_t hurtId;
    int32_t hurtSideId;
    bool visible;
    brenic::Ref<ShadowLight> shadowLight;
    brenic::Ref<PlimoEngine::Material> fadedMaterial;
    float fade;
    bool inShadow;
    PlimoEngine::Vector3 lastSample;

    friend struct brenic::Describe<CharacterAnimator>;
};
} // namespace Marrowtide
