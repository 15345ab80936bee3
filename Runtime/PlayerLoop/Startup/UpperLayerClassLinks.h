#pragma once

#include <cstddef>

// Keeps the units of the engine classes above the scene graph in the player's link, so the scene
// graph's class list finds and registers them. Returns how many classes it names.
size_t LinkUpperLayerEngineClasses();
