/*
 * Registers the two colour fields by name; their defaults come from the constructor in the header.
 */
#include "Game/Interface/ColorPair.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using Marrowtide::ColorPair;
PLIMO_DESCRIBE(ColorPair, kMarrowtideImage, "", "ColorPair")
{
    d.Field("first", &ColorPair::first, brenic::kFieldPublic).Field("second", &ColorPair::second, brenic::kFieldPublic);
}
