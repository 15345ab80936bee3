/*
 * Generates a maze one row at a time, in the manner of Eller's algorithm, and draws it as gizmo
 * lines. Cells of a row that share a setId are already connected. For each row but the last,
 * Generate carries the sets down, opens or walls the sides and then walls part of the floor; the
 * order matters, as each step reads the sets left by the one before. The last row has a closing
 * step of its own.
 */
#include "Game/World/Maze/MazeGrid.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Managed/PlimoEngine/Rendering/Gizmos.h"
#include "Platform/Brenic/Describe.h"

#include <cstdint>

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void MazeGrid::Generate(int32_t columns_, int32_t rows_)
{
    columns = columns_;
    rows = rows_;
    cells = CreateCells(columns, rows);
    if (rows < 1)
        return;
    int32_t nextSet = 0;
    for (int32_t r = 0; r < rows; ++r)
    {
        if (r == rows - 1)
        {
            CloseLastRow(r, nextSet);
            break;
        }
        LinkFromAbove(r, nextSet);
        JoinAcross(r);
        WallBelow(r);
    }
}

// Fresh cells come in with setId -1. One with an open floor above it takes that cell's set, and
// the rest get new numbers in the second pass: in row 0 of a 4-column grid the sets become 0 to 3.
// Inner sides are left open for JoinAcross to decide.
void MazeGrid::LinkFromAbove(int32_t r, int32_t& nextSet)
{
    for (int32_t c = 0; c < columns; ++c)
    {
        Ref<MazeCell> cell = GetCell(c, r);
        if (r == 0)
            cell->SetTop(true);
        else
        {
            Ref<MazeCell> above = GetCell(c, r - 1);
            if (above->HasBottom())
                cell->SetTop(true);
            else
                cell->setId = above->setId;
        }
        cell->SetLeft(c == 0);
        cell->SetRight(c == columns - 1);
    }
    for (int32_t c = 0; c < columns; ++c)
    {
        Ref<MazeCell> cell = GetCell(c, r);
        if (cell->setId < 0)
            cell->setId = nextSet++;
    }
}

void MazeGrid::JoinAcross(int32_t r)
{
    for (int32_t c = 1; c < columns; ++c)
    {
        // With sets 0, 1, 2 and an opening between the first two, the second cell becomes 0, so
        // the next pair compares 0 with 2. A pair of one set draws no random number; changing that
        // would shift the draws that follow.
        Ref<MazeCell> left = GetCell(c - 1, r);
        Ref<MazeCell> right = GetCell(c, r);
        // Cells of one set already meet: an opening would make a loop.
        if (left->setId == right->setId || PE::Random::get_value() > 0.5f)
        {
            left->SetRight(true);
            right->SetLeft(true);
        }
        else
            right->setId = left->setId;
    }
}

void MazeGrid::WallBelow(int32_t r)
{
    // Each set is handled once, at its first cell; its cells need not lie side by side.
    for (int32_t first = 0; first < columns; ++first)
    {
        const int32_t set = GetCell(first, r)->setId;
        bool seenBefore = false;
        for (int32_t c = 0; c < first && !seenBefore; ++c)
            seenBefore = GetCell(c, r)->setId == set;
        if (seenBefore)
            continue;
        int32_t last = first;
        int32_t size = 0;
        for (int32_t c = first; c < columns; ++c)
            if (GetCell(c, r)->setId == set)
            {
                last = c;
                ++size;
            }
        // A set of one cell keeps its way down.
        if (size < 2)
            continue;
        int32_t kept = 0;
        for (int32_t c = first; c < columns; ++c)
        {
            Ref<MazeCell> cell = GetCell(c, r);
            if (cell->setId != set)
                continue;
            // The last cell stays open when no earlier one did, since a set with no way down would
            // be cut off from the rows below. With cells in columns 0, 2 and 3, walls drawn at 0
            // and 2 leave 3 open without a draw.
            if (kept == 0 && c == last)
                continue;
            if (PE::Random::get_value() > 0.5f)
                cell->SetBottom(true);
            else
                ++kept;
        }
    }
}

void MazeGrid::CloseLastRow(int32_t r, int32_t& nextSet)
{
    for (int32_t c = 0; c < columns; ++c)
    {
        Ref<MazeCell> above = GetCell(c, r - 1);
        Ref<MazeCell> cell = GetCell(c, r);
        if (above->HasBottom())
        {
            cell->SetTop(true);
            cell->setId = nextSet++;
        }
        else
            cell->setId = above->setId;
        cell->SetBottom(true);
        cell->SetLeft(above->HasLeft());
        cell->SetRight(above->HasRight());
    }
    // The side walls came from the row above; those between different sets are opened again, since
    // no later row can connect them. With sets 4, 4, 7 and both inner walls standing, the first
    // stays and the second goes.
    for (int32_t c = 1; c < columns; ++c)
    {
        Ref<MazeCell> left = GetCell(c - 1, r);
        Ref<MazeCell> right = GetCell(c, r);
        if (left->HasRight() && left->setId != right->setId)
        {
            left->SetRight(false);
            right->SetLeft(false);
        }
    }
}

Ref<MazeGrid::CellArray> MazeGrid::CreateCells(int32_t columns_, int32_t rows_)
{
    // The product is taken in 64 bits: 50000 by 50000 would overflow 32 bits, and here it yields
    // an empty array, as a size of zero does.
    const int64_t count = static_cast<int64_t>(columns_) * rows_;
    Ref<CellArray> made =
        brenic::NewArrayOf<Ref<MazeCell>>(count > 0 && count <= INT32_MAX ? static_cast<int32_t>(count) : 0);
    for (int32_t i = 0; i < made->GetLength(); ++i)
        made->Data()[i] = brenic::New<MazeCell>();
    return made;
}

Ref<MazeCell> MazeGrid::GetCell(int32_t column, int32_t row)
{
    // Row by row: with 5 columns, column 3 of row 2 is index 13. Column 5 of row 0 would be index
    // 5, which is column 0 of row 1, so callers must stay inside the grid.
    return (*cells)[row * columns + column];
}

void MazeGrid::SetCell(Ref<MazeCell> cell, int32_t column, int32_t row)
{
    (*cells)[row * columns + column] = cell;
}

PE::Vector3 MazeGrid::CellCenter(int32_t column, int32_t row)
{
    const PE::Vector3 origin = get_Position();
    // A spacing of 1.1 around cells drawn 1 wide leaves a gap of 0.1, so both copies of a shared
    // wall show as separate lines. Rows run towards -z here, while the builder lays its tiles
    // towards +z.
    return PE::Vector3::New(origin.x + static_cast<float>(column) * 1.1f, origin.y,
                            origin.z - static_cast<float>(row) * 1.1f);
}

void MazeGrid::OnDrawGizmos()
{
    // The size fields are public and may not match the array, for instance before a maze is made;
    // nothing is drawn then.
    if (!cells || rows <= 0 || cells->GetLength() != columns * rows)
        return;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            DrawCell(GetCell(c, r), CellCenter(c, r));
}

void MazeGrid::DrawCell(Ref<MazeCell> cell, PE::Vector3 center)
{
    PE::Gizmos::set_color(PE::Color::get_yellow());
    const auto line = [&](float x0, float z0, float x1, float z1)
    {
        PE::Gizmos::DrawLine(PE::Vector3::New(center.x + x0, center.y, center.z + z0),
                             PE::Vector3::New(center.x + x1, center.y, center.z + z1));
    };
    if (cell->HasTop())
        line(-0.5f, 0.5f, 0.5f, 0.5f);
    if (cell->HasBottom())
        line(-0.5f, -0.5f, 0.5f, -0.5f);
    if (cell->HasRight())
        line(0.5f, -0.5f, 0.5f, 0.5f);
    if (cell->HasLeft())
        line(-0.5f, -0.5f, -0.5f, 0.5f);
}

bool MazeGrid::CoinFlip()
{
    return PE::Random::get_value() > 0.5f;
}
} // namespace Marrowtide

using Marrowtide::MazeCell;
using Marrowtide::MazeGrid;
PLIMO_DESCRIBE(MazeCell, kMarrowtideImage, "", "MazeCell")
{
    d.Field("walls", &MazeCell::walls, brenic::kFieldPublic)
        .Field("setId", &MazeCell::setId, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(MazeGrid, kMarrowtideImage, "", "MazeGrid")
{
    d.Field("cells", &MazeGrid::cells, brenic::kFieldPublic)
        .Field("columns", &MazeGrid::columns, brenic::kFieldPublic)
        .Field("rows", &MazeGrid::rows, brenic::kFieldPublic);
    d.Method("GetCell", &MazeGrid::GetCell);
    d.Method("SetCell", &MazeGrid::SetCell);
    d.Method("CoinFlip", &MazeGrid::CoinFlip);
}
