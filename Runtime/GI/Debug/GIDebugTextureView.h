#pragma once

#include "Runtime/Core/Hash/Hash128.h"

#include <cstdint>

class Texture2D;

// What the GI debug view shows after a camera rendered: one renderer's GI texture of a type, its bounds
// and UV layout, optionally stepping through every GI renderer at an interval. Nothing in the player
// selects a renderer; tools and tests set the state.
struct GIDebugState
{
    int32_t renderer = 0;
    uint32_t textureType = 3;
    Hash128 system;
    Hash128 shownHash;
    // Owned.
    Texture2D* texture = nullptr;
    int32_t filterMode = 0;
    uint8_t cycle = 0;
    uint8_t cycleBlocked = 0;
    int32_t currentIndex = 0;
    float cycleInterval = 2.0f;
    double nextCycleTime = 0;
};
static_assert(sizeof(GIDebugState) == 72);

// Made with the GI runtime and freed with it.
void CreateGIDebugState();
void DestroyGIDebugState();
GIDebugState* GetGIDebugState();
bool HasGIDebugState();

// After a camera rendered; the screen size and the seconds since start-up come from the caller.
void DrawGIDebugView(GIDebugState& state, int32_t screenWidth, int32_t screenHeight, double secondsSinceStart);
// Moves the selection by step through the scene mapping's GI renderers, wrapping around.
void StepGIDebugSelection(GIDebugState& state, int32_t step);
