/*
 * Creates the managed object that holds a sprite sheet's column and row counts and describes it to
 * the runtime as serializable; New stores both counts as given, without checking their range.
 */
#include "Game/Effects/SpriteGrid.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

namespace Marrowtide
{
brenic::Ref<SpriteGrid> SpriteGrid::New(int32_t columns, int32_t rows)
{
    brenic::Ref<SpriteGrid> grid = brenic::New<SpriteGrid>();
    grid->columns = columns;
    grid->rows = rows;
    return grid;
}
} // namespace Marrowtide

using Marrowtide::SpriteGrid;
PLIMO_DESCRIBE(SpriteGrid, kMarrowtideImage, "", "SpriteGrid")
{
    d.Serializable();
    d.Field("columns", &SpriteGrid::columns, brenic::kFieldPublic).Field("rows", &SpriteGrid::rows, brenic::kFieldPublic);
}
