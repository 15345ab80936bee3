#pragma once

#include <cstdint>

// What the platform's views last reported of the screen and what the engine last asked of it. Shared by
// the platform's screen manager and the engine's platform entry points. Main thread only.
struct ScreenState
{
    int32_t actualWidth;
    int32_t actualHeight;
    // What the engine reports: the requested size where one is set, else the actual size.
    int32_t currentWidth;
    int32_t currentHeight;
    int32_t currentOrientation;
    // 0 or negative: no request.
    int32_t requestedWidth;
    int32_t requestedHeight;
    int32_t requestedOrientation;
    uint8_t autorotationRequested;
    uint8_t orientationRequestPending;
};

ScreenState& GetScreenState();
// Back to nothing reported and nothing requested.
void ResetScreenState();

// Swaps a requested size whose shape does not fit the orientation (1, 2 portrait; 3, 4 landscape).
void ApplyScreenAspectFix(int32_t orientation);

// The views' size in pixels and their orientation (0 none, 1-4). A portrait orientation reported with a
// landscape-shaped size is taken as the matching landscape one and the other way round. Answers the
// orientation kept; 0 records the size but leaves the reported width and height alone.
int32_t UpdateScreenSize(int32_t width, int32_t height, int32_t orientation);

// After the rendering surface was rebuilt: the size the engine reports. The render list's cameras whose
// aspect follows their target take the new one.
void SetScreenSize(int32_t width, int32_t height);

// The pending request's orientation, else the current one.
int32_t GetRequestedScreenOrientation();
