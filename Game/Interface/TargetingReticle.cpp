/*
 * Moves one decal over the ground and switches it between a mark and an aiming pattern, with
 * labels for the chances. ShowMark comes first: it places the decal, enables its renderer and so
 * fixes the point from which Aim measures its shift. ShowAim and ShowTargetChances call Aim,
 * replace the labels and play the sound, but do not enable the renderer. Labels on show are kept
 * in one list, which is cleared before each new set and by Hide.
 */
#include "Game/Interface/TargetingReticle.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Managed/PlimoEngine/Math/Colors.h"
#include "Managed/PlimoEngine/Rendering/Gizmos.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cmath>
#include <cstdio>

using brenic::Ref;
namespace PE = PlimoEngine;
using PE::Vector2;
using PE::Vector3;

namespace Marrowtide
{
Ref<TargetChance> TargetChance::New(Ref<Combatant> target, float chance)
{
    Ref<TargetChance> pair = brenic::New<TargetChance>();
    pair->target = target;
    pair->chance = chance;
    return pair;
}

void TargetingReticle::Ctor()
{
    // Made here, so that ClearLabels has a list to walk even before the first label.
    labels = brenic::New<LabelList>();
}

void TargetingReticle::ShowMark(Vector3 point)
{
    // Aim measures from this position, so a new mark also moves the origin of later shifts.
    set_Position(point);
    decalRenderer->set_material(markerMaterial);
    decalRenderer->set_enabled(true);
    aiming = false;
    PlaySound(markSound);
}

void TargetingReticle::Aim(Vector3 point)
{
    aiming = true;
    aimPoint = point;
    const Vector3 away = Vector3::op_Subtraction(point, get_Position());
    // Height plays no part, as only x and z are used. With base (0.5, 0.5), scale (0.1, 0.1) and a
    // point 2 along x and -3 along z from the reticle, the offset is (0.7, 0.2).
    const Vector2 offset =
        Vector2::New(offsetBase.x + away.x * offsetScale.x, offsetBase.y + away.z * offsetScale.y);
    // Both textures get the same offset, or the overlay would slide against the main pattern.
    aimMaterial->SetTextureOffset(brenic::Strings::FromUtf8("_MainTex"), offset);
    aimMaterial->SetTextureOffset(brenic::Strings::FromUtf8(kOverlayTexture), offset);
    decalRenderer->set_material(aimMaterial);
}

void TargetingReticle::ShowAim(Vector3 point, float chance)
{
    Aim(point);
    ShowChanceLabel(Vector3::op_Addition(point, Vector3::New(0, 1, 0)), chance);
    PlaySound(aimSound);
}

void TargetingReticle::ShowTargetChances(Ref<ChanceList> targets, Vector3 point)
{
    Aim(point);
    ShowTargetLabels(targets);
    PlaySound(aimSound);
}

Ref<System::String> TargetingReticle::PercentText(float chance)
{
    // The current rounding mode is to nearest, halves to even.
    char text[16];
    // 0.125 gives 12.5 and so "12%", while 0.375 gives 37.5 and so "38%". The longest 32-bit int
    // with its sign, the percent mark and the terminator take 13 chars, so 16 are enough.
    std::snprintf(text, sizeof text, "%d%%", static_cast<int>(std::nearbyint(chance * 100.0f)));
    return brenic::Strings::FromUtf8(text);
}

void TargetingReticle::AddLabel(Vector3 position, float chance)
{
    Ref<FloatingLabel> label = FloatingLabel::Spawn(labelPrefab, position);
    label->SetText(PercentText(chance));
    labels->Add(label);
}

void TargetingReticle::ShowChanceLabel(Vector3 position, float chance)
{
    ClearLabels();
    AddLabel(position, chance);
}

void TargetingReticle::ShowTargetLabels(Ref<ChanceList> pairs)
{
    // An empty list therefore just removes the old labels. The new ones stand at each target's own
    // aim point, not at the point the pattern is centred on.
    ClearLabels();
    const int32_t count = pairs->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<TargetChance> pair = pairs->get_Item(i);
        AddLabel(pair->target->GetAimPoint(), pair->chance);
    }
}

void TargetingReticle::Hide()
{
    ClearLabels();
    // aiming and aimPoint keep their last values, so they do not tell whether the decal is
    // visible.
    decalRenderer->set_enabled(false);
}

void TargetingReticle::ClearLabels()
{
    const int32_t count = labels->get_Count();
    // A label the scene destroyed under the reticle is only forgotten.
    for (int32_t i = 0; i < count; ++i)
        if (Ref<FloatingLabel> label = labels->get_Item(i); Exists(label))
            label->Despawn();
    // Despawned labels must not stay in the list, or the next call would despawn them a second
    // time.
    labels->Clear();
}

void TargetingReticle::PlaySound(Ref<PE::AudioClip> clip)
{
    // One source plays both sounds, so a new one cuts off the old. The clip has to be set before
    // Play, which starts whatever the source holds.
    audioSource->Stop();
    audioSource->set_clip(clip);
    audioSource->Play();
}

void TargetingReticle::OnDrawGizmos()
{
    // The colour is set first, as it applies to the shapes drawn after it.
    PE::Gizmos::set_color(PE::Color::get_yellow());
    PE::Gizmos::DrawWireSphere(get_Position(), 10.0f);
}
} // namespace Marrowtide

using Marrowtide::TargetChance;
PLIMO_DESCRIBE(TargetChance, kMarrowtideImage, "", "TargetChance")
{
    d.Field("target", &TargetChance::target, brenic::kFieldPublic)
        .Field("chance", &TargetChance::chance, brenic::kFieldPublic);
}

using Marrowtide::TargetingReticle;
PLIMO_DESCRIBE(TargetingReticle, kMarrowtideImage, "", "TargetingReticle")
{
    d.Field("decalRenderer", &TargetingReticle::decalRenderer, brenic::kFieldPublic)
        .Field("markerMaterial", &TargetingReticle::markerMaterial, brenic::kFieldPublic)
        .Field("aimMaterial", &TargetingReticle::aimMaterial, brenic::kFieldPublic)
        .Field("offsetScale", &TargetingReticle::offsetScale, brenic::kFieldPublic)
        .Field("offsetBase", &TargetingReticle::offsetBase, brenic::kFieldPublic)
        .Field("labelPrefab", &TargetingReticle::labelPrefab, brenic::kFieldPublic)
        .Field("labels", &TargetingReticle::labels)
        .Field("aiming", &TargetingReticle::aiming)
        .Field("aimPoint", &TargetingReticle::aimPoint)
        .Field("audioSource", &TargetingReticle::audioSource, brenic::kFieldPublic)
        .Field("markSound", &TargetingReticle::markSound, brenic::kFieldPublic)
        .Field("aimSound", &TargetingReticle::aimSound, brenic::kFieldPublic);
    d.Method("ShowMark", &TargetingReticle::ShowMark);
    d.Method("ShowAim", &TargetingReticle::ShowAim);
    d.Method("ShowTargetChances", &TargetingReticle::ShowTargetChances);
    d.Method("ShowChanceLabel", &TargetingReticle::ShowChanceLabel);
    d.Method("ShowTargetLabels", &TargetingReticle::ShowTargetLabels);
    d.Method("Hide", &TargetingReticle::Hide);
    d.Method("ClearLabels", &TargetingReticle::ClearLabels);
    d.Method("PlaySound", &TargetingReticle::PlaySound);
    // These four are registered with a small letter after the prefix, unlike the C++ methods they
    // stand for.
    d.Method("get_aiming", &TargetingReticle::get_Aiming);
    d.Method("set_aiming", &TargetingReticle::set_Aiming);
    d.Method("get_aimPoint", &TargetingReticle::get_AimPoint);
    d.Method("set_aimPoint", &TargetingReticle::set_AimPoint);
}
