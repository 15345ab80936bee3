#include "Game/World/Maze/TileIds.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Items/StorageContainer.h"
#include "Game/World/Maze/MazeTile.h"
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
    const int32_t column = static_cast<int32_t>(PE::Mathf::Floor(position.x / MazeTile::kSize));
    const int32_t row = static_cast<int32_t>(PE::Mathf::Floor(position.z / MazeTile::kSize));
    return brenic::Strings::FromUtf8(("@" + std::to_string(column) + "," + std::to_string(row)).c_str());
}

void TileIds::Awake()
{
    Ref<System::String> suffix = CellSuffix(get_Position());
    Ref<brenic::Array<Ref<StorageContainer>>> containers =
        get_gameObject()->GetComponentsInChildren<StorageContainer>(true);
    for (int32_t i = 0; i < containers->GetLength(); ++i)
    {
        Ref<StorageContainer> container = (*containers)[i];
        container->containerId = brenic::Strings::Concat(container->containerId, suffix);
    }
}
} // namespace Marrowtide

using Marrowtide::TileIds;
PLIMO_DESCRIBE(TileIds, kMarrowtideImage, "", "TileIds")
{
    d.Method("CellSuffix", &TileIds::CellSuffix);
}
