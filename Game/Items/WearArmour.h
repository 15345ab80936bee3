#pragma once

#include "Game/Items/Item.h"

// Armour that takes a share of incoming damage and wears down with it until it is used up.

namespace Marrowtide
{
class WearArmour : public Item
{
    PLIMO_CLASS(WearArmour, Item)
public:
    void Ctor();

    float get_RemainingDurability() { return durability - wear; }
    // Never below 1.
    brenic::Ref<System::String> get_DurabilityText();
    int32_t get_CurrentValue();
    brenic::Ref<System::String> get_Description();
    // What a hit of that damage would leave, wear unchanged. It expects the armour to last longer than
    // AbsorbDamage lets it when the share and the wear per damage differ.
    float PreviewDamage(float damage);
    // What is left of the damage once the armour took its share; the share wears it down.
    float AbsorbDamage(float damage);
    void set_Wear(int32_t value) { wear = static_cast<float>(value); }

    float wearPerDamage;
    float durability;
    float absorbShare;
    float wear;
};
} // namespace Marrowtide
