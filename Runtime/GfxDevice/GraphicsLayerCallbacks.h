#pragma once

#include "Runtime/Core/Callbacks/CallbackList.h"

// Work that layers above the device hand to it; the device layer decides when each list runs.
struct GraphicsLayerCallbacks
{
    // Run when what cameras were asked to draw without a component must be dropped.
    CallbackList<> dropIntermediateRenderers;
};

// Empty until a layer registers; constant-initialised, so usable before any static initialiser.
GraphicsLayerCallbacks& GetGraphicsLayerCallbacks();

// Runs the drop list: each frame in batch mode, where nothing is drawn that would use them up.
void DropIntermediateRenderers();
