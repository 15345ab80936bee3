#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Game/World/Maze/MazeGrid.h"
#include "Game/World/Maze/MazeTile.h"
#include "Game/World/Maze/ShapeTable.h"
#include "Platform/Brenic/ClassLibrary/Action.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// Turns a generated maze into tiles at start: per cell a random prefab of the cell's shape code, one tile
// per 56 units with maze rows along +z, then announces that the level stands. Subscribe before its start.
// A builder that keeps its layout stores a new run's maze in the save slot and builds that one again
// for the run in progress, since the shared random stream is seeded afresh at every start.

namespace Marrowtide
{
class MazeBuilder : public GameBehaviour
{
    PLIMO_CLASS(MazeBuilder, GameBehaviour)
public:
    using BuiltHandler = System::Action<brenic::Ref<MazeBuilder>>;
    using TileList = System::Collections::Generic::List<brenic::Ref<MazeTile>>;
    using ShapeMap = System::Collections::Generic::Dictionary<int32_t, brenic::Ref<TileList>>;

    void add_Built(brenic::Ref<BuiltHandler> handler);
    void remove_Built(brenic::Ref<BuiltHandler> handler);

    void Build();
    // Generates the maze and answers each cell's code at [column, rows - 1 - row].
    brenic::Ref<ShapeTable> ComputeShapes(int32_t columns_, int32_t rows_);
    brenic::Ref<TileList> get_Tiles() { return tiles; }
    void set_Tiles(brenic::Ref<TileList> value) { tiles = value; }
    // The middle tile; null without tiles.
    brenic::Ref<MazeTile> get_CenterTile();
    int32_t get_WorldWidth();
    int32_t get_WorldDepth();
    // The grid cell's tile shape code; reads only neighbours across open sides.
    int32_t ShapeAt(int32_t column, int32_t row);
    // A signed test, as the tile's.
    static bool HasBit(int32_t mask, int32_t bit);
    // The slot's layout: each cell's walls (row-major, as the grid's), then each square's prefab index
    // (column-major, -1 for an empty square).
    static brenic::Ref<System::String> get_LayoutKey();

private:
    brenic::Ref<BuiltHandler> Built;

public:
    brenic::Ref<MazeGrid> grid;
    brenic::Ref<brenic::Array<brenic::Ref<MazeTile>>> tilePrefabs;
    int32_t columns;
    int32_t rows;
    bool useSingleTile;
    brenic::Ref<MazeTile> singleTile;
    brenic::Ref<TileList> tiles;
    brenic::Ref<ShapeMap> prefabsByShape;
    bool keepsLayout;

private:
    void Start() { Build(); }
    // The saved layout with the grid restored from it; null, leaving the grid alone, when none was saved
    // or it does not fit this builder's size and tile set.
    brenic::Ref<brenic::Array<int32_t>> LoadLayout();
    void SaveLayout(brenic::Ref<brenic::Array<int32_t>> picks);
    int32_t IndexOfPrefab(brenic::Ref<MazeTile> prefab);
    friend struct brenic::Describe<MazeBuilder>;
};
} // namespace Marrowtide
