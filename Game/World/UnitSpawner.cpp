#include "Game/World/UnitSpawner.h"

#include "Game/Characters/Character.h"
#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
void UnitSpawner::add_Spawned(Ref<SpawnHandler> handler)
{
    AddHandler(Spawned, handler);
}

void UnitSpawner::remove_Spawned(Ref<SpawnHandler> handler)
{
    RemoveHandler(Spawned, handler);
}

void UnitSpawner::RaiseSpawned(Ref<Character> unit)
{
    RaiseEvent(Spawned, Ref<UnitSpawner>(this), unit);
}
} // namespace Marrowtide

using Marrowtide::UnitSpawner;
PLIMO_DESCRIBE(UnitSpawner, kMarrowtideImage, "", "UnitSpawner")
{
    d.Field("id", &UnitSpawner::id, brenic::kFieldPublic).Field("Spawned", &UnitSpawner::Spawned);
    d.Method("add_Spawned", &UnitSpawner::add_Spawned);
    d.Method("remove_Spawned", &UnitSpawner::remove_Spawned);
    d.Method("RaiseSpawned", &UnitSpawner::RaiseSpawned);
}
