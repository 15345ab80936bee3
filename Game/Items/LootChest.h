#pragma once

#include "Game/Items/StorageContainer.h"

#include <cstdint>

// A chest that fills itself with random loot from a range of tiers the first time it is opened in a save
// slot; opening it again only plays its sound and raises Opened.

namespace Marrowtide
{
class LootChest : public StorageContainer
{
    PLIMO_CLASS(LootChest, StorageContainer)
public:
    void Ctor();
    void Open() override;
    // A chest closed this way draws new loot when it is opened again.
    void Close();

    int32_t firstTier;
    int32_t lastTier;
    bool presetContents;
    bool bonusRoll;
    int32_t minCount;
    int32_t maxCount;

private:
    void Awake();
    void Start();
    void DrawLoot();
};
} // namespace Marrowtide
