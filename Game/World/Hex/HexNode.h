#pragma once

#include "Game/World/Hex/HexCoord.h"
#include "Platform/Brenic/Runtime.h"

// A cell's search record; one per cell for the grid's lifetime, overwritten by each search.

namespace Marrowtide
{
class HexNode : public System::Object
{
    PLIMO_CLASS(HexNode, System::Object)
public:
    static brenic::Ref<HexNode> Create(HexCoord coord_, brenic::Ref<HexNode> previous_, float cost)
    {
        brenic::Ref<HexNode> node = brenic::New<HexNode>();
        node->CtorWith(coord_, previous_, cost);
        return node;
    }
    void CtorWith(HexCoord coord_, brenic::Ref<HexNode> previous_, float cost)
    {
        coord = coord_;
        previous = previous_;
        costSoFar = cost;
    }

    HexCoord coord;
    float costSoFar;
    brenic::Ref<HexNode> previous;
};
} // namespace Marrowtide
