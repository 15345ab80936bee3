#pragma once

#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// What the unit spawners keep of their unit in the save slot, under the spawner's id: its pose and items;
// and how a saved unit's items come back, the player's too.

namespace Marrowtide
{
class Character;
class ItemCatalogue;
class SpawnService;

// The key of one part ("Done", "Timer", "Position", "Rotation", "Items") of a spawner's unit.
brenic::Ref<System::String> UnitKey(const char* part, brenic::Ref<System::String> id);
// What the unit carried when saved under the key takes the place of what it was given, of every kind the
// save can name; what the catalogue does not know (a weapon of its own) stays with it. False, the unit
// untouched, without such a save (the catalogue is found once).
bool TakeSavedItems(brenic::Ref<Character> unit, brenic::Ref<ItemCatalogue>& catalogue,
                    brenic::Ref<System::String> key);
// The id spawned at the pose with the saved items when there are, else new copies of the catalogue's
// loadout for the level (the catalogue is found once); then the level's level-ups. Null, with the spawn
// service's error line, for an id it has no character prefab of.
brenic::Ref<Character> SpawnStocked(brenic::Ref<SpawnService> service,
                                       brenic::Ref<ItemCatalogue>& catalogue, brenic::Ref<System::String> id,
                                       int32_t level, PlimoEngine::Vector3 position,
                                       PlimoEngine::Quaternion rotation);
void SaveUnit(brenic::Ref<System::String> id, brenic::Ref<Character> unit);
void ForgetUnit(brenic::Ref<System::String> id);
// The scene editor's look of a spawn ring: cyan at the near range, blue at the far one.
void DrawRangeSpheres(PlimoEngine::Vector3 center, float nearRange, float farRange);
} // namespace Marrowtide
