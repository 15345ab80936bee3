#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/Describe.h"

#include <cstdint>

// A cell of the hexagon board by column and row.

namespace Marrowtide
{
struct HexCoord
{
    PLIMO_VALUE_TYPE(HexCoord)
public:
    static HexCoord New(int32_t x_, int32_t y_) { return HexCoord{x_, y_}; }
    bool Equals(HexCoord other) const { return x == other.x && y == other.y; }
    static HexCoord op_Addition(HexCoord a, HexCoord b) { return New(a.x + b.x, a.y + b.y); }
    static HexCoord op_Subtraction(HexCoord a, HexCoord b) { return New(a.x - b.x, a.y - b.y); }
    // Steps along the offset grid's axes, not hexagon steps: the search's estimate.
    static int32_t Distance(HexCoord a, HexCoord b);
    brenic::Ref<System::String> ToString() const;

    int32_t x;
    int32_t y;
};
} // namespace Marrowtide
