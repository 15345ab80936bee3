#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Game/World/Maze/MazeCell.h"

#include <cstdint>

// A rectangular maze made row by row with Eller's method. Cell (c, r) is element r * columns + c; the top
// side of a cell faces row r - 1, its left side column c - 1.

namespace Marrowtide
{
class MazeGrid : public GameBehaviour
{
    PLIMO_CLASS(MazeGrid, GameBehaviour)
public:
    using CellArray = brenic::Array<brenic::Ref<MazeCell>>;

    // Again with the stored size.
    void Generate() { Generate(columns, rows); }
    // Needs at least two rows: the last row's step reads the row above (IndexOutOfRangeException).
    void Generate(int32_t columns_, int32_t rows_);
    static brenic::Ref<CellArray> CreateCells(int32_t columns_, int32_t rows_);
    // Raises IndexOutOfRangeException outside the array.
    brenic::Ref<MazeCell> GetCell(int32_t column, int32_t row);
    void SetCell(brenic::Ref<MazeCell> cell, int32_t column, int32_t row);
    PlimoEngine::Vector3 CellCenter(int32_t column, int32_t row);
    static void DrawCell(brenic::Ref<MazeCell> cell, PlimoEngine::Vector3 center);
    static bool CoinFlip();

    brenic::Ref<CellArray> cells;
    int32_t columns;
    int32_t rows;

private:
    void OnDrawGizmos();
    void LinkFromAbove(int32_t row, int32_t& nextSet);
    void JoinAcross(int32_t row);
    void WallBelow(int32_t row);
    void CloseLastRow(int32_t row, int32_t& nextSet);
};
} // namespace Marrowtide
