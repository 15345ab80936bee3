#pragma once

#include "Runtime/Core/Math/Color.h"

// Colour of a black body at the given temperature in kelvin (clamped to 1000..40000), alpha 1.
ColorRGBA ColorTemperatureToRGB(float kelvin);

// Parses a colour name ("red", "lightblue", ...; letter case ignored) or #RGB, #RGBA, #RRGGBB, #RRGGBBAA.
// out is opaque white unless a valid colour is parsed.
bool ParseColorString(const char* text, ColorRGBA8& out);

// The project's active colour space, from the player settings; -1 before they exist. The settings
// subsystem installs the query when it loads.
typedef int (*ActiveColorSpaceQuery)();
void SetActiveColorSpaceQuery(ActiveColorSpaceQuery query);
int GetActiveColorSpace();
