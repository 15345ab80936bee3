/*
 * Describes the opening bits to the runtime as a serialisable value type with one field.
 */
#include "Game/World/Maze/TileOpenings.h"

#include "Game/Core/MarrowtideImage.h"

using Marrowtide::TileOpenings;
PLIMO_DESCRIBE_VALUE_TYPE(TileOpenings, kMarrowtideImage, "", "TileOpenings")
{
    d.Serializable();
    d.Field("bits", &TileOpenings::bits, brenic::kFieldPublic);
}
