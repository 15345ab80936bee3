#pragma once

#include <cstdint>

namespace Enlighten
{
struct InputWorkspace;

// A system's input points for inspection: where each lies and the light its cluster received.
struct InputWorkspaceDebugPoint
{
    float position[3];
    float normal[3];
    int32_t cluster;
    uint32_t index;
};
static_assert(sizeof(InputWorkspaceDebugPoint) == 32);

struct InputWorkspaceLitDebugPoint
{
    // The point's index in the low 24 bits, bit 24 set for a lit point.
    uint32_t flags;
    float lit[4];
    float position[3];
    float normal[3];
    uint32_t reserved;
};
static_assert(sizeof(InputWorkspaceLitDebugPoint) == 48);

uint32_t GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace);
bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, InputWorkspaceDebugPoint* point, uint32_t index);
// inputLighting holds four floats per cluster (a copy of the system's input lighting).
bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, InputWorkspaceLitDebugPoint* point,
                                    uint32_t index, const float* inputLighting);
} // namespace Enlighten
