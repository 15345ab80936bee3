/*
 * Supplies the grid distance and the text form of a coordinate.
 */
#include "Game/World/Hex/HexCoord.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"

#include <cstdio>
#include <cstdlib>

namespace Marrowtide
{
int32_t HexCoord::Distance(HexCoord a, HexCoord b)
{
    // From (1, 2) to (4, 0) this is 3 + 2 = 5.
    return std::abs(b.x - a.x) + std::abs(b.y - a.y);
}

brenic::Ref<System::String> HexCoord::ToString() const
{
    // Two numbers of at most 11 characters, four of punctuation and the terminator make 28 at
    // most, so nothing is cut.
    char text[32];
    std::snprintf(text, sizeof text, "(%d, %d)", x, y);
    return brenic::Strings::FromUtf8(text);
}
} // namespace Marrowtide

using Marrowtide::HexCoord;
PLIMO_DESCRIBE_VALUE_TYPE(HexCoord, kMarrowtideImage, "", "HexCoord")
{
    d.Field("x", &HexCoord::x, brenic::kFieldPublic).Field("y", &HexCoord::y, brenic::kFieldPublic);
    d.Method("Distance", &HexCoord::Distance);
}
