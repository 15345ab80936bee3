#pragma once

#include "Game/AI/ZoneMarkers.h"

#include <cstdint>

// A gather spot whose finds come from the catalogue's tiers up to its own last tier.

namespace Marrowtide
{
class Item;
class ItemCatalogue;

class TierLootSource : public GatherSpot
{
    PLIMO_CLASS(TierLootSource, GatherSpot)
public:
    // A prefab to copy; null without a catalogue or with empty tiers.
    brenic::Ref<Item> PickReward();

    int32_t lastTier;

private:
    brenic::Ref<ItemCatalogue> catalogue;

    friend struct brenic::Describe<TierLootSource>;
};
} // namespace Marrowtide
