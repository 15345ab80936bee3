/*
 * Gives a unit's centre as its position plus a settable offset.
 */
#include "Game/Interface/UnitBounds.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

namespace PE = PlimoEngine;

namespace Marrowtide
{
PE::Vector3 UnitBounds::get_Center()
{
    // The offset is neither turned nor scaled with the unit: position (5, 0, 2) and offset (0, 1,
    // 0) give (5, 1, 2).
    return PE::Vector3::op_Addition(get_Position(), centerOffset);
}
} // namespace Marrowtide

using Marrowtide::UnitBounds;
PLIMO_DESCRIBE(UnitBounds, kMarrowtideImage, "", "UnitBounds")
{
    d.Field("centerOffset", &UnitBounds::centerOffset, brenic::kFieldPublic);
    d.Method("get_CenterOffset", &UnitBounds::get_CenterOffset);
    d.Method("get_Center", &UnitBounds::get_Center);
}
