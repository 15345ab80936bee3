/*
 * Copies single sample points out of an input workspace, plain or together with their cluster's
 * light. Both getters take their bounds from the point count, which is 0 for a null workspace or a
 * null point array, so every index is then refused. When they return false, the output is left
 * untouched.
 */
#include "Platform/Enlighten/EnlightenDebugPoints.h"

#include "Platform/Enlighten/EnlightenData.h"

#include <cstring>

namespace Enlighten
{
uint32_t GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace)
{
    return workspace != nullptr && workspace->points != nullptr ? workspace->header.pointCount : 0;
}

bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, InputWorkspaceDebugPoint* point, uint32_t index)
{
    if (point == nullptr || index >= GetNumberOfPointsInInputWorkspace(workspace))
        return false;
    const InputPoint& source = workspace->points[index];
    std::memcpy(point->position, source.position, sizeof(point->position));
    std::memcpy(point->normal, source.normal, sizeof(point->normal));
    point->cluster = source.cluster;
    point->index = index;
    return true;
}

bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, InputWorkspaceLitDebugPoint* point,
                                    uint32_t index, const float* inputLighting)
{
    if (point == nullptr || inputLighting == nullptr || index >= GetNumberOfPointsInInputWorkspace(workspace))
        return false;
    const InputPoint& source = workspace->points[index];
    // The cluster selects the entry in inputLighting, so a point with a cluster of -1 or one past
    // the count is refused.
    if (source.cluster < 0 || uint32_t(source.cluster) >= workspace->header.clusterCount)
        return false;
    std::memset(point, 0, sizeof(*point));
    // Masking keeps a large index from reaching the flag bit; index 5 gives 0x01000005.
    point->flags = (index & 0xFFFFFFu) | (1u << 24);
    // Four floats per cluster: cluster 3 starts at float 12.
    std::memcpy(point->lit, inputLighting + size_t(source.cluster) * 4, sizeof(point->lit));
    std::memcpy(point->position, source.position, sizeof(point->position));
    std::memcpy(point->normal, source.normal, sizeof(point->normal));
    return true;
}
} // namespace Enlighten
