#pragma once

#include "Runtime/Navigation/Crowd/CrowdTypes.h"
#include "Runtime/Navigation/Crowd/NeighbourGrid.h"

// What neighbour collection reads of the crowd: the grid, the agent and obstacle slots by index.
struct NeighbourContext
{
    const NeighbourHashGrid* grid;
    const CrowdAgent* agents;
    const CrowdObstacle* obstacles;
    float horizon;
};

// The agent's 8 nearest neighbours by time to contact, ascending; none for an agent on a link or
// without avoidance.
void CollectNeighbours(CrowdAgent& agent, int32_t slot, const NeighbourContext& context);
