#pragma once

#include "Game/Characters/Combatant.h"
#include "Game/Core/GameBehaviour.h"
#include "Game/Interface/FloatingLabel.h"
#include "Game/Interface/TextLabel.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Rendering/Material.h"
#include "Managed/PlimoEngine/Rendering/Renderer.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

// The ground marker of the battle turn: a plain mark on a chosen spot, or an aiming pattern whose texture
// is shifted to centre on the aimed point, with floating hit percentages beside it and a sound for each
// change.

namespace Marrowtide
{
// A target with its hit chance, 0..1.
class TargetChance : public System::Object
{
    PLIMO_CLASS(TargetChance, System::Object)
public:
    static brenic::Ref<TargetChance> New(brenic::Ref<Combatant> target, float chance);

    brenic::Ref<Combatant> target;
    float chance;
};

class TargetingReticle : public GameBehaviour
{
    PLIMO_CLASS(TargetingReticle, GameBehaviour)
public:
    using LabelList = System::Collections::Generic::List<brenic::Ref<FloatingLabel>>;
    using ChanceList = System::Collections::Generic::List<brenic::Ref<TargetChance>>;

    // The aim material's texture offset with its main texture.
    static constexpr const char* kOverlayTexture = "_OverlayTex";

    void Ctor();

    // Labels shown stay.
    void ShowMark(PlimoEngine::Vector3 point);
    // The decal stays where it is; its pattern moves to the point.
    void ShowAim(PlimoEngine::Vector3 point, float chance);
    void ShowTargetChances(brenic::Ref<ChanceList> targets, PlimoEngine::Vector3 point);
    void ShowChanceLabel(PlimoEngine::Vector3 position, float chance);
    void ShowTargetLabels(brenic::Ref<ChanceList> pairs);
    void Hide();
    // Every label back to the pool.
    void ClearLabels();
    void PlaySound(brenic::Ref<PlimoEngine::AudioClip> clip);
    // The chance in whole percent, halves to even, with its sign.
    static brenic::Ref<System::String> PercentText(float chance);

    bool get_Aiming() { return aiming; }
    void set_Aiming(bool value) { aiming = value; }
    PlimoEngine::Vector3 get_AimPoint() { return aimPoint; }
    void set_AimPoint(PlimoEngine::Vector3 value) { aimPoint = value; }
    brenic::Ref<LabelList> get_Labels() { return labels; }

    brenic::Ref<PlimoEngine::Renderer> decalRenderer;
    brenic::Ref<PlimoEngine::Material> markerMaterial;
    brenic::Ref<PlimoEngine::Material> aimMaterial;
    // Texture offset per world unit: x for world x, y for world z.
    PlimoEngine::Vector2 offsetScale;
    PlimoEngine::Vector2 offsetBase;
    brenic::Ref<FloatingLabel> labelPrefab;

private:
    void OnDrawGizmos();
    void Aim(PlimoEngine::Vector3 point);
    void AddLabel(PlimoEngine::Vector3 position, float chance);

    brenic::Ref<LabelList> labels;
    bool aiming;
    PlimoEngine::Vector3 aimPoint;

public:
    brenic::Ref<PlimoEngine::AudioSource> audioSource;
    brenic::Ref<PlimoEngine::AudioClip> markSound;
    brenic::Ref<PlimoEngine::AudioClip> aimSound;

    friend struct brenic::Describe<TargetingReticle>;
};
} // namespace Marrowtide
