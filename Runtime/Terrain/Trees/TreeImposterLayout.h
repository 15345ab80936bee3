#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Rect.h"

#include <cstdint>

#include "Runtime/Terrain/Data/TreeDatabase.h"

// Where each prototype's picture sits in the imposter texture: cells side by side, each as wide as the
// prototype's aspect (at most square) asks, in a texture of 256 rows and a power-of-two width.
struct TreeImposterLayout
{
    static constexpr int32_t kCellHeight = 256;
    static constexpr int32_t kMaxWidth = 2048;

    int32_t width = 1;
    // Per prepared prototype, in texture coordinates.
    dynamic_array<Rectf> cells;
};
void ComputeTreeImposterLayout(const dynamic_array<PreparedTreePrototype>& prototypes,
                               TreeImposterLayout& out);

// How the billboards lean for the camera's pitch (degrees, as the imposter last saw it).
struct TreeImposterViewFactors
{
    float tilt = 0;
    float vertical = 0.1f;
};
TreeImposterViewFactors ComputeTreeImposterViewFactors(float pitchRadians);

// Whether a view of (pitch, yaw) still shows the picture taken at (lastPitch, lastYaw): both turned by
// less than 0.1 degree, angles compared across the wrap.
bool IsTreeImposterViewStable(float pitch, float yaw, float lastPitch, float lastYaw);
