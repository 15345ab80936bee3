/*
 * Picks a gather spot's reward from an item catalogue that is looked up on first use and kept,
 * with lastTier as the upper limit.
 */
#include "Game/World/TierLootSource.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Progress/ItemCatalogue.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
Ref<Item> TierLootSource::PickReward()
{
    // A catalogue of an unloaded scene is destroyed under the cache.
    if (!Exists(catalogue))
        catalogue = ItemCatalogue::get_Instance();
    // The lookup may have found none, so the catalogue is tested again before use.
    return Exists(catalogue) ? catalogue->PickUpToTier(lastTier) : nullptr;
}
} // namespace Marrowtide

using Marrowtide::TierLootSource;
PLIMO_DESCRIBE(TierLootSource, kMarrowtideImage, "", "TierLootSource")
{
    d.Field("lastTier", &TierLootSource::lastTier, brenic::kFieldPublic)
        .Field("catalogue", &TierLootSource::catalogue);
    d.Method("PickReward", &TierLootSource::PickReward);
}
