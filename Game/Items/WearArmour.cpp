/*
 * Splits a hit between the armour and its wearer. Wear counts upwards from 0 to durability, and
 * what remains is the difference of the two; the texts and the value are worked out from these
 * fields on each call. AbsorbDamage adds to the wear, while PreviewDamage leaves it alone.
 */
#include "Game/Items/WearArmour.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/ClassLibrary/Formatting.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

#include <string>

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void WearArmour::Ctor()
{
    // With these defaults the armour takes half of each hit and one point of wear per point taken,
    // so it absorbs 50 in all before it is used up.
    wearPerDamage = 1.0f;
    durability = 50.0f;
    absorbShare = 0.5f;
    Item::Ctor();
}

Ref<System::String> WearArmour::get_DurabilityText()
{
    // The floor is applied before rounding: 0.2 left shows as 1, and 12.6 as 13.
    const int32_t shown = PE::Mathf::RoundToInt(PE::Mathf::Max(1.0f, durability - wear));
    return brenic::Strings::FromUtf8(std::to_string(shown).c_str());
}

int32_t WearArmour::get_CurrentValue()
{
    // The value falls evenly with wear: 20 of 50 worn at a unit value of 100 gives 60, and full
    // wear gives 0. Durability must not be 0, as it is the divisor.
    return PE::Mathf::RoundToInt((1.0f - wear / durability) * static_cast<float>(unitValue));
}

Ref<System::String> WearArmour::get_Description()
{
    // The colon is argument 0 and the name argument 1, but the format puts the name first: "Vest:
    // wear 12".
    Ref<brenic::Array<Ref<System::Object>>> args = brenic::NewArrayOf<Ref<System::Object>>(3);
    (*args)[0] = Ref<System::Object>(brenic::Strings::FromUtf8(":"));
    (*args)[1] = Ref<System::Object>(get_name());
    (*args)[2] = Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<float>(), &wear));
    return brenic::FormatComposite(brenic::Strings::FromUtf8("{1}{0} wear {2}"), args);
}

float WearArmour::PreviewDamage(float damage)
{
    const float absorbed =
        absorbShare * damage * PE::Mathf::Clamp01((durability - wear) / (absorbShare * absorbShare * damage));
    return damage - absorbed;
}

float WearArmour::AbsorbDamage(float damage)
{
    const float share = absorbShare * damage;
    const float worn = share * wearPerDamage;
    // This uses the wear from before the hit, so it must precede the update below. A hit of 40 on
    // fresh default armour gives a share of 20, all absorbed, and 20 passes. With only 5 left, 5 /
    // 20 lets it absorb 5, and 35 passes.
    const float absorbed = share * PE::Mathf::Clamp01((durability - wear) / worn);
    wear = PE::Mathf::Clamp(worn + wear, 0.0f, durability);
    return damage - absorbed;
}
} // namespace Marrowtide

using Marrowtide::WearArmour;
PLIMO_DESCRIBE(WearArmour, kMarrowtideImage, "", "WearArmour")
{
    d.Field("wearPerDamage", &WearArmour::wearPerDamage, brenic::kFieldPublic)
        .Field("durability", &WearArmour::durability, brenic::kFieldPublic)
        .Field("absorbShare", &WearArmour::absorbShare, brenic::kFieldPublic)
        .Field("wear", &WearArmour::wear, brenic::kFieldPublic);
    d.Method("get_RemainingDurability", &WearArmour::get_RemainingDurability);
    d.Method("get_DurabilityText", &WearArmour::get_DurabilityText);
    d.Method("get_CurrentValue", &WearArmour::get_CurrentValue);
    d.Method("get_Description", &WearArmour::get_Description);
    d.Method("PreviewDamage", &WearArmour::PreviewDamage);
    d.Method("AbsorbDamage", &WearArmour::AbsorbDamage);
    d.Method("set_Wear", &WearArmour::set_Wear);
}
