#include "Game/Flow/GameFlow.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/SaveData.h"
#include "Game/Items/Item.h"
#include "Game/Items/StorageContainer.h"
#include "Game/Progress/PersistentFlags.h"
#include "Game/World/EncounterManager.h"
#include "Game/World/ItemCache.h"
#include "Game/World/Stash.h"
#include "Managed/PlimoEngine/Core/SmallUtilities.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
constexpr const char* kBestProgressKeyFormat = "Save{0}.BestProgress";
} // namespace

Ref<GameFlow> GameFlow::instance;

float GameFlow::get_BestProgress()
{
    return PE::PlayerPrefs::GetFloat(SaveData::FormatKey(kBestProgressKeyFormat), 0.0f);
}

void GameFlow::SetBestProgress(float value)
{
    PE::PlayerPrefs::SetFloat(SaveData::FormatKey(kBestProgressKeyFormat), value);
}

Ref<GameFlow> GameFlow::get_Instance()
{
    if (PE::Object::op_Equality(instance, nullptr))
        instance = PE::Object::FindObjectOfType<GameFlow>();
    return instance;
}

void GameFlow::add_PlayerPlaced(Ref<FlowHandler> handler)
{
    AddHandler(PlayerPlaced, handler);
}

void GameFlow::remove_PlayerPlaced(Ref<FlowHandler> handler)
{
    RemoveHandler(PlayerPlaced, handler);
}

void GameFlow::GetPlayerPlacement(PE::Vector3& position, PE::Quaternion& rotation)
{
    position = startPosition;
    rotation = startRotation;
}

// After every Awake, so that the player's unit has subscribed.
void GameFlow::Start()
{
    if (!Exists(saveData))
        saveData = SaveData::get_Instance();
    if (!Exists(manager))
        manager = EncounterManager::get_Instance();
    CollectCaches();
    startPosition = get_Position();
    startRotation = get_Rotation();
    SaveData::TryGetSavedTransform(startPosition, startRotation);
    placed = true;
    RaiseEvent(PlayerPlaced, Ref<GameFlow>(this));
    // The scene opens in exploration once the player is placed; a scene that set a mode keeps it.
    if (Exists(manager) && manager->get_Mode() == 0)
        manager->SetMode(1);
}

void GameFlow::Save()
{
    if (ended)
        return;
    if (Exists(manager) && manager->get_Mode() == 1)
    {
        if (Exists(saveData))
            saveData->Save();
        auto containers = PE::Object::FindObjectsOfType<StorageContainer>();
        for (int32_t i = 0; i < containers->GetLength(); ++i)
            (*containers)[i]->Save();
        auto stashes = PE::Object::FindObjectsOfType<Stash>();
        for (int32_t i = 0; i < stashes->GetLength(); ++i)
            (*stashes)[i]->SaveState();
    }
    PE::PlayerPrefs::Save();
}

Ref<PE::Object> GameFlow::TakeRandom()
{
    if (!spares || spares->get_Count() == 0)
        return nullptr;
    const int32_t at = PE::Random::Range(0, spares->get_Count());
    Ref<PE::Object> taken = spares->get_Item(at);
    spares->RemoveAt(at);
    return taken;
}

Ref<PersistentFlags> GameFlow::FindNearestFreeEntry(PE::Vector3 point)
{
    Ref<PersistentFlags> nearest = nullptr;
    float best = 0.0f;
    if (!entries)
        return nullptr;
    for (int32_t i = 0; i < entries->get_Count(); ++i)
    {
        Ref<PersistentFlags> entry = entries->get_Item(i);
        if (!Exists(entry) || entry->FirstFlag())
            continue;
        const PE::Vector3 offset = PE::Vector3::op_Subtraction(entry->get_transform()->get_position(), point);
        const float squared = PE::Vector3::Dot(offset, offset);
        if (!nearest || squared < best)
        {
            nearest = entry;
            best = squared;
        }
    }
    return nearest;
}

int32_t GameFlow::ReadSlotValue()
{
    if (!slotKeyFormat)
        return 0;
    return PE::PlayerPrefs::GetInt(SaveData::FormatKey(brenic::Strings::ToUtf8(slotKeyFormat).c_str()), 0);
}

void GameFlow::CollectCaches()
{
    if (usedCaches)
        for (int32_t i = 0; i < usedCaches->get_Count(); ++i)
            if (Exists(usedCaches->get_Item(i)))
                return;
    // Until the run places its items, a scene that names no used cache uses every cache it has.
    Ref<brenic::Array<Ref<ItemCache>>> found = PE::Object::FindObjectsOfType<ItemCache>();
    usedCaches = brenic::New<CacheList>();
    for (int32_t i = 0; i < found->GetLength(); ++i)
        usedCaches->Add((*found)[i]);
}

Ref<ItemCache> GameFlow::NearestUnhintedCache(PE::Vector3 position)
{
    Ref<ItemCache> nearest = nullptr;
    float best = 0.0f;
    if (!usedCaches)
        return nearest;
    for (int32_t i = 0; i < usedCaches->get_Count(); ++i)
    {
        Ref<ItemCache> cache = usedCaches->get_Item(i);
        if (!Exists(cache) || ItemCache::IsHinted(cache))
            continue;
        const PE::Vector3 at = cache->get_Position();
        const float dx = at.x - position.x, dz = at.z - position.z;
        const float distance = dx * dx + dz * dz;
        if (!nearest || distance < best)
        {
            nearest = cache;
            best = distance;
        }
    }
    return nearest;
}
} // namespace Marrowtide

using Marrowtide::GameFlow;
PLIMO_DESCRIBE(GameFlow, kMarrowtideImage, "", "GameFlow")
{
    d.Field("saveData", &GameFlow::saveData, brenic::kFieldPublic)
        .Field("manager", &GameFlow::manager, brenic::kFieldPublic)
        .Field("startPosition", &GameFlow::startPosition)
        .Field("startRotation", &GameFlow::startRotation)
        .Field("ended", &GameFlow::ended)
        .Field("spares", &GameFlow::spares, brenic::kFieldPublic)
        .Field("entries", &GameFlow::entries, brenic::kFieldPublic)
        .Field("slotKeyFormat", &GameFlow::slotKeyFormat, brenic::kFieldPublic)
        .Field("usedCaches", &GameFlow::usedCaches, brenic::kFieldPublic)
        .Field("placed", &GameFlow::placed)
        .Field("PlayerPlaced", &GameFlow::PlayerPlaced);
    d.StaticField("instance", &GameFlow::instance);
    d.Method("get_Instance", &GameFlow::get_Instance);
    d.Method("get_BestProgress", &GameFlow::get_BestProgress);
    d.Method("SetBestProgress", &GameFlow::SetBestProgress);
    d.Method("DropIntoRandomContainer", &GameFlow::DropIntoRandomContainer);
    d.Method("add_PlayerPlaced", &GameFlow::add_PlayerPlaced);
    d.Method("remove_PlayerPlaced", &GameFlow::remove_PlayerPlaced);
    d.Method("Save", &GameFlow::Save);
    d.Method("TakeRandom", &GameFlow::TakeRandom);
    d.Method("FindNearestFreeEntry", &GameFlow::FindNearestFreeEntry);
    d.Method("ReadSlotValue", &GameFlow::ReadSlotValue);
    d.Method("NearestUnhintedCache", &GameFlow::NearestUnhintedCache);
    d.Method("get_Placed", &GameFlow::get_Placed);
    d.Method("Start", &GameFlow::Start);
}
