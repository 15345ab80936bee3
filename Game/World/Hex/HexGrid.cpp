/*
 * Builds the board, reads and writes its cells and searches paths over it. FindPath settles the
 * target first, replacing a blocked one by a neighbour rated through PathCost, which calls
 * FindPath again; Search then spreads out through NeighbourNodes. The searches share the records
 * in nodes, so each result is copied out as coordinates and a second search must not start while
 * one is still running.
 */
#include "Game/World/Hex/HexGrid.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

#include <limits>

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// The parameter is a reference to exactly six entries, so a table of another length does not
// compile.
Ref<brenic::Array<HexCoord>> OffsetTable(const HexCoord (&offsets)[6])
{
    Ref<brenic::Array<HexCoord>> table = brenic::NewArrayOf<HexCoord>(6);
    for (int32_t i = 0; i < 6; ++i)
        table->Data()[i] = offsets[i];
    return table;
}
} // namespace

Ref<HexGrid> HexGrid::Create(int32_t width, int32_t height, int32_t initialFlags, float initialCost)
{
    Ref<HexGrid> grid = brenic::New<HexGrid>();
    grid->CtorWith(width, height, initialFlags, initialCost);
    return grid;
}

void HexGrid::CtorWith(int32_t width_, int32_t height_, int32_t initialFlags, float initialCost)
{
    width = width_;
    height = height_;
    // The two tables must mirror each other so that being neighbours is mutual: from (2, 2), in an
    // even row, {1, 1} leads to (3, 3), whose odd row leads back by {-1, -1}. Their order is also
    // the order in which neighbours are listed.
    const HexCoord even[6] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}, {1, 1}, {1, -1}};
    const HexCoord odd[6] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}, {-1, -1}, {-1, 1}};
    evenRowOffsets = OffsetTable(even);
    oddRowOffsets = OffsetTable(odd);
    // Both sizes are tested because two negative ones would multiply to a positive count. An empty
    // board gets empty arrays, and the loops below do not run.
    const int32_t count = width > 0 && height > 0 ? width * height : 0;
    cells = brenic::NewArrayOf<Ref<HexCell>>(count);
    nodes = brenic::NewArrayOf<Ref<HexNode>>(count);
    // A cell and its node share one index, row by row: with a width of 4, (1, 2) is stored at 2 *
    // 4 + 1 = 9.
    for (int32_t x = 0; x < width; ++x)
        for (int32_t y = 0; y < height; ++y)
        {
            (*cells)[IndexOf(x, y)] = HexCell::Create(initialFlags, initialCost);
            (*nodes)[IndexOf(x, y)] = HexNode::Create(HexCoord::New(x, y), nullptr, 0);
        }
}

bool HexGrid::InBounds(HexCoord coord)
{
    return coord.x >= 0 && coord.y >= 0 && coord.x < width && coord.y < height;
}

void HexGrid::SetCost(HexCoord coord, float cost)
{
    // A write outside the board is dropped without a sign to the caller.
    if (InBounds(coord))
        (*cells)[IndexOf(coord.x, coord.y)]->cost = cost;
}

float HexGrid::GetCost(HexCoord coord)
{
    // Outside the board the answer is 0, which is not a blocking cost, so a caller that must tell
    // the two apart asks InBounds.
    return InBounds(coord) ? CostAt(coord) : 0.0f;
}

void HexGrid::SetFlag(HexCoord coord, int32_t bit)
{
    if (InBounds(coord))
        (*cells)[IndexOf(coord.x, coord.y)]->SetFlag(bit);
}

void HexGrid::ClearFlag(HexCoord coord, int32_t bit)
{
    if (InBounds(coord))
        (*cells)[IndexOf(coord.x, coord.y)]->ClearFlag(bit);
}

int32_t HexGrid::GetFlags(HexCoord coord)
{
    return InBounds(coord) ? FlagsAt(coord) : kAllFlags;
}

float HexGrid::CostAt(HexCoord coord)
{
    return (*cells)[IndexOf(coord.x, coord.y)]->cost;
}

int32_t HexGrid::FlagsAt(HexCoord coord)
{
    return (*cells)[IndexOf(coord.x, coord.y)]->flags;
}

Ref<HexNode> HexGrid::NodeAt(HexCoord coord)
{
    return (*nodes)[IndexOf(coord.x, coord.y)];
}

// The cost of the cell being left, raised when the step goes along the bias and lowered when it
// goes against it. With a cost of 2, a step of (1, 0), a bias of (0.5, 0) and a weight of 1 it is
// 2 + 2 * 0.5 * 1 = 3; with the bias reversed it is 1.
float HexGrid::MoveCost(HexCoord from, HexCoord to, PE::Vector2 bias, float weight)
{
    const float c = GetCost(from);
    const PE::Vector2 d =
        PE::Vector2::New(static_cast<float>(to.x - from.x), static_cast<float>(to.y - from.y));
    return c + c * PE::Vector2::Dot(d, bias) * weight;
}

Ref<brenic::Array<HexCoord>> HexGrid::OffsetsOf(HexCoord coord)
{
    return (coord.y & 1) == 0 ? evenRowOffsets : oddRowOffsets;
}

bool HexGrid::IsUsable(HexCoord coord, int32_t mask)
{
    // The bounds test comes first because the two reads after it are unchecked. One shared flag is
    // enough: flags 6 pass mask 4 but not mask 1. A cell without flags fails every mask, and a
    // cost of 0 still passes.
    return InBounds(coord) && CostAt(coord) >= 0 && (FlagsAt(coord) & mask) > 0;
}

Ref<HexGrid::NodeList> HexGrid::NeighbourNodes(HexCoord coord, int32_t mask)
{
    Ref<NodeList> found = brenic::New<NodeList>();
    if (!InBounds(coord))
        return found;
    Ref<brenic::Array<HexCoord>> offsets = OffsetsOf(coord);
    for (int32_t i = 0; i < offsets->GetLength(); ++i)
    {
        const HexCoord next = HexCoord::op_Addition(coord, offsets->Data()[i]);
        if (IsUsable(next, mask))
            found->Add(NodeAt(next));
    }
    return found;
}

Ref<HexGrid::CoordList> HexGrid::NeighbourCoords(HexCoord coord, int32_t mask)
{
    Ref<CoordList> found = brenic::New<CoordList>();
    if (!InBounds(coord))
        return found;
    Ref<brenic::Array<HexCoord>> offsets = OffsetsOf(coord);
    for (int32_t i = 0; i < offsets->GetLength(); ++i)
    {
        const HexCoord next = HexCoord::op_Addition(coord, offsets->Data()[i]);
        if (IsUsable(next, mask))
            found->Add(next);
    }
    return found;
}

Ref<HexGrid::CoordList> HexGrid::FindPath(HexCoord from, HexCoord to, int32_t mask)
{
    if (!InBounds(from) || !InBounds(to))
        return nullptr;
    HexCoord target = to;
    // A blocked target cannot be entered, so the path leads to the neighbour of it that is
    // cheapest to reach by PathCost.
    if (CostAt(to) < 0)
    {
        Ref<CoordList> candidates = NeighbourCoords(to, kAllFlags);
        bool chosen = false;
        float best = std::numeric_limits<float>::infinity();
        for (int32_t i = 0; i < candidates->get_Count(); ++i)
        {
            const HexCoord candidate = candidates->get_Item(i);
            // The start already touches the blocked target, so the path becomes the start alone
            // and no other candidate needs rating.
            if (candidate.Equals(from))
            {
                target = from;
                chosen = true;
                break;
            }
            // This calls FindPath again, but one level deep at most: the candidates passed
            // IsUsable, so their cost is not negative and the nested call skips this branch.
            const float cost = PathCost(from, candidate);
            // An unreachable candidate costs infinity and is never chosen.
            if (cost < best)
            {
                best = cost;
                target = candidate;
                chosen = true;
            }
        }
        // Neighbours that exist but cannot be reached end here too, so that case answers an empty
        // list and not null.
        if (!chosen)
            return brenic::New<CoordList>();
    }
    return Search(from, target, mask);
}

// Takes the open node with the lowest cost so far plus estimate, closes it and updates its
// neighbours, until the target itself is picked or the open list runs dry.
Ref<HexGrid::CoordList> HexGrid::Search(HexCoord from, HexCoord target, int32_t mask)
{
    Ref<NodeList> open = brenic::New<NodeList>();
    // The closed set is a mark per cell, fresh for this call.
    Ref<brenic::Array<bool>> closed = brenic::NewArrayOf<bool>(nodes->GetLength());
    // Mirrors the open list, which saves scanning it for each neighbour. A node marked neither
    // open nor closed may still hold values of an earlier search, so it is written before it is
    // read.
    Ref<brenic::Array<bool>> isOpen = brenic::NewArrayOf<bool>(nodes->GetLength());
    Ref<HexNode> start = NodeAt(from);
    start->costSoFar = 0;
    // A link left by an earlier search would carry the walk back at the end past the start.
    start->previous = nullptr;
    open->Add(start);
    (*isOpen)[IndexOf(from.x, from.y)] = true;
    Ref<HexNode> current = nullptr;
    for (;;)
    {
        if (open->get_Count() == 0)
            return nullptr;
        int32_t pick = 0;
        float pickScore = 0;
        for (int32_t i = 0; i < open->get_Count(); ++i)
        {
            Ref<HexNode> node = open->get_Item(i);
            const float score = node->costSoFar + static_cast<float>(HexCoord::Distance(node->coord, target));
            // The first node sets the score to beat, and on a tie the one listed earlier stays. A
            // node at (1, 2) with a cost so far of 3 and the target at (4, 0) scores 3 + 5 = 8.
            if (i == 0 || score < pickScore)
            {
                pick = i;
                pickScore = score;
            }
        }
        current = open->get_Item(pick);
        // When start and target are the same cell this holds in the first round, and the path is
        // that one cell.
        if (current->coord.Equals(target))
            break;
        open->RemoveAt(pick);
        const int32_t currentIndex = IndexOf(current->coord.x, current->coord.y);
        (*isOpen)[currentIndex] = false;
        (*closed)[currentIndex] = true;
        Ref<NodeList> neighbours = NeighbourNodes(current->coord, mask);
        for (int32_t i = 0; i < neighbours->get_Count(); ++i)
        {
            Ref<HexNode> next = neighbours->get_Item(i);
            const int32_t nextIndex = IndexOf(next->coord.x, next->coord.y);
            // A closed cell keeps its cost and link even if another way to it turns up later.
            if ((*closed)[nextIndex])
                continue;
            // Entering a cell is what costs, so the start's own cost is not in this sum.
            const float cost = current->costSoFar + CostAt(next->coord);
            if (!(*isOpen)[nextIndex])
            {
                next->costSoFar = cost;
                next->previous = current;
                open->Add(next);
                (*isOpen)[nextIndex] = true;
            }
            else if (cost < next->costSoFar)
            {
                next->costSoFar = cost;
                next->previous = current;
            }
        }
    }
    Ref<CoordList> path = brenic::New<CoordList>();
    // The walk ends at the start, whose link was cleared above.
    for (Ref<HexNode> node = current; node; node = node->previous)
        path->Add(node->coord);
    return path;
}

float HexGrid::PathCost(HexCoord from, HexCoord to)
{
    Ref<CoordList> path = FindPath(from, to, kAllFlags);
    if (!path)
        return std::numeric_limits<float>::infinity();
    // Every listed cell counts, the start included: cells costing 1, 2 and 3 give 6, where the
    // search itself counted 5. An empty path sums to 0.
    float sum = 0;
    for (int32_t i = 0; i < path->get_Count(); ++i)
        sum += GetCost(path->get_Item(i));
    return sum;
}
} // namespace Marrowtide

using Marrowtide::HexGrid;
PLIMO_DESCRIBE(HexGrid, kMarrowtideImage, "", "HexGrid")
{
    d.Field("width", &HexGrid::width, brenic::kFieldPublic)
        .Field("height", &HexGrid::height, brenic::kFieldPublic)
        .Field("cells", &HexGrid::cells, brenic::kFieldPublic)
        .Field("nodes", &HexGrid::nodes, brenic::kFieldPublic)
        .Field("oddRowOffsets", &HexGrid::oddRowOffsets, brenic::kFieldPublic)
        .Field("evenRowOffsets", &HexGrid::evenRowOffsets, brenic::kFieldPublic);
    d.Method(".ctor", &HexGrid::CtorWith);
    d.Method("FindPath", &HexGrid::FindPath);
    d.Method("PathCost", &HexGrid::PathCost);
}
