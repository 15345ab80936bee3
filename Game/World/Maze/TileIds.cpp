/*
 * Appends a cell suffix to the keys of what lies under a tile, so that clones of one prefab differ
 * by position. Awake works out the suffix once, takes containers, world objects and caches in
 * turn, and passes the renamed caches to the game flow. The tile must already stand in its place
 * when Awake runs, which is why the pose has to go into Instantiate, as in MazeTile::Create, and
 * not be set afterwards.
 */
#include "Game/World/Maze/TileIds.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/GameFlow.h"
#include "Game/Items/StorageContainer.h"
#include "Game/World/ItemCache.h"
#include "Game/World/Maze/MazeTile.h"
#include "Game/World/WorldObject.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<System::String> TileIds::CellSuffix(PE::Vector3 position)
{
    // Floor, not a plain cast, keeps the cells around zero apart: x = -10 gives -1 and x = 10
    // gives 0, where truncation would give 0 for both.
    const int32_t column = static_cast<int32_t>(PE::Mathf::Floor(position.x / MazeTile::kSize));
    const int32_t row = static_cast<int32_t>(PE::Mathf::Floor(position.z / MazeTile::kSize));
    return brenic::Strings::FromUtf8(("@" + std::to_string(column) + "," + std::to_string(row)).c_str());
}

void TileIds::Awake()
{
    Ref<System::String> suffix = CellSuffix(get_Position());
    // The argument true takes in inactive children, so objects switched on later carry the suffix
    // as well.
    Ref<brenic::Array<Ref<StorageContainer>>> containers =
        get_gameObject()->GetComponentsInChildren<StorageContainer>(true);
    for (int32_t i = 0; i < containers->GetLength(); ++i)
    {
        Ref<StorageContainer> container = (*containers)[i];
        container->containerId = brenic::Strings::Concat(container->containerId, suffix);
    }
    Ref<brenic::Array<Ref<WorldObject>>> objects = get_gameObject()->GetComponentsInChildren<WorldObject>(true);
    for (int32_t i = 0; i < objects->GetLength(); ++i)
        (*objects)[i]->id = brenic::Strings::Concat((*objects)[i]->id, suffix);
    Ref<brenic::Array<Ref<ItemCache>>> caches = get_gameObject()->GetComponentsInChildren<ItemCache>(true);
    Ref<GameFlow> flow = caches->GetLength() > 0 ? GameFlow::get_Instance() : nullptr;
    for (int32_t i = 0; i < caches->GetLength(); ++i)
    {
        Ref<ItemCache> cache = (*caches)[i];
        // Renamed before it is offered, so the flow receives the cache under its final name.
        cache->get_gameObject()->set_name(brenic::Strings::Concat(cache->get_gameObject()->get_name(), suffix));
        if (Exists(flow))
            flow->AddCandidate(cache);
    }
}
} // namespace Marrowtide

using Marrowtide::TileIds;
PLIMO_DESCRIBE(TileIds, kMarrowtideImage, "", "TileIds")
{
    d.Method("CellSuffix", &TileIds::CellSuffix);
}
