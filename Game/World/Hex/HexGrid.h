#pragma once

#include "Game/World/Hex/HexCell.h"
#include "Game/World/Hex/HexCoord.h"
#include "Game/World/Hex/HexNode.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// A board of hexagons stored as an offset grid (odd rows shifted by half a cell): terrain flags and costs
// per cell, neighbours filtered by flags, and a best-first cheapest path between two cells.

namespace Marrowtide
{
class HexGrid : public System::Object
{
    PLIMO_CLASS(HexGrid, System::Object)
public:
    using CoordList = System::Collections::Generic::List<HexCoord>;
    using NodeList = System::Collections::Generic::List<brenic::Ref<HexNode>>;
    static constexpr int32_t kAllFlags = 2147483647;

    static brenic::Ref<HexGrid> Create(int32_t width, int32_t height, int32_t initialFlags,
                                       float initialCost);
    void CtorWith(int32_t width_, int32_t height_, int32_t initialFlags, float initialCost);

    int32_t IndexOf(int32_t x, int32_t y) { return y * width + x; }
    bool InBounds(HexCoord coord);
    void SetCost(HexCoord coord, float cost);
    float GetCost(HexCoord coord);
    void SetFlag(HexCoord coord, int32_t bit);
    void ClearFlag(HexCoord coord, int32_t bit);
    // Outside the grid every flag but the sign reads as set.
    int32_t GetFlags(HexCoord coord);
    // Unchecked reads: outside the arrays they raise IndexOutOfRangeException.
    float CostAt(HexCoord coord);
    int32_t FlagsAt(HexCoord coord);
    brenic::Ref<HexNode> NodeAt(HexCoord coord);
    float MoveCost(HexCoord from, HexCoord to, PlimoEngine::Vector2 bias, float weight);
    brenic::Ref<NodeList> NeighbourNodes(HexCoord coord, int32_t mask);
    brenic::Ref<CoordList> NeighbourCoords(HexCoord coord, int32_t mask);
    // Target first, from last; empty when a blocked target has no usable neighbour, null without a path.
    brenic::Ref<CoordList> FindPath(HexCoord from, HexCoord to, int32_t mask);
    float PathCost(HexCoord from, HexCoord to);

    int32_t width;
    int32_t height;
    brenic::Ref<brenic::Array<brenic::Ref<HexCell>>> cells;
    brenic::Ref<brenic::Array<brenic::Ref<HexNode>>> nodes;
    brenic::Ref<brenic::Array<HexCoord>> oddRowOffsets;
    brenic::Ref<brenic::Array<HexCoord>> evenRowOffsets;

private:
    brenic::Ref<brenic::Array<HexCoord>> OffsetsOf(HexCoord coord);
    bool IsUsable(HexCoord coord, int32_t mask);
    brenic::Ref<CoordList> Search(HexCoord from, HexCoord target, int32_t mask);
};
} // namespace Marrowtide
