#pragma once

#include "Game/Characters/WeaponRig.h"
#include "Game/Combat/AttackListeners.h"
#include "Game/Combat/Weapon.h"
#include "Game/Core/GameBehaviour.h"
#include "Game/Effects/FlipbookEffect.h"
#include "Managed/PlimoEngine/Animation/AnimationComponents.h"

#include <cstdint>

// A posed figure that plays no part: it holds a weapon and, a set time after it starts, performs one
// action through the characters' animator parameters. Shots show only their muzzle effect.

namespace Marrowtide
{
class CharacterPreview : public GameBehaviour, public IShotListener
{
    PLIMO_CLASS(CharacterPreview, GameBehaviour)
public:
    static constexpr int32_t kFire = 1;
    static constexpr int32_t kHurt = 2;
    static constexpr int32_t kDeath = 3;
    static constexpr int32_t kAim = 4;
    static constexpr int32_t kActivityPose = 5;
    static constexpr int32_t kShelterPose = 6;
    static constexpr const char* kActionMethod = "PlayAction";

    void Ctor();
    void PlayAction();
    void OnShot(brenic::Ref<WeaponRig> rig, PlimoEngine::Vector3 muzzlePoint) override;
    void OnFireEnd(brenic::Ref<WeaponRig>) override {}

    brenic::Ref<PlimoEngine::Animator> animatorComponent;
    brenic::Ref<WeaponRig> weaponRig;
    brenic::Ref<Weapon> weapon;
    int32_t action;
    float delay;
    brenic::Ref<PlimoEngine::Transform> shadow;
    float shadowTurnAngle;
    PlimoEngine::Vector3 shadowStretch;
    brenic::Ref<FlipbookEffect> effectPrefab;

private:
    void Start();
    void Update();

    int32_t weaponTypeId;
    int32_t aimId;
    int32_t stepPhaseId;
    int32_t fireId;
    int32_t deathId;
    int32_t shelterPoseId;
    int32_t activityPoseId;
    int32_t hurtId;

    friend struct brenic::Describe<CharacterPreview>;
};
} // namespace Marrowtide
