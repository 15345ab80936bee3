/*
 * Lays out the level's tiles from a maze, either drawn anew or read back from the save. Build
 * groups the prefabs by shape code, picks a prefab index for each square, creates the tiles and
 * then raises Built. The walls live in the shared grid, which ComputeShapes or LoadLayout must
 * fill before ShapeAt can answer. Grid cells are counted by column and row, squares by x and y
 * with y = rows - 1 - row, and each place that converts between the two has to keep to that flip.
 */
#include "Game/World/Maze/MazeBuilder.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Flow/SaveData.h"
#include "Game/Progress/PrefsArrays.h"
#include "Game/World/Maze/MazeCell.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void MazeBuilder::add_Built(Ref<BuiltHandler> handler)
{
    AddHandler(Built, handler);
}

void MazeBuilder::remove_Built(Ref<BuiltHandler> handler)
{
    RemoveHandler(Built, handler);
}

void MazeBuilder::Build()
{
    // LoadLayout looks shapes up in this map too, so it must be filled before a saved layout is
    // checked.
    prefabsByShape = brenic::New<ShapeMap>();
    for (int32_t i = 0; i < tilePrefabs->GetLength(); ++i)
    {
        Ref<MazeTile> prefab = (*tilePrefabs)[i];
        const int32_t shape = prefab->openings.bits;
        Ref<TileList> list = nullptr;
        if (!prefabsByShape->TryGetValue(shape, list))
        {
            list = brenic::New<TileList>();
            prefabsByShape->Add(shape, list);
        }
        list->Add(prefab);
    }
    tiles = brenic::New<TileList>();
    if (useSingleTile)
        tiles->Add(singleTile);
    else
    {
        // A new run draws its maze; a run in progress builds the one it saved.
        Ref<brenic::Array<int32_t>> saved = keepsLayout && SaveData::get_State() != 0 ? LoadLayout() : nullptr;
        Ref<ShapeTable> shapes = saved ? nullptr : ComputeShapes(columns, rows);
        Ref<brenic::Array<int32_t>> picks = brenic::NewArrayOf<int32_t>(columns * rows);
        for (int32_t x = 0; x < columns; ++x)
            for (int32_t y = 0; y < rows; ++y)
            {
                int32_t& pick = (*picks)[x * rows + y];
                if (saved)
                    pick = (*saved)[columns * rows + x * rows + y];
                else
                {
                    Ref<TileList> choices = nullptr;
                    pick = prefabsByShape->TryGetValue(shapes->Get(x, y), choices)
                               ? IndexOfPrefab(choices->get_Item(PE::Random::Range(0, choices->get_Count())))
                               : -1;
                }
                // A shape with no prefab leaves its square empty; the -1 stays in picks, so a
                // saved layout records the gap as well.
                if (pick < 0)
                    continue;
                // The flip is undone here, so z grows with the grid row: with 3 rows, y = 2 is row
                // 0 and stands at z = 27.5, while y = 0 is row 2 and stands two tile sizes
                // further.
                const PE::Vector3 position =
                    PE::Vector3::New(static_cast<float>(x) * MazeTile::kSize + 27.5f, 0,
                                     static_cast<float>(rows - 1 - y) * MazeTile::kSize + 27.5f);
                tiles->Add(MazeTile::Create((*tilePrefabs)[pick], get_CachedTransform(), position,
                                            PE::Quaternion::get_identity()));
            }
        // This also replaces a stored layout that LoadLayout refused, so the run's next start can
        // build the maze made now.
        if (keepsLayout && !saved)
            SaveLayout(picks);
    }
    // Raised last, in the single-tile case as well, so handlers find the finished tile list.
    RaiseEvent(Built, Ref<MazeBuilder>(this));
}

Ref<System::String> MazeBuilder::get_LayoutKey()
{
    return SaveData::FormatKey("Save{0}.MazeLayout");
}

int32_t MazeBuilder::IndexOfPrefab(Ref<MazeTile> prefab)
{
    for (int32_t i = 0; i < tilePrefabs->GetLength(); ++i)
        if ((*tilePrefabs)[i] == prefab)
            return i;
    return -1;
}

// Joins walls and picks in one array of 2 * count. With 3 columns and 2 rows, the cell at column
// 2, row 0 has its walls at index 0 * 3 + 2 = 2; its square is x = 2, y = 1, so its pick lies at 6
// + 2 * 2 + 1 = 11.
void MazeBuilder::SaveLayout(Ref<brenic::Array<int32_t>> picks)
{
    const int32_t count = columns * rows;
    Ref<brenic::Array<int32_t>> layout = brenic::NewArrayOf<int32_t>(2 * count);
    for (int32_t i = 0; i < count; ++i)
    {
        (*layout)[i] = (*grid->cells)[i]->walls;
        (*layout)[count + i] = (*picks)[i];
    }
    PrefsArrays::SetIntArray(get_LayoutKey(), layout);
}

Ref<brenic::Array<int32_t>> MazeBuilder::LoadLayout()
{
    if (!PE::PlayerPrefs::HasKey(get_LayoutKey()) || columns < 1 || rows < 2)
        return nullptr;
    Ref<brenic::Array<int32_t>> layout = PrefsArrays::GetIntArray(get_LayoutKey());
    const int32_t count = columns * rows;
    if (layout->GetLength() != 2 * count)
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t walls = (*layout)[i], pick = (*layout)[count + i];
        const int32_t c = i % columns, r = i / columns;
        // The border walls keep the shapes from reading outside the grid.
        const int32_t border = (r == 0 ? MazeCell::kTop : 0) | (r == rows - 1 ? MazeCell::kBottom : 0) |
                               (c == 0 ? MazeCell::kLeft : 0) | (c == columns - 1 ? MazeCell::kRight : 0);
        // Only the four wall bits are allowed, and a pick must lie between -1 and the last prefab,
        // since it indexes tilePrefabs below.
        if ((walls & ~(MazeCell::kTop | MazeCell::kRight | MazeCell::kBottom | MazeCell::kLeft)) != 0 ||
            (walls & border) != border || pick < -1 || pick >= tilePrefabs->GetLength())
            return nullptr;
    }
    // The grid is put back only once the layout is known to fit: a damaged or outdated one draws afresh.
    Ref<MazeGrid::CellArray> kept = grid->cells;
    const int32_t keptColumns = grid->columns, keptRows = grid->rows;
    grid->columns = columns;
    grid->rows = rows;
    grid->cells = MazeGrid::CreateCells(columns, rows);
    for (int32_t i = 0; i < count; ++i)
        (*grid->cells)[i]->walls = (*layout)[i];
    // ShapeAt reads the grid, so the saved walls must stand there before a pick can be compared
    // with its cell's shape. An index must name a prefab of exactly that shape, and -1 is accepted
    // only where no prefab has it; one mismatch puts the former cells and sizes back.
    for (int32_t x = 0; x < columns; ++x)
        for (int32_t y = 0; y < rows; ++y)
        {
            const int32_t pick = (*layout)[count + x * rows + y];
            const int32_t shape = ShapeAt(x, rows - 1 - y);
            Ref<TileList> choices = nullptr;
            if (pick >= 0 ? (*tilePrefabs)[pick]->openings.bits == shape
                          : !prefabsByShape->TryGetValue(shape, choices))
                continue;
            grid->cells = kept;
            grid->columns = keptColumns;
            grid->rows = keptRows;
            return nullptr;
        }
    return layout;
}

// A corner bit is set when any of the four walls meeting at that corner stands: Bit5 is
// bottom-left, Bit6 bottom-right, Bit7 top-left, Bit8 top-right. A cell open below and to the
// left, for example, still gets Bit5 if the cell below has a left wall. The bottom side sets
// North: the next grid row is placed further along +z.
int32_t MazeBuilder::ShapeAt(int32_t i, int32_t k)
{
    Ref<MazeCell> cell = grid->GetCell(i, k);
    TileOpenings shape{};
    if (cell->HasBottom())
    {
        shape.set_North(true);
        shape.set_Bit5(true);
        shape.set_Bit6(true);
    }
    else
    {
        // A walled bottom has set both corners already, so the neighbour matters only for an open
        // side. On the border the wall keeps a cell outside the grid from being read.
        Ref<MazeCell> below = grid->GetCell(i, k + 1);
        if (below->HasLeft())
            shape.set_Bit5(true);
        if (below->HasRight())
            shape.set_Bit6(true);
    }
    if (cell->HasTop())
    {
        shape.set_South(true);
        shape.set_Bit7(true);
        shape.set_Bit8(true);
    }
    else
    {
        Ref<MazeCell> above = grid->GetCell(i, k - 1);
        if (above->HasLeft())
            shape.set_Bit7(true);
        if (above->HasRight())
            shape.set_Bit8(true);
    }
    if (cell->HasLeft())
    {
        shape.set_West(true);
        shape.set_Bit5(true);
        shape.set_Bit7(true);
    }
    else
    {
        Ref<MazeCell> left = grid->GetCell(i - 1, k);
        if (left->HasTop())
            shape.set_Bit7(true);
        if (left->HasBottom())
            shape.set_Bit5(true);
    }
    if (cell->HasRight())
    {
        shape.set_East(true);
        shape.set_Bit6(true);
        shape.set_Bit8(true);
    }
    else
    {
        Ref<MazeCell> right = grid->GetCell(i + 1, k);
        if (right->HasTop())
            shape.set_Bit8(true);
        if (right->HasBottom())
            shape.set_Bit6(true);
    }
    return shape.bits;
}

Ref<ShapeTable> MazeBuilder::ComputeShapes(int32_t columns_, int32_t rows_)
{
    grid->Generate(columns_, rows_);
    Ref<ShapeTable> shapes = ShapeTable::Create(columns_, rows_);
    // The rows are stored upside down: with 4 rows, grid row 0 goes to y = 3.
    for (int32_t i = 0; i < columns_; ++i)
        for (int32_t k = 0; k < rows_; ++k)
            shapes->Set(i, rows_ - 1 - k, ShapeAt(i, k));
    return shapes;
}

Ref<MazeTile> MazeBuilder::get_CenterTile()
{
    // The middle of the list, not of the grid, as empty squares have no entry. Nine tiles give
    // index 4, four give index 2.
    const int32_t count = tiles->get_Count();
    if (count > 1)
        return tiles->get_Item(count / 2);
    return count == 1 ? tiles->get_Item(0) : nullptr;
}

int32_t MazeBuilder::get_WorldWidth()
{
    return useSingleTile ? 56 : columns * 56;
}

int32_t MazeBuilder::get_WorldDepth()
{
    return useSingleTile ? 56 : rows * 56;
}

bool MazeBuilder::HasBit(int32_t mask, int32_t bit)
{
    return MazeTile::HasBit(mask, bit);
}
} // namespace Marrowtide

using Marrowtide::MazeBuilder;
PLIMO_DESCRIBE(MazeBuilder, kMarrowtideImage, "", "MazeBuilder")
{
    d.Field("Built", &MazeBuilder::Built, brenic::kFieldPrivate)
        .Field("grid", &MazeBuilder::grid, brenic::kFieldPublic)
        .Field("tilePrefabs", &MazeBuilder::tilePrefabs, brenic::kFieldPublic)
        .Field("columns", &MazeBuilder::columns, brenic::kFieldPublic)
        .Field("rows", &MazeBuilder::rows, brenic::kFieldPublic)
        .Field("useSingleTile", &MazeBuilder::useSingleTile, brenic::kFieldPublic)
        .Field("singleTile", &MazeBuilder::singleTile, brenic::kFieldPublic)
        .Field("tiles", &MazeBuilder::tiles, brenic::kFieldPrivate)
        .Field("prefabsByShape", &MazeBuilder::prefabsByShape, brenic::kFieldPrivate)
        .Field("keepsLayout", &MazeBuilder::keepsLayout, brenic::kFieldPublic);
    d.Method("Build", &MazeBuilder::Build);
    d.Method("add_Built", &MazeBuilder::add_Built);
    d.Method("remove_Built", &MazeBuilder::remove_Built);
}
