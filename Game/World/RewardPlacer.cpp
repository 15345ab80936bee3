/*
 * Start gives each reward that has no saved key one spawner and subscribes to that spawner's
 * event; the waiting map remembers which entry each subscribed spawner serves. When the spawner
 * reports a unit, OnSpawnerSpawned copies the reward into it, ends the subscription, drops the map
 * entry and saves the key, so a later Start skips that reward. A subscription and its map entry
 * are made and removed together, and OnDestroy relies on this to tell which spawners still hold a
 * handler.
 */
#include "Game/World/RewardPlacer.h"

#include "Game/Characters/Character.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Items/Item.h"
#include "Game/Progress/ProgressKeys.h"
#include "Game/World/UnitSpawner.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// A new delegate is built on each call. Removing works all the same, because delegates compare by
// target object and method, not by identity.
Ref<UnitSpawner::SpawnHandler> RewardSpawnHandler(Ref<RewardPlacer> self)
{
    // The handler is looked up by name and parameter count, so a rename or a changed signature
    // must be carried over to this string and to the description below.
    return brenic::NewDelegate<UnitSpawner::SpawnHandler>(
        Ref<System::Object>(self), brenic::FindMethod(brenic::ClassOf<RewardPlacer>(), "OnSpawnerSpawned", 2));
}
} // namespace

void RewardPlacer::Ctor()
{
    waiting = brenic::New<WaitingMap>();
}

// The key depends on the item's name: two rewards of the same name share one key, and a renamed
// reward counts as not given yet.
Ref<System::String> RewardPlacer::RewardKey(Ref<Item> reward)
{
    return SlotKeyFor("Save{0}.Reward.{1}", reward->get_name());
}

Ref<UnitSpawner> RewardPlacer::PickCandidate(Ref<RewardEntry> entry)
{
    if (!entry->candidates || entry->candidates->GetLength() == 0)
        return nullptr;
    // The upper bound is exclusive for integers: three candidates give index 0, 1 or 2.
    return (*entry->candidates)[PE::Random::Range(0, entry->candidates->GetLength())];
}

// Only a spawner that already waits leads to a second draw. If the drawn slot is empty or its
// spawner destroyed, the result is null and Start leaves the entry without a spawner.
Ref<UnitSpawner> RewardPlacer::ChooseFreeCandidate(Ref<RewardEntry> entry)
{
    Ref<UnitSpawner> drawn = PickCandidate(entry);
    if (!Exists(drawn) || !waiting->ContainsKey(drawn))
        return Exists(drawn) ? drawn : nullptr;
    Ref<System::Collections::Generic::List<Ref<UnitSpawner>>> others =
        brenic::New<System::Collections::Generic::List<Ref<UnitSpawner>>>();
    for (int32_t i = 0; i < entry->candidates->GetLength(); ++i)
    {
        Ref<UnitSpawner> candidate = (*entry->candidates)[i];
        // A spawner listed twice is taken once, so it gets no double chance: with candidates A, B,
        // B, C and A waiting, the second draw is between B and C at even odds.
        if (Exists(candidate) && !waiting->ContainsKey(candidate) && !others->Contains(candidate))
            others->Add(candidate);
    }
    if (others->get_Count() == 0)
        return nullptr;
    return others->get_Item(PE::Random::Range(0, others->get_Count()));
}

Ref<RewardEntry> RewardPlacer::WaitingFor(Ref<UnitSpawner> spawner)
{
    Ref<RewardEntry> entry;
    waiting->TryGetValue(spawner, entry);
    return entry;
}

void RewardPlacer::Start()
{
    if (!entries)
        return;
    for (int32_t i = 0; i < entries->GetLength(); ++i)
    {
        Ref<RewardEntry> entry = (*entries)[i];
        // The reward must be known to exist before its key is built, since the key reads the
        // reward's name.
        if (!entry || !Exists(entry->reward) || PE::PlayerPrefs::HasKey(RewardKey(entry->reward)))
            continue;
        Ref<UnitSpawner> spawner = ChooseFreeCandidate(entry);
        if (!spawner)
            continue;
        spawner->add_Spawned(RewardSpawnHandler(this));
        // This cannot overwrite another entry, because ChooseFreeCandidate returns only spawners
        // that are not in the map.
        waiting->set_Item(spawner, entry);
    }
}

void RewardPlacer::OnDestroy()
{
    // Spawners outliving the placer must not call it.
    if (!entries)
        return;
    // Walks the candidates rather than the map, so nothing is removed from the map while it is
    // being enumerated. Remove returns true only for a spawner still waiting, so one listed in
    // several entries is released once.
    for (int32_t i = 0; i < entries->GetLength(); ++i)
    {
        Ref<RewardEntry> entry = (*entries)[i];
        if (!entry || !entry->candidates)
            continue;
        for (int32_t c = 0; c < entry->candidates->GetLength(); ++c)
        {
            Ref<UnitSpawner> candidate = (*entry->candidates)[c];
            if (Exists(candidate) && waiting->Remove(candidate))
                candidate->remove_Spawned(RewardSpawnHandler(this));
        }
    }
}

void RewardPlacer::OnSpawnerSpawned(Ref<UnitSpawner> spawner, Ref<Character> unit)
{
    Ref<RewardEntry> entry = WaitingFor(spawner);
    if (!entry)
        return;
    // The unit gets a copy, so the entry's own reward stays as the template and its name can still
    // be read for the key below.
    unit->AddItem(Item::CreateCopy(entry->reward, unit->get_Position(), PE::Quaternion::get_identity()));
    spawner->remove_Spawned(RewardSpawnHandler(this));
    waiting->Remove(spawner);
    PE::PlayerPrefs::SetInt(RewardKey(entry->reward), 1);
}

void RewardPlacer::RefreshLabels()
{
    if (!entries)
        return;
    for (int32_t i = 0; i < entries->GetLength(); ++i)
    {
        Ref<RewardEntry> entry = (*entries)[i];
        if (entry)
            entry->label = Exists(entry->reward) ? entry->reward->get_name() : brenic::Strings::FromUtf8("(no reward)");
    }
}
} // namespace Marrowtide

using Marrowtide::RewardEntry;
using Marrowtide::RewardPlacer;
PLIMO_DESCRIBE(RewardEntry, kMarrowtideImage, "", "RewardEntry")
{
    d.Serializable();
    d.Field("label", &RewardEntry::label, brenic::kFieldPublic)
        .Field("candidates", &RewardEntry::candidates, brenic::kFieldPublic)
        .Field("reward", &RewardEntry::reward, brenic::kFieldPublic);
}
PLIMO_DESCRIBE(RewardPlacer, kMarrowtideImage, "", "RewardPlacer")
{
    d.Field("entries", &RewardPlacer::entries, brenic::kFieldPublic).Field("waiting", &RewardPlacer::waiting);
    d.Method("Start", &RewardPlacer::Start);
    d.Method("OnDestroy", &RewardPlacer::OnDestroy);
    d.Method("RewardKey", &RewardPlacer::RewardKey);
    d.Method("PickCandidate", &RewardPlacer::PickCandidate);
    // RewardSpawnHandler finds the method under this name.
    d.Method("OnSpawnerSpawned", &RewardPlacer::OnSpawnerSpawned);
    d.Method("RefreshLabels", &RewardPlacer::RefreshLabels);
    d.Method("WaitingFor", &RewardPlacer::WaitingFor);
}
