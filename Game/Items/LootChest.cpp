/*
 * Draws random items into a container when it is opened with its flag unset, and restores them on
 * later visits. Start loads only a chest whose opened flag is set, because before that there is no
 * drawn loot to bring back. Open sets the flag, draws unless the contents are preset, and
 * announces. It does not write the drawn items; that is left to Save.
 */
#include "Game/Items/LootChest.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/MeshToggle.h"
#include "Game/Progress/ItemCatalogue.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void LootChest::Ctor()
{
    minCount = 1;
    maxCount = 3;
    StorageContainer::Ctor();
}

void LootChest::Awake()
{
    Register(Ref<System::Object>(this));
}

void LootChest::Start()
{
    if (!IsOpened())
        return;
    ShowOpen(true);
    Load();
}

void LootChest::Open()
{
    if (!IsOpened())
    {
        // The flag is set before the draw, so a draw that finds no catalogue is not repeated on
        // the next opening.
        SetOpened(1);
        ShowOpen(true);
        if (!presetContents)
            DrawLoot();
    }
    AnnounceOpened();
}

void LootChest::Close()
{
    // Items still inside stay in the list, and a later draw adds to them.
    SetOpened(0);
    ShowOpen(false);
}

void LootChest::DrawLoot()
{
    Ref<ItemCatalogue> tables = get_Catalogue();
    if (!Exists(tables))
        return;
    // The upper bound is exclusive, hence the 1 added: counts 1 to 3 become Range(1, 4), which
    // gives 1, 2 or 3.
    const int32_t count = PE::Random::Range(minCount, maxCount + 1);
    Ref<ItemCatalogue::ItemList> entries = tables->PickFromTiers(firstTier, lastTier, count);
    for (int32_t i = 0; i < entries->get_Count(); ++i)
        Add(entries->get_Item(i)->Spawn());
    if (!bonusRoll)
        return;
    Ref<SaveData> record = get_SaveData();
    // The bonus needs a roll below the chance: at 0.25 a roll of 0.2 goes on and 0.3 ends here.
    if (!Exists(record) || PE::Random::get_value() >= record->get_LootChance())
        return;
    if (Ref<Item> rare = tables->PickByProgress(record->get_LevelProgress()); Exists(rare))
        Add(rare->Spawn());
}
} // namespace Marrowtide

using Marrowtide::LootChest;
PLIMO_DESCRIBE(LootChest, kMarrowtideImage, "", "LootChest")
{
    d.Field("firstTier", &LootChest::firstTier, brenic::kFieldPublic)
        .Field("lastTier", &LootChest::lastTier, brenic::kFieldPublic)
        .Field("presetContents", &LootChest::presetContents, brenic::kFieldPublic)
        .Field("bonusRoll", &LootChest::bonusRoll, brenic::kFieldPublic)
        .Field("minCount", &LootChest::minCount, brenic::kFieldPublic)
        .Field("maxCount", &LootChest::maxCount, brenic::kFieldPublic);
    d.Method("Awake", &LootChest::Awake);
    d.Method("Start", &LootChest::Start);
    d.Method("Open", &LootChest::Open);
    d.Method("Close", &LootChest::Close);
}
