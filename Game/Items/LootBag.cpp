#include "Game/Items/LootBag.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/MeshToggle.h"
#include "Game/Progress/ItemCatalogue.h"
#include "Platform/Brenic/Describe.h"

namespace Marrowtide
{
void LootBag::Ctor()
{
    lifetime = 600.0f;
    despawnDistance = 20.0f;
    StorageContainer::Ctor();
}

void LootBag::Initialise()
{
    active = true;
    Register(brenic::Ref<System::Object>(this));
}
} // namespace Marrowtide

using Marrowtide::LootBag;
PLIMO_DESCRIBE(LootBag, kMarrowtideImage, "", "LootBag")
{
    d.Field("lifetime", &LootBag::lifetime, brenic::kFieldPublic)
        .Field("despawnDistance", &LootBag::despawnDistance, brenic::kFieldPublic)
        .Field("age", &LootBag::age)
        .Field("active", &LootBag::active);
    d.Method("Initialise", &LootBag::Initialise);
    d.Method("get_IsActive", &LootBag::get_IsActive);
}
