/*
 * Runs a bag from registration to removal. Initialise arms it; from then on Update adds to its age
 * at intervals and, once the lifetime is reached, compares the player's position with the bag's
 * own. Despawn lets the held items clean up before the object is destroyed. While active is false
 * Update returns at once, so a bag that was not initialised neither ages nor disappears.
 */
#include "Game/Items/LootBag.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Core/VectorUtil.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/MeshToggle.h"
#include "Game/Progress/ItemCatalogue.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
constexpr int32_t kBagCheckPeriod = 20;
} // namespace

void LootBag::Ctor()
{
    lifetime = 600.0f;
    despawnDistance = 20.0f;
    StorageContainer::Ctor();
}

void LootBag::Initialise()
{
    active = true;
    Register(Ref<System::Object>(this));
}

void LootBag::OnChanged()
{
    RaiseChanged();
    if (Exists(visual))
        visual->SetState(2);
}

void LootBag::Update()
{
    if (!active || !EveryNthCall(kBagCheckPeriod))
        return;
    if (age < lifetime)
    {
        // One frame's time stands for the whole interval: at 0.02 seconds a frame each step adds
        // 0.4, so 600 is reached after about 1500 steps. The distance is first looked at on a
        // later step.
        age += PE::Time::get_deltaTime() * static_cast<float>(kBagCheckPeriod);
        return;
    }
    // Without save data there is no player position to compare, so the bag stays.
    Ref<SaveData> record = SaveData::get_Instance();
    if (Exists(record) &&
        VectorUtil::IsOutOfRange(record->get_CharacterPosition(), get_Position(), despawnDistance))
        Despawn();
}

void LootBag::Despawn()
{
    // The items hear of their removal while they still exist, so that a StackItem, for one, can
    // leave its store. Entries already destroyed are skipped.
    for (int32_t i = 0; i < items->get_Count(); ++i)
        if (Ref<Item> item = items->get_Item(i); Exists(item))
            item->OnRemoved();
    Unregister(Ref<System::Object>(this));
    PE::Object::Destroy(Ref<PE::Object>(get_gameObject()));
}
} // namespace Marrowtide

using Marrowtide::LootBag;
using Marrowtide::LootBagVisual;

PLIMO_DESCRIBE(LootBagVisual, kMarrowtideImage, "", "LootBagVisual")
{
    d.Field("state", &LootBagVisual::state, brenic::kFieldPublic);
    d.Method("SetState", &LootBagVisual::SetState);
}

PLIMO_DESCRIBE(LootBag, kMarrowtideImage, "", "LootBag")
{
    d.Field("lifetime", &LootBag::lifetime, brenic::kFieldPublic)
        .Field("despawnDistance", &LootBag::despawnDistance, brenic::kFieldPublic)
        .Field("age", &LootBag::age)
        .Field("active", &LootBag::active)
        .Field("visual", &LootBag::visual, brenic::kFieldPublic);
    d.Method("Initialise", &LootBag::Initialise);
    d.Method("get_IsActive", &LootBag::get_IsActive);
    d.Method("get_Age", &LootBag::get_Age);
    d.Method("OnChanged", &LootBag::OnChanged);
    d.Method("Despawn", &LootBag::Despawn);
    d.Method("Update", &LootBag::Update);
}
