/*
 * Places and tints a flat frame around a target and moves it along with that target. ShowHostile
 * and ShowNeutral both go through Frame, which stores the target and offset and lays out the
 * parts, and end with Open, which places and activates the bracket. From then on LateUpdate adds
 * the stored offset to the target's position, until the target is a dead combatant or Hide drops
 * it.
 */
#include "Game/Interface/TargetBracket.h"

#include "Game/Characters/Combatant.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace Marrowtide
{
void TargetBracket::Ctor()
{
    minSize = 0.25f;
    backInset = 0.2f;
    frontGap = 0.5f;
}

void TargetBracket::Layout(float width, float depth)
{
    // Half sizes, since the corners sit equally far on both sides of the centre. A width of 0.1 is
    // raised to 0.25, so w is 0.125; a depth of 2 gives d = 1, and with the defaults from Ctor the
    // name is at z = 1.5 and the numbers at z = -0.8.
    const float w = PE::Mathf::Max(width, minSize) / 2;
    const float d = PE::Mathf::Max(depth, minSize) / 2;
    cornerFrontLeft->set_LocalPosition(Vector3::New(-w, 0, d));
    cornerFrontRight->set_LocalPosition(Vector3::New(w, 0, d));
    cornerBackRight->set_LocalPosition(Vector3::New(w, 0, -d));
    cornerBackLeft->set_LocalPosition(Vector3::New(-w, 0, -d));
    nameTag->set_LocalPosition(Vector3::New(0, 0, d + frontGap));
    const Vector3 behind = Vector3::New(0, 0, -(d - backInset));
    // The numbers and the alert sign share one spot, so ShowHostile and ShowNeutral never activate
    // both.
    valueDisplay->set_LocalPosition(behind);
    alertIcon->get_transform()->set_localPosition(behind);
}

void TargetBracket::SetColor(PE::Color color)
{
    cornerFrontLeft->SetColor(color);
    cornerFrontRight->SetColor(color);
    cornerBackRight->SetColor(color);
    cornerBackLeft->SetColor(color);
}

void TargetBracket::Frame(Ref<GameBehaviour> shown, Ref<System::String> label, Vector3 shownOffset, PE::Vector2 size,
                          PE::Color color)
{
    // Target and offset must be stored before Open runs, as it reads both from the fields.
    target = shown;
    offset = shownOffset;
    Layout(size.x, size.y);
    SetColor(color);
    nameTag->SetText(label);
}

void TargetBracket::Open()
{
    // The position is set before activation, so that the bracket does not appear at the last
    // target's place. With no existing target it keeps its position but is still activated.
    if (Exists(target))
        set_Position(Vector3::op_Addition(target->get_Position(), offset));
    set_Active(true);
}

void TargetBracket::ShowHostile(Ref<GameBehaviour> shown, Ref<System::String> label, int32_t a, int32_t b,
                                Vector3 shownOffset, PE::Vector2 size, PE::Color color)
{
    Frame(shown, label, shownOffset, size, color);
    alertIcon->SetActive(false);
    valueDisplay->set_Active(true);
    valueDisplay->Show(a, b);
    Open();
}

void TargetBracket::ShowNeutral(Ref<GameBehaviour> shown, Ref<System::String> label, bool flag, Vector3 shownOffset,
                                PE::Vector2 size, PE::Color color)
{
    Frame(shown, label, shownOffset, size, color);
    alertIcon->SetActive(flag);
    valueDisplay->set_Active(false);
    Open();
}

void TargetBracket::Hide()
{
    // With the target cleared, LateUpdate returns at once and get_Target gives null.
    target = nullptr;
    set_Active(false);
}

bool TargetBracket::IsRemoved(Ref<GameBehaviour> shown)
{
    // The cast gives null for anything but a Combatant, so other objects are followed without a
    // check for death.
    Ref<Combatant> combatant = brenic::As<Combatant>(shown);
    return combatant && !combatant->IsAlive();
}

void TargetBracket::LateUpdate()
{
    if (!Exists(target))
        return;
    if (IsRemoved(target))
        Hide();
    else
        set_Position(Vector3::op_Addition(target->get_Position(), offset));
}
} // namespace Marrowtide

using Marrowtide::TargetBracket;
PLIMO_DESCRIBE(TargetBracket, kMarrowtideImage, "", "TargetBracket")
{
    d.Field("cornerFrontLeft", &TargetBracket::cornerFrontLeft, brenic::kFieldPublic)
        .Field("cornerFrontRight", &TargetBracket::cornerFrontRight, brenic::kFieldPublic)
        .Field("cornerBackRight", &TargetBracket::cornerBackRight, brenic::kFieldPublic)
        .Field("cornerBackLeft", &TargetBracket::cornerBackLeft, brenic::kFieldPublic)
        .Field("valueDisplay", &TargetBracket::valueDisplay, brenic::kFieldPublic)
        .Field("nameTag", &TargetBracket::nameTag, brenic::kFieldPublic)
        .Field("alertIcon", &TargetBracket::alertIcon, brenic::kFieldPublic)
        .Field("minSize", &TargetBracket::minSize, brenic::kFieldPublic)
        .Field("backInset", &TargetBracket::backInset, brenic::kFieldPublic)
        .Field("frontGap", &TargetBracket::frontGap, brenic::kFieldPublic)
        .Field("target", &TargetBracket::target)
        .Field("offset", &TargetBracket::offset);
    d.Method("ShowHostile", &TargetBracket::ShowHostile);
    d.Method("ShowNeutral", &TargetBracket::ShowNeutral);
    d.Method("Hide", &TargetBracket::Hide);
    d.Method("Layout", &TargetBracket::Layout);
    d.Method("SetColor", &TargetBracket::SetColor);
}
